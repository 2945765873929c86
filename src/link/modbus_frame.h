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

// The request a reply must answer: a reply counts only as the answer to the request that is out.
struct ExpectedReply {
    int function = 3;  // 3 read holding registers, 6 write single register
    int reg = 0;
    int word = 0;  // registers asked for (function 3) or the value written (function 6)
};

// What became of one transaction.
enum class ReplyOutcome : uint8_t {
    Accepted,      // the answer to the request: registers read, or the write echoed
    Exception,     // the controller refused the request (function + 0x80) with an exception code
    TimedOut,      // nothing came (ASCII: no LF in time; RTU: silence with nothing collected)
    Checksum,      // broken: not a frame, bad LRC or CRC, too short or too long to be one
    WrongAddress,  // a sound frame from another station
    Mismatch,      // a sound frame from our station that does not answer the request that is out
    Cancelled,     // the connection closed before the reply came (never given by CheckReply)
};

const char* OutcomeName(ReplyOutcome outcome);

struct ReplyCheck {
    // The reply answers the request: Accepted or Exception. Only then does the cycle act on it.
    bool accepted = false;
    ReplyOutcome outcome = ReplyOutcome::Checksum;
    int function = 0;
    int exceptionCode = 0;                             // with Exception
    std::array<uint8_t, kMaxReplyBytes> replyBytes{};  // ASCII: LRC included; RTU: CRC excluded
    int replyCount = 0;
    std::string why;  // what did not match, when the reply is refused
};

// Checks one collected reply against the request it must answer: a sound frame (ASCII ":" ... LRC
// CR LF of exactly its pairs; RTU with a good CRC), the station's address, and then
//   read:  function 3, byte count 2 x the registers asked for, and the frame exactly that long;
//   write: function 6, the echoed register and value equal to those sent;
//   exception: the request's function + 0x80 and one exception code, nothing more.
// Only an accepted read reply stores its registers into regValues (the first count entries; the
// others keep older values). Anything else leaves regValues unchanged.
ReplyCheck CheckReply(std::string_view collected, bool ascii, int address, const ExpectedReply& expected,
                      std::array<uint16_t, kMaxRegValues>& regValues);

}  // namespace krv::modbus

namespace krv::modbus {

// Length of the whole answer to a request (the normal reply, not an exception), in the framing's
// characters: ASCII ":" + pairs + LRC + CR LF, RTU bytes with the CRC.
int ReplyLength(const ExpectedReply& expected, bool ascii);
// How many more characters the reply collected so far needs before it can be whole: from its own
// header once that is in (an exception, or a read's byte count), from the request before. At least 1:
// a reply already as long as expected, or longer, is waited for a character at a time.
int ReplyCharsDue(std::string_view collected, bool ascii, const ExpectedReply& expected);

}  // namespace krv::modbus
