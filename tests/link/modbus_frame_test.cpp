/*
 * Checks the Modbus codec from both ends: the requests it builds and the replies it accepts, in
 * ASCII and RTU framing. Known frames and checksums pin down the building blocks first. Replies
 * made by a framing routine of the test's own are then passed to CheckReply together with the
 * request they should answer, and the outcome, the diagnostic and the register array are compared.
 * The last part cuts replies short at each length and checks how many characters the codec says
 * are still due.
 */
#include "link/modbus_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::modbus {
namespace {

// Appends one char at a time, so zero bytes stay in the string; building it from a C string would
// end at the first of them.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

// Takes two digits per byte and ignores an odd last one. Text that does not start with a hex digit
// makes stoi throw, which fails the test.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The last pair in ASCII is the LRC, the two's complement of the byte sum: 01+03+47+00+00+08 is 53
// hex, and 100 - 53 gives AD. In RTU two CRC bytes take its place. The word is a register count in
// a read but the value in a write, 453 being 01C5.
TEST(ModbusFrame, RequestsOfTheControllerLinkInBothFramings) {
    struct Case {
        bool write;
        int reg, word;
        const char* ascii;
        std::string rtu;
    };
    const Case cases[] = {
        {false, 0x4700, 8, ":010347000008AD\r\n", Bytes({0x01, 0x03, 0x47, 0x00, 0x00, 0x08, 0x50, 0xB8})},
        {false, 0x47F1, 1, ":010347F10001C3\r\n", Bytes({0x01, 0x03, 0x47, 0xF1, 0x00, 0x01, 0xC1, 0x4D})},
        {true, 0x4820, 453, ":0106482001C5CB\r\n", Bytes({0x01, 0x06, 0x48, 0x20, 0x01, 0xC5, 0x5E, 0x63})},
    };
    for (const auto& c : cases) {
        const auto ascii = c.write ? BuildWrite(1, c.reg, c.word, true) : BuildRead(1, c.reg, c.word, true);
        const auto rtu = c.write ? BuildWrite(1, c.reg, c.word, false) : BuildRead(1, c.reg, c.word, false);
        EXPECT_EQ(ascii, c.ascii);
        // A colon, six bytes as twelve digits, two LRC digits and CR LF make 17, whatever the
        // register or value.
        EXPECT_EQ(ascii.size(), 17u);
        EXPECT_EQ(rtu, c.rtu) << c.ascii;
    }
}

// Out-of-range input has fixed results here. ByteToHex gives the low eight bits, so 256 becomes
// 00. HexToByte takes 55 off characters above 9 without checking that they are hex digits:
// lower-case a counts as 97 - 55 = 42, and 7f gives 7 * 16 + 47 = 159. A sum above 255, such as 16
// * 16 for G0, becomes 0 and does not wrap.
TEST(ModbusFrame, HexConversionsFollowTheClampingRule) {
    EXPECT_EQ(ByteToHex(256), "00");
    EXPECT_EQ(ByteToHex(-1), "FF");
    EXPECT_EQ(ByteToHex(0x5A), "5A");
    EXPECT_EQ(HexToByte('F', 'F'), 255);
    EXPECT_EQ(HexToByte('0', 'a'), 42);
    EXPECT_EQ(HexToByte('7', 'f'), 159);
    EXPECT_EQ(HexToByte('a', '0'), 0);
    EXPECT_EQ(HexToByte('G', '0'), 0);
    EXPECT_EQ(HexToByte(':', '0'), 48);
    EXPECT_EQ(HexToByte('\0', '0'), 0);  // a negative sum clamps to 0 as well
}

// CRC and LRC of random frames computed by pymodbus 3.0 (pymodbus.utilities.computeCRC / computeLRC);
// the CRC column is in line order, low byte first.
TEST(ModbusFrame, ChecksumsAgreeWithAnIndependentTool) {
    struct Vector {
        const char* data;
        const char* crc;
        const char* lrc;
    };
    const Vector vectors[] = {
        {"a5", "7F3B", "5B"},
        {"4dca", "B4B7", "E9"},
        {"182530bb1d", "BDF8", "BB"},
        {"6d132cded6237b2e", "61AA", "D4"},
        {"d91e3f721fcb1971174494d649", "9814", "D6"},
        {"3c9d5c3460be31201e69fedaa0eee8b9997f5c7c29", "116C", "81"},
        {"99fdafe593253cd654af4dfad71427a0aeb3fee9232f8af2211f9ee491c5b10becb5563bfc1e6f93", "1872", "D8"},
        {"010347000008", "50B8", "AD"},
    };
    for (const auto& v : vectors) {
        const std::string data = FromHex(v.data);
        const auto crc = RtuCrc(data);
        EXPECT_EQ(ByteToHex(crc[0]) + ByteToHex(crc[1]), v.crc) << v.data;
        // AsciiLrc takes the text with its leading colon and sums the bytes the digit pairs stand
        // for, not the characters: a5 alone gives 100 - A5 = 5B hex.
        std::string text = ":";
        for (char c : data)
            text += ByteToHex(static_cast<unsigned char>(c));
        EXPECT_EQ(AsciiLrc(text), v.lrc) << v.data;
    }
}

// Requests the tests answer: read of 0x4700 x1 and x2, write of 0x4820 := 453.
constexpr ExpectedReply kRead1{3, 0x4700, 1};
constexpr ExpectedReply kRead2{3, 0x4700, 2};
// The last field depends on the function: the number of registers for function 3, the value
// written for function 6.
constexpr ExpectedReply kWrite{6, 0x4820, 453};

// Our own framing of address, function and data bytes (checksums computed apart from the codec's).
std::string Framed(const std::vector<int>& bytes, bool ascii) {
    // Having its own checksums means that an error in the codec's cannot cancel itself out when
    // the same code builds and checks a frame.
    if (ascii) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string out = ":";
        int sum = 0;
        for (int b : bytes) {
            out += kDigits[(b >> 4) & 0xF];
            out += kDigits[b & 0xF];
            sum += b;
        }
        // Masking the negated sum gives the two's complement in one byte: 1+3+2+0+10 is 16, so the
        // LRC is 240, or F0. It lies within 0 to 255, so its high digit needs no mask below.
        const int lrc = (-sum) & 0xFF;
        out += kDigits[lrc >> 4];
        out += kDigits[lrc & 0xF];
        return out + "\r\n";
    }
    // The Modbus CRC starts from all ones, not from zero, so leading zero bytes change the result.
    unsigned crc = 0xFFFF;
    std::string out;
    for (int b : bytes) {
        out += static_cast<char>(b);
        crc ^= static_cast<unsigned>(b & 0xFF);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    // The low byte goes first on the line, the reverse of the register words, which carry their
    // high byte first.
    out += static_cast<char>(crc & 0xFF);
    out += static_cast<char>(crc >> 8);
    return out;
}

// The second register is filled beforehand because a one-register reply must leave it alone.
// Callers can therefore find older values behind the words they asked for.
TEST(ModbusFrame, AcceptsAGoodReadReplyAndUnpacksItsRegisters) {
    std::array<uint16_t, kMaxRegValues> regs{};
    regs[1] = 0x1234;
    const auto a = CheckReply(":010302000AF0\r\n", true, 1, kRead1, regs);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.outcome, ReplyOutcome::Accepted);
    EXPECT_EQ(a.function, 3);
    EXPECT_EQ(regs[0], 10);
    EXPECT_EQ(regs[1], 0x1234) << "words beyond the reply keep older values";

    // Two registers in four data bytes, high byte first: 00 FF and FF F6.
    std::string rtu = FromHex("01030400FFFFF6");
    const auto crc = RtuCrc(rtu);
    rtu += static_cast<char>(crc[0]);
    rtu += static_cast<char>(crc[1]);
    const auto ok = CheckReply(rtu, false, 1, kRead2, regs);
    EXPECT_TRUE(ok.accepted);
    EXPECT_EQ(regs[0], 0x00FF);
    EXPECT_EQ(regs[1], 0xFFF6);
}

// The reply counts only as the answer to the request that is out. Each case in both framings.
TEST(ModbusFrame, AReplyMustMatchTheRequestItAnswers) {
    struct Case {
        const char* what;
        std::vector<int> bytes;  // address, function, data
        ExpectedReply request;
        ReplyOutcome outcome;
        const char* why;  // part of the diagnostic, for a refused reply
    };
    // A read reply must carry a byte count of twice the registers asked for and exactly that much
    // data. A write reply must repeat register and value. An exception is the request's function
    // plus 80 hex and one code byte, so 83 answers a read and 86 a write. A case that breaks one
    // of these rules is a mismatch although its checksum is good.
    const Case cases[] = {
        {"read, one register", {1, 3, 2, 0, 10}, kRead1, ReplyOutcome::Accepted, ""},
        {"read, two registers", {1, 3, 4, 0, 1, 0, 2}, kRead2, ReplyOutcome::Accepted, ""},
        {"read answered by a count of another read",
         {1, 3, 4, 0, 1, 0, 2},
         kRead1,
         ReplyOutcome::Mismatch,
         "byte count 4, expected 2"},
        {"read answered by a shorter block",
         {1, 3, 2, 0, 1},
         kRead2,
         ReplyOutcome::Mismatch,
         "byte count 2, expected 4"},
        {"byte count right, a word missing",
         {1, 3, 4, 0, 1},
         kRead2,
         ReplyOutcome::Mismatch,
         "5 bytes, expected 7"},
        {"byte count right, a byte too many",
         {1, 3, 2, 0, 1, 9},
         kRead1,
         ReplyOutcome::Mismatch,
         "6 bytes, expected 5"},
        {"read answered by an echo",
         {1, 6, 0x48, 0x20, 0x01, 0xC5},
         kRead1,
         ReplyOutcome::Mismatch,
         "function 06, expected 03"},
        {"read answered by a read request (another master's, or an echo)",
         {1, 3, 0x47, 0x00, 0x00, 0x08},
         kRead1,
         ReplyOutcome::Mismatch,
         "a read request for 4700 x8, not a reply: the line's echo, or another master"},
        {"read exception", {1, 0x83, 2}, kRead1, ReplyOutcome::Exception, ""},
        {"read answered by a write's exception",
         {1, 0x86, 2},
         kRead1,
         ReplyOutcome::Mismatch,
         "function 86, expected 03"},
        {"exception with a byte too many",
         {1, 0x83, 2, 0},
         kRead1,
         ReplyOutcome::Mismatch,
         "exception of 4 bytes"},
        {"exception without its code", {1, 0x83}, kRead1, ReplyOutcome::Mismatch, "exception of 2 bytes"},
        {"other function", {1, 4, 2, 0, 10}, kRead1, ReplyOutcome::Mismatch, "function 04"},
        {"write echoed", {1, 6, 0x48, 0x20, 0x01, 0xC5}, kWrite, ReplyOutcome::Accepted, ""},
        {"echo of another register",
         {1, 6, 0x48, 0x21, 0x01, 0xC5},
         kWrite,
         ReplyOutcome::Mismatch,
         "echo 4821=01C5, sent 4820=01C5"},
        {"echo of another value",
         {1, 6, 0x48, 0x20, 0x01, 0xC4},
         kWrite,
         ReplyOutcome::Mismatch,
         "echo 4820=01C4"},
        {"echo cut short", {1, 6, 0x48, 0x20, 0x01}, kWrite, ReplyOutcome::Mismatch, "echo of 5 bytes"},
        {"write answered by a read reply",
         {1, 3, 2, 0x01, 0xC5},
         kWrite,
         ReplyOutcome::Mismatch,
         "function 03, expected 06"},
        {"write exception", {1, 0x86, 4}, kWrite, ReplyOutcome::Exception, ""},
        {"other station, good check", {2, 3, 2, 0, 10}, kRead1, ReplyOutcome::WrongAddress, "station 2"},
    };
    for (bool ascii : {true, false}) {
        for (const auto& c : cases) {
            // Set up again for each case, so that a register written by one reply cannot hide in
            // the next. AAAA occurs in none of the replies and therefore marks an untouched word.
            std::array<uint16_t, kMaxRegValues> regs;
            regs.fill(0xAAAA);
            const auto r = CheckReply(Framed(c.bytes, ascii), ascii, 1, c.request, regs);
            const std::string where = std::string(c.what) + (ascii ? " (ASCII)" : " (RTU)");
            EXPECT_EQ(r.outcome, c.outcome) << where << ": " << r.why;
            // An exception counts as accepted: it is a valid answer to the request, even though
            // the controller refused it. Callers have to look at the outcome to tell the two
            // apart.
            EXPECT_EQ(r.accepted, c.outcome == ReplyOutcome::Accepted || c.outcome == ReplyOutcome::Exception)
                << where;
            // An empty expected text is found in any string, so cases without a diagnostic pass
            // here.
            EXPECT_NE(r.why.find(c.why), std::string::npos) << where << ": " << r.why;
            if (c.outcome == ReplyOutcome::Exception) {
                EXPECT_EQ(r.exceptionCode, c.bytes[2]) << where;
            }
            // Only an accepted read writes registers, exactly as many as were asked for.
            const bool read = c.outcome == ReplyOutcome::Accepted && c.request.function == 3;
            // Data starts at index 3, behind address, function and byte count, with two bytes per
            // register. For 1, 3, 4, 0, 1, 0, 2 the second register is bytes 5 and 6, which gives
            // 2. The test of i comes first, so bytes beyond the reply are not read.
            for (int i = 0; i < kMaxRegValues; ++i) {
                const uint16_t want =
                    read && i < c.request.word
                        ? static_cast<uint16_t>(c.bytes[3 + 2 * i] * 256 + c.bytes[4 + 2 * i])
                        : 0xAAAA;
                EXPECT_EQ(regs[i], want) << where << " register " << i;
            }
        }
    }
}

// A frame that is broken in form, such as one without its colon or its CR, is reported as a
// checksum failure. A mismatch is kept for frames whose check holds but whose length does not fit.
TEST(ModbusFrame, RefusesRepliesThatAreNotOursOrBroken) {
    std::array<uint16_t, kMaxRegValues> regs{};
    regs.fill(0xAAAA);
    struct Case {
        const char* why;
        std::string bytes;
        bool ascii;
        ReplyOutcome outcome;
    };
    const std::string good = ":010302000AF0\r\n";
    std::string badCrc = Bytes({0x01, 0x03, 0x02, 0x00, 0x0A, 0x00, 0x00});
    // 34 data bytes make a frame of 39 bytes with its CRC, below the length of 50 named in the
    // cases. As the CRC is good and the request asks for 17 registers too, only the limit on
    // registers is left to refuse it.
    std::string tooMany = Bytes({0x01, 0x03, 34});  // 17 registers
    for (int i = 0; i < 34; ++i)
        tooMany += '\0';
    const auto crc = RtuCrc(tooMany);
    tooMany += static_cast<char>(crc[0]);
    tooMany += static_cast<char>(crc[1]);
    std::string huge(200, '\0');
    const ExpectedReply read17{3, 0x4700, 17};
    const Case cases[] = {
        {"no colon", "010302000AF0\r\n", true, ReplyOutcome::Checksum},
        {"bad LRC", ":010302000AF1\r\n", true, ReplyOutcome::Checksum},
        {"empty ascii", "", true, ReplyOutcome::Checksum},
        {"only a colon", ":", true, ReplyOutcome::Checksum},
        {"address and LRC only", ":01FF\r\n", true, ReplyOutcome::Checksum},
        {"a character between LRC and CR", ":010302000AF0 \r\n", true, ReplyOutcome::Checksum},
        {"an odd hex digit", ":010302000AF00\r\n", true, ReplyOutcome::Checksum},
        {"no CR", ":010302000AF0\n", true, ReplyOutcome::Checksum},
        // The LRC of the longer frame happens to hold; its length gives it away.
        {"a good frame with bytes behind it", good + "xx\r\n", true, ReplyOutcome::Mismatch},
        {"ascii longer than 50 bytes", ":" + std::string(120, '0') + "\r\n", true, ReplyOutcome::Checksum},
        {"three rtu bytes", Bytes({0x01, 0x83, 0x02}), false, ReplyOutcome::Checksum},
        {"rtu bad crc", badCrc, false, ReplyOutcome::Checksum},
        // A zero byte behind a good frame always leaves a good CRC (the CRC's own residue): only the
        // length tells.
        {"rtu a good frame and a zero byte more", Framed({1, 3, 2, 0, 10}, false) + '\0', false,
         ReplyOutcome::Mismatch},
        {"rtu longer than 50 bytes", huge, false, ReplyOutcome::Checksum},
    };
    // The registers are not refilled between cases, because no refused reply may write them; a
    // single write would show in the case that made it.
    for (const auto& c : cases) {
        const auto r = CheckReply(c.bytes, c.ascii, 1, kRead1, regs);
        EXPECT_FALSE(r.accepted) << c.why;
        EXPECT_EQ(r.outcome, c.outcome) << c.why;
        EXPECT_EQ(regs[0], 0xAAAA) << c.why;
    }
    // More registers than a reply holds, even when asked for.
    const auto r = CheckReply(tooMany, false, 1, read17, regs);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(regs[0], 0xAAAA);
}

TEST(ModbusFrame, LrcDetectsOnlyChangesOfTheByteSum) {
    // Two pairs altered so that the sum stays the same: the reply still passes, as it does on the wire.
    std::array<uint16_t, kMaxRegValues> regs{};
    // The sum 1+3+2+1+0A and the sum 1+3+2+0+0B are both 11 hex, so the LRC is EF either way. The
    // register is 010A in the first reply and 000B in the second, and the codec cannot tell that
    // anything moved.
    const auto r = CheckReply(":010302010AEF\r\n", true, 1, kRead1, regs);
    ASSERT_TRUE(r.accepted);
    const auto swapped = CheckReply(":010302000BEF\r\n", true, 1, kRead1, regs);
    EXPECT_TRUE(swapped.accepted);
    EXPECT_EQ(regs[0], 0x000B);
}

}  // namespace
}  // namespace krv::modbus

namespace krv::modbus {
namespace {

// How many characters a reply still needs, as the port is told while it waits: never fewer than the
// reply really lacks once its header is in (or the port would wait past its end), exact from then on.
TEST(ModbusFrame, CharsStillDueFollowTheReplysOwnHeader) {
    // The full answer to this request has 3 + 16 + 2 = 21 bytes in RTU and 1 + 2 * 19 + 2 + 2 = 43
    // characters in ASCII.
    const ExpectedReply read8{3, 0x4630, 8};
    struct Case {
        const char* what;
        ExpectedReply request;
        std::vector<int> reply;
        bool normal;  // the reply the request asks for, whose length is known before its header
    };
    std::vector<int> eight = {1, 3, 16};
    for (int i = 0; i < 16; ++i)
        eight.push_back(i * 7);
    const std::vector<Case> cases = {
        {"read of 8", read8, eight, true},
        {"read of 1", kRead1, {1, 3, 2, 0x01, 0x90}, true},
        {"write echo", kWrite, {1, 6, 0x48, 0x20, 0x01, 0xC5}, true},
        {"exception to a read", read8, {1, 0x83, 2}, false},
        {"shorter read than asked", read8, {1, 3, 2, 0, 1}, false},
    };
    for (const bool ascii : {true, false}) {
        // Address, function and byte count are enough to know the length: three bytes in RTU, or a
        // colon and three digit pairs in ASCII.
        const int header = ascii ? 7 : 3;
        for (const Case& c : cases) {
            const std::string frame = Framed(c.reply, ascii);
            const int size = static_cast<int>(frame.size());
            if (c.normal) {
                EXPECT_EQ(ReplyLength(c.request, ascii), size) << c.what << (ascii ? " ascii" : " rtu");
            }
            for (int have = 0; have < size; ++have) {
                const int due = ReplyCharsDue(std::string_view(frame).substr(0, have), ascii, c.request);
                SCOPED_TRACE(std::string(c.what) + (ascii ? " ascii" : " rtu") + ", have " +
                             std::to_string(have));
                // Before the header is in, the length comes from the request, even if the function
                // byte already shows an exception. For the short read in RTU, two bytes leave 21 -
                // 2 = 19 due; with the third, the byte count 2 makes it a 7-byte reply and 4
                // remain.
                if (have >= header || c.normal) {
                    EXPECT_EQ(due, size - have);
                } else {
                    EXPECT_EQ(due,
                              ReplyLength(c.request, ascii) - have);  // the request's, until told otherwise
                }
            }
        }
    }
    // Past what was expected, or not a frame at all: a character at a time.
    EXPECT_EQ(ReplyCharsDue(Framed({1, 3, 2, 0, 1}, true) + "xx", true, kRead1), 1);
    // Seven characters would be a whole ASCII header, but this one is no usable reply, so the
    // request's length still applies: 15 - 7 leaves 8 due.
    EXPECT_EQ(ReplyCharsDue(":01G3ZZ", true, kRead1), ReplyLength(kRead1, true) - 7);
}

}  // namespace
}  // namespace krv::modbus
