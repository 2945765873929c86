#include "model/numeric_entry.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

struct EntryCase {
    const char* text;
    int decimals;
    bool passwordMode;
    int expected;
};

class ParseNumericEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ParseNumericEntryTest, GivesTheWordOrRejects) {
    const EntryCase& c = GetParam();
    bool failed = true;
    EXPECT_EQ(ParseNumericEntry(QString::fromUtf8(c.text), c.decimals, c.passwordMode, &failed), c.expected)
        << "text '" << c.text << "' d=" << c.decimals;
    EXPECT_FALSE(failed) << "text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseNumericEntryTest,
    ::testing::Values(
        // One decimal place: scaling, truncation, two's complement of negatives.
        EntryCase{"25.5", 1, false, 255}, EntryCase{"25", 1, false, 250}, EntryCase{"25.57", 1, false, 255},
        EntryCase{"-3.5", 1, false, 65501}, EntryCase{"-0", 1, false, 0}, EntryCase{" 12", 1, false, 120},
        EntryCase{"   -7", 1, false, 65466}, EntryCase{".", 1, false, 0}, EntryCase{"007", 1, false, 70},
        // -9999 as a word is an ordinary value, not the reject marker.
        EntryCase{"-999.9", 1, false, 55537},
        // Stray characters and empty entries.
        EntryCase{"12 ", 1, false, kRejectEntry}, EntryCase{"+12", 1, false, kRejectEntry},
        EntryCase{"1,5", 1, false, kRejectEntry}, EntryCase{"", 1, false, kRejectEntry},
        EntryCase{"-", 1, false, kRejectEntry}, EntryCase{" ", 1, false, kRejectEntry},
        EntryCase{"--1", 1, false, kRejectEntry}, EntryCase{"1a", 0, false, kRejectEntry},
        EntryCase{"1-", 0, false, kRejectEntry},
        // A value that does not fit a signed 16-bit word is refused instead of wrapping around.
        EntryCase{"99999", 1, false, kRejectEntry}, EntryCase{"3276.7", 1, false, 32767},
        EntryCase{"-3276.8", 1, false, 32768}, EntryCase{"3276.8", 1, false, kRejectEntry},
        EntryCase{"-3276.9", 1, false, kRejectEntry}, EntryCase{"32767", 0, false, 32767},
        EntryCase{"32768", 0, false, kRejectEntry}, EntryCase{"327.68", 2, false, kRejectEntry},
        EntryCase{"-327.68", 2, false, 32768},
        // Zero and two decimal places.
        EntryCase{"1.5", 0, false, 1}, EntryCase{"1.2.3", 2, false, 123}, EntryCase{"1.00", 2, false, 100},
        EntryCase{"1", 2, false, 100},
        // Password mode: the sign is ignored and six digits come back whole.
        EntryCase{"21234", 0, true, 21234}, EntryCase{"-21234", 0, true, 21234},
        EntryCase{"123456", 0, true, 123456}, EntryCase{"-123456", 0, true, 123456},
        EntryCase{"21234.56", 0, true, 21234}, EntryCase{"2147483647", 0, true, 2147483647},
        EntryCase{"1+2", 0, true, kRejectEntry}, EntryCase{"", 0, true, kRejectEntry}));

TEST(ParseNumericEntryConversion, NoDigitLeftFailsTheConversion) {
    struct Case {
        const char* text;
        int decimals;
        bool passwordMode;
    };
    for (const Case c : {Case{".", 0, false}, Case{"-.", 0, false}, Case{".55", 0, false}, Case{".", 0, true},
                         Case{" .9", 0, true}, Case{"2147483648", 0, true}, Case{"99999999999", 1, false}}) {
        bool failed = false;
        EXPECT_EQ(ParseNumericEntry(QString::fromUtf8(c.text), c.decimals, c.passwordMode, &failed),
                  kRejectEntry)
            << c.text;
        EXPECT_TRUE(failed) << c.text;
    }
    // Without a flag to report through, a failed conversion is still only a rejected entry.
    EXPECT_EQ(ParseNumericEntry(".", 0, false), kRejectEntry);
}

TEST(ParseNumericEntryConversion, MessageNamesTheEntry) {
    EXPECT_EQ(InvalidIntegerMessage("-."), "'-.' is not a valid integer value.");
}

}  // namespace
}  // namespace krv
