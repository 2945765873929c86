/*
 * Drives the lock fields of the main window and the password dialog through fired events, then
 * reads back what happened in record fields, the write queue and a few counters. A number entered
 * with Enter is split into a level and a code, which queue a pair of register writes. In the other
 * direction, words placed in the poll state are decoded into captions, visibility and code texts.
 * The hidden calibration field works differently, reacting to a text change and not to Enter. Both
 * objects under test share one AppState, so tests empty its queue between entries where an earlier
 * pair could satisfy a later check.
 */
#include <gtest/gtest.h>

#include "model/numeric_entry.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/screens/password_dialog.h"
#include "ui/screens/password_lock.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// The carriage return character, which ends an entry; the tests also send other keys to show that
// those queue and change nothing.
constexpr int kEnter = 13;

// The main window's lock entries and the password dialog, both on record fields; the other dialogs
// are counted as they are shown and closed.
class PasswordTest : public ::testing::Test {
protected:
    // Handlers are reached by name through the two event tables, so both must be bound before a
    // test fires anything. The fields that tests expect to appear start hidden, since otherwise a
    // check that they became visible would prove nothing.
    PasswordTest() {
        lock.Bind(mainEvents);
        secret.Bind(secretEvents);
        state.codes.OpenCode = "VQN";
        state.codes.CloseCode = "7286";
        main.SetVisible("LockPassword", false);
        main.SetVisible("PasswordPL", false);
        dialog.SetVisible("SECRET", false);
    }

    // The setup button has to be clicked first, because that is what swaps the button for the
    // LockPassword field. The text then counts as entered only when the Enter key event arrives.
    void Unlock(const QString& text) {
        lock.SecretSetupBtClick();
        main.SetText("LockPassword", text);
        mainEvents.Fire("LockPasswordKeyPress", ControlEvent{"LockPassword", 0, kEnter});
    }
    // Puts the whole text in place and raises one change event, so typing a code key by key takes
    // one call for each intermediate text.
    void TypeCode(const QString& text) {
        main.SetText("Password", text);
        mainEvents.Fire("PasswordChange", ControlEvent{"Password"});
    }
    // The eight level code fields share the handler named after the first of them, and the tag
    // tells it which level is meant. ChangeSecret and CheckSecret share the other handler.
    void EnterIn(const QString& field, int tag, const QString& text) {
        dialog.SetText(field, text);
        secretEvents.Fire(field.startsWith("Secret_Code") ? "Secret_Code1KeyPress" : "ChangeSecretKeyPress",
                          ControlEvent{field, tag, kEnter});
    }
    // Plays a controller answer: the words land at the start of RegValues and registers behind
    // them keep their former content. The copy has no bounds check, so the list must fit the
    // array.
    void Reply(int step, std::initializer_list<uint16_t> words) {
        state.poll.iScanStep = step;
        std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
        secret.DecodePasswordStep();
    }
    // A password goes out as two register writes held in one queue entry: the level as the
    // pre-write, then the code. Both flags are checked as well as the numbers, since the order on
    // the line depends on the pre-write being marked.
    void ExpectPair(int preAddr, int preValue, int addr, int value) {
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_TRUE(test::PreWrite(state.writes));
        EXPECT_TRUE(test::PasswordWrite(state.writes));
        EXPECT_EQ(test::PreWriteReg(state.writes), preAddr);
        EXPECT_EQ(test::PreWriteValue(state.writes), preValue);
        EXPECT_EQ(test::WriteReg(state.writes), addr);
        EXPECT_EQ(test::WriteValue(state.writes), value);
    }
    void ExpectNothingQueued() {
        EXPECT_FALSE(state.writes.Pending());
        EXPECT_FALSE(test::PreWrite(state.writes));
        EXPECT_FALSE(test::PasswordWrite(state.writes));
        EXPECT_EQ(state.writes.Active(), nullptr);
    }

    // Members are constructed in this order, and lock and secret receive the state, fields and
    // prompts in their initialisers, so those have to stay above them.
    AppState state;
    RecordFields main;
    RecordFields dialog;
    RecordPrompts prompts;
    FormEvents mainEvents;
    FormEvents secretEvents;
    // Raised by the callbacks below. The framework builds a new fixture for each test, so the
    // counts start at zero.
    int tuneShown = 0, tuneClosed = 0, commShown = 0, progShown = 0;
    PasswordLock lock{state, main, prompts,
                      PasswordLock::Dialogs{[this] { ++tuneShown; }, [this] { ++tuneClosed; },
                                            [this] { ++commShown; }, [this] { ++progShown; }}};
    TSECRET secret{state, dialog, main, prompts};
};

TEST_F(PasswordTest, SetupButtonGivesWayToTheUnlockField) {
    lock.SecretSetupBtClick();
    EXPECT_TRUE(main.IsVisible("LockPassword"));
    EXPECT_FALSE(main.IsVisible("SecretSetupBt"));
    EXPECT_EQ(main.lastFocus().toLower(), "lockpassword");
}

// The level is the number divided by 10000 and the code is the remainder: 20042 gives level 2 and
// code 42. A minus sign and a fraction are dropped before the split, so the three spellings queue
// the same pair.
TEST_F(PasswordTest, UnlockSendsLevelThenPassword) {
    for (const char* text : {"20042", "-20042", "20042.75"}) {
        // A fresh queue keeps the pair of the previous text from passing for the result of this
        // one.
        state.writes = WriteQueue{};
        Unlock(text);
        SCOPED_TRACE(text);
        ExpectPair(0x4642, 2, 0x4643, 42);
        EXPECT_TRUE(main.IsVisible("SecretSetupBt"));
        EXPECT_FALSE(main.IsVisible("LockPassword"));
        EXPECT_EQ(main.Text("LockPassword"), "");
    }
    state.writes = WriteQueue{};
    Unlock("81234");
    ExpectPair(0x4642, 8, 0x4643, 1234);
}

// 91234 would be level 9, 123456 level 12 and 1234 level 0, all outside the range. The entry is
// still taken as finished: the field is emptied and hidden without a message, so the operator gets
// no hint that nothing was sent.
TEST_F(PasswordTest, UnlockOutsideLevelsOneToEightQueuesNothingButCloses) {
    for (const char* text : {"91234", "1234", "0", "", "12a45", "123456"}) {
        Unlock(text);
        SCOPED_TRACE(text);
        ExpectNothingQueued();
        EXPECT_TRUE(main.IsVisible("SecretSetupBt"));
        EXPECT_FALSE(main.IsVisible("LockPassword"));
        EXPECT_EQ(main.Text("LockPassword"), "");
    }
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(PasswordTest, UnlockWithNoDigitShowsTheErrorAndKeepsTheField) {
    Unlock(".");
    ExpectNothingQueued();
    ASSERT_EQ(prompts.Messages(), QStringList{InvalidIntegerMessage(".")});
    EXPECT_TRUE(main.IsVisible("LockPassword"));
    EXPECT_EQ(main.Text("LockPassword"), ".");
    // Other keys are simply typed.
    mainEvents.Fire("LockPasswordKeyPress", ControlEvent{"LockPassword", 0, '5'});
    EXPECT_EQ(main.Text("LockPassword"), ".");
}

// Tags count from 0, so Secret_Code3 sends level 2 in the pre-write. The field holds only the
// code, and no level is split off from it. The masked text **** must queue nothing, or pressing
// Enter on an untouched field would overwrite a code.
TEST_F(PasswordTest, LevelCodeFieldRewritesItsLevel) {
    EnterIn("Secret_Code3", 2, "4711");
    ExpectPair(0x4640, 2, 0x4641, 4711);
    state.writes = WriteQueue{};
    EnterIn("Secret_Code5", 4, "****");
    ExpectNothingQueued();
    EnterIn("Secret_Code1", 0, "4711");
    // A key other than Enter leaves the pair queued by the line before as it was.
    secretEvents.Fire("Secret_Code1KeyPress", ControlEvent{"Secret_Code1", 0, 'x'});
    ExpectPair(0x4640, 0, 0x4641, 4711);
}

// Uses the same split by 10000 as unlocking, but towards registers 0x4640 and 0x4641 and without
// the limit to levels 1 to 8: 4321 goes out as level 0, and 123456 as level 12 with code 3456.
TEST_F(PasswordTest, ChangePasswordSplitsLevelAndCode) {
    struct Case {
        const char* field;
        const char* text;
        int level;
        int code;
    };
    for (const Case c : {Case{"ChangeSecret", "4321", 0, 4321}, Case{"ChangeSecret", "7", 0, 7},
                         Case{"CheckSecret", "30815", 3, 815}, Case{"ChangeSecret", "-30815", 3, 815},
                         Case{"ChangeSecret", "123456", 12, 3456}}) {
        state.writes = WriteQueue{};
        EnterIn(c.field, 0, c.text);
        SCOPED_TRACE(c.text);
        ExpectPair(0x4640, c.level, 0x4641, c.code);
        EXPECT_EQ(dialog.Text(c.field), c.text);  // the field keeps its text until the answer is read
    }
    // Two kinds of unusable text differ here. 12 34 is dropped silently, while -. has no digit and
    // brings the conversion message, which is why exactly one message is expected at the end.
    state.writes = WriteQueue{};
    EnterIn("ChangeSecret", 0, "12 34");
    ExpectNothingQueued();
    EnterIn("CheckSecret", 0, "-.");
    ExpectNothingQueued();
    EXPECT_EQ(prompts.Messages(), QStringList{InvalidIntegerMessage("-.")});
}

// The dialog is first left as an unfinished change would leave it, so that each reset has
// something to undo.
TEST_F(PasswordTest, ShowingTheDialogResetsIt) {
    dialog.SetText("ChangeSecret", "1234");
    dialog.SetText("ChangeSecretLb", "重新设定密码");
    dialog.SetVisible("CheckSecret", true);
    secretEvents.Fire("FormShow", ControlEvent{"SECRET"});
    EXPECT_FALSE(dialog.IsVisible("CheckSecret"));
    EXPECT_FALSE(dialog.IsVisible("CheckSecretLb"));
    EXPECT_EQ(dialog.Text("ChangeSecretLb"), "变更密码");
    EXPECT_EQ(dialog.Text("ChangeSecret"), "");
    EXPECT_EQ(dialog.Text("CheckSecret"), "");
    EXPECT_EQ(dialog.lastFocus().toLower(), "changesecret");
    EXPECT_EQ(dialog.Text("SECRET"), "密码设定");
    EXPECT_EQ(dialog.Text("CheckSecretLb"), "确认密码 ");
    EXPECT_EQ(dialog.Text("CloseBt"), "离开");
    EXPECT_EQ(dialog.Text("Secret1Lb"), "密码_1");
    EXPECT_EQ(dialog.Text("Secret8Lb"), "密码_8");
}

// The first word picks the state: 2 asks for the confirmation and empties only that field, 3 hides
// it again, 4 starts over with a new caption and an empty entry.
TEST_F(PasswordTest, StepEightSetsTheChangePasswordState) {
    dialog.SetText("ChangeSecret", "1234");
    dialog.SetText("CheckSecret", "99");
    Reply(8, {2});
    EXPECT_EQ(dialog.Text("ChangeSecretLb"), "变更密码");
    EXPECT_TRUE(dialog.IsVisible("CheckSecret"));
    EXPECT_TRUE(dialog.IsVisible("CheckSecretLb"));
    EXPECT_EQ(dialog.Text("CheckSecret"), "");
    EXPECT_EQ(dialog.Text("ChangeSecret"), "1234");

    Reply(8, {3});
    EXPECT_FALSE(dialog.IsVisible("CheckSecret"));
    EXPECT_FALSE(dialog.IsVisible("CheckSecretLb"));
    EXPECT_EQ(dialog.Text("ChangeSecret"), "1234");

    Reply(8, {4});
    EXPECT_EQ(dialog.Text("ChangeSecretLb"), "重新设定密码");
    EXPECT_EQ(dialog.Text("ChangeSecret"), "");
    EXPECT_FALSE(dialog.IsVisible("CheckSecret"));

    // Word 5 is not one of the handled states, so the caption and the text just typed have to
    // survive it.
    dialog.SetText("ChangeSecret", "55");
    Reply(8, {5});
    EXPECT_EQ(dialog.Text("ChangeSecretLb"), "重新设定密码");
    EXPECT_EQ(dialog.Text("ChangeSecret"), "55");
}

// Word 1 opens the dialog and 0 closes it, while another value such as 7 leaves it as it is.
TEST_F(PasswordTest, StepTenOpensOrClosesTheDialog) {
    Reply(10, {1});
    EXPECT_TRUE(dialog.IsVisible("SECRET"));

    Reply(10, {7});
    EXPECT_TRUE(dialog.IsVisible("SECRET"));

    // Puts the main window into the middle of an unlock, so that the closing answer can be seen to
    // bring the setup button back.
    main.SetVisible("SecretSetupBt", false);
    main.SetVisible("LockPassword", true);
    Reply(10, {0});
    EXPECT_FALSE(dialog.IsVisible("SECRET"));
    EXPECT_TRUE(main.IsVisible("SecretSetupBt"));
    EXPECT_FALSE(main.IsVisible("LockPassword"));

    // Steps 7 and 9 change nothing.
    Reply(7, {1});
    Reply(9, {1});
    EXPECT_FALSE(dialog.IsVisible("SECRET"));
}

// LevelCodes keeps the raw words, whereas the fields show them as signed 16-bit numbers: 0xFFFF
// reads -1, and 55537 reads 55537 - 65536 = -9999. A zero is shown as ****.
TEST_F(PasswordTest, StepElevenFillsTheCodesAndEndsThePasswordReads) {
    state.poll.bScanPassword = true;
    Reply(11, {0, 1234, 0xFFFF, 0x8000, 9999, 0, 7, 55537});
    EXPECT_EQ(state.password.LevelCodes[2], 0xFFFF);
    const QStringList expected{"****", "1234", "-1", "-32768", "9999", "****", "7", "-9999"};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(dialog.Text(QStringLiteral("Secret_Code%1").arg(n)), expected[n - 1]) << n;
    EXPECT_FALSE(state.poll.bScanPassword);
    // The code fields carry what the controller reported: a negative one is sent back as it is read.
    EnterIn("Secret_Code4", 3, dialog.Text("Secret_Code4"));
    ExpectPair(0x4640, 3, 0x4641, 0x8000);
    EnterIn("Secret_Code8", 7, dialog.Text("Secret_Code8"));  // -9999 as a code is no rejection
    ExpectPair(0x4640, 7, 0x4641, 55537);
}

TEST_F(PasswordTest, CloseButtonHidesTheDialog) {
    Reply(10, {1});
    secretEvents.Fire("CloseBtClick", ControlEvent{"CloseBt"});
    EXPECT_FALSE(dialog.IsVisible("SECRET"));
}

// The double click opens the field even without a connection. V and VQ are only beginnings of the
// open code and change nothing; the full text shows the calibration once, empties the field and
// brings the version panel back.
TEST_F(PasswordTest, HiddenCodeFieldOpensTheCalibrationWhileConnected) {
    mainEvents.Fire("VersionPLDblClick", ControlEvent{"VersionLB"});
    EXPECT_TRUE(main.IsVisible("PasswordPL"));
    EXPECT_FALSE(main.IsVisible("VersionPL"));
    EXPECT_EQ(main.lastFocus().toLower(), "password");

    state.link.bConnected = true;
    TypeCode("V");
    TypeCode("VQ");
    EXPECT_TRUE(main.IsVisible("PasswordPL"));
    TypeCode("VQN");
    EXPECT_FALSE(main.IsVisible("PasswordPL"));
    EXPECT_TRUE(main.IsVisible("VersionPL"));
    EXPECT_EQ(main.Text("Password"), "");
    EXPECT_EQ(tuneShown, 1);
    EXPECT_EQ(tuneClosed, 0);
}

// The connection is needed only for showing the calibration, not for recognising the code, so the
// field still closes.
TEST_F(PasswordTest, OpenCodeWhileDisconnectedOnlyClosesTheField) {
    lock.VersionPLDblClick();
    TypeCode("VQN");
    EXPECT_FALSE(main.IsVisible("PasswordPL"));
    EXPECT_TRUE(main.IsVisible("VersionPL"));
    EXPECT_EQ(tuneShown, 0);
}

// The link is up, so a wrong match would show in the counters. The texts differ by case, a
// trailing blank, a leading character or a missing last digit, and the field must stay open
// through them.
TEST_F(PasswordTest, CodesAreComparedWholeAndWithCase) {
    state.link.bConnected = true;
    lock.VersionPLDblClick();
    for (const char* text : {"vqn", "VQN ", "xVQN", "728", ""})
        TypeCode(text);
    EXPECT_TRUE(main.IsVisible("PasswordPL"));
    EXPECT_EQ(tuneShown + tuneClosed, 0);
}

// Unlike the open code, this one works without a connection and leaves its text in the field.
// Appending 1 then gives 72861, which no longer matches, so the calibration is not closed a second
// time.
TEST_F(PasswordTest, CloseCodeClosesTheCalibrationAndKeepsItsText) {
    lock.VersionPLDblClick();
    TypeCode("7286");
    EXPECT_EQ(tuneClosed, 1);
    EXPECT_FALSE(main.IsVisible("PasswordPL"));
    EXPECT_TRUE(main.IsVisible("VersionPL"));
    EXPECT_EQ(main.Text("Password"), "7286");
    // Shown again, the field still holds the code and typing appends to it.
    lock.VersionPLDblClick();
    TypeCode(main.Text("Password") + "1");
    EXPECT_TRUE(main.IsVisible("PasswordPL"));
    EXPECT_EQ(tuneClosed, 1);
}

// With no codes configured, an emptied field would equal both of them; a plain comparison would
// then open or close the calibration.
TEST_F(PasswordTest, EmptyCodesOpenAndCloseNothing) {
    state.codes.OpenCode.clear();
    state.codes.CloseCode.clear();
    state.link.bConnected = true;
    lock.VersionPLDblClick();
    TypeCode("");
    TypeCode("VQN");
    EXPECT_TRUE(main.IsVisible("PasswordPL"));
    EXPECT_EQ(tuneShown + tuneClosed, 0);
}

// Communication setup is shown only while connected, whereas the program dialog opens either way,
// hence one call against two.
TEST_F(PasswordTest, BottomButtons) {
    mainEvents.Fire("CommSetupBtClick", ControlEvent{"CommSetupBt"});
    EXPECT_EQ(commShown, 0);
    mainEvents.Fire("ProgramBtClick", ControlEvent{"ProgramBt"});
    EXPECT_EQ(progShown, 1);
    state.link.bConnected = true;
    mainEvents.Fire("CommSetupBtClick", ControlEvent{"CommSetupBt"});
    mainEvents.Fire("ProgramBtClick", ControlEvent{"ProgramBt"});
    EXPECT_EQ(commShown, 1);
    EXPECT_EQ(progShown, 2);
}

}  // namespace
}  // namespace krv
