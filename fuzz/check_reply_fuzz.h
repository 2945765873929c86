// What holds for every collected reply, whatever its bytes. The input: the slave address the master
// expects (1 byte), the request that is out (1 byte: even = read, odd = write; 2 bytes register; 2
// bytes: the value written, or for a read the count 1..16 from the low byte), then what the line
// delivered. A violated property aborts, which libFuzzer reports as a crash.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/modbus_frame.h"

namespace krv::fuzz {

using Registers = std::array<uint16_t, modbus::kMaxRegValues>;

inline void Require(bool condition) {
    if (!condition) std::abort();
}

// Our own Modbus CRC, written apart from the codec's, low byte first.
inline std::string Crc(std::string_view data) {
    uint16_t crc = 0xFFFF;
    for (const char c : data) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u)
                                  : static_cast<uint16_t>(crc >> 1);
    }
    return {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
}

inline std::string Hex(const uint8_t* bytes, int count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

// The same address, function and data bytes in the other framing.
inline std::string OtherFraming(const modbus::ReplyCheck& check, bool fromAscii) {
    if (fromAscii) {
        const std::string data(reinterpret_cast<const char*>(check.replyBytes.data()),
                               static_cast<std::size_t>(check.replyCount - 1));  // without the LRC
        return data + Crc(data);
    }
    uint8_t sum = 0;
    for (int i = 0; i < check.replyCount; ++i)
        sum = static_cast<uint8_t>(sum + check.replyBytes[i]);
    const uint8_t lrc = static_cast<uint8_t>(0x100 - sum);
    return ":" + Hex(check.replyBytes.data(), check.replyCount) + Hex(&lrc, 1) + "\r\n";
}

// The request of the input's header.
inline modbus::ExpectedReply Request(const uint8_t* h) {
    modbus::ExpectedReply r;
    r.function = (h[0] & 1) != 0 ? 6 : 3;
    r.reg = h[1] * 256 + h[2];
    r.word = r.function == 6 ? h[3] * 256 + h[4] : 1 + h[4] % modbus::kMaxRegValues;
    return r;
}

// The reply the controller would give: the registers read (from the collected bytes, so the fuzzer
// picks them), or the echo, or an exception with a code; framed our own way.
inline std::string RightAnswer(int address, const modbus::ExpectedReply& r, std::string_view seed,
                               bool exception, bool ascii) {
    std::string data;
    data += static_cast<char>(address);
    if (exception) {
        data += static_cast<char>(r.function | 0x80);
        data += seed.empty() ? '\x02' : seed[0];
    } else if (r.function == 3) {
        data += '\x03';
        data += static_cast<char>(2 * r.word);
        for (int i = 0; i < 2 * r.word; ++i)
            data += i < static_cast<int>(seed.size()) ? seed[static_cast<std::size_t>(i)] : '\0';
    } else {
        data += '\x06';
        for (int v : {r.reg >> 8, r.reg & 0xFF, r.word >> 8, r.word & 0xFF})
            data += static_cast<char>(v);
    }
    if (!ascii) return data + Crc(data);
    uint8_t sum = 0;
    for (char c : data)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    const uint8_t lrc = static_cast<uint8_t>(0x100 - sum);
    return ":" + Hex(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size())) +
           Hex(&lrc, 1) + "\r\n";
}

inline void CheckOne(const uint8_t* data, std::size_t size, bool ascii) {
    constexpr std::size_t kHeader = 6;
    if (size < kHeader) return;
    const int address = data[0];
    const modbus::ExpectedReply request = Request(data + 1);
    const std::string_view collected(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

    // Two different fills show which registers a reply wrote, whatever their values.
    Registers zeros{};
    Registers ones;
    ones.fill(0xFFFF);
    const modbus::ReplyCheck check = modbus::CheckReply(collected, ascii, address, request, zeros);
    const modbus::ReplyCheck again = modbus::CheckReply(collected, ascii, address, request, ones);
    Require(check.accepted == again.accepted && check.function == again.function &&
            check.outcome == again.outcome);
    Require(check.replyCount >= 0 && check.replyCount <= modbus::kMaxReplyBytes);
    Require(check.accepted == (check.outcome == modbus::ReplyOutcome::Accepted ||
                               check.outcome == modbus::ReplyOutcome::Exception));

    int written = 0;
    if (check.accepted) {
        const auto& b = check.replyBytes;
        Require(b[0] == address);
        Require(check.function == b[1]);
        // Address, function and data, without the checksum.
        const int dataCount = ascii ? check.replyCount - 1 : check.replyCount;
        if (ascii) {
            Require(collected[0] == ':');
            Require(collected.size() == static_cast<std::size_t>(1 + 2 * check.replyCount + 2));
            Require(collected.substr(collected.size() - 2) == "\r\n");
            int sum = 0;
            for (int i = 0; i < check.replyCount; ++i)
                sum += b[i];
            Require(sum % 256 == 0);
        } else {
            Require(static_cast<std::size_t>(check.replyCount) + 2 == collected.size());
        }
        // The reply answers the request that is out, and nothing else.
        if (check.outcome == modbus::ReplyOutcome::Exception) {
            Require(check.function == (request.function | 0x80) && dataCount == 3 &&
                    check.exceptionCode == b[2]);
        } else if (request.function == 3) {
            Require(check.function == 3 && b[2] == 2 * request.word && dataCount == 3 + 2 * request.word);
            written = request.word;
            for (int i = 0; i < written; ++i) {
                const uint16_t word = static_cast<uint16_t>(b[3 + 2 * i] * 256 + b[4 + 2 * i]);
                Require(zeros[i] == word && ones[i] == word);
            }
        } else {
            Require(check.function == 6 && dataCount == 6 && b[2] * 256 + b[3] == request.reg &&
                    b[4] * 256 + b[5] == request.word);
        }
    } else {
        Require(!check.why.empty() || check.outcome == modbus::ReplyOutcome::Checksum);
    }
    // A refused reply leaves every register alone, an accepted one all beyond the registers asked for.
    for (int i = written; i < modbus::kMaxRegValues; ++i)
        Require(zeros[i] == 0 && ones[i] == 0xFFFF);

    // Both framings carry the same bytes, so the same reply in the other framing checks out alike.
    if (check.accepted) {
        Registers other{};
        const modbus::ReplyCheck twin =
            modbus::CheckReply(OtherFraming(check, ascii), !ascii, address, request, other);
        Require(twin.accepted && twin.function == check.function && twin.outcome == check.outcome);
        for (int i = 0; i < written; ++i)
            Require(other[i] == zeros[i]);
    }

    // The controller's own answer to the request is always taken, whatever the registers hold.
    for (bool exception : {false, true}) {
        Registers right{};
        const std::string answer = RightAnswer(address, request, collected, exception, ascii);
        const modbus::ReplyCheck taken = modbus::CheckReply(answer, ascii, address, request, right);
        Require(taken.outcome ==
                (exception ? modbus::ReplyOutcome::Exception : modbus::ReplyOutcome::Accepted));
    }
}

}  // namespace krv::fuzz
