// The dialogs' entries and the main window's unlock entry given bad input, each followed by Enter (the
// pattern editor's set value by its OK button, as it commits): nothing crashes, a refused entry leaves
// the write slot as it was and shows nothing, an accepted one queues exactly what its rules give, and
// the conversion message comes only where the rules call for it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <optional>

#include "app_fixture.h"
#include "patterns/pattern_editor.h"
#include "soak_entry_fixture.h"
#include "support/write_view.h"
#include "ui/screens/main_window.h"

namespace krv::test {
namespace {

QString ConversionMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

// A masked entry's text as its message shows it: the typed digits are the password.
QString Masked(QString text) {
    for (QChar& c : text)
        if (c.isDigit()) c = u'#';
    return text;
}

// What an entry does with the write slot: nothing, a pair of writes, or a single (calibration) write.
struct Queued {
    enum Kind { kNothing, kMessage, kPair, kSingle } kind = kNothing;
    int first = 0;   // pair: the first write's value; single: the register
    int second = 0;  // pair: the second write's value; single: the word
};
const Queued kNothing{};
const Queued kMessage{Queued::kMessage};
Queued Pair(int first, int second) {
    return {Queued::kPair, first, second};
}

class BadDialogs : public ::testing::Test {
protected:
    void SetUp() override { f.RestartApp(); }

    // Arms the slot, runs the entry, and checks the slot and the messages against what was expected.
    void Check(const std::function<void()>& enter, const Queued& expected, uint16_t firstReg,
               uint16_t secondReg, const QString& shownText) {
        WriteQueue& slot = f.State().writes;
        f.prompts.log.clear();
        ArmSlot(slot);
        const SlotView before = ViewOf(slot);
        enter();
        switch (expected.kind) {
            case Queued::kNothing:
            case Queued::kMessage:
                EXPECT_EQ(ViewOf(slot), before) << "the write slot changed";
                if (expected.kind == Queued::kMessage)
                    EXPECT_EQ(f.prompts.Messages(), QStringList{ConversionMessage(shownText)});
                else
                    EXPECT_TRUE(f.prompts.log.empty())
                        << f.prompts.Messages().join("|").left(200).toStdString();
                break;
            case Queued::kPair:
                EXPECT_TRUE(slot.Pending() && test::PasswordWrite(slot) && test::PreWrite(slot));
                EXPECT_EQ(test::PreWriteReg(slot), firstReg);
                EXPECT_EQ(test::PreWriteValue(slot), static_cast<uint16_t>(expected.first));
                EXPECT_EQ(test::WriteReg(slot), secondReg);
                EXPECT_EQ(test::WriteValue(slot), static_cast<uint16_t>(expected.second));
                EXPECT_TRUE(f.prompts.log.empty());
                break;
            case Queued::kSingle:
                EXPECT_TRUE(slot.Pending());
                EXPECT_TRUE(test::PreWrite(slot)) << "a calibration write goes after the unlock code";
                EXPECT_EQ(test::WriteReg(slot), expected.first);
                EXPECT_EQ(test::WriteValue(slot), expected.second);
                EXPECT_TRUE(f.prompts.log.empty());
                break;
        }
    }

    AppFixture f;
};

// The unlock entry: level digit and four-digit password as one number, in password mode.
TEST_F(BadDialogs, UnlockEntry) {
    struct Case {
        const char* name;
        QString text;
        Queued queued;
    };
    const Case cases[] = {
        {"nothing", QString(), kNothing},
        {"letters", QStringLiteral("abc"), kNothing},
        {"binary", Binary(), kNothing},
        {"a blank inside", QStringLiteral("12 345"), kNothing},
        {"ten thousand digits", Huge(u'9'), kMessage},
        {"level 9999", QStringLiteral("99999999"), kNothing},
        {"the largest number", QStringLiteral("2147483647"), kNothing},
        {"level 9", QStringLiteral("91234"), kNothing},
        {"four digits, level 0", QStringLiteral("1234"), kNothing},
        {"a minus sign", QStringLiteral("-21234"), Pair(2, 1234)},
        {"a fraction", QStringLiteral("31234.9"), Pair(3, 1234)},
        {"a point alone", QStringLiteral("."), kMessage},
    };
    FormHost& main = f.MainHost();
    Operator op(main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op.Click(QStringLiteral("SecretSetupBt"));
        ASSERT_TRUE(op.Shown(QStringLiteral("LockPassword")));
        const QString held = PasteInto(main, QStringLiteral("LockPassword"), c.text);
        Check([&] { PressEnterOn(main, QStringLiteral("LockPassword")); }, c.queued, 0x4642, 0x4643,
              Masked(held));
        // A conversion failure stops the handler with the field still shown; otherwise it gives way.
        const bool failed = c.queued.kind == Queued::kMessage;
        EXPECT_EQ(op.Shown(QStringLiteral("LockPassword")), failed);
        EXPECT_EQ(op.Shown(QStringLiteral("SecretSetupBt")), !failed);
        EXPECT_EQ(f.Main().Text(QStringLiteral("LockPassword")), failed ? held : QString());
        if (failed) PressEnterOn(main, QStringLiteral("LockPassword"));  // leaves it for the next case
        PasteInto(main, QStringLiteral("LockPassword"), QString());
        PressEnterOn(main, QStringLiteral("LockPassword"));
    }
}

// The password dialog: the change-password entries, and the read-only code fields.
TEST_F(BadDialogs, PasswordDialog) {
    FormHost& dialog = f.app->SecretDialog();
    dialog.Fields().SetVisible(QStringLiteral("SECRET"), true);
    struct Case {
        const char* name;
        QString text;
        Queued queued;
    };
    const Case cases[] = {
        {"nothing", QString(), kNothing},
        {"letters", QStringLiteral("abc"), kNothing},
        {"an exponent", QStringLiteral("1e3"), kNothing},
        {"binary", Binary(), kNothing},
        {"ten thousand digits", Huge(u'7'), kMessage},
        {"level 9999", QStringLiteral("99999999"), Pair(9999, 9999)},
        // Any level is sent; as a register word it is its low 16 bits.
        {"the largest number", QStringLiteral("2147483647"), Pair(214748 & 0xFFFF, 3647)},
        {"a point alone", QStringLiteral("."), kMessage},
    };
    for (const char* edit : {"ChangeSecret", "CheckSecret"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(edit) + ", " + c.name);
            const QString held = PasteInto(dialog, QLatin1String(edit), c.text);
            EXPECT_EQ(held, c.text) << "no typing limit";
            Check([&] { PressEnterOn(dialog, QLatin1String(edit)); }, c.queued, 0x4640, 0x4641, Masked(held));
            EXPECT_EQ(dialog.Fields().Text(QLatin1String(edit)), held) << "the field keeps its text";
        }

    // The code fields take no typing; Enter rewrites what they show.
    struct Shown {
        const char* text;
        Queued queued;
    };
    for (int n = 1; n <= 8; ++n) {
        const QString edit = QStringLiteral("Secret_Code%1").arg(n);
        for (QChar key : {u'1', u'a', u'-'})
            TypeKey(dialog, edit, key);
        EXPECT_EQ(dialog.Fields().Text(edit), QStringLiteral("0")) << "typed into a read-only code field";
        const Shown shown[] = {
            {"****", kNothing},
            {"", kNothing},
            {"-5536", Pair(n - 1, 60000)},  // a code read as 0xEA60 shows negative
            {"0", Pair(n - 1, 0)},
        };
        for (const Shown& s : shown) {
            SCOPED_TRACE(edit.toStdString() + " showing " + s.text);
            dialog.Fields().SetText(edit, QLatin1String(s.text));
            Check([&] { PressEnterOn(dialog, edit); }, s.queued, 0x4640, 0x4641, QString());
        }
        dialog.Fields().SetText(edit, QStringLiteral("0"));
    }
}

// The calibration dialog's eleven edits: whole numbers, tenths, and the four hexadecimal digits of the
// output inversion, which take any text (a character that is no hex digit counts as 0).
TEST_F(BadDialogs, CalibrationEdits) {
    FormHost& dialog = f.app->TuneDialog();
    dialog.Fields().SetVisible(QStringLiteral("TUNE"), true);
    enum Kind { kWhole, kTenths, kHex };
    struct Edit {
        const char* name;
        uint16_t reg;
        Kind kind;
    };
    const Edit edits[] = {
        {"TCAOffset", 0x4811, kWhole},   {"TCAGain", 0x4812, kTenths},  {"TCBOffset", 0x4814, kWhole},
        {"TCBGain", 0x4815, kTenths},    {"TCACold", 0x480A, kTenths},  {"TCBCold", 0x480B, kTenths},
        {"RTDAOFFSET", 0x4817, kTenths}, {"RTDAGAIN", 0x4818, kTenths}, {"RTDBOffset", 0x4819, kTenths},
        {"RTDBGain", 0x481A, kTenths},   {"OUTINVERT", 0x4821, kHex},
    };
    constexpr int R = -1, M = -2;  // refused, conversion message
    struct Case {
        const char* name;
        QString text;
        int word[3];  // whole, tenths, hex
    };
    const Case cases[] = {
        {"nothing", QString(), {R, R, 0x0000}},
        {"letters", QStringLiteral("abc"), {R, R, 0xABC0}},
        {"binary", Binary(), {R, R, 0x0000}},
        {"ten thousand digits", Huge(u'9'), {M, M, 0x9999}},
        {"above a word", QStringLiteral("99999"), {R, R, 0x9999}},
        {"the lowest word", QStringLiteral("-32768"), {32768, R, 0x0327}},
        {"the lowest tenths", QStringLiteral("-3276.8"), {62260, 32768, 0x0327}},
        {"a point alone", QStringLiteral("."), {M, 0, 0x0000}},
    };
    for (const Edit& e : edits)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.name);
            const QString held = PasteInto(dialog, QLatin1String(e.name), c.text);
            const int word = c.word[e.kind];
            const Queued expected = word == R   ? kNothing
                                    : word == M ? kMessage
                                                : Queued{Queued::kSingle, e.reg, word};
            Check([&] { PressEnterOn(dialog, QLatin1String(e.name)); }, expected, 0, 0, held);
        }
}

// The pattern editor's value entry: set values of any size are taken into the table (the editor has no
// range), but the upload refuses a set that does not fit, so nothing wrong reaches the slot.
TEST_F(BadDialogs, PatternEditorValueEntry) {
    f.MainWindow().Click(QStringLiteral("ProgramBt"));
    FormHost& dialog = f.app->ProgDialog();
    Operator op(dialog);
    PatternState& ps = f.State().patterns;
    ps.ProgSV[0][0] = 123;
    ps.ProgExecCount[0] = 5;
    f.app->ProgEditor().FillProgTable();
    op.Click(QStringLiteral("EditPBt"));

    auto commit = [&](int row, const QString& text) {
        op.ChooseCell(QStringLiteral("ProgTable"), 1, row);
        EXPECT_TRUE(op.Shown(QStringLiteral("SPEdit"))) << "row " << row;
        const QString held = PasteInto(dialog, QStringLiteral("SPEdit"), text);
        PressEnterOn(dialog, QStringLiteral("SPEdit"));  // Enter commits as 确认 does
        return held;
    };
    struct Case {
        const char* name;
        int row;  // 2: set value of pattern 0 step 0; 18: execution count of pattern 0
        QString text;
        std::optional<int> stored;  // none: the old value stays
        QString cell;               // what the cell shows after, when stored
        bool message;               // the conversion message
    };
    const Case cases[] = {
        {"letters", 2, QStringLiteral("abc"), std::nullopt, {}, false},
        {"binary", 2, Binary(), std::nullopt, {}, false},
        {"two points", 2, QStringLiteral("1..5"), std::nullopt, {}, true},
        {"ten thousand digits", 2, Huge(u'9'), std::nullopt, {}, true},
        {"nothing", 2, QString(), 0, QStringLiteral(".0"), false},
        {"more decimals", 2, QStringLiteral("-1.25"), -12, QStringLiteral("-1.2"), false},
        {"count: letters", 18, QStringLiteral("abc"), std::nullopt, {}, false},
        {"count: ten thousand digits", 18, Huge(u'9'), std::nullopt, {}, false},
        {"count: above 99", 18, QStringLiteral("150"), 99, QStringLiteral("99"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps.ProgSV[0][0] = 123;
        ps.ProgExecCount[0] = 5;
        f.prompts.log.clear();
        ArmSlot(f.State().writes);
        const SlotView before = ViewOf(f.State().writes);
        const QString held = commit(c.row, c.text);
        const int now = c.row == 2 ? ps.ProgSV[0][0] : ps.ProgExecCount[0];
        EXPECT_EQ(now, c.stored.value_or(c.row == 2 ? 123 : 5));
        if (c.stored) {
            EXPECT_EQ(dialog.Fields().CellText(QStringLiteral("ProgTable"), 1, c.row), c.cell);
        }
        EXPECT_EQ(f.prompts.log.size(), c.message ? 1u : 0u)
            << f.prompts.Messages().join("|").left(200).toStdString();
        if (c.message) {
            EXPECT_TRUE(
                f.prompts.Messages().first().endsWith(QStringLiteral("' is not a valid integer value.")));
        }
        EXPECT_EQ(ViewOf(f.State().writes), before) << "the editor queued a write";
        EXPECT_EQ(held, c.text) << "no typing limit";
    }

    // Out of range for the controller: taken by the editor, refused by the upload with a message naming
    // the cell, and nothing queued.
    for (const char* text : {"4000", "-3276.9"}) {
        SCOPED_TRACE(text);
        commit(2, QLatin1String(text));
        f.prompts.log.clear();
        ArmSlot(f.State().writes);
        const SlotView before = ViewOf(f.State().writes);
        op.Click(QStringLiteral("WrBt"));
        EXPECT_FALSE(test::ProgramUpload(f.State().writes));
        EXPECT_EQ(ViewOf(f.State().writes), before);
        ASSERT_EQ(f.prompts.log.size(), 1u);
        EXPECT_TRUE(f.prompts.log[0].text.contains(QStringLiteral("超出范围")))
            << f.prompts.log[0].text.toStdString();
    }
    // A set that fits passes the check; with no controller connected the editor says so instead.
    commit(2, QStringLiteral("25"));
    f.prompts.log.clear();
    op.Click(QStringLiteral("WrBt"));
    EXPECT_TRUE(f.prompts.log.empty());
    EXPECT_FALSE(test::ProgramUpload(f.State().writes));
    EXPECT_EQ(dialog.Fields().Text(QStringLiteral("UpLoadLabelP")), QStringLiteral("通讯未连接"));
}

}  // namespace
}  // namespace krv::test
