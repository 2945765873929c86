#include <gtest/gtest.h>

#include "calibration/calibration_dialog.h"
#include "model/numeric_entry.h"
#include "model/register_map.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv {
namespace {

constexpr int kEnter = 13;

// Window fields that behave as the dialog's form does: the form raises FormShow when it becomes
// visible and FormClose when it is closed, and a check box raises its click whenever its state
// changes, whether the operator or the program changes it.
class DialogFields : public test::RecordFields {
public:
    explicit DialogFields(const FormEvents& events) : events_(events) {}
    void SetVisible(const QString& name, bool visible) override {
        const bool changed = IsVisible(name) != visible;
        RecordFields::SetVisible(name, visible);
        if (changed && name == "TUNE") events_.Fire(visible ? "FormShow" : "FormClose", {name});
    }
    void SetChecked(const QString& name, bool checked) override {
        const bool changed = IsChecked(name) != checked;
        RecordFields::SetChecked(name, checked);
        if (changed) events_.Fire(QStringLiteral("FuncCb1Click"), {name, TagOf(name)});
    }

private:
    static int TagOf(const QString& box) {
        static const QHash<QString, int> tags = {
            {"funccb1", 1}, {"funccb2", 2}, {"funccb3", 4}, {"funccb4", 8}};
        return tags.value(box.toLower());
    }
    const FormEvents& events_;
};

class TuneDialogTest : public ::testing::Test {
protected:
    TuneDialogTest() : fields(events), tune(state, fields, prompts) {
        tune.Bind(events);
        fields["TUNE"].visible = false;  // created hidden at start-up
        state.codes.RestoreCode = 0x1357;
        state.codes.ClearAdjustCode = 0x2468;
        state.codes.PasswordResetCode = 0x0ACE;
    }

    void Type(const QString& edit, int tag, const QString& text, int key = kEnter) {
        fields[edit].text = text;
        events.Fire(QStringLiteral("ValueTuneKeyPress"), {edit, tag, key});
    }
    void Press(const QString& button, int tag) {
        events.Fire(QStringLiteral("PowerRstBtClick"), {button, tag});
    }
    // The operator ticks or clears a box: the box changes, then raises its click.
    void Tick(const QString& box, bool checked) { fields.SetChecked(box, checked); }

    void ClearSlot() { state.writes = WriteQueue{}; }

    AppState state;
    FormEvents events;
    DialogFields fields;
    test::RecordPrompts prompts;
    TTUNE tune;
};

TEST_F(TuneDialogTest, EnterQueuesCalibrationWriteOfTheEditsRegister) {
    const struct {
        const char* edit;
        int tag;
        const char* text;
        uint16_t addr;
        uint16_t value;
    } cases[] = {
        {"TCAGain", 2, "-1.5", 0x4812, 0xFFF1},
        {"TCAOffset", 1, "12", 0x4811, 12},
        {"TCAOffset", 1, "1.5", 0x4811, 1},  // whole counts: the fraction is cut
        {"TCBOffset", 3, "7", 0x4814, 7},
        {"TCBGain", 4, "7", 0x4815, 70},
        {"TCACold", 5, "-0.5", 0x480A, 0xFFFB},
        {"TCBCold", 6, "2", 0x480B, 20},
        {"RTDAOFFSET", 7, "0.3", 0x4817, 3},
        {"RTDAGAIN", 8, "100", 0x4818, 1000},
        {"RTDBOffset", 9, "-3276.8", 0x4819, 0x8000},
        {"RTDBGain", 10, "2.5", 0x481A, 25},
        {"OUTINVERT", 11, "1A", 0x4821, 0x1A00},
        {"OUTINVERT", 11, "001A", 0x4821, 0x001A},
        {"OUTINVERT", 11, "00a5", 0x4821, 0x00A5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        ClearSlot();
        Type(c.edit, c.tag, c.text);
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_TRUE(test::PreWrite(state.writes));  // the unlock code goes out first
        EXPECT_FALSE(test::PasswordWrite(state.writes));
        EXPECT_EQ(test::WriteReg(state.writes), c.addr);
        EXPECT_EQ(test::WriteValue(state.writes), c.value);
        EXPECT_EQ(fields.Text(c.edit), c.text);  // the typed text stays until the next read
    }
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(TuneDialogTest, EntryThatQueuesNothing) {
    const struct {
        const char* edit;
        int tag;
        const char* text;
        int key;
    } cases[] = {
        {"TCAGain", 2, "-1.5", 'a'},  // any key but Enter is only typed
        {"TCAGain", 2, "12a", kEnter},   {"TCAGain", 2, "", kEnter},
        {"TCAOffset", 1, "+12", kEnter}, {"RTDBGain", 10, "-", kEnter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        state.writes.QueueWrite(
            WriteRequest::Plain(0x1010, 77));  // an earlier write still waiting keeps its place
        Type(c.edit, c.tag, c.text, c.key);
        EXPECT_EQ(test::WriteReg(state.writes), 0x1010);
        EXPECT_EQ(test::WriteValue(state.writes), 77);
        EXPECT_FALSE(test::PreWrite(state.writes));
    }
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(TuneDialogTest, EntryWithNoDigitToConvertShowsTheConversionError) {
    Type("TCAOffset", 1, ".");
    EXPECT_FALSE(state.writes.Pending());
    EXPECT_FALSE(test::PreWrite(state.writes));
    EXPECT_EQ(prompts.Messages(), QStringList{InvalidIntegerMessage(".")});
}

TEST_F(TuneDialogTest, CommandButtonsQueueTheirCommandAndKeepTheBlockRefreshing) {
    const struct {
        const char* button;
        int tag;
        uint16_t addr;
        uint16_t value;
    } cases[] = {
        {"Button1", 12, 0x4808, 9},       {"Button3", 13, 0x4808, 13},         {"Button4", 14, 0x4808, 10},
        {"Button2", 15, 0x4808, 14},      {"RestoreBt", 16, 0x47F2, 0x1357},  // the configured restore code
        {"AdjustBt", 17, 0x4809, 0x2468},  // the configured clear-adjustments code
        {"PowerRstBt", 18, 0x481F, 1},    {"SecretRstBt", 19, 0x47F2, 0x0ACE},  // the configured
                                                                                // password-reset code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ClearSlot();
        state.tune.bTuneCmdPending = false;
        Press(c.button, c.tag);
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_TRUE(test::PreWrite(state.writes));
        EXPECT_EQ(test::WriteReg(state.writes), c.addr);
        EXPECT_EQ(test::WriteValue(state.writes), c.value);
        EXPECT_TRUE(state.tune.bTuneCmdPending);
    }
}

TEST_F(TuneDialogTest, CommandKeepsCalibrationStepsUntilRegisterReadsAboveSixteenThenOnePass) {
    Press("Button1", 12);
    state.poll.bScanCalib = true;  // the acknowledged command puts the block back into the poll

    for (uint16_t busy : {9, 0, 16}) {
        tune.RefreshTune(60, busy);
        EXPECT_TRUE(state.poll.bScanCalib) << busy;
        EXPECT_TRUE(state.tune.bTuneCmdPending) << busy;
    }
    tune.RefreshTune(60, 17);
    EXPECT_FALSE(state.tune.bTuneCmdPending);
    EXPECT_TRUE(state.poll.bScanCalib);  // one more pass shows the values the command produced

    tune.RefreshTune(60, 17);
    EXPECT_FALSE(state.poll.bScanCalib);
}

TEST_F(TuneDialogTest, ClosingDuringCommandEndsRefreshAfterTheNextPass) {
    tune.Show();
    Press("Button3", 13);
    state.poll.bScanCalib = true;
    tune.RefreshTune(60, 13);
    EXPECT_TRUE(state.poll.bScanCalib);

    tune.Close();
    EXPECT_FALSE(fields.IsVisible("TUNE"));
    EXPECT_FALSE(state.tune.bTuneCmdPending);
    tune.RefreshTune(60, 13);  // still busy, but nobody waits for it any more
    EXPECT_FALSE(state.poll.bScanCalib);
}

TEST_F(TuneDialogTest, RefreshShowsEachRegisterInItsOwnFormEvenWhileHidden) {
    ASSERT_FALSE(fields.IsVisible("TUNE"));
    const struct {
        int step;
        uint16_t value;
        const char* edit;
        const char* text;
    } cases[] = {
        {48, 25, "TCAOffset", "25"},         {48, 0xFFF6, "TCAOffset", "-10"},
        {49, 0xFFF6, "TCAGain", "-1.0"},     {50, 0xFFFF, "TCBOffset", "-1"},
        {51, 25, "TCBGain", "2.5"},          {52, 0, "TCACold", "0.0"},
        {53, 0xFFFB, "TCBCold", "-0.5"},     {54, 1234, "RTDAOFFSET", "123.4"},
        {55, 0x8000, "RTDAGAIN", "-3276.8"}, {56, 0x7FFF, "RTDBOffset", "3276.7"},
        {57, 1, "RTDBGain", "0.1"},          {58, 0x00A5, "OUTINVERT", "00A5"},
        {58, 0xFFF6, "OUTINVERT", "FFF6"},
    };
    for (const auto& c : cases) {
        fields[c.edit].text = "typed";  // a value read while the operator types overwrites the edit
        tune.RefreshTune(c.step, c.value);
        EXPECT_EQ(fields.Text(c.edit), c.text) << "step " << c.step;
    }
    EXPECT_FALSE(state.writes.Pending());
}

TEST_F(TuneDialogTest, OperatorOptionChoiceSendsTheWholeOptionsWord) {
    const struct {
        int options;
        const char* box;
        bool checked;
        uint16_t sent;
    } cases[] = {
        {1, "FuncCb4", true, 9},   // PSAVE added to SPEC
        {9, "FuncCb1", false, 8},  // SPEC taken away
        {0, "FuncCb2", true, 2},   // EVT alone
        {2, "FuncCb2", false, 0},
        {2, "FuncCb3", true, 2},  // CT refused while EVT is on: the unchanged word goes out
        {4, "FuncCb2", true, 4},  // and EVT while CT is on
        {13, "FuncCb2", true, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " options " + std::to_string(c.options));
        ClearSlot();
        tune.RefreshTune(59, static_cast<uint16_t>(c.options));  // boxes show the controller's bits
        ASSERT_FALSE(state.writes.Pending());
        Tick(c.box, c.checked);
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_TRUE(test::PreWrite(state.writes));
        EXPECT_EQ(test::WriteReg(state.writes), 0x4824);
        EXPECT_EQ(test::WriteValue(state.writes), c.sent);
    }
}

TEST_F(TuneDialogTest, RefreshSetsBoxesWithoutWritingAndRefusedChoiceGoesBack) {
    tune.RefreshTune(59, 5);  // SPEC and CT
    EXPECT_EQ(state.tune.iFuncOptions, 5);
    EXPECT_TRUE(fields.IsChecked("FuncCb1"));
    EXPECT_FALSE(fields.IsChecked("FuncCb2"));
    EXPECT_TRUE(fields.IsChecked("FuncCb3"));
    EXPECT_FALSE(fields.IsChecked("FuncCb4"));
    EXPECT_FALSE(state.writes.Pending());
    EXPECT_FALSE(state.tune.bFuncBoxRefresh);

    Tick("FuncCb2", true);  // EVT while CT is on: refused
    EXPECT_EQ(test::WriteValue(state.writes), 5);
    ClearSlot();

    tune.RefreshTune(59, 5);  // the controller still holds CT: EVT clears again
    EXPECT_FALSE(fields.IsChecked("FuncCb2"));
    EXPECT_TRUE(fields.IsChecked("FuncCb3"));
    EXPECT_FALSE(state.writes.Pending());

    Tick("FuncCb4", true);  // the operator's next click is written as usual
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteValue(state.writes), 13);
}

TEST(TuneDialogQuietBoxesTest, BoxThatRaisesNoClickForProgramChangeDoesNotSwallowNextClick) {
    AppState state;
    FormEvents events;
    test::RecordFields fields;  // its boxes raise nothing when the program sets them
    test::RecordPrompts prompts;
    TTUNE tune(state, fields, prompts);
    tune.Bind(events);

    tune.RefreshTune(59, 1);
    EXPECT_TRUE(fields.IsChecked("FuncCb1"));
    fields.SetChecked("FuncCb4", true);
    events.Fire(QStringLiteral("FuncCb1Click"), {"FuncCb4", 8});
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteValue(state.writes), 9);
}

TEST_F(TuneDialogTest, ShowingSetsCalibrationPathAndTextsButKeepsValues) {
    tune.RefreshTune(49, 25);
    tune.RefreshTune(58, 0x1A00);
    fields["TC_AGainLb"].text = "stale";
    ASSERT_FALSE(state.writes.bTuneWrite);

    tune.Show();
    EXPECT_TRUE(fields.IsVisible("TUNE"));
    EXPECT_TRUE(state.writes.bTuneWrite);
    EXPECT_EQ(fields.Text("TUNE"), QStringLiteral("参数调整"));
    EXPECT_EQ(fields.Text("TC_AGainLb"), QStringLiteral("TC_A 增益"));
    EXPECT_EQ(fields.Text("TC_AColdLb"), QStringLiteral("TC_A冷接点补偿"));
    EXPECT_EQ(fields.Text("OUTINVERTLb"), QStringLiteral("输出_反向"));
    EXPECT_EQ(fields.Text("Button3"), QStringLiteral("TC_A增益调整"));
    EXPECT_EQ(fields.Text("SecretRstBt"), QStringLiteral("密码重置"));
    EXPECT_EQ(fields.Text("FunctionItemsGb"), QStringLiteral("功能选项"));
    EXPECT_EQ(fields.Text("FuncCb4"), QStringLiteral("PSAVE"));
    EXPECT_EQ(fields.Text("TCAGain"), QStringLiteral("2.5"));
    EXPECT_EQ(fields.Text("OUTINVERT"), QStringLiteral("1A00"));

    tune.Close();
    EXPECT_TRUE(state.writes.bTuneWrite);  // stays for the rest of the run
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// A refused calibration-path write names its setting as the dialog shows it, never shows a code, and
// puts the controller's value back into the value's field.
TEST_F(TuneDialogTest, ARefusedWriteNamesItsSettingAndHidesCodes) {
    QString setting;
    QString value;
    ASSERT_TRUE(tune.Refused(reg::kTcaOffset, 0xFFF6, &setting, &value));
    EXPECT_EQ(setting, "TC_A 补偿");
    EXPECT_EQ(value, "-10");
    EXPECT_EQ(fields.restoreCount("TCAOFFSET"), 1);

    ASSERT_TRUE(tune.Refused(reg::kOutInvert, 0x00A5, &setting, &value));
    EXPECT_EQ(setting, "输出_反向");
    EXPECT_EQ(value, "00A5");

    // The two commands of one register by the code sent; the code itself is not shown.
    ASSERT_TRUE(tune.Refused(reg::kFactoryCommand, 0x0ACE, &setting, &value));
    EXPECT_EQ(setting, "密码重置");
    EXPECT_TRUE(value.isEmpty());
    ASSERT_TRUE(tune.Refused(reg::kFactoryCommand, 0x1357, &setting, &value));
    EXPECT_EQ(setting, "回复出厂设定值");
    ASSERT_TRUE(tune.Refused(reg::kCalibUnlock, 0x5A5A, &setting, &value));
    EXPECT_EQ(setting, "校正解锁码");
    EXPECT_TRUE(value.isEmpty());

    EXPECT_FALSE(tune.Refused(0x1008, 2000, &setting, &value)) << "a main-window setting";
}

// Refused at its unlock code, a calibration write never reached its register: the setting it was for is
// named with the value typed (a command by its name only), and a value's edit is put back.
TEST_F(TuneDialogTest, AWriteRefusedAtItsUnlockCodeNamesTheSettingNotWritten) {
    struct Case {
        uint16_t reg;
        uint16_t value;
        const char* setting;
        const char* restored;  // the edit put back, or none
    };
    const Case cases[] = {
        {reg::kTcaOffset, 12, "TC_A 补偿: 12 未写入, 校正解锁码", "TCAOFFSET"},
        {reg::kOutInvert, 0x1A00, "输出_反向: 1A00 未写入, 校正解锁码", "OUTINVERT"},
        {reg::kFactoryCommand, 0x1357, "回复出厂设定值 未写入, 校正解锁码", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        state.writes.Clear();
        state.writes.QueueWrite(WriteRequest::Calibration(c.reg, c.value));
        const int restored = c.restored ? fields.restoreCount(c.restored) : 0;
        QString setting;
        QString value = QStringLiteral("stale");
        ASSERT_TRUE(tune.Refused(reg::kCalibUnlock, 0x5A5A, &setting, &value));
        EXPECT_EQ(setting, QString::fromUtf8(c.setting));
        EXPECT_TRUE(value.isEmpty()) << "the unlock code is never shown";
        if (c.restored) {
            EXPECT_EQ(fields.restoreCount(c.restored), restored + 1);
        }
    }
}

}  // namespace
}  // namespace krv
