/*
 * Opens the line in steps driven by what the server sends. OnConnected starts the negotiation, and
 * OnReceived splits each arrival into line data, which is delivered, and Telnet commands, which
 * are worked through in order. The server's acceptance of port control triggers SendLineSettings
 * once, and OnComPort then checks each answer against Line() and collects a bit for it. The fourth
 * bit makes the port ready, unless the server has suspended the flow. The flags that steer this
 * last for one connection, and OnClosed clears them.
 */
#include "link/rfc2217_serial_port.h"

#include <QCoreApplication>
#include <vector>

namespace krv {

using namespace telnet;

namespace {

uint8_t ParityCode(Parity p) {
    return p == Parity::Even  ? comport::kParityEven
           : p == Parity::Odd ? comport::kParityOdd
                              : comport::kParityNone;
}

// Used only to word a failure. The default covers parities the link never asks for, such as mark
// or space.
QString ParityName(long code) {
    switch (code) {
        case comport::kParityNone:
            return QCoreApplication::translate("Link", "无校验");
        case comport::kParityOdd:
            return QCoreApplication::translate("Link", "奇校验");
        case comport::kParityEven:
            return QCoreApplication::translate("Link", "偶校验");
        default:
            return QCoreApplication::translate("Link", "未知校验");
    }
}

}  // namespace

// A settingsSent_ left standing would keep the next connection from sending its settings, and a
// confirmed_ left standing would let a resume make the port ready before any setting was checked.
void Rfc2217SerialPort::OnClosed() {
    decoder_.Reset();
    negotiator_ = Negotiator();
    settingsSent_ = false;
    confirmedSettings_ = 0;
    suspended_ = false;
    confirmed_ = false;
}

// Sends Telnet commands as they are. They must not pass through Encode, which would escape their
// own command bytes as if they were line data.
void Rfc2217SerialPort::WriteText(const std::string& bytes) {
    WriteWire(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void Rfc2217SerialPort::OnConnected() {
    WriteText(negotiator_.Start());
}

QByteArray Rfc2217SerialPort::Encode(const std::string& bytes) const {
    const std::string escaped = EscapeData(bytes);
    return QByteArray(escaped.data(), static_cast<qsizetype>(escaped.size()));
}

void Rfc2217SerialPort::SendLineSettings() {
    const LineSettings line = Line();
    // From here on answers count, and a further acceptance does not send the settings again.
    settingsSent_ = true;
    confirmedSettings_ = 0;
    WriteText(SetBaudRate(static_cast<uint32_t>(line.baud)) +
              SetDataSize(static_cast<uint8_t>(line.dataBits)) + SetParity(ParityCode(line.parity)) +
              SetStopSize(line.stopBits == 2 ? comport::kStopTwo : comport::kStopOne));
}

void Rfc2217SerialPort::OnReceived(const QByteArray& bytes) {
    std::string data;
    std::vector<Command> commands;
    decoder_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &data,
                  &commands);
    // Line data first: it was on its way before anything the commands may end.
    DeliverData(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    for (const Command& c : commands) {
        // An earlier command in the same batch may have failed the connection; the rest must not
        // be answered.
        if (!IsOpen()) return;
        if (c.kind == Command::Kind::Negotiation) {
            WriteText(negotiator_.Answer(c.verb, c.option));
            if (negotiator_.ComPortRefused()) {
                Fail(QCoreApplication::translate("Link", "服务器不接受串口控制 (RFC 2217 COM-PORT-OPTION)"));
                return;
            }
            if (negotiator_.ComPortAccepted() && !settingsSent_) SendLineSettings();
        } else if (c.kind == Command::Kind::Subnegotiation && c.option == kOptComPort) {
            OnComPort(c.payload);
        }
    }
}

void Rfc2217SerialPort::OnComPort(const std::string& payload) {
    if (payload.empty()) return;
    const int code = static_cast<uint8_t>(payload[0]);
    const LineSettings line = Line();
    const long value = SettingValue(payload);
    // Relies on the four setting codes being consecutive, as the bit number below does.
    const bool isSetting = code >= comport::kServerOffset + comport::kSetBaudRate &&
                           code <= comport::kServerOffset + comport::kSetStopSize;
    // A server may report its settings before it was asked; only the answers count.
    if (isSetting && !settingsSent_) return;
    QString wrong;
    switch (code) {
        case comport::kServerOffset + comport::kSetBaudRate:
            if (value != line.baud)
                wrong = QCoreApplication::translate("Link", "%1 波特, 而非 %2").arg(value).arg(line.baud);
            break;
        case comport::kServerOffset + comport::kSetDataSize:
            if (value != line.dataBits)
                wrong =
                    QCoreApplication::translate("Link", "%1 数据位, 而非 %2").arg(value).arg(line.dataBits);
            break;
        case comport::kServerOffset + comport::kSetParity:
            if (value != ParityCode(line.parity))
                wrong = QCoreApplication::translate("Link", "%1, 而非%2")
                            .arg(ParityName(value), ParityName(ParityCode(line.parity)));
            break;
        case comport::kServerOffset + comport::kSetStopSize:
            // Compares stop size codes, not bit counts: any stopBits other than 2 was sent as one
            // stop bit.
            if (value != (line.stopBits == 2 ? comport::kStopTwo : comport::kStopOne))
                wrong = QCoreApplication::translate("Link", "停止位代码 %1, 而非 %2 个停止位")
                            .arg(value)
                            .arg(line.stopBits);
            break;
        case comport::kServerOffset + comport::kFlowControlSuspend:
            suspended_ = true;
            HoldData();
            return;
        case comport::kServerOffset + comport::kFlowControlResume:
            suspended_ = false;
            // Before all four answers are in, a resume only clears the flag; the last answer then
            // makes the port ready.
            if (confirmed_) SetReady();
            return;
        default:
            // Line and modem state notices, the signature, purge confirmations: nothing the link uses.
            return;
    }
    if (!wrong.isEmpty()) {
        Fail(QCoreApplication::translate("Link", "服务器把串口设为 %1").arg(wrong));
        return;
    }
    // Baud rate gives bit 0 and stop size bit 3, so all four make 0xF in any order, and a repeated
    // answer changes nothing.
    confirmedSettings_ |= 1u << (code - comport::kServerOffset - comport::kSetBaudRate);
    // Passed once per connection. A later answer with a different value still fails above.
    if (!confirmed_ && confirmedSettings_ == 0xF) {
        confirmed_ = true;
        if (!suspended_) SetReady();
    }
}

}  // namespace krv
