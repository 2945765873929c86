/*
 * Feeds ParamDecoder one reply at a time: a helper sets the scan step, copies the reply's words to
 * the front of the register buffer and runs the decoder. The step decides which parameter the
 * words belong to, and the position of a word normally decides its channel, starting with channel
 * 1. Results are read back from the recorded window fields and from the parameter state. Some
 * steps depend on what earlier ones stored, so tests that send several replies need their order,
 * such as alarm modes before alarm limits.
 */
#include "ui/screens/parameter_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "support/record_fields.h"

namespace krv {
namespace {

using test::RecordFields;

QString Name(const char* prefix, int c, const char* suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(c) + QString::fromLatin1(suffix);
}

class ParamDecoderTest : public ::testing::Test {
protected:
    // Step and words both go into the shared state before the call, because the decoder takes no
    // arguments. A list shorter than eight leaves the later slots as the previous reply left them.
    void Reply(int step, std::initializer_list<uint16_t> words) {
        state.poll.iScanStep = step;
        std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
        decoder.DecodeParameters();
    }
    // Flag and count are set together because the decoder consults both; the fixture starts with
    // eight channels and group B present.
    void FourChannels() {
        state.live.bNoGroupB = true;
        state.poll.iChannelCount = 4;
    }
    bool IsLit(const QString& name, Colour colour) {
        const auto& r = fields[name];
        return r.bevel == Bevel::Raised && r.background == colour && r.textColour == colour::kWhite;
    }
    // Dark means bevel, background and text colour have all three been written; a panel with only
    // its colour changed does not pass.
    bool IsDark(const QString& name) {
        const auto& r = fields[name];
        return r.bevel == Bevel::Lowered && r.background == colour::kMediumGray &&
               r.textColour == colour::kSilver;
    }

    // The decoder is declared last because it takes references to the members above it, and
    // members are constructed in declaration order.
    AppState state;
    RecordFields fields;
    RecordFields editor;
    int curvesDrawn = 0;
    ParamDecoder decoder{state, fields, &editor, [this] { ++curvesDrawn; }};
};

// The word is sent in the eighth slot, which is why the field names end in 8. A null alsoField
// marks a step that is checked in one field only.
struct TextCase {
    int step;
    uint16_t word;
    const char* field;
    const char* alsoField;
    const char* text;
};

TEST_F(ParamDecoderTest, ParameterWordsBecomeTextsWithTheirDecimals) {
    // Words are signed 16-bit and the decimals depend on the step. 0xF830 is 63536, or -2000 when
    // signed, and shows as -200.0 with one decimal; 5 at step 30 has two decimals and shows as
    // 0.05; 0xFFF0 at step 44 has none and shows as -16.
    const TextCase cases[] = {
        {17, 13000, "RangeHi8", nullptr, "1300.0"}, {18, 0xF830, "RangeLo8", nullptr, "-200.0"},
        {21, 260, "TI8", nullptr, "260"},           {22, 0xFFFF, "TD8", nullptr, "-1"},
        {25, 4, "CycTime18", nullptr, "4"},         {26, 12, "CycTime28", nullptr, "12"},
        {29, 25, "DEAD8", "ON_OFF_DEAD8", "2.5"},   {30, 5, "COEFF8", nullptr, "0.05"},
        {32, 7, "Hyst28", nullptr, "0.7"},          {33, 3, "StartPatt8", nullptr, "3"},
        {34, 6, "StartStep8", nullptr, "6"},        {39, 505, "Out18", nullptr, "50.5"},
        {40, 1000, "Out28", nullptr, "100.0"},      {42, 1000, "InputSV8", "LevelInputSV8", "100.0"},
        {44, 0xFFF0, "TuneL8", nullptr, "-16"},     {46, 42, "EvtSet8", nullptr, "42"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.field);
        Reply(tc.step, {0, 0, 0, 0, 0, 0, 0, tc.word});
        EXPECT_EQ(fields.Text(tc.field), tc.text);
        if (tc.alsoField) {
            EXPECT_EQ(fields.Text(tc.alsoField), tc.text);
        }
    }
}

// The limit is the channel count in the state, not the length of the reply: with six channels,
// words seven and eight must not even create a field record.
TEST_F(ParamDecoderTest, OnlyTheControllersChannelsAreFilledEvenFromEightWordReplies) {
    state.poll.iChannelCount = 6;
    Reply(39, {1, 2, 3, 4, 5, 6, 7, 8});
    // The name is Out1 followed by channel 6, not output 16. Its word 6 becomes 0.6.
    EXPECT_EQ(fields.Text("Out16"), "0.6");
    EXPECT_EQ(fields.Find("Out17"), nullptr);
    Reply(16, {0, 14, 3, 3, 3, 3, 3, 3});
    EXPECT_EQ(fields.SelectedIndex("Input2"), 14);
    EXPECT_EQ(fields.Find("Input7"), nullptr);
}

// The mode state is the word plus one, except that word 5 shares state 1 with word 0.
struct RunStateCase {
    uint16_t word;
    const char* lit;  // nullptr: none
    Colour colour;
    int modeState;
};

TEST_F(ParamDecoderTest, RunStateLightsOnePanelAndStoppedProgramsShowAsStop) {
    // Words 4 and 6 light no panel yet still produce mode states 5 and 7, so the dark panels and
    // the stored state are checked separately.
    const RunStateCase cases[] = {
        {0, "STOP2", colour::kGreen, 1},
        {1, "RUN2", colour::kMaroon, 2},
        {2, "END2", colour::kTeal, 3},
        {3, "HOLD2", colour::kNavy, 4},
        {5, "STOP2", colour::kGreen, 1},
        {4, nullptr, 0, 5},
        {6, nullptr, 0, 7},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.word);
        const uint16_t w = tc.word;
        // The same word goes to each channel, so the single ErrMessage field has the same text
        // whichever channel wrote it last.
        Reply(12, {w, w, w, w, w, w, w, w});
        // The raw word is kept beside the mapped mode state. For word 5 this stays 5 while
        // ModeState becomes 1, so a stopped program can still be told from a plain stop.
        EXPECT_EQ(state.params.RunState[2], tc.word);
        EXPECT_EQ(state.params.ModeState[1][2], tc.modeState);
        for (const char* panel : {"STOP2", "RUN2", "END2", "HOLD2"}) {
            if (tc.lit && QString::fromLatin1(panel) == QString::fromLatin1(tc.lit))
                EXPECT_TRUE(IsLit(panel, tc.colour)) << panel;
            else
                EXPECT_TRUE(IsDark(panel)) << panel;
        }
        EXPECT_EQ(fields.Text("ErrMessage"), QStringLiteral("Value = ") + QString::number(tc.modeState));
    }
}

struct ControlMethodCase {
    uint16_t word;
    const char* lit;
    Colour colour;
    std::vector<const char*> shown;
    bool programMode;
};

TEST_F(ParamDecoderTest, ControlMethodShowsItsSubPanels) {
    // The complete list is needed so that each case also checks the panels that must be hidden,
    // not just the ones it names as shown.
    const char* const subPanels[] = {"PIDPL1",   "CycleTimePL1", "OutputPL1",   "AnalogTunePL1",
                                     "HystPL1",  "StartRampPL1", "ProgDispSV1", "LevelProgDispSV1",
                                     "InputSV1", "LevelInputSV1"};
    // Method 3 is the one that sets the program mode, and it swaps the two InputSV panels for the
    // two ProgDispSV panels.
    const ControlMethodCase cases[] = {
        {0, "PID1", colour::kBlue, {"PIDPL1", "CycleTimePL1", "InputSV1", "LevelInputSV1"}, false},
        {1, "ONF1", colour::kPurple, {"HystPL1", "InputSV1", "LevelInputSV1"}, false},
        {2,
         "MAN1",
         colour::kGreen,
         {"CycleTimePL1", "OutputPL1", "AnalogTunePL1", "InputSV1", "LevelInputSV1"},
         false},
        {3,
         "PRG1",
         colour::kOlive,
         {"PIDPL1", "CycleTimePL1", "StartRampPL1", "ProgDispSV1", "LevelProgDispSV1"},
         true},
    };
    // The cases share one fixture, so each must undo the one before: going from word 2 to word 3
    // has to hide OutputPL1 and AnalogTunePL1 again.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.lit);
        Reply(13, {tc.word, 0, 0, 0, 0, 0, 0, 0});
        for (const char* panel : subPanels) {
            // The contents are compared with qstrcmp, since == on two const char pointers would
            // compare addresses.
            const bool shown = std::any_of(tc.shown.begin(), tc.shown.end(),
                                           [&](const char* s) { return qstrcmp(s, panel) == 0; });
            EXPECT_EQ(fields.IsVisible(panel), shown) << panel;
        }
        EXPECT_EQ(state.params.ProgramMode[1], tc.programMode);
        EXPECT_TRUE(IsLit(tc.lit, tc.colour));
        for (const char* panel : {"PID1", "ONF1", "MAN1", "PRG1"})
            if (qstrcmp(panel, tc.lit) != 0) {
                EXPECT_TRUE(IsDark(panel)) << panel;
            }
    }
}

TEST_F(ParamDecoderTest, ControlMethodWordWithoutAViewKeepsTheChannelsPanels) {
    // The first reply gives channel 1 the program view. The second carries a word without a view:
    // it darkens the four mode panels and stores state 5, while the sub-panels and the program
    // mode stay as word 3 left them.
    Reply(13, {3, 0, 0, 0, 0, 0, 0, 0});
    Reply(13, {4, 0, 0, 0, 0, 0, 0, 0});
    for (const char* panel : {"PID1", "ONF1", "MAN1", "PRG1"})
        EXPECT_TRUE(IsDark(panel)) << panel;
    EXPECT_EQ(state.params.ModeState[2][1], 5);
    EXPECT_TRUE(state.params.ProgramMode[1]);
    EXPECT_TRUE(fields.IsVisible("ProgDispSV1"));
    EXPECT_FALSE(fields.IsVisible("InputSV1"));
    EXPECT_TRUE(fields.IsVisible("PIDPL1"));
}

TEST_F(ParamDecoderTest, OutputModesLightTheirPanelsAndAClickedLitPanelDarkensAll) {
    // Words 0, 1 and 2 light HEAT, COOL and LIN. Word 3 has no panel, so channel 4 goes dark but
    // still stores state 3 + 1 = 4.
    Reply(14, {0, 1, 2, 3, 0, 0, 0, 0});
    EXPECT_TRUE(IsLit("HEAT1", colour::kRed));
    EXPECT_TRUE(IsLit("COOL2", colour::kNavy));
    EXPECT_TRUE(IsLit("LIN3", colour::kMaroon));
    for (const char* panel : {"HEAT4", "COOL4", "LIN4"})
        EXPECT_TRUE(IsDark(panel)) << panel;
    EXPECT_EQ(state.params.ModeState[3][4], 4);

    // For the second output the heat and cool names carry an extra 2 before the channel, so HEAT21
    // is channel 1, while the alarm panel is plain ALM3.
    Reply(15, {0, 1, 2, 0, 0, 0, 0, 0});
    EXPECT_TRUE(IsLit("HEAT21", colour::kRed));
    EXPECT_TRUE(IsLit("COOL22", colour::kNavy));
    EXPECT_TRUE(IsLit("ALM3", colour::kOrange));
    EXPECT_TRUE(IsDark("HEAT23"));

    // The arguments are mode group, channel and new state, matching ModeState[3][1] below. State 4
    // has no panel in this group, so the lit HEAT1 goes dark together with its neighbours.
    decoder.UpdateModePanels(3, 1, 4);
    for (const char* panel : {"HEAT1", "COOL1", "LIN1"})
        EXPECT_TRUE(IsDark(panel)) << panel;
    EXPECT_EQ(state.params.ModeState[3][1], 4);
}

struct Output2BarCase {
    bool noGroupB;
    uint16_t word;
    bool barBefore;
    bool barAfter;
};

TEST_F(ParamDecoderTest, Output2BarIsHiddenForAnAlarmOutputOnlyWithGroupB) {
    // With group B the word decides: 2 hides the bar and the others show it. Without group B the
    // bar keeps its earlier visibility, which is why those two rows have equal before and after
    // values.
    const Output2BarCase cases[] = {
        {false, 2, true, false}, {false, 0, false, true}, {false, 1, false, true},
        {false, 3, false, true}, {true, 2, true, true},   {true, 0, false, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "no group B " << tc.noGroupB << " word " << tc.word);
        state.live.bNoGroupB = tc.noGroupB;
        state.poll.iChannelCount = tc.noGroupB ? 4 : 8;
        // Presetting the bar to the opposite of the expected result makes the group B rows prove a
        // real write, and stops one case from leaking into the next.
        fields["CH3Out2"].visible = tc.barBefore;
        fields["ALM1Hi3"].visible = false;
        Reply(15, {0, 0, tc.word, 0, 0, 0, 0, 0});
        EXPECT_EQ(fields.IsVisible("CH3Out2"), tc.barAfter);
        EXPECT_TRUE(fields.IsVisible("ALM1Mode3"));
        EXPECT_TRUE(fields.IsVisible("ALM1Hi3"));
        EXPECT_TRUE(fields.IsVisible("ALM1Lo3"));
    }
}

// A controller without group B has no channels 5 to 8, so slot c + 4 carries the second alarm of
// channel c. In the limits reply, 70 in slot 7 becomes 7.0 in ALM2Hi3.
TEST_F(ParamDecoderTest, FourChannelLayoutReadsTheSecondAlarmFromTheSlotsOfChannelsFiveToEight) {
    FourChannels();
    Reply(35, {1, 2, 3, 4, 5, 6, 7, 8});
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(fields.SelectedIndex(Name("ALM1Mode", c)), c);
        EXPECT_EQ(fields.SelectedIndex(Name("ALM2Mode", c)), c + 4);
    }
    EXPECT_EQ(fields.Find("ALM1Mode5"), nullptr);
    Reply(36, {10, 20, 30, 40, 50, 60, 70, 80});
    EXPECT_EQ(fields.Text("ALM1Hi3"), "3.0");
    EXPECT_EQ(fields.Text("ALM2Hi3"), "7.0");
    // 0xFFFE is -2 and 0xFFF6 is -10 as signed words, giving -0.2 and -1.0 with one decimal.
    Reply(37, {0, 0, 0, 0xFFFE, 0, 0, 0, 0xFFF6});
    EXPECT_EQ(fields.Text("ALM1Lo4"), "-0.2");
    EXPECT_EQ(fields.Text("ALM2Lo4"), "-1.0");
    Reply(38, {1, 2, 3, 4, 15, 16, 17, 18});
    EXPECT_EQ(fields.Text("ALM1DLY1"), "1");
    EXPECT_EQ(fields.Text("ALM2DLY1"), "15");
    EXPECT_EQ(fields.Text("ALM2DLY4"), "18");
}

// With group B present, slot 7 is channel 7's first alarm, and no ALM2 field may be written.
TEST_F(ParamDecoderTest, WithGroupBTheAlarmSlotsAreTheChannelsOwn) {
    Reply(35, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(fields.SelectedIndex("ALM1Mode7"), 7);
    Reply(36, {10, 20, 30, 40, 50, 60, 70, 80});
    EXPECT_EQ(fields.Text("ALM1Hi8"), "8.0");
    for (const char* name : {"ALM2Mode1", "ALM2Hi1", "ALM2Hi4"})
        EXPECT_EQ(fields.Find(name), nullptr) << name;
}

TEST_F(ParamDecoderTest, CurrentTransformerAlarmShowsAndFillsItsCurrentFields) {
    // Word 13 is the alarm mode that marks a current alarm. This reply must come first, because
    // steps 36 and 37 look at the stored CTAlarm flag to decide whether to fill the current fields
    // as well.
    Reply(35, {0, 13, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(state.params.CTAlarm[2]);
    EXPECT_TRUE(fields.IsVisible("CTPL2"));
    for (const char* name : {"CTPL1", "CTPL3", "CTPL4"})
        EXPECT_FALSE(fields.IsVisible(name)) << name;
    Reply(36, {11, 25, 0, 0, 0, 0, 0, 0});
    // In ALM2CTHi the 2 is the channel, whereas in names such as ALM2Hi3 it means the second
    // alarm. The value 25 goes to both the current field and the ordinary limit field.
    EXPECT_EQ(fields.Text("ALM2CTHi"), "2.5");
    EXPECT_EQ(fields.Text("ALM1Hi2"), "2.5");
    EXPECT_EQ(fields.Find("ALM1CTHi"), nullptr);
    Reply(37, {0, 0xFFFB, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fields.Text("ALM2CTLo"), "-0.5");

    // Channel 2 leaves the current alarm mode. The 13 in slot 8 belongs to another channel and
    // must not keep channel 2's panel open.
    Reply(35, {0, 2, 0, 0, 0, 0, 0, 13});
    EXPECT_FALSE(state.params.CTAlarm[2]);
    EXPECT_FALSE(fields.IsVisible("CTPL2"));
    // 99 would read 9.9; the current field keeps its old 2.5 because the flag is now clear.
    Reply(36, {0, 99, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fields.Text("ALM2CTHi"), "2.5") << "refreshed only while the alarm is a current alarm";
}

TEST_F(ParamDecoderTest, ThreeChannelControllerHasNoFourthCurrentAlarm) {
    state.live.bNoGroupB = true;
    state.poll.iChannelCount = 3;
    // Slot 4 also holds 13, so the test fails if the decoder walks four channels instead of the
    // three that exist.
    Reply(35, {13, 0, 0, 13, 0, 0, 0, 0});
    EXPECT_TRUE(fields.IsVisible("CTPL1"));
    EXPECT_FALSE(state.params.CTAlarm[4]);
    EXPECT_FALSE(fields.IsVisible("CTPL4"));
    Reply(36, {40, 0, 0, 40, 0, 0, 0, 0});
    EXPECT_EQ(fields.Text("ALM1CTHi"), "4.0");
    EXPECT_EQ(fields.Find("ALM4CTHi"), nullptr);
}

TEST_F(ParamDecoderTest, SwitchOffMaskColoursAllEightSwitchesAndEndsTheParameterReading) {
    // The second round has three channels and still expects eight coloured switches: the mask is
    // applied without regard to the channel count.
    for (const int channels : {8, 3}) {
        SCOPED_TRACE(channels);
        state.poll.iChannelCount = channels;
        // Set again in each round, so the check at the end proves that step 47 itself cleared the
        // request.
        state.poll.bScanParams = true;
        // Bit c - 1 stands for channel c, and a set bit means off. 0x0005 has bits 0 and 2 set, so
        // channels 1 and 3 turn gray.
        Reply(47, {0x0005});
        EXPECT_EQ(state.params.iChannelOffMask, 5);
        for (int c = 1; c <= 8; ++c) {
            const bool off = c == 1 || c == 3;
            EXPECT_EQ(fields[Name("Ch", c, "EnPL")].background, off ? colour::kGray : colour::kGreen) << c;
            EXPECT_EQ(fields[Name("Ch", c, "EnPL")].textColour, off ? colour::kSilver : colour::kWhite) << c;
        }
        EXPECT_FALSE(state.poll.bScanParams);
    }
}

TEST_F(ParamDecoderTest, AutoTuningWordColoursBothTuningPanels) {
    // Any nonzero word counts as running: 0x8000 is stored unchanged and colours channel 3 just as
    // 1 colours channel 2.
    Reply(41, {0, 1, 0x8000, 0, 0, 0, 0, 0});
    EXPECT_EQ(state.params.ATRunning[2], 1);
    EXPECT_EQ(state.params.ATRunning[3], 0x8000);
    for (const char* prefix : {"AT", "LevelAT"}) {
        EXPECT_EQ(fields[Name(prefix, 1)].background, colour::kGray);
        EXPECT_EQ(fields[Name(prefix, 1)].textColour, colour::kSilver);
        EXPECT_EQ(fields[Name(prefix, 2)].background, colour::kGreen);
        EXPECT_EQ(fields[Name(prefix, 2)].textColour, colour::kWhite);
        EXPECT_EQ(fields[Name(prefix, 3)].background, colour::kGreen);
    }
}

TEST_F(ParamDecoderTest, GroupBOrTheSecondAlarmRowIsShownAfterEveryStep) {
    // Going there and back checks that panels hidden without group B return when it is present
    // again.
    for (const bool noGroupB : {false, true, false}) {
        SCOPED_TRACE(noGroupB);
        state.live.bNoGroupB = noGroupB;
        state.poll.iChannelCount = noGroupB ? 4 : 8;
        // Step 20 has nothing to do with the layout, which is the point: the group B panels are
        // refreshed whatever the step carried.
        Reply(20, {475, 475, 475, 475, 475, 475, 475, 475});
        for (const char* panel : {"StatusPL2", "OPBox2", "LevelBox2", "InputPL2", "CTRLPL2", "ALM1PL2"})
            EXPECT_EQ(fields.IsVisible(panel), !noGroupB) << panel;
        EXPECT_EQ(fields.IsVisible("ALM2PL"), noGroupB);
    }
}

TEST_F(ParamDecoderTest, StartPatternAndStepRefreshTheProgramEditorForItsChannel) {
    // This index counts from 0 while field names count from 1, so 1 selects the second word and
    // StartStep2.
    state.patterns.iProgChannel = 1;
    for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
        editor[name].visible = false;
    // The pattern step only preselects the entry. The editor's four fields appear, and the curve
    // is drawn, once the step number has arrived as well, so the drawing happens once per reading.
    Reply(33, {1, 4, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(editor.SelectedIndex("ProgStart"), 4);
    EXPECT_FALSE(editor.IsVisible("ProgStart"));
    EXPECT_EQ(curvesDrawn, 0);
    Reply(34, {0, 6, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(editor.SelectedIndex("ProgStartStep"), 6);
    for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
        EXPECT_TRUE(editor.IsVisible(name)) << name;
    EXPECT_EQ(curvesDrawn, 1);
    EXPECT_EQ(fields.Text("StartStep2"), "6");
}

TEST_F(ParamDecoderTest, EditorChannelBeyondTheControllersChannelsIsNeverRefreshed) {
    // Index 7 is channel 8, beyond the six that exist. The last two words are 5 so that a wrongly
    // accepted slot would show up as a selection instead of -1.
    state.patterns.iProgChannel = 7;
    state.live.bShortLayout = true;
    state.poll.iChannelCount = 6;
    for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
        editor[name].visible = false;
    Reply(33, {1, 1, 1, 1, 1, 1, 5, 5});
    Reply(34, {1, 1, 1, 1, 1, 1, 5, 5});
    EXPECT_EQ(editor.SelectedIndex("ProgStart"), -1);
    EXPECT_EQ(editor.SelectedIndex("ProgStartStep"), -1);
    for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
        EXPECT_FALSE(editor.IsVisible(name)) << name;
    EXPECT_EQ(curvesDrawn, 0);
}

TEST(ParamDecoderWithoutEditor, StartStepsFillOnlyTheMainWindow) {
    AppState state;
    RecordFields fields;
    // The editor pointer may be null and the callback empty. Step 34 is used because with an
    // editor it is the step that reveals the fields and draws the curve.
    ParamDecoder decoder{state, fields, nullptr, {}};
    state.poll.iScanStep = 34;
    state.poll.RegValues[0] = 3;
    decoder.DecodeParameters();
    EXPECT_EQ(fields.Text("StartStep1"), "3");
}

}  // namespace
}  // namespace krv
