// A serial device server in front of the simulator: Debian's ser2net 4, started on 127.0.0.1 by the test
// with a configuration of its own (raw TCP on one port, Telnet with RFC 2217 serial port control on
// another, both to the simulator's pseudo-terminal), and the program attached through it.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app_fixture.h"
#include "link/port_list.h"

namespace krv::test {

class Ser2NetProcess {
public:
    ~Ser2NetProcess() { Stop(); }
    // Serves device; the ports are chosen free at the first start and kept by later ones, as a real
    // server keeps its address. lineSpec is the port's settings until a client sets its own.
    bool Start(const QString& device, const QString& lineSpec = QStringLiteral("38400n81"));
    void Stop();
    bool Running() const { return process_ && process_->state() == QProcess::Running; }
    quint16 RawPort() const { return rawPort_; }
    quint16 Rfc2217Port() const { return rfcPort_; }
    QString Output() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 rawPort_ = 0;
    quint16 rfcPort_ = 0;
    mutable QString out_;
};

// True while process pid listens on 127.0.0.1:port (another may have taken the port in between).
bool Listening(quint16 port, qint64 pid);

// The program on COM1 = tcp:// or rfc2217:// to ser2net, ser2net on the simulator's terminal.
class ServerFixture {
public:
    explicit ServerFixture(PortKind kind) : kind_(kind) {}
    // Starts ser2net, the simulator and the program. False when any of them did not start.
    bool Start(const QStringList& simOptions);
    bool RestartServer() { return server.Start(Terminal()); }
    QString Entry() const;  // what COM1 stands for
    QString Terminal() const { return app.WorkDir() + QStringLiteral("/krv-pty"); }

    AppFixture app;
    Ser2NetProcess server;

private:
    PortKind kind_;
};

}  // namespace krv::test
