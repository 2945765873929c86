// The whole program against a simulator that runs in the test's own process, served on a local TCP
// port as a raw serial server would (COM1 = tcp://127.0.0.1:port). The test can then set what the
// controller holds and read what landed there at any moment, also while a request is on the line.
#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "app_fixture.h"
#include "sim/controller.h"

namespace krv::test {

class TcpSim : public QObject {
public:
    explicit TcpSim(const krvsim::Options& options);
    QString Address() const;
    krvsim::Controller sim;

private:
    double Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    void Flush();

    QElapsedTimer clock_;
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
    QTimer tick_;
};

// The program connected to a TcpSim of the given layout that answers after turnaroundMs, 38400 8N1
// ASCII at address 1, with the parameters read once.
class TcpSimRig {
public:
    explicit TcpSimRig(int channels = 8, int turnaroundMs = 0);
    bool Start();
    krvsim::Controller& Sim() { return tcp_.sim; }
    // Until the write queue is empty and the parameters have been read again.
    bool Settle();
    // The parameter block is read in the next pass.
    void Reread() { f.State().poll.bScanParams = true; }
    // Types as the operator does: focus, select all, one key event per character, so that the field's
    // typing guard sees an entry under way; then Enter.
    void TypeKeys(const QString& field, const QString& text);
    void PressEnter(const QString& field);

    AppFixture f;

private:
    QLineEdit* Edit(const QString& field);
    TcpSim tcp_;
};

}  // namespace krv::test
