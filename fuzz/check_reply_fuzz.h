// What holds for every collected reply, whatever its bytes: the first input byte is the slave address
// the master expects, the rest is what the line delivered. A violated property aborts, which libFuzzer
// reports as a crash.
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

inline void CheckOne(const uint8_t* data, std::size_t size, bool ascii) {
    if (size == 0) return;
    const int address = data[0];
    const std::string_view collected(reinterpret_cast<const char*>(data + 1), size - 1);

    // Two different fills show which registers a reply wrote, whatever their values.
    Registers zeros{};
    Registers ones;
    ones.fill(0xFFFF);
    const modbus::ReplyCheck check = modbus::CheckReply(collected, ascii, address, zeros);
    const modbus::ReplyCheck again = modbus::CheckReply(collected, ascii, address, ones);
    Require(check.accepted == again.accepted && check.function == again.function);
    Require(check.replyCount >= 0 && check.replyCount <= modbus::kMaxReplyBytes);

    int written = 0;
    if (check.accepted) {
        Require(check.replyBytes[0] == address);
        Require(check.function == check.replyBytes[1]);
        if (ascii) {
            Require(collected[0] == ':');
            int sum = 0;
            for (int i = 0; i < check.replyCount; ++i)
                sum += check.replyBytes[i];
            Require(sum % 256 == 0);
        } else {
            Require(static_cast<std::size_t>(check.replyCount) + 2 == collected.size());
        }
        if (check.function == 3) {
            const int byteCount = check.replyBytes[2];
            written = byteCount / 2;
            Require(written <= modbus::kMaxRegValues);
            Require(3 + byteCount <= check.replyCount);
            for (int i = 0; i < written; ++i) {
                const uint16_t word =
                    static_cast<uint16_t>(check.replyBytes[3 + 2 * i] * 256 + check.replyBytes[4 + 2 * i]);
                Require(zeros[i] == word && ones[i] == word);
            }
        }
    }
    // A rejected reply leaves every register alone, an accepted one all beyond its byte count.
    for (int i = written; i < modbus::kMaxRegValues; ++i)
        Require(zeros[i] == 0 && ones[i] == 0xFFFF);

    // Both framings carry the same bytes, so the same reply in the other framing checks out alike.
    if (check.accepted && (ascii || check.replyCount < modbus::kMaxReplyBytes)) {
        Registers other{};
        const modbus::ReplyCheck twin =
            modbus::CheckReply(OtherFraming(check, ascii), !ascii, address, other);
        Require(twin.accepted && twin.function == check.function);
        for (int i = 0; i < written; ++i)
            Require(other[i] == zeros[i]);
    }
}

}  // namespace krv::fuzz
