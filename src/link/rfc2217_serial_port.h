// A controller's serial line behind a serial device server that speaks Telnet with COM-PORT-OPTION
// (RFC 2217; ser2net's telnet(rfc2217)): at each connection the line settings of the link bar (baud rate,
// data bits, parity, stop bits) are sent to the server, which sets its real port to them. Requests wait
// until the server has confirmed all four; a server that refuses port control, or sets the port other
// than asked, ends the connection with the reason. Line data is Telnet-escaped both ways; options the
// server offers beyond binary transmission and suppressed go-ahead are refused.
#pragma once

#include <string>

#include "link/tcp_serial_port.h"
#include "link/telnet_codec.h"

namespace krv {

class Rfc2217SerialPort : public TcpSerialPort {
    Q_OBJECT
public:
    explicit Rfc2217SerialPort(QObject* parent = nullptr) : TcpSerialPort(parent) {}

protected:
    QString Scheme() const override { return QStringLiteral("rfc2217"); }
    void OnConnected() override;
    void OnReceived(const QByteArray& bytes) override;
    QByteArray Encode(const std::string& bytes) const override;
    void OnClosed() override;

private:
    void SendLineSettings();
    void OnComPort(const std::string& payload);
    void WriteText(const std::string& bytes);

    telnet::Decoder decoder_;
    telnet::Negotiator negotiator_;
    bool settingsSent_ = false;
    unsigned confirmedSettings_ = 0;  // one bit per setting the server confirmed
    bool suspended_ = false;          // the server asked us to hold line data (FLOWCONTROL-SUSPEND)
    bool confirmed_ = false;
};

}  // namespace krv
