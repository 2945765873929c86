// Every parameter edit of the main window, found in the form's own registry by its Tag, given what no
// operator should type: nothing, thousands of characters, letters, control and binary characters, numbers
// beyond a register word, no digit at all, each followed by Enter. Nothing crashes, a refused entry
// leaves the write slot as it was and the field as the controller last showed it, an accepted one
// queues exactly its register and word, and only an entry with no digit to convert shows the
// conversion message.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstdio>
#include <map>
#include <optional>

#include "app_fixture.h"
#include "soak_entry_fixture.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

// Row of the Tag (Tag div 10): the register of channel 1 and the decimal places of the entry.
struct Row {
    uint16_t reg;
    int decimals;
};
const std::map<int, Row> kRows = {
    {1, {0x1010, 1}},  {2, {0x1018, 1}},  {3, {0x1020, 1}},  {4, {0x1050, 2}},  {5, {0x1028, 1}},
    {6, {0x1030, 0}},  {7, {0x1038, 0}},  {8, {0x1048, 1}},  {9, {0x1040, 1}},  {10, {0x1058, 1}},
    {11, {0x1060, 1}}, {12, {0x1068, 1}}, {13, {0x10C8, 0}}, {14, {0x10D0, 0}}, {15, {0x4880, 1}},
    {16, {0x4888, 1}}, {17, {0x1070, 1}}, {18, {0x1078, 1}}, {19, {0x4620, 0}}, {20, {0x4628, 0}},
    {21, {0x1080, 1}}, {22, {0x1088, 1}}, {23, {0x1008, 1}}, {24, {0x1090, 0}}, {25, {0x1098, 0}},
    {27, {0x10E8, 0}}, {28, {0x1990, 0}}, {29, {0x1998, 0}},
};

constexpr int kRefused = -1;  // nothing queued, nothing shown
constexpr int kMessage = -2;  // nothing queued, the conversion message shown

struct Entry {
    const char* name;
    QString text;
    int word[3];  // by decimal places 0, 1, 2: the word queued, or kRefused / kMessage
};

std::vector<Entry> Entries() {
    return {
        {"nothing", QString(), {kRefused, kRefused, kRefused}},
        {"ten thousand digits", Huge(u'9'), {kRefused, kRefused, kRefused}},  // the typing limit refuses it
        {"letters", QStringLiteral("abc"), {kRefused, kRefused, kRefused}},
        {"an exponent", QStringLiteral("1e3"), {kRefused, kRefused, kRefused}},
        {"a blank inside", QStringLiteral("12 3"), {kRefused, kRefused, kRefused}},
        {"binary", Binary().left(5), {kRefused, kRefused, kRefused}},
        {"above a word", QStringLiteral("99999"), {kRefused, kRefused, kRefused}},
        {"just above a signed word", QStringLiteral("32768"), {kRefused, kRefused, kRefused}},
        {"far below zero", QStringLiteral("-9999"), {55537, kRefused, kRefused}},
        {"below zero", QStringLiteral("-3276"), {62260, 32776, kRefused}},
        {"more decimals than the field", QStringLiteral("3.999"), {3, 39, 399}},
        {"a point alone", QStringLiteral("."), {kMessage, 0, 0}},
        {"a minus and a point", QStringLiteral("-."), {kMessage, 0, 0}},
        {"minus zero", QStringLiteral("-0"), {0, 0, 0}},
    };
}

TEST(BadFormsMain, EveryParameterEditTakesBadInputAsItsRulesSay) {
    AppFixture f;
    f.RestartApp();                    // the window alone: no controller is needed to fill the write slot
    f.State().link.bConnected = true;  // as if connected: without a connection nothing is queued
    FormHost& form = f.MainHost();
    WriteQueue& slot = f.State().writes;
    int edits = 0;
    std::map<int, int> perRow;
    for (const QString& name : form.Names()) {
        const FormControl* control = form.Control(name);
        if (control->kind != ControlKind::Edit || control->tag == 0) continue;
        const int k = control->tag / 10;
        const int c = control->tag % 10;
        ASSERT_TRUE(kRows.count(k)) << name.toStdString() << " has Tag " << control->tag;
        ASSERT_TRUE(c >= 1 && c <= 8) << name.toStdString();
        const Row row = kRows.at(k);
        ++edits;
        ++perRow[k];
        // No controller answers here: what the field showed first stays the controller's value.
        const QString controllerValue = f.Main().Text(name);
        for (const Entry& e : Entries()) {
            SCOPED_TRACE(name.toStdString() + ", " + e.name);
            f.prompts.log.clear();
            ArmSlot(slot);
            const SlotView before = ViewOf(slot);
            const QString held = PasteInto(form, name, e.text);
            EXPECT_LE(held.size(), 5) << "more than the field lets the operator type";
            PressEnterOn(form, name);
            const int expected = e.word[row.decimals];
            if (expected >= 0) {
                EXPECT_TRUE(slot.Pending());
                EXPECT_EQ(test::WriteReg(slot), row.reg + c - 1);
                EXPECT_EQ(test::WriteValue(slot), expected);
                EXPECT_TRUE(f.prompts.log.empty());
            } else {
                EXPECT_EQ(ViewOf(slot), before) << "the write slot changed";
                if (expected == kMessage)
                    EXPECT_EQ(f.prompts.Messages(),
                              QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(held)});
                else
                    EXPECT_TRUE(f.prompts.log.empty()) << f.prompts.Messages().join("|").toStdString();
            }
            // An entry sent stays until the controller's value is read back; one that cannot be sent
            // gives way to the value the field showed before.
            if (expected >= 0)
                EXPECT_EQ(f.Main().Text(name), held) << "the field keeps the typed text";
            else
                EXPECT_EQ(f.Main().Text(name), controllerValue)
                    << "the field shows the controller's value again";
        }
    }
    // The edit families of the window, all eight channels of each (alarm and current limits share rows).
    EXPECT_EQ(perRow.size(), kRows.size());
    for (const auto& [k, n] : perRow)
        EXPECT_GE(n, 8) << "row " << k;
    EXPECT_GE(edits, 8 * static_cast<int>(kRows.size()));
    ::testing::Test::RecordProperty("parameter_edits", edits);
    std::printf("  %d parameter edits, %zu entries each\n", edits, Entries().size());
}

}  // namespace
}  // namespace krv::test
