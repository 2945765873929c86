// A controller's serial line reached through a serial device server over TCP (ser2net, Moxa-style
// servers in raw mode): the bytes on the connection are the bytes on the wire, and the line settings are
// the server's own. Opening starts the connection and returns at once; a refused connection, one not made
// within the connect time-out, or one the server drops later, closes the port and is reported as a port
// failure with the reason. Requests put before the connection is up go out as soon as it is.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "link/input_buffer.h"
#include "link/port_reason.h"
#include "link/serial_port.h"

namespace krv {

class TcpSerialPort : public QObject, public SerialPort {
    Q_OBJECT
public:
    // About the longest the link waits for a reply (36 ticks): a server that takes longer to answer the
    // connection is as good as absent.
    static constexpr int kConnectTimeoutMs = 36 * kTickMs;

    explicit TcpSerialPort(QObject* parent = nullptr);
    ~TcpSerialPort() override;

    void SetAddress(const QString& host, quint16 port);
    void SetConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    void SetEvents(SerialPortEvents* events) override { events_ = events; }
    void SetLine(const LineSettings& line) override { line_ = line; }
    LineSettings Line() const override { return line_; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    int AddTimerTrigger() override { return 1; }
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    bool PutString(const std::string& bytes) override;
    int InBufferCount() const override { return buffer_.Count(); }
    int GetChar() override;
    void FlushInBuffer() override;

    QString LastError() const override { return lastError_; }
    // A round trip through a serial server and the network before it: some 500 ms more for a reply
    // before the request counts as unanswered (and a reply later still as another request's).
    int ReplyAllowanceTicks() const override { return 9; }
    // "tcp://host:port" (or the scheme of the derived port), for messages.
    QString Target() const;
    // Connected and, for a port that negotiates, agreed: requests go out at once.
    bool LineReady() const { return ready_; }
    // Why the last open failed or the connection was lost, for the status line and the monitor; also
    // told to onProblem. Its device is Target().
    PortProblem LastProblem() const { return problem_; }
    std::function<void(const PortProblem&)> onProblem;
    // Told once a connection is ready for the first time: a refused or unanswered dial never is.
    std::function<void()> onReady;

protected:
    virtual QString Scheme() const { return QStringLiteral("tcp"); }
    // The connection is up: a raw port is ready at once.
    virtual void OnConnected() { SetReady(); }
    // Bytes from the server: for a raw port, all of them are line data.
    virtual void OnReceived(const QByteArray& bytes) { DeliverData(bytes); }
    // Line data as it must travel on the connection.
    virtual QByteArray Encode(const std::string& bytes) const {
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    virtual void OnClosed() {}

    void WriteWire(const QByteArray& bytes);
    void DeliverData(const QByteArray& data);
    // Requests held back so far go out now, and later ones at once.
    void SetReady();
    // Line data is held back (flow control from the server) until SetReady.
    void HoldData() { ready_ = false; }
    // detail: what went wrong, without the address (it is put in front).
    void Fail(const QString& detail);

private:
    void OnSocketError(QAbstractSocket::SocketError error);
    void Report(PortProblemKind kind, const QString& detail);
    void Shut();

    QString host_;
    quint16 port_ = 0;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    LineSettings line_;
    QTcpSocket socket_;
    QTimer replyTimer_;
    QTimer connectTimer_;
    InputBuffer buffer_;
    QByteArray pending_;     // the request put while the line was not ready, not yet sent
    int deferredTicks_ = 0;  // the reply timer of a request held while the server gets ready
    SerialPortEvents* events_ = nullptr;
    QString lastError_;
    PortProblem problem_;
    bool wasReady_ = false;   // this connection has carried requests
    bool requested_ = false;  // a request has gone out since the open
    bool open_ = false;
    bool ready_ = false;
    bool opening_ = false;
};

}  // namespace krv
