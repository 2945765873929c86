#include "link/modbus_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::modbus {
namespace {

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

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
        EXPECT_EQ(ascii.size(), 17u);
        EXPECT_EQ(rtu, c.rtu) << c.ascii;
    }
}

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
        std::string text = ":";
        for (char c : data)
            text += ByteToHex(static_cast<unsigned char>(c));
        EXPECT_EQ(AsciiLrc(text), v.lrc) << v.data;
    }
}

TEST(ModbusFrame, AcceptsAGoodReadReplyAndUnpacksItsRegisters) {
    std::array<uint16_t, kMaxRegValues> regs{};
    regs[1] = 0x1234;
    const auto a = CheckReply(":010302000AF0\r\n", true, 1, regs);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.function, 3);
    EXPECT_EQ(regs[0], 10);
    EXPECT_EQ(regs[1], 0x1234) << "words beyond the reply keep older values";

    std::string rtu = FromHex("01030400FFFFF6");
    const auto crc = RtuCrc(rtu);
    rtu += static_cast<char>(crc[0]);
    rtu += static_cast<char>(crc[1]);
    const auto ok = CheckReply(rtu, false, 1, regs);
    EXPECT_TRUE(ok.accepted);
    EXPECT_EQ(regs[0], 0x00FF);
    EXPECT_EQ(regs[1], 0xFFF6);
}

TEST(ModbusFrame, ExceptionAndEchoRepliesGiveOnlyTheirFunctionCode) {
    std::array<uint16_t, kMaxRegValues> regs{};
    regs.fill(7);
    const auto echo = CheckReply(BuildWrite(1, 0x4820, 453, true), true, 1, regs);
    EXPECT_TRUE(echo.accepted);
    EXPECT_EQ(echo.function, 6);
    std::string ex = Bytes({0x01, 0x86, 0x02});
    const auto crc = RtuCrc(ex);
    ex += static_cast<char>(crc[0]);
    ex += static_cast<char>(crc[1]);
    const auto e = CheckReply(ex, false, 1, regs);
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(e.function, 0x86);
    EXPECT_EQ(regs[0], 7);
}

TEST(ModbusFrame, RefusesRepliesThatAreNotOursOrBroken) {
    std::array<uint16_t, kMaxRegValues> regs{};
    regs.fill(0xAAAA);
    struct Case {
        const char* why;
        std::string bytes;
        bool ascii;
    };
    std::string rtuFromSlave2 = Bytes({0x02, 0x03, 0x02, 0x00, 0x0A});
    auto crc = RtuCrc(rtuFromSlave2);
    rtuFromSlave2 += static_cast<char>(crc[0]);
    rtuFromSlave2 += static_cast<char>(crc[1]);
    std::string badCrc = Bytes({0x01, 0x03, 0x02, 0x00, 0x0A, 0x00, 0x00});
    std::string shortCount = Bytes({0x01, 0x03, 0x10, 0x00, 0x0A});  // asks for 16 bytes, holds 2
    crc = RtuCrc(shortCount);
    shortCount += static_cast<char>(crc[0]);
    shortCount += static_cast<char>(crc[1]);
    std::string tooMany = Bytes({0x01, 0x03, 34});  // 17 registers
    for (int i = 0; i < 34; ++i)
        tooMany += '\0';
    crc = RtuCrc(tooMany);
    tooMany += static_cast<char>(crc[0]);
    tooMany += static_cast<char>(crc[1]);
    std::string huge(200, '\0');
    const Case cases[] = {
        {"no colon", "010302000AF0\r\n", true},
        {"bad LRC", ":010302000AF1\r\n", true},
        {"other slave", ":020302000AEF\r\n", true},
        {"empty ascii", "", true},
        {"only a colon", ":", true},
        {"address and LRC only", ":01FF\r\n", true},
        {"ascii byte count beyond the reply", ":010310000AE2\r\n", true},
        {"ascii longer than 50 bytes", ":" + std::string(120, '0') + "\r\n", true},
        {"empty rtu (silence)", "", false},
        {"three rtu bytes", Bytes({0x01, 0x83, 0x02}), false},
        {"rtu bad crc", badCrc, false},
        {"rtu other slave", rtuFromSlave2, false},
        {"rtu byte count beyond the reply", shortCount, false},
        {"rtu more than 16 registers", tooMany, false},
        {"rtu longer than 50 bytes", huge, false},
    };
    for (const auto& c : cases) {
        const auto r = CheckReply(c.bytes, c.ascii, 1, regs);
        EXPECT_FALSE(r.accepted) << c.why;
        EXPECT_EQ(regs[0], 0xAAAA) << c.why;
    }
}

TEST(ModbusFrame, LrcDetectsOnlyChangesOfTheByteSum) {
    // Two pairs altered so that the sum stays the same: the reply still passes, as it does on the wire.
    std::array<uint16_t, kMaxRegValues> regs{};
    const auto r = CheckReply(":010302010AEF\r\n", true, 1, regs);
    ASSERT_TRUE(r.accepted);
    const auto swapped = CheckReply(":010302000BEF\r\n", true, 1, regs);
    EXPECT_TRUE(swapped.accepted);
    EXPECT_EQ(regs[0], 0x000B);
}

}  // namespace
}  // namespace krv::modbus
