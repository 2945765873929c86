#include "link/diagnostics.h"

#include "link/modbus_frame.h"
#include "model/register_map.h"

namespace krv {

namespace {

// Function and register of a request frame; -1 when the frame is too short to tell.
struct RequestHead {
    int function = -1;
    int reg = -1;
};

RequestHead Head(const std::string& frame, bool ascii) {
    RequestHead h;
    if (ascii) {
        if (frame.size() < 9 || frame[0] != ':') return h;
        h.function = modbus::HexToByte(frame[3], frame[4]);
        h.reg = modbus::HexToByte(frame[5], frame[6]) * 256 + modbus::HexToByte(frame[7], frame[8]);
    } else {
        if (frame.size() < 4) return h;
        h.function = static_cast<unsigned char>(frame[1]);
        h.reg = static_cast<unsigned char>(frame[2]) * 256 + static_cast<unsigned char>(frame[3]);
    }
    return h;
}

QString HexBytes(const std::string& bytes, std::size_t maskFrom) {
    QString out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!out.isEmpty()) out += QLatin1Char(' ');
        out += i >= maskFrom
                   ? QStringLiteral("**")
                   : QString::fromStdString(modbus::ByteToHex(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

// Masks the characters from position `from` up to the closing CR LF of an ASCII text.
QString MaskAscii(const std::string& text, std::size_t from) {
    std::string out = text;
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] != '\r' && out[i] != '\n') out[i] = '*';
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace

bool IsSecretWriteRegister(int reg) {
    return reg == reg::kPasswordCode || reg == reg::kUnlockPassword || reg == reg::kCalibUnlock ||
           reg == reg::kFactoryCommand || reg == reg::kClearAdjust;
}

bool IsSecretReadRegister(int reg) {
    return reg == reg::kLevelCodes;
}

QString MaskedFrameText(const std::string& txFrame, bool ascii) {
    const RequestHead h = Head(txFrame, ascii);
    const bool secret = h.function == 6 && IsSecretWriteRegister(h.reg);
    // ":AAFFRRRR" is 9 characters; the value and the checksum follow. RTU: 4 bytes, then value and CRC.
    if (ascii) return secret ? MaskAscii(txFrame, 9) : MaskAscii(txFrame, txFrame.size());
    return HexBytes(txFrame, secret ? 4 : txFrame.size());
}

bool IsSecretEcho(const std::string& rxBuffer, bool ascii) {
    const RequestHead r = Head(rxBuffer, ascii);
    return r.function == 6 && IsSecretWriteRegister(r.reg);
}

QString MaskedReplyText(const std::string& txFrame, const std::string& rxBuffer, bool ascii) {
    const RequestHead h = Head(txFrame, ascii);
    // A read of the level codes carries them after the byte count; an echo repeats the secret value.
    // The echo may come late, while a later request is out: its own head tells it as well.
    std::size_t from = rxBuffer.size();
    if (h.function == 3 && IsSecretReadRegister(h.reg))
        from = ascii ? 7 : 3;
    else if ((h.function == 6 && IsSecretWriteRegister(h.reg)) || IsSecretEcho(rxBuffer, ascii))
        from = ascii ? 9 : 4;
    return ascii ? MaskAscii(rxBuffer, from) : HexBytes(rxBuffer, from);
}

QString RefusalText(const modbus::ExpectedReply& request, modbus::ReplyOutcome outcome, int exceptionCode,
                    const std::string& why) {
    const QString reg =
        QString::fromStdString(modbus::ByteToHex(request.reg >> 8) + modbus::ByteToHex(request.reg));
    const QString what = request.function == 3 ? QStringLiteral("read %1 x%2").arg(reg).arg(request.word)
                                               : QStringLiteral("write %1").arg(reg);
    switch (outcome) {
        case modbus::ReplyOutcome::Exception:
            return QStringLiteral("Exception %1 to %2")
                .arg(QString::fromStdString(modbus::ByteToHex(exceptionCode)), what);
        case modbus::ReplyOutcome::TimedOut:
            return QStringLiteral("No reply to %1").arg(what);
        default:
            break;
    }
    QString reason = QString::fromLatin1(modbus::OutcomeName(outcome));
    if (!why.empty()) reason += QStringLiteral(": ") + QString::fromStdString(why);
    return QStringLiteral("Reply refused (%1) to %2").arg(reason, what);
}

}  // namespace krv
