// Modbus frame codec of the master: builds the two requests it ever sends (function 03 read holding
// registers, function 06 write single register) in ASCII or RTU framing and checks collected replies.
// Pure and stateless: no Qt, no port, no timer.
//
// Every request is built first as ASCII text; the RTU frame is derived from that text (hex pairs
// decoded, LRC dropped, CRC appended), so both framings always carry the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace krv::modbus {

constexpr int kMaxReplyBytes = 50;
constexpr int kMaxRegValues = 16;

// Low 8 bits of value as two upper-case hex digits; higher bits are ignored (256 gives "00").
std::string ByteToHex(int value);
// One hex pair with the controller protocol's clamping rule: a nibble is c - 48 up to '9', else c - 55;
// a sum outside 0..255 gives 0. Only upper-case digits decode correctly.
int HexToByte(char high, char low);
// LRC of a frame text that begins with ":" (pairs from the second character, truncating).
std::string AsciiLrc(std::string_view frame);
// Modbus CRC-16 (0xFFFF start, polynomial 0xA001, no final XOR); low byte first.
std::array<uint8_t, 2> RtuCrc(std::string_view data);
// RTU frame of a finished ASCII frame (":" ... LRC CR LF).
std::string AsciiToRtu(std::string_view frame);

std::string BuildRead(int address, int reg, int count, bool ascii);
std::string BuildWrite(int address, int reg, int value, bool ascii);

struct ReplyCheck {
    bool accepted = false;
    int function = 0;
    std::array<uint8_t, kMaxReplyBytes> replyBytes{};  // ASCII: LRC included; RTU: CRC excluded
    int replyCount = 0;
};

// Checks one collected reply. When it is accepted with function 3, the unpacked registers are stored
// into regValues (only the first byte-count / 2 entries; the others keep older values). Too short,
// too long or inconsistent replies are not accepted and leave regValues unchanged.
ReplyCheck CheckReply(std::string_view collected, bool ascii, int address,
                      std::array<uint16_t, kMaxRegValues>& regValues);

}  // namespace krv::modbus
