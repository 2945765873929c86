/*
 * Turns a register read or write into the characters to send, and judges what comes back. Both
 * builders go through one ASCII text, which is converted when RTU is wanted. On the way back, the
 * length functions tell how many characters are still due, from the request and then from the
 * reply's own header, and the check takes the collected text through framing, checksum, address
 * and content in that order. Nothing is kept between calls, so the caller must pass the same
 * framing and request details for a reply as for its request.
 */
#include "link/modbus_frame.h"

#include <algorithm>
#include <utility>

namespace krv::modbus {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// 'A' is 65 and gives 10, but 'a' is 97 and gives 42, so "1a" decodes to 58 instead of 26.
int Nibble(char c) {
    const int code = static_cast<unsigned char>(c);
    return code <= 57 ? code - 48 : code - 55;
}

// The LRC is taken before CR LF goes on, because AsciiLrc would count those two characters as one
// more pair.
std::string FinishAscii(std::string text) {
    const std::string lrc = AsciiLrc(text);
    text += lrc;
    text += "\r\n";
    return text;
}

// Address 1, function 3, register 0 and word 2 give ":010300000002", whose bytes add up to 6, so
// the LRC is FA. The split into high and low byte needs reg and word not to be negative.
std::string Request(int address, int function, int reg, int word, bool ascii) {
    std::string text = ":" + ByteToHex(address) + ByteToHex(function) + ByteToHex(reg / 256) +
                       ByteToHex(reg % 256) + ByteToHex(word / 256) + ByteToHex(word % 256);
    text = FinishAscii(std::move(text));
    return ascii ? text : AsciiToRtu(text);
}

}  // namespace

std::string ByteToHex(int value) {
    auto v = static_cast<unsigned>(value);
    std::string out(2, '0');
    out[1] = kDigits[v & 0xF];
    v >>= 4;
    out[0] = kDigits[v & 0xF];
    return out;
}

int HexToByte(char high, char low) {
    const int sum = 16 * Nibble(high) + Nibble(low);
    return (sum < 0 || sum > 255) ? 0 : sum;
}

std::string AsciiLrc(std::string_view frame) {
    // The size is unsigned: without the test for empty, size - 1 would wrap round and the loop
    // would read past the text.
    const std::size_t pairs = frame.empty() ? 0 : (frame.size() - 1) / 2;
    int sum = 0;
    for (std::size_t i = 0; i < pairs; ++i)
        sum = (sum + HexToByte(frame[1 + 2 * i], frame[2 + 2 * i])) % 256;
    // A sum of 0 makes this 256, which ByteToHex cuts to "00". Adding the LRC to the bytes it
    // covers gives 0 modulo 256, and CheckReply relies on that.
    return ByteToHex(256 - sum);
}

std::array<uint8_t, 2> RtuCrc(std::string_view data) {
    uint16_t crc = 0xFFFF;
    for (char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        // The CRC is worked lowest bit first, hence the right shift and the bit-reversed form of
        // polynomial 0x8005.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    // The low order byte of the CRC goes on the line first.
    return {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

std::string AsciiToRtu(std::string_view frame) {
    std::string bytes;
    // The 5 characters left out are ':', the LRC pair and CR LF: a 17 character request has 6
    // pairs and becomes 8 bytes with its CRC. The test for a short frame keeps the unsigned
    // subtraction from wrapping.
    const std::size_t pairs = frame.size() < 5 ? 0 : (frame.size() - 5) / 2;
    for (std::size_t i = 0; i < pairs; ++i)
        bytes += static_cast<char>(HexToByte(frame[1 + 2 * i], frame[2 + 2 * i]));
    const auto crc = RtuCrc(bytes);
    bytes += static_cast<char>(crc[0]);
    bytes += static_cast<char>(crc[1]);
    return bytes;
}

std::string BuildRead(int address, int reg, int count, bool ascii) {
    // The count's high byte is always 0: the schedule never asks for more than 255 registers.
    return Request(address, 3, reg, count % 256, ascii);
}

std::string BuildWrite(int address, int reg, int value, bool ascii) {
    return Request(address, 6, reg, value, ascii);
}

const char* OutcomeName(ReplyOutcome outcome) {
    switch (outcome) {
        case ReplyOutcome::Accepted:
            return "accepted";
        case ReplyOutcome::Exception:
            return "exception";
        case ReplyOutcome::TimedOut:
            return "time-out";
        case ReplyOutcome::Checksum:
            return "checksum";
        case ReplyOutcome::WrongAddress:
            return "wrong address";
        case ReplyOutcome::Mismatch:
            return "did not match the request";
        case ReplyOutcome::Cancelled:
            return "cancelled";
    }
    // Reached only by a value that is none of the enumerators; with no default case, a compiler
    // can warn when a new outcome has no name here.
    return "?";
}

namespace {

std::string Hex2(int v) {
    return ByteToHex(v);
}

// Only the verdict is set: bytes, count and function decoded before the refusal stay in check for
// the caller to see.
ReplyCheck& Refuse(ReplyCheck& check, ReplyOutcome outcome, std::string why) {
    check.accepted = false;
    check.outcome = outcome;
    check.why = std::move(why);
    return check;
}

}  // namespace

// The checksum is judged before the address and function, since in a broken frame neither means
// anything. The registers are stored last, after the final refusal, which is what keeps regValues
// untouched by a bad reply.
ReplyCheck CheckReply(std::string_view collected, bool ascii, int address, const ExpectedReply& expected,
                      std::array<uint16_t, kMaxRegValues>& regValues) {
    ReplyCheck check;
    const std::size_t n = collected.size();
    int dataCount = 0;  // bytes of address, function and data, without the checksum
    if (ascii) {
        if (n == 0 || collected[0] != ':') return Refuse(check, ReplyOutcome::Checksum, "no frame start");
        // ":" pairs CR LF and nothing else: a character too many or too few is no frame of ours.
        if (n < 3 || (n - 3) % 2 != 0 || collected[n - 2] != '\r' || collected[n - 1] != '\n')
            return Refuse(check, ReplyOutcome::Checksum, "frame of " + std::to_string(n) + " characters");
        const std::size_t pairs = (n - 3) / 2;
        // Address, function and LRC at the least; more than the buffer holds is never a reply of ours.
        if (pairs < 3 || pairs > kMaxReplyBytes)
            return Refuse(check, ReplyOutcome::Checksum, std::to_string(pairs) + " byte frame");
        int sum = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            const int b = HexToByte(collected[1 + 2 * i], collected[2 + 2 * i]);
            check.replyBytes[i] = static_cast<uint8_t>(b);
            sum += b;
        }
        check.replyCount = static_cast<int>(pairs);
        // The LRC is part of the sum: bytes adding up to 6 with an LRC of FA (250) make 256, which
        // leaves 0.
        if (sum % 256 != 0) return Refuse(check, ReplyOutcome::Checksum, "bad LRC");
        dataCount = check.replyCount - 1;
    } else {
        // Address, function and two CRC bytes are the least. Testing n < 4 first also keeps n - 2
        // from wrapping.
        if (n < 4 || n - 2 > kMaxReplyBytes)
            return Refuse(check, ReplyOutcome::Checksum, std::to_string(n) + " byte frame");
        check.replyCount = static_cast<int>(n - 2);
        for (int i = 0; i < check.replyCount; ++i)
            check.replyBytes[i] = static_cast<uint8_t>(collected[i]);
        const auto crc = RtuCrc(collected.substr(0, n - 2));
        if (static_cast<uint8_t>(collected[n - 2]) != crc[0] ||
            static_cast<uint8_t>(collected[n - 1]) != crc[1])
            return Refuse(check, ReplyOutcome::Checksum, "bad CRC");
        dataCount = check.replyCount;
    }
    // Both framings have delivered at least address and function by now; entries past replyCount
    // are still 0 from the initializer.
    const auto& b = check.replyBytes;
    check.function = b[1];
    if (b[0] != address)
        return Refuse(check, ReplyOutcome::WrongAddress, "from station " + std::to_string(b[0]));

    // A refused read comes back as function 0x83, a refused write as 0x86. It counts as accepted
    // because it does answer the request, so callers must look at outcome to tell it from success.
    if (check.function == (expected.function | 0x80)) {
        if (dataCount != 3)
            return Refuse(check, ReplyOutcome::Mismatch,
                          "exception of " + std::to_string(dataCount) + " bytes, expected 3");
        check.accepted = true;
        check.outcome = ReplyOutcome::Exception;
        check.exceptionCode = b[2];
        return check;
    }
    if (check.function != expected.function)
        return Refuse(check, ReplyOutcome::Mismatch,
                      "function " + Hex2(check.function) + ", expected " + Hex2(expected.function));
    if (expected.function == 3) {
        const int wanted = 2 * expected.word;
        // Six bytes after a function 3 header, the count not fitting, are no read's answer (its data is a
        // count and whole words): a read request, another master's on the line, or the line's echo of ours.
        if (dataCount == 6 && b[2] != wanted)
            return Refuse(check, ReplyOutcome::Mismatch,
                          "a read request for " + Hex2(b[2]) + Hex2(b[3]) + " x" +
                              std::to_string(b[4] * 256 + b[5]) +
                              ", not a reply: the line's echo, or another master");
        // A reply too short to hold a byte count is reported as -1, so that it is not mistaken for
        // a count of 0.
        if (dataCount < 3 || b[2] != wanted)
            return Refuse(check, ReplyOutcome::Mismatch,
                          "byte count " + std::to_string(dataCount < 3 ? -1 : b[2]) + ", expected " +
                              std::to_string(wanted));
        // Eight registers need 3 + 16 = 19 bytes. The limit on expected.word must stand before the
        // loop, which would otherwise write past regValues.
        if (dataCount != 3 + wanted || expected.word > kMaxRegValues)
            return Refuse(check, ReplyOutcome::Mismatch,
                          std::to_string(dataCount) + " bytes, expected " + std::to_string(3 + wanted));
        // Registers come high byte first: 0x01 0x2C is 1 * 256 + 44 = 300.
        for (int i = 0; i < expected.word; ++i)
            regValues[i] = static_cast<uint16_t>(b[3 + 2 * i] * 256 + b[4 + 2 * i]);
    } else {
        if (dataCount != 6)
            return Refuse(check, ReplyOutcome::Mismatch,
                          "echo of " + std::to_string(dataCount) + " bytes, expected 6");
        const int reg = b[2] * 256 + b[3];
        const int value = b[4] * 256 + b[5];
        // The echo carries 16 bits, so only the low 16 bits of the word sent are compared.
        if (reg != expected.reg || value != (expected.word & 0xFFFF))
            return Refuse(check, ReplyOutcome::Mismatch,
                          "echo " + Hex2(reg >> 8) + Hex2(reg) + "=" + Hex2(value >> 8) + Hex2(value) +
                              ", sent " + Hex2(expected.reg >> 8) + Hex2(expected.reg) + "=" +
                              Hex2(expected.word >> 8) + Hex2(expected.word));
    }
    check.accepted = true;
    check.outcome = ReplyOutcome::Accepted;
    return check;
}

}  // namespace krv::modbus

namespace krv::modbus {

namespace {
constexpr int kAsciiHeader = 7;  // ":" + address, function and byte count pairs
constexpr int kRtuHeader = 3;

// Lower case is left out on purpose of matching HexToByte, which decodes only upper-case digits
// correctly.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
}  // namespace

// A read of 8 registers has a body of 17, giving 43 characters in ASCII or 21 bytes in RTU; a
// write's echo takes 17 or 8.
int ReplyLength(const ExpectedReply& expected, bool ascii) {
    // Pairs (or bytes) after the address and function: a read's count byte and registers, or a
    // write's echoed register and value.
    const int body = expected.function == 3 ? 1 + 2 * expected.word : 4;
    return ascii ? 1 + 2 * (2 + body) + 2 + 2 : 2 + body + 2;
}

// The length starts from the request and is replaced once the header shows an exception or a
// read's byte count. With 7 characters of an ASCII exception in, a read of 8 registers waits for
// 11 - 7 = 4 more, not 43 - 7 = 36.
int ReplyCharsDue(std::string_view collected, bool ascii, const ExpectedReply& expected) {
    const int have = static_cast<int>(collected.size());
    int whole = ReplyLength(expected, ascii);
    // Garbled header digits would decode to a false length, so the request's length stands unless
    // they are hex.
    if (ascii && have >= kAsciiHeader && collected[0] == ':' && IsHex(collected[3]) && IsHex(collected[4])) {
        const int function = HexToByte(collected[3], collected[4]);
        if (function & 0x80)
            whole = 11;
        else if (function == 3 && IsHex(collected[5]) && IsHex(collected[6]))
            whole = 11 + 2 * HexToByte(collected[5], collected[6]);
    } else if (!ascii && have >= kRtuHeader) {
        const int function = static_cast<unsigned char>(collected[1]);
        if (function & 0x80)
            whole = 5;
        else if (function == 3)
            whole = static_cast<unsigned char>(collected[2]) + 5;
    }
    return std::max(1, whole - have);
}

}  // namespace krv::modbus
