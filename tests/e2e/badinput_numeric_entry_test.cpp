// ParseNumericEntry given what no operator should type but a field can still hold: nothing, thousands of
// characters, letters, control and binary characters, other scripts' digits and numbers beyond a
// register word, in every decimal count and both modes.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "model/numeric_entry.h"

namespace krv::test {
namespace {

struct Outcome {
    int value;
    bool conversionFailed;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << o.value << (o.conversionFailed ? " (conversion error)" : "");
}

Outcome Parse(const QString& text, int decimals, bool password) {
    bool failed = true;  // the parser must clear it when it does not fail
    const int value = ParseNumericEntry(text, decimals, password, &failed);
    return {value, failed};
}

QString Repeat(QChar c, int n) {
    return QString(n, c);
}

// Text a field can hold that is no number in any decimal count or mode.
TEST(BadNumericEntry, TextThatIsNoNumberIsRefusedInEveryDecimalCountAndMode) {
    const QChar nul(u'\0');
    const std::vector<std::pair<const char*, QString>> texts = {
        {"empty", QString()},
        {"blanks only", Repeat(u' ', 10000)},
        {"a minus sign only", QStringLiteral("  -")},
        {"letters", QStringLiteral("abc")},
        {"digits then a letter", QStringLiteral("453abc")},
        {"an exponent", QStringLiteral("1e3")},
        {"hexadecimal", QStringLiteral("0x1F")},
        {"a plus sign", QStringLiteral("+12")},
        {"a decimal comma", QStringLiteral("1,5")},
        {"a blank after the digits", QStringLiteral("12 ")},
        {"two minus signs", QStringLiteral("--1")},
        {"a minus sign after the digits", QStringLiteral("12-")},
        {"a tab before the digits", QStringLiteral("\t12")},
        {"a NUL inside", QStringLiteral("12") + nul + QStringLiteral("3")},
        {"a NUL alone", QString(nul)},
        {"control characters", QStringLiteral("\x01\x02\x1b[0m")},
        {"a line end", QStringLiteral("12\r\n")},
        {"the replacement character", QString::fromUtf8("\xff\xfe\xfd")},
        {"full-width digits", QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92")},
        {"Arabic-Indic digits", QString::fromUtf8("\xd9\xa1\xd9\xa2")},
        {"a lone surrogate", QString(QChar(0xD800)) + QStringLiteral("1")},
        {"ten thousand digits and a letter", Repeat(u'7', 10000) + QStringLiteral("x")},
    };
    for (const auto& [name, text] : texts)
        for (int d = 0; d <= 2; ++d)
            for (bool password : {false, true}) {
                const Outcome got = Parse(text, d, password);
                EXPECT_EQ(got.value, kRejectEntry) << name << ", " << d << " decimals, password " << password;
                EXPECT_FALSE(got.conversionFailed) << name << ": a refused entry shows no conversion error";
            }
}

// What only looks like a number: no digit left to convert is the toolkit's conversion error.
TEST(BadNumericEntry, NoDigitToConvertIsAConversionError) {
    for (bool password : {false, true}) {
        EXPECT_EQ(Parse(QStringLiteral("-."), 0, password), (Outcome{kRejectEntry, true}));
        EXPECT_EQ(Parse(QStringLiteral("..."), 0, password), (Outcome{kRejectEntry, true}));
        // With decimal places the missing digits are filled with zeros: a bare point is zero.
        EXPECT_EQ(Parse(QStringLiteral("."), 1, password), (Outcome{0, false}));
        EXPECT_EQ(Parse(QStringLiteral("-."), 2, password), (Outcome{0, false}));
    }
}

// Thousands of digits: too many for any number, unless they are leading zeros, leading blanks or
// decimals beyond the field's places, which cost nothing.
TEST(BadNumericEntry, ThousandsOfDigits) {
    const QString zeros = Repeat(u'0', 10000);
    for (int d = 0; d <= 2; ++d)
        for (bool password : {false, true}) {
            SCOPED_TRACE(::testing::Message() << d << " decimals, password " << password);
            EXPECT_EQ(Parse(Repeat(u'9', 10000), d, password), (Outcome{kRejectEntry, true}));
            EXPECT_EQ(Parse(QStringLiteral("-") + Repeat(u'1', 10000), d, password),
                      (Outcome{kRejectEntry, true}));
            const int cut[] = {1, 15, 155};  // decimals beyond the field's places are cut, not rounded
            EXPECT_EQ(Parse(QStringLiteral("1.") + Repeat(u'5', 10000), d, password),
                      (Outcome{cut[d], false}));
            int scale = 1;
            for (int i = 0; i < d; ++i)
                scale *= 10;
            EXPECT_EQ(Parse(zeros + QStringLiteral("5"), d, password), (Outcome{5 * scale, false}));
            EXPECT_EQ(Parse(Repeat(u' ', 10000) + QStringLiteral("7"), d, password),
                      (Outcome{7 * scale, false}));
            EXPECT_EQ(Parse(QStringLiteral("0.") + zeros + QStringLiteral("1"), d, password),
                      (Outcome{0, false}));
        }
}

// Numbers beyond a register word: refused outside password mode (an entry that does not fit a signed
// 16-bit word is not wrapped into another setting); password mode takes any whole 32-bit number.
TEST(BadNumericEntry, NumbersBeyondARegisterWord) {
    struct Case {
        const char* text;
        int decimals;
        Outcome word;
        Outcome password;
    };
    const Case cases[] = {
        {"32767", 0, {32767, false}, {32767, false}},
        {"32768", 0, {kRejectEntry, false}, {32768, false}},
        {"-32768", 0, {32768, false}, {32768, false}},
        {"-32769", 0, {kRejectEntry, false}, {32769, false}},
        {"65535", 0, {kRejectEntry, false}, {65535, false}},
        {"3276.7", 1, {32767, false}, {32767, false}},
        {"3276.8", 1, {kRejectEntry, false}, {32768, false}},
        {"-3276.8", 1, {32768, false}, {32768, false}},
        {"327.68", 2, {kRejectEntry, false}, {32768, false}},
        {"-327.68", 2, {32768, false}, {32768, false}},
        {"99999", 1, {kRejectEntry, false}, {999990, false}},
        {"2147483647", 0, {kRejectEntry, false}, {2147483647, false}},
        {"-2147483647", 0, {kRejectEntry, false}, {2147483647, false}},
        {"2147483648", 0, {kRejectEntry, true}, {kRejectEntry, true}},
        {"21474836.47", 2, {kRejectEntry, false}, {2147483647, false}},
        {"21474836.48", 2, {kRejectEntry, true}, {kRejectEntry, true}},
        {"214748364.8", 0, {kRejectEntry, false}, {214748364, false}},
        {"99999999999", 0, {kRejectEntry, true}, {kRejectEntry, true}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Parse(text, c.decimals, false), c.word) << c.text << " with " << c.decimals << " decimals";
        EXPECT_EQ(Parse(text, c.decimals, true), c.password) << c.text << " in password mode";
    }
}

}  // namespace
}  // namespace krv::test
