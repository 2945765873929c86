/*
 * Turns captured Modbus frames into text for the traffic monitor. FrameUnitBytes strips framing
 * and checksum, UnitOf splits the rest into address, function and data, and the Describe functions
 * word the result. DescribeFrame and FrameBytesText choose by the record's direction. A reply to a
 * read carries no register number, so replies are described together with their request, which
 * also decides what is masked. Checksums are dropped without being compared; the verdict on a
 * frame comes from its record. No state is kept between calls.
 */
#include "monitor/frame_describer.h"

#include <QCoreApplication>

#include <QStringList>

#include "link/diagnostics.h"
#include "link/modbus_frame.h"

namespace krv {

namespace {

const QString kMasked = QStringLiteral("****");

// Only the digits go through toUpper, so the prefix stays a small "0x": 0x4a0 gives "0x04A0".
QString Reg(int reg) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
}

// Both numbers come from single bytes (0 to 255), so -1 can mark a frame that could not be split.
struct Unit {
    int address = -1;
    int function = -1;
    std::vector<uint8_t> data;  // after the function code
};

// With fewer than two unit bytes both fields stay -1 and data stays empty, so callers can test
// function or let Word() return -1.
Unit UnitOf(const std::string& frame, bool ascii) {
    Unit u;
    const std::vector<uint8_t> bytes = FrameUnitBytes(frame, ascii);
    if (bytes.size() < 2) return u;
    u.address = bytes[0];
    u.function = bytes[1];
    u.data.assign(bytes.begin() + 2, bytes.end());
    return u;
}

// Reads a big-endian word, as Modbus sends it: bytes 0x47 0x00 give 71 * 256 + 0 = 18176. The
// result -1 means the data ends too early and cannot be confused with a word, which is 0 to 65535.
int Word(const std::vector<uint8_t>& d, std::size_t at) {
    return at + 1 < d.size() ? d[at] * 256 + d[at + 1] : -1;
}

}  // namespace

// Example in ASCII: ":010310080001E3" plus CR LF has 17 characters, 15 without the line end, so 7
// pairs; the first 6 are returned and E3, the LRC, is left out.
std::vector<uint8_t> FrameUnitBytes(const std::string& frame, bool ascii) {
    std::vector<uint8_t> out;
    if (ascii) {
        if (frame.empty() || frame[0] != ':') return out;
        std::size_t end = frame.size();
        // A frame cut off before its CR LF, or with only one of the two, is still decoded.
        while (end > 1 && (frame[end - 1] == '\r' || frame[end - 1] == '\n'))
            --end;
        // Pairs after the colon; the last pair is the LRC.
        const std::size_t pairs = (end - 1) / 2;
        // Address, function and LRC are the least a frame can have. An odd last character was
        // already lost in the division above.
        if (pairs < 3) return out;
        for (std::size_t i = 0; i + 1 < pairs; ++i)
            out.push_back(static_cast<uint8_t>(modbus::HexToByte(frame[1 + 2 * i], frame[2 + 2 * i])));
        return out;
    }
    // The RTU minimum is address, function and two CRC bytes.
    if (frame.size() < 4) return out;
    out.assign(frame.begin(), frame.end() - 2);
    return out;
}

// Functions other than 3 and 6 also give -1, as their first data word need not be a register.
// LinkStatistics uses the result as its key for refused registers.
int RequestRegister(const std::string& frame, bool ascii) {
    const Unit u = UnitOf(frame, ascii);
    return u.function == 3 || u.function == 6 ? Word(u.data, 0) : -1;
}

// The switch only picks the source text, which QT_TRANSLATE_NOOP marks for the translation tools;
// the lookup happens once at the end. Codes without a case still show their number.
QString ExceptionCodeText(int code) {
    const char* text = nullptr;
    switch (code) {
        case 1:
            text = QT_TRANSLATE_NOOP("Monitor", "非法功能码");
            break;
        case 2:
            text = QT_TRANSLATE_NOOP("Monitor", "非法数据地址");
            break;
        case 3:
            text = QT_TRANSLATE_NOOP("Monitor", "非法数据值");
            break;
        case 4:
            text = QT_TRANSLATE_NOOP("Monitor", "从站设备故障");
            break;
        case 5:
            text = QT_TRANSLATE_NOOP("Monitor", "已确认，处理中");
            break;
        case 6:
            text = QT_TRANSLATE_NOOP("Monitor", "从站设备忙");
            break;
        case 8:
            text = QT_TRANSLATE_NOOP("Monitor", "存储奇偶校验错");
            break;
        case 10:
            text = QT_TRANSLATE_NOOP("Monitor", "网关路径不可用");
            break;
        case 11:
            text = QT_TRANSLATE_NOOP("Monitor", "网关目标设备无响应");
            break;
        default:
            text = QT_TRANSLATE_NOOP("Monitor", "未知异常码");
            break;
    }
    // The code is shown in hex, so 10 reads "0A" and 11 reads "0B". toUpper comes before the text
    // is inserted, so it cannot alter a translation.
    return QStringLiteral("%1 %2")
        .arg(code, 2, 16, QLatin1Char('0'))
        .toUpper()
        .arg(QCoreApplication::translate("Monitor", text));
}

// Both requests known here carry two words after the function: register and count for a read,
// register and value for a write. Less than four data bytes is reported as unreadable, whatever
// the function.
QString DescribeRequest(const std::string& frame, bool ascii) {
    const Unit u = UnitOf(frame, ascii);
    const int reg = Word(u.data, 0);
    const int second = Word(u.data, 2);
    if (reg < 0 || second < 0) return QCoreApplication::translate("Monitor", "无法解读的请求");
    if (u.function == 3)
        return QCoreApplication::translate("Monitor", "读 %1 共 %2 个").arg(Reg(reg)).arg(second);
    if (u.function == 6)
        return QCoreApplication::translate("Monitor", "写 %1 := %2")
            .arg(Reg(reg), IsSecretWriteRegister(reg) ? kMasked : QString::number(second));
    return QCoreApplication::translate("Monitor", "功能码 %1").arg(u.function);
}

// Works from the least readable case to the most: nothing received, too short to split, exception,
// then the two known functions and at last the bare function number. From the exception on, each
// text can carry the sender's address in front.
QString DescribeReply(const std::string& request, const std::string& reply, bool ascii) {
    if (reply.empty()) return QCoreApplication::translate("Monitor", "无回复");
    const Unit u = UnitOf(reply, ascii);
    if (u.function < 0) return QCoreApplication::translate("Monitor", "无法解读 (%1 字节)").arg(reply.size());
    const Unit req = UnitOf(request, ascii);
    const int reqReg = Word(req.data, 0);
    QString from;
    // The address is named only when it differs from the one asked. A request that cannot be split
    // has address -1 and gives nothing to compare with.
    if (u.address != req.address && req.address >= 0)
        from = QCoreApplication::translate("Monitor", "来自站号 %1: ").arg(u.address);
    // An exception reply repeats the function with the top bit set, so a refused read comes back
    // as 0x83, with the code as its first data byte.
    if (u.function & 0x80) {
        const int code = u.data.empty() ? -1 : u.data[0];
        return from + QCoreApplication::translate("Monitor", "异常 %1")
                          .arg(code < 0 ? QCoreApplication::translate("Monitor", "(无异常码)")
                                        : ExceptionCodeText(code));
    }
    if (u.function == 3) {
        if (u.data.empty()) return from + QCoreApplication::translate("Monitor", "回复数值 (无字节数)");
        // The reply does not say which register was read, so the request's start register decides,
        // and it masks all the values of the block.
        const bool secret = req.function == 3 && IsSecretReadRegister(reqReg);
        const std::size_t count = u.data[0];
        QStringList values;
        // data[0] is the byte count and the values start at data[1]. Both the count and the bytes
        // present limit the loop: a count of 4 with only 3 value bytes shows one word, and an odd
        // count drops its last byte.
        for (std::size_t i = 0; i + 1 < count && 2 + i < u.data.size(); i += 2)
            values << (secret ? kMasked : QString::number(u.data[1 + i] * 256 + u.data[2 + i]));
        return from +
               QCoreApplication::translate("Monitor", "回复数值 %1").arg(values.join(QLatin1Char(' ')));
    }
    if (u.function == 6) {
        const int reg = Word(u.data, 0);
        const int value = Word(u.data, 2);
        if (reg < 0 || value < 0) return from + QCoreApplication::translate("Monitor", "写确认 (不完整)");
        // The acknowledgement may name another register than the request did; if either one is
        // secret, the value is hidden.
        const bool secret =
            IsSecretWriteRegister(reg) || (req.function == 6 && IsSecretWriteRegister(reqReg));
        return from + QCoreApplication::translate("Monitor", "写确认 %1 := %2")
                          .arg(Reg(reg), secret ? kMasked : QString::number(value));
    }
    return from + QCoreApplication::translate("Monitor", "功能码 %1").arg(u.function);
}

// Only a received record is described with its request; for a port event the stored bytes are
// already the text to show.
QString DescribeFrame(const FrameRecord& record) {
    switch (record.direction) {
        case FrameDirection::Sent:
            return DescribeRequest(record.bytes, record.ascii);
        case FrameDirection::Received: {
            const QString text = DescribeReply(record.request, record.bytes, record.ascii);
            if (record.why.empty()) return text;
            // What did not match may quote an echoed value: never that of a secret, whether the
            // write out was one or the echo is a late one of another.
            const Unit req = UnitOf(record.request, record.ascii);
            const bool secret = req.function == 6 && (IsSecretWriteRegister(Word(req.data, 0)) ||
                                                      IsSecretEcho(record.bytes, record.ascii));
            // The fixed phrase replaces the whole reason, because a value quoted somewhere inside
            // free text cannot be masked on its own.
            return text + QCoreApplication::translate("Monitor", " — ") +
                   (secret ? QCoreApplication::translate("Monitor", "回显与请求不符")
                           : QString::fromStdString(record.why));
        }
        case FrameDirection::Port:
            break;
    }
    return QString::fromStdString(record.bytes);
}

// Masking comes first, on the frame as it was captured, and only then are characters dropped or
// replaced for display. A port event has no line bytes and gives an empty text.
QString FrameBytesText(const FrameRecord& record) {
    QString text;
    switch (record.direction) {
        case FrameDirection::Sent:
            text = MaskedFrameText(record.bytes, record.ascii);
            break;
        case FrameDirection::Received:
            text = MaskedReplyText(record.request, record.bytes, record.ascii);
            break;
        case FrameDirection::Port:
            return {};
    }
    if (record.ascii) {
        // The frame's own CR LF would break the row; anything else unprintable shows as its code.
        QString shown;
        for (const QChar c : text) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
            // Escape, for example, shows as "<1B>"; 0x20 to 0x7E pass unchanged.
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                shown += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            else
                shown += c;
        }
        return shown;
    }
    return text;
}

// There is no default case, so compilers that check enum switches can point out a new outcome
// without a text. The failure words are the same as in LinkStatistics::ShortText; change them
// together.
QString OutcomeText(FrameOutcome outcome) {
    switch (outcome) {
        case FrameOutcome::Pending:
            return QCoreApplication::translate("Monitor", "等待回复");
        case FrameOutcome::Accepted:
            return QCoreApplication::translate("Monitor", "接受");
        case FrameOutcome::Timeout:
            return QCoreApplication::translate("Monitor", "超时");
        case FrameOutcome::Checksum:
            return QCoreApplication::translate("Monitor", "校验错误");
        case FrameOutcome::WrongAddress:
            return QCoreApplication::translate("Monitor", "站号不符");
        case FrameOutcome::Mismatch:
            return QCoreApplication::translate("Monitor", "与请求不符");
        case FrameOutcome::Exception:
            return QCoreApplication::translate("Monitor", "异常");
        case FrameOutcome::Cancelled:
            return QCoreApplication::translate("Monitor", "连接已断开");
        case FrameOutcome::Unrequested:
            return QCoreApplication::translate("Monitor", "迟到或未请求");
        case FrameOutcome::PortEvent:
            return QCoreApplication::translate("Monitor", "通讯埠");
    }
    return {};
}

QString DirectionText(FrameDirection direction) {
    switch (direction) {
        case FrameDirection::Sent:
            return QCoreApplication::translate("Monitor", "发送");
        case FrameDirection::Received:
            return QCoreApplication::translate("Monitor", "接收");
        case FrameDirection::Port:
            return QCoreApplication::translate("Monitor", "通讯埠");
    }
    return {};
}

}  // namespace krv
