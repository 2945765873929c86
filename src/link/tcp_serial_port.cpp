#include "link/tcp_serial_port.h"

#include <QCoreApplication>
#include <QMetaObject>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace krv {

namespace {
// Data the server has not acknowledged after this long means the server or the network is gone (a pulled
// Ethernet cable sends no reset); the kernel's own limit is a quarter of an hour.
constexpr unsigned kUnacknowledgedLimitMs = 5000;
}  // namespace

TcpSerialPort::TcpSerialPort(QObject* parent) : QObject(parent) {
    replyTimer_.setSingleShot(true);
    replyTimer_.setTimerType(Qt::PreciseTimer);
    connect(&replyTimer_, &QTimer::timeout, this, [this] {
        if (events_) events_->OnTrigger(TriggerKind::Timer, 1, 0);
    });
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        Fail(socket_.state() == QAbstractSocket::ConnectedState
                 ? QCoreApplication::translate("Link", "服务器在 %1 ms 内没有接受线路设定")
                       .arg(connectTimeoutMs_)
                 : QCoreApplication::translate("Link", "%1 ms 内没有连上服务器").arg(connectTimeoutMs_));
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        if (!open_) return;
        // Each request is one small write; waiting to gather more would only delay it.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
#ifdef __linux__
        const auto fd = socket_.socketDescriptor();
        if (fd >= 0) {
            const unsigned limit = kUnacknowledgedLimitMs;
            (void)::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof limit);
        }
#endif
        OnConnected();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (!open_) return;
        const QByteArray bytes = socket_.readAll();
        if (!bytes.isEmpty()) OnReceived(bytes);
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpSerialPort::OnSocketError);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (open_) Fail(QCoreApplication::translate("Link", "服务器关闭了连接"));
    });
}

TcpSerialPort::~TcpSerialPort() {
    open_ = false;
    socket_.abort();
}

void TcpSerialPort::SetAddress(const QString& host, quint16 port) {
    host_ = host;
    port_ = port;
}

QString TcpSerialPort::Target() const {
    const QString host =
        host_.contains(QLatin1Char(':')) ? QLatin1Char('[') + host_ + QLatin1Char(']') : host_;
    return QStringLiteral("%1://%2:%3").arg(Scheme(), host).arg(port_);
}

bool TcpSerialPort::Open() {
    if (open_) Shut();
    if (host_.isEmpty() || port_ == 0) {
        lastError_ = QCoreApplication::translate("Link", "COM%1 没有指定服务器地址").arg(line_.portNumber);
        return false;
    }
    buffer_.Clear();
    pending_.clear();
    ready_ = false;
    wasReady_ = false;
    requested_ = false;
    lastError_.clear();
    problem_ = PortProblem();
    open_ = true;
    opening_ = true;
    connectTimer_.start(connectTimeoutMs_);
    socket_.connectToHost(host_, port_);
    opening_ = false;
    // Qt may find a refusal (or a bad address) before returning; then the port did not open.
    if (!open_ || socket_.state() == QAbstractSocket::UnconnectedState) {
        if (lastError_.isEmpty()) lastError_ = QStringLiteral("%1: %2").arg(Target(), socket_.errorString());
        if (problem_.kind == PortProblemKind::None) Report(PortProblemKind::Other, socket_.errorString());
        Shut();
        return false;
    }
    return true;
}

void TcpSerialPort::Shut() {
    open_ = false;
    ready_ = false;
    deferredTicks_ = 0;
    replyTimer_.stop();
    connectTimer_.stop();
    socket_.abort();
    buffer_.Clear();
    pending_.clear();
    OnClosed();
}

void TcpSerialPort::Close() {
    const bool wasOpen = open_;
    Shut();
    if (wasOpen)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (events_) events_->OnPortClose();
            },
            Qt::QueuedConnection);
}

void TcpSerialPort::OnSocketError(QAbstractSocket::SocketError error) {
    if (!open_) return;
    Fail(error == QAbstractSocket::RemoteHostClosedError
             ? QCoreApplication::translate("Link", "服务器关闭了连接")
             : socket_.errorString());
}

void TcpSerialPort::Report(PortProblemKind kind, const QString& detail) {
    problem_ = PortProblem{kind, Target(), detail, false};
    if (onProblem) onProblem(problem_);
}

void TcpSerialPort::Fail(const QString& detail) {
    if (!open_) return;
    const QString reason = QStringLiteral("%1: %2").arg(Target(), detail);
    lastError_ = reason;
    const bool lost = wasReady_;
    Shut();
    Report(lost ? PortProblemKind::Lost : PortProblemKind::Other, detail);
    // While opening, the failure is the answer of Open itself.
    if (events_ && !opening_) events_->OnPortFailure(reason);
}

void TcpSerialPort::SetTimerTrigger(int handle, int ticks, bool activate) {
    if (handle != 1) return;
    deferredTicks_ = 0;
    if (activate && open_ && !ready_ && !wasReady_) {
        // The server has not taken the line yet, so the request is held here: its wait for a reply
        // starts when it goes out, or a time-out would put the next request behind it while it is held.
        // The connect's own time-out ends a server that never gets ready.
        deferredTicks_ = ticks;
        replyTimer_.stop();
    } else if (activate && open_) {
        replyTimer_.start(ticks * kTickMs);
    } else {
        replyTimer_.stop();
    }
}

bool TcpSerialPort::PutString(const std::string& bytes) {
    if (!open_) return false;
    const QByteArray wire = Encode(bytes);
    if (ready_) {
        requested_ = true;
        WriteWire(wire);
    } else {
        // Held (the server setting its line, or its flow control): a request put while an earlier one
        // is still held replaces it, since the link has given that one up; two on the line at once
        // would each take the other's reply.
        pending_ = wire;
    }
    return open_;
}

void TcpSerialPort::WriteWire(const QByteArray& bytes) {
    if (!open_ || bytes.isEmpty()) return;
    if (socket_.write(bytes) != bytes.size()) {
        Fail(socket_.errorString());
        return;
    }
    // Sent now, not on the next pass of the event loop behind the window's repaint.
    socket_.flush();
}

void TcpSerialPort::SetReady() {
    if (!open_) return;
    connectTimer_.stop();
    ready_ = true;
    const bool first = !std::exchange(wasReady_, true);
    // Told before the held request goes out, so that a write refused at once is told after it.
    if (first && onReady) onReady();
    if (!pending_.isEmpty()) {
        const QByteArray held = std::exchange(pending_, QByteArray());
        requested_ = true;
        WriteWire(held);
    }
    if (deferredTicks_ > 0 && open_) replyTimer_.start(std::exchange(deferredTicks_, 0) * kTickMs);
}

void TcpSerialPort::DeliverData(const QByteArray& data) {
    // What the server passes on before the first request of this connection (a late reply still in its
    // port) answers nothing of ours; a serial port is emptied at its open for the same reason.
    if (data.isEmpty() || !requested_) return;
    buffer_.Append(data);
    if (events_) events_->OnTrigger(TriggerKind::Data, 0, InBufferCount());
}

int TcpSerialPort::GetChar() {
    return buffer_.Take();
}

void TcpSerialPort::FlushInBuffer() {
    buffer_.Clear();
}

}  // namespace krv
