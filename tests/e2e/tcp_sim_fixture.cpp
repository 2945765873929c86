/*
 * Runs the simulated controller on a local socket, driven by the Qt event loop: received bytes go
 * straight into it, and its replies leave through Flush, called after each receive and on a 5 ms
 * tick. All of it shares one clock in milliseconds, and a reply moves only while the event loop
 * runs. The rig starts the program on that socket's address, connects, and feeds key events to its
 * fields.
 */
#include "tcp_sim_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <string>

#include "sim/code_file.h"

namespace krv::test {

TcpSim::TcpSim(const krvsim::Options& options) : sim(options, 0) {
    clock_.start();
    // Port 0 lets the system pick a free port, which Address() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            if (socket_) socket_->deleteLater();
            socket_ = s;
            sim.DropPending();
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                const QByteArray bytes = s->readAll();
                // A replaced socket lives until its deferred delete runs; bytes it still delivers
                // are read and dropped.
                if (s != socket_) return;
                sim.Receive(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), Now());
                Flush();
            });
        }
    });
    connect(&tick_, &QTimer::timeout, this, [this] {
        sim.Advance(Now());
        Flush();
    });
    tick_.start(5);
}

QString TcpSim::Address() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(server_.serverPort());
}

void TcpSim::Flush() {
    for (const auto& e : sim.TakeDue(Now()))
        if (socket_) socket_->write(e.bytes.data(), static_cast<qint64>(e.bytes.size()));
}

namespace {

krvsim::Options RigOptions(int channels, int turnaroundMs) {
    krvsim::Options o;
    o.channels = channels;
    // 321 = 1 * 256 + 4 * 16 + 1: address 1, baud index 4, one stop bit; Start() must select the
    // same.
    o.settingsWord = 321;  // 38400 8N1 ASCII, address 1
    o.turnaroundMs = turnaroundMs;
    std::string error;
    krvsim::LoadCodeFile(qEnvironmentVariable("KRV_SOURCE_DIR").toStdString() + "/sim/krvsim-defaults.ini",
                         o.codes, &error);
    return o;
}

}  // namespace

TcpSimRig::TcpSimRig(int channels, int turnaroundMs) : tcp_(RigOptions(channels, turnaroundMs)) {}

bool TcpSimRig::Start() {
    f.com1 = tcp_.Address();
    if (!f.Start({QStringLiteral("--settings"), QStringLiteral("321")})) return false;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    return f.Connect() && f.WaitParamsRead();
}

bool TcpSimRig::Settle() {
    // If writes are still pending after 4 s, this fails without waiting for the parameters.
    return WaitFor([&] { return !f.State().writes.Pending(); }, 4000) && f.WaitParamsRead();
}

QLineEdit* TcpSimRig::Edit(const QString& field) {
    const FormControl* c = f.MainHost().Control(field);
    return c ? qobject_cast<QLineEdit*>(c->widget) : nullptr;
}

void TcpSimRig::TypeKeys(const QString& field, const QString& text) {
    QLineEdit* e = Edit(field);
    if (!e) return;
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    for (const QChar ch : text) {
        // The line edit inserts the event's text, so no real key code is needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(e, &press);
    }
}

void TcpSimRig::PressEnter(const QString& field) {
    QLineEdit* e = Edit(field);
    if (!e) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(e, &press);
}

}  // namespace krv::test
