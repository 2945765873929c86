#include "serial_server_fixture.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include "support/system_program.h"

namespace krv::test {

namespace {

quint16 FreePort(quint16 avoid) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
        const quint16 port = probe.serverPort();
        if (port != avoid) return port;
    }
    return 0;
}

}  // namespace

bool Listening(quint16 port, qint64 pid) {
    // The kernel's table of TCP sockets: local address 0100007F:PORT in state 0A (listen); its inode
    // must be among the process's open files.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local =
        QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    QByteArray inode;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 9 && f[1] == local && f[3] == "0A") inode = f[9];
    }
    if (inode.isEmpty()) return false;
    const QString socket = QStringLiteral("socket:[%1]").arg(QString::fromLatin1(inode));
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        char target[128] = {};
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QString::fromLatin1(target, static_cast<int>(n)) == socket) return true;
    }
    return false;
}

bool Ser2NetProcess::Start(const QString& device, const QString& lineSpec) {
    Stop();
    if (!dir_.isValid()) return false;
    // A restart keeps its ports, as the program is told them: picking others would leave it knocking at
    // the old address. Only a first start that finds a port taken after all moves on to others.
    const bool first = rawPort_ == 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (first) {
            rawPort_ = FreePort(0);
            rfcPort_ = FreePort(rawPort_);
        }
        if (rawPort_ == 0 || rfcPort_ == 0) return false;
        const QString config = dir_.path() + QStringLiteral("/ser2net.yaml");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // "local": a pseudo-terminal has no modem lines to wait for.
        const QString connector = QStringLiteral("serialdev,%1,%2,local").arg(device, lineSpec);
        file.write(QStringLiteral("connection: &raw\n"
                                  "    accepter: tcp,127.0.0.1,%1\n"
                                  "    connector: %3\n"
                                  "connection: &rfc2217\n"
                                  "    accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                  "    connector: %3\n")
                       .arg(rawPort_)
                       .arg(rfcPort_)
                       .arg(connector)
                       .toUtf8());
        file.close();
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->start(
            SystemProgram(QStringLiteral("ser2net")),
            {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-P"),
             dir_.path() + QStringLiteral("/ser2net.pid"), QStringLiteral("-c"), config});
        if (!process_->waitForStarted(5000)) return false;
        const qint64 pid = process_->processId();
        if (WaitFor([&] { return !Running() || (Listening(rawPort_, pid) && Listening(rfcPort_, pid)); },
                    5000) &&
            Running())
            return true;
        Stop();  // a port was taken after all (first start: try others), or ser2net was slow to listen
    }
    return false;
}

void Ser2NetProcess::Stop() {
    if (!process_) return;
    EndProcess(*process_);
    out_ += QString::fromLocal8Bit(process_->readAll());
    process_.reset();
}

QString Ser2NetProcess::Output() const {
    if (process_) out_ += QString::fromLocal8Bit(process_->readAll());
    return out_;
}

QString ServerFixture::Entry() const {
    return kind_ == PortKind::Rfc2217 ? QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.Rfc2217Port())
                                      : QStringLiteral("tcp://127.0.0.1:%1").arg(server.RawPort());
}

bool ServerFixture::Start(const QStringList& simOptions) {
    // ser2net opens the terminal only when a client connects, so it may come first.
    if (!server.Start(Terminal())) return false;
    app.com1 = Entry();
    return app.Start(simOptions);
}

}  // namespace krv::test
