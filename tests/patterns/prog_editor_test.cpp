// The pattern editor's handlers on record fields: choosing a cell, loading and committing its value,
// the channel and start lists, and when the curve is drawn.
#include <gtest/gtest.h>

#include "patterns/pattern_editor.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// Calls the pattern editor's handlers directly, with recorded fields in place of widgets, and
// checks the stored patterns, the cell texts, the queued writes and the curve images. The
// constructor seeds a few patterns, shows the form, fills the grid and enters edit mode, so each
// test starts with a cell ready to be chosen. Choosing a cell loads its value into the editor for
// that row, and a commit writes back to the cell last chosen. Because nothing is raised by the
// fields themselves, a test sets a field first and then calls the handler.
class EditorTest : public ::testing::Test {
protected:
    // Each curve the editor hands over is appended to shown, so a test can tell how often one was
    // drawn as well as what it looked like.
    EditorTest() : editor(state, prog, prompts, [this](const QImage& image) { shown.push_back(image); }) {
        PatternState& ps = state.patterns;
        ps.ProgSV[0][0] = 777;
        ps.ProgExecCount[2] = 4;
        ps.ProgTime[1][0] = 125;
        ps.ProgLink[5] = 8;
        // The digit lists come with the form.
        QStringList hours;
        // Hours run from 0 to 15, so the longest time the list can express is 15:59. The last-step
        // list takes the first eight entries, 0 to 7.
        for (int h = 0; h <= 15; ++h)
            hours << QString::number(h);
        prog.SetItems("TimeHour", hours);
        prog.SetItems("MaxStep", hours.mid(0, 8));
        // The patterns are seeded before this point because the grid is filled from them. Showing
        // the form writes the headings and lists, and edit mode comes last.
        editor.FormShow();
        editor.FillProgTable();
        editor.EditPBtClick();
    }

    // Builds the event a click in the grid would raise; column and row both count from the fixed
    // heading cells at 0.
    void Choose(int col, int row) {
        ControlEvent e;
        e.sender = QStringLiteral("ProgTable");
        e.col = col;
        e.row = row;
        editor.ProgTableClick(e);
    }
    QString Cell(int col, int row) const { return prog.CellText("ProgTable", col, row); }

    AppState state;
    RecordFields prog;
    RecordPrompts prompts;
    std::vector<QImage> shown;
    // Declared last, since it is constructed from the members above.
    TProg editor;
};

TEST_F(EditorTest, SetValueCommits) {
    struct Case {
        QString typed;
        bool stored;
        int value;
        QString shownText;
        QString message;
    };
    // Values are kept in tenths. The first point is dropped and one digit after it kept, or a 0
    // added when there is none: "7." gives 70, "1.2.3" gives 12 and an empty text gives 0. "1..5"
    // leaves "1.", which is no integer, and eleven nines with the added 0 are too large; both
    // raise a message. A letter, a space or a minus inside the text is refused without one.
    const Case cases[] = {
        {"25", true, 250, "25.0", {}},
        {"7.", true, 70, "7.0", {}},
        {"-0.5", true, -5, "-0.5", {}},
        {"-1.25", true, -12, "-1.2", {}},  // cut, not rounded
        {"1.2.3", true, 12, "1.2", {}},
        {"", true, 0, ".0", {}},
        {".", true, 0, ".0", {}},
        {"-", true, 0, "-.0", {}},
        {"12a", false, 0, {}, {}},
        {"1-2", false, 0, {}, {}},
        {" 5", false, 0, {}, {}},
        {"1..5", false, 0, {}, "'1.' is not a valid integer value."},
        {"99999999999", false, 0, {}, "'999999999990' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The state, the cell and the log are put back for each case, so a refused text must leave
        // exactly 777 and 77.7 behind.
        state.patterns.ProgSV[0][0] = 777;
        prog.SetCellText("ProgTable", 1, 2, "77.7");
        prompts.log.clear();
        Choose(1, 2);
        EXPECT_EQ(prog.Text("SPEdit"), QStringLiteral("77.7"));  // loaded as shown
        prog.SetText("SPEdit", c.typed);
        editor.POKBtClick();
        EXPECT_EQ(state.patterns.ProgSV[0][0], c.stored ? c.value : 777);
        EXPECT_EQ(Cell(1, 2), c.stored ? c.shownText : QStringLiteral("77.7"));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.log.empty());
        } else {
            ASSERT_EQ(prompts.log.size(), 1u);
            EXPECT_EQ(prompts.log[0].text, c.message);
        }
    }
}

TEST_F(EditorTest, ExecutionCountCommits) {
    struct Case {
        QString typed;
        int stored;
    };
    // Counts above 99 are cut to 99, and spaces around a number are accepted. A text that is no
    // number, the empty one included, keeps the old count of 4, while a negative number is stored
    // as typed.
    const Case cases[] = {{"150", 99}, {"99", 99}, {"7", 7}, {"abc", 4}, {"", 4}, {"-3", -3}, {" 12 ", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        state.patterns.ProgExecCount[2] = 4;
        prog.SetCellText("ProgTable", 3, 18, "4");
        Choose(3, 18);
        EXPECT_EQ(prog.Text("SPEdit"), QStringLiteral("4"));
        prog.SetText("SPEdit", c.typed);
        editor.POKBtClick();
        EXPECT_EQ(state.patterns.ProgExecCount[2], c.stored);
        EXPECT_EQ(Cell(3, 18), QString::number(c.stored));
    }
}

TEST_F(EditorTest, TimeCellLoadsAndCommits) {
    Choose(2, 3);
    EXPECT_EQ(prog.SelectedIndex("TimeHour"), 2);
    EXPECT_EQ(prog.SpinValue("TimeMin"), 5);
    EXPECT_EQ(state.patterns.ProgTime[1][0], 125);

    // Selecting and setting on recorded fields raises no event, so the confirm button makes the
    // one commit: 1 * 60 + 5 = 65.
    prog.SelectEntry("TimeHour", 1);
    prog.SetSpinValue("TimeMin", 5);
    editor.POKBtClick();
    EXPECT_EQ(state.patterns.ProgTime[1][0], 65);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("01:05"));

    // Enter in the hour list commits; another key does not.
    prog.SelectEntry("TimeHour", 15);
    // The new hour is already selected when the letter arrives, so an unchanged 65 shows that the
    // key was ignored. Key 13 is Enter and commits 15 * 60 + 5 = 905.
    ControlEvent key;
    key.key = 'a';
    editor.TimeHourKeyPress(key);
    EXPECT_EQ(state.patterns.ProgTime[1][0], 65);
    key.key = 13;
    editor.TimeHourKeyPress(key);
    EXPECT_EQ(state.patterns.ProgTime[1][0], 905);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("15:05"));

    // Typing the minutes commits with each change.
    prog.SetSpinValue("TimeMin", 59);
    // The handler the spin box would call on a change; it commits without Enter: 15 * 60 + 59 =
    // 959.
    editor.TimeMinChange();
    EXPECT_EQ(state.patterns.ProgTime[1][0], 959);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("15:59"));
}

TEST_F(EditorTest, TimeBeyondTheHourListKeepsItsHours) {
    state.patterns.ProgTime[1][0] = 1000;  // 16:40, from a file or the controller
    Choose(2, 3);
    // Hour 16 has no entry in a list that ends at 15, so nothing is selected. The commit below
    // then takes the hours from the stored time: 16 * 60 + 5 = 965, not 5.
    EXPECT_EQ(prog.SelectedIndex("TimeHour"), -1);
    EXPECT_EQ(prog.SpinValue("TimeMin"), 40);
    prog.SetSpinValue("TimeMin", 5);
    editor.TimeMinChange();
    EXPECT_EQ(state.patterns.ProgTime[1][0], 965);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("16:05"));
}

TEST_F(EditorTest, ListEntriesCommit) {
    // Row 1 holds the last step of a pattern, here pattern 3.
    Choose(4, 1);
    prog.SelectEntry("MaxStep", 5);
    editor.POKBtClick();
    EXPECT_EQ(state.patterns.ProgMaxStep[3], 5);
    EXPECT_EQ(Cell(4, 1), QStringLiteral("5"));

    Choose(6, 19);
    // The link's number is also its position in the list: 0 to 7 lead to a pattern, 8 ends the
    // program and 9 ends the execution.
    EXPECT_EQ(prog.SelectedIndex("StepLink"), 8);
    prog.SelectEntry("StepLink", 3);
    editor.POKBtClick();
    EXPECT_EQ(state.patterns.ProgLink[5], 3);
    EXPECT_EQ(Cell(6, 19), QStringLiteral("程序3"));  // the entry's text, no space
    prog.SelectEntry("StepLink", 9);
    editor.POKBtClick();
    EXPECT_EQ(Cell(6, 19), QStringLiteral("执行结束"));

    // A stored value the list has no entry for: nothing chosen, nothing committed.
    state.patterns.ProgLink[5] = 12;
    Choose(6, 19);
    EXPECT_EQ(prog.SelectedIndex("StepLink"), -1);
    // With no entry selected, a commit must leave the stored 12 alone rather than write -1 over
    // it.
    editor.POKBtClick();
    EXPECT_EQ(state.patterns.ProgLink[5], 12);
}

TEST_F(EditorTest, EachRowShowsItsEditor) {
    struct Case {
        int row;
        const char* editor;
        QString label;  // empty: the label is hidden
    };
    const Case cases[] = {
        {1, "MaxStep", QStringLiteral("有效步骤")},
        {18, "SPEdit", QStringLiteral("执行回")},
        {19, "StepLink", QStringLiteral("连接程序")},
        {2, "SPEdit", QStringLiteral("目标设定")},
        {16, "SPEdit", QStringLiteral("目标设定")},
        {3, "TimeHour", {}},
        {17, "TimeHour", {}},
    };
    // All the controls that share the edit box. Each case checks the whole list, so an editor left
    // visible from the row before is caught.
    const char* editors[] = {"MaxStep",    "SPEdit",  "StepLink", "TimeHour",
                             "TimeHourLB", "TimeMin", "TimeMinLb"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Choose(1, c.row);
        EXPECT_EQ(state.patterns.iSelCol, 1);
        EXPECT_EQ(state.patterns.iSelRow, c.row);
        const bool timeRow = QString::fromLatin1(c.editor) == QStringLiteral("TimeHour");
        for (const char* name : editors) {
            // A time row shows four controls together, all with names that begin with Time; any
            // other row shows just its one editor.
            const bool expected = timeRow ? QString::fromLatin1(name).startsWith(QStringLiteral("Time"))
                                          : qstrcmp(name, c.editor) == 0;
            EXPECT_EQ(prog.IsVisible(name), expected) << name;
        }
        EXPECT_EQ(prog.IsVisible("StepLinkLb"), !c.label.isEmpty());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(prog.Text("StepLinkLb"), c.label);
        }
        // On a time row the focus goes to the confirm button, on other rows to the editor itself.
        // Lower case on both sides keeps the spelling of the name out of the comparison.
        EXPECT_EQ(prog.lastFocus().toLower(),
                  timeRow ? QStringLiteral("pokbt") : QString::fromLatin1(c.editor).toLower());
    }
    // The fixed row and column are not chosen.
    Choose(0, 5);
    Choose(3, 0);
    // The selection is still column 1 and row 17, from the last case of the loop.
    EXPECT_EQ(state.patterns.iSelCol, 1);
    EXPECT_EQ(state.patterns.iSelRow, 17);
}

TEST_F(EditorTest, ChannelAndStartLists) {
    ControlEvent e;
    // Before any channel is chosen the writes go to channel 1.
    prog.SelectEntry("ProgStart", 4);
    // The three lists share one handler, and the tag tells them apart: 0 is the channel, 1 the
    // start pattern and 2 the start step.
    e.tag = 1;
    editor.ProgStartChange(e);
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteReg(state.writes), 0x4620);
    EXPECT_EQ(test::WriteValue(state.writes), 4);
    prog.SelectEntry("ProgStartStep", 6);
    e.tag = 2;
    editor.ProgStartChange(e);
    // Start patterns are written from register 0x4620 on and start steps from 0x4628 on, one
    // register for each channel.
    EXPECT_EQ(test::WriteReg(state.writes), 0x4628);
    EXPECT_EQ(test::WriteValue(state.writes), 6);

    state.writes.Clear();
    // Cleared so that the check below proves the channel change set it. Choosing a channel
    // restarts the reading of parameters and queues no write.
    state.poll.bParamsFromStart = false;
    prog.SelectEntry("ChooseChannel", 2);
    e.tag = 0;
    editor.ProgStartChange(e);
    EXPECT_EQ(state.patterns.iProgChannel, 2);
    EXPECT_TRUE(state.poll.bParamsFromStart);
    EXPECT_FALSE(state.writes.Pending());
    for (const char* name : {"ProgStart", "ProgStartStep", "StartPLB", "StartStepLb"})
        EXPECT_FALSE(prog.IsVisible(name)) << name;
    EXPECT_EQ(prog.Text("StartPLB"), QStringLiteral("开始程序"));

    prog.SelectEntry("ProgStart", 2);
    e.tag = 1;
    editor.ProgStartChange(e);
    // Channel index 2 is added to the base register: 0x4620 + 2 = 0x4622.
    EXPECT_EQ(test::WriteReg(state.writes), 0x4622);
    EXPECT_EQ(test::WriteValue(state.writes), 2);
    EXPECT_TRUE(state.writes.Pending());
}

TEST_F(EditorTest, ShowingAgainKeepsTheGridAndClearsTheLists) {
    prog.SelectEntry("ProgStart", 3);
    prog.SelectEntry("ChooseChannel", 1);
    // Showing the form a second time must reset the lists and hide the edit box without touching
    // the patterns or the filled cells.
    editor.FormShow();
    EXPECT_EQ(prog.Text("Prog"), QStringLiteral("程序规划设定)"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("77.7"));
    EXPECT_EQ(Cell(0, 5), QStringLiteral("设定时间 1"));
    EXPECT_EQ(Cell(0, 18), QStringLiteral("执行回"));
    EXPECT_EQ(Cell(8, 0), QStringLiteral("程序 7"));
    EXPECT_EQ(prog.SelectedIndex("ProgStart"), -1);
    EXPECT_EQ(prog.SelectedIndex("ChooseChannel"), -1);
    EXPECT_EQ(prog["ChooseChannel"].items.value(2), QStringLiteral("第3通道"));
    EXPECT_EQ(prog["StepLink"].items.value(8), QStringLiteral("程序结束"));
    EXPECT_EQ(prog["ProgStartStep"].items.value(7), QStringLiteral("步骤7"));
    EXPECT_FALSE(prog.IsVisible("EditBox"));
    EXPECT_EQ(state.patterns.ProgSV[0][0], 777);
}

TEST_F(EditorTest, CurveFollowsEveryCommitOnceStartIsKnown) {
    // No start pattern chosen yet: nothing is drawn.
    Choose(1, 2);
    prog.SetText("SPEdit", "10");
    editor.POKBtClick();
    EXPECT_TRUE(shown.empty());

    // Pattern 0 needs some running time, because a curve with a total time of 0 is not drawn.
    state.patterns.ProgTime[0][0] = 30;
    prog.SelectEntry("ProgStart", 0);
    prog.SelectEntry("ProgStartStep", 0);
    // Hidden by hand, so that finding it visible afterwards is the work of the drawing.
    prog.SetVisible("ProgCurve", false);
    prog.SetText("SPEdit", "12a");  // refused, but the curve is drawn all the same
    editor.POKBtClick();
    // Exactly one image: the commit before a start was chosen drew nothing, and this one drew
    // once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(prog.IsVisible("ProgCurve"));
    EXPECT_EQ(shown.back(), editor.Curve().Image());

    editor.RetBtClick();
    EXPECT_FALSE(prog.IsVisible("Prog"));
}

}  // namespace
}  // namespace krv
