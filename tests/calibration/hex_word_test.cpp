#include <gtest/gtest.h>

#include "calibration/hex_word.h"

namespace krv {
namespace {

TEST(HexWordTest, FormatsLowSixteenBitsAsFourUpperCaseDigits) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0x00A5, "00A5"}, {0x0000, "0000"}, {0x1A00, "1A00"},
        {0xFFFF, "FFFF"}, {0xbeef, "BEEF"}, {0x12345, "2345"},  // only the register's 16 bits are shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatHex4(c.value), QString::fromLatin1(c.text)) << std::hex << c.value;
}

TEST(HexWordTest, ParsesFirstFourCharactersMostSignificantFirst) {
    const struct {
        const char* text;
        uint16_t word;
    } cases[] = {
        {"001A", 0x001A},
        {"00a5", 0x00A5},
        {"00A5", 0x00A5},
        {"FFFF", 0xFFFF},
        {"abCD", 0xABCD},
        // Short texts are filled from the right with zeros: the digits typed are the high ones.
        {"1A", 0x1A00},
        {"12", 0x1200},
        {"7", 0x7000},
        {"", 0x0000},
        // Characters beyond the fourth are not read.
        {"12345", 0x1234},
        // Anything that is not a hexadecimal digit counts as 0 in its place.
        {"G1", 0x0100},
        {"1 2", 0x1020},
        {"-1", 0x0100},
        {"zzzz", 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHex4(QString::fromLatin1(c.text)), c.word) << '"' << c.text << '"';
}

TEST(HexWordTest, ShownWordParsesBackToItself) {
    for (uint32_t w : {0x0000u, 0x0001u, 0x00A5u, 0x1A00u, 0x8000u, 0xFFFFu})
        EXPECT_EQ(ParseHex4(FormatHex4(w)), w);
}

}  // namespace
}  // namespace krv
