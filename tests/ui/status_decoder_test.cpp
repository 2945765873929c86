/*
 * Checks how live replies become window contents, then when those contents are painted. The first
 * part sends replies by scan step to StatusDecoder and reads back fields, poll state and layout
 * flags; a main pass and an alternate pass give the same step number different meanings, and step
 * 5 switches between them. A layout discovered in one reply changes the channel count only from
 * the next reply on, so many tests send two. The last part compares a decoder that paints at once
 * with one that paints at intervals, using a log of field writes.
 */
#include "ui/screens/live_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "model/register_map.h"
#include "support/record_fields.h"
#include "support/wait_until.h"
#include "ui/screens/access_view.h"

namespace krv {
namespace {

using test::RecordFields;

QString Name(const char* prefix, int c, const char* suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(c) + QString::fromLatin1(suffix);
}

class StatusDecoderTest : public ::testing::Test {
protected:
    // Words of one reply go to the front of RegValues; the rest keep what earlier replies left.
    void Reply(int step, std::initializer_list<uint16_t> words) {
        // Set before each call because the decoder may move the step itself, as the access level
        // reply does when it jumps to 79.
        state.poll.iScanStep = step;
        std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
        decoder.DecodeLiveStatus();
    }
    // Channels 1 to 4 get plain values, 25.1 to 25.4, so the layout is decided by the last four
    // words alone.
    void MeasuredValues(uint16_t w5, uint16_t w6, uint16_t w7, uint16_t w8) {
        Reply(0, {251, 252, 253, 254, w5, w6, w7, w8});
    }
    // A sample of the per-channel fields, from every region of the window.
    bool ChannelHidden(int c) const {
        // One visible field is enough to fail. A field that was never written counts as visible,
        // so a true result proves that each sampled field was hidden.
        for (const QString& name : {Name("PIDPL", c), Name("StartRampPL", c), Name("Input", c),
                                    Name("PRG", c), Name("LEDPL", c), Name("SV", c), Name("CH", c, "Out1"),
                                    Name("ALM1DLY", c), Name("LevelInputSV", c), Name("EvtSet", c)})
            if (fields.IsVisible(name)) return false;
        return true;
    }
    // Stricter than being visible: no record may exist, which means the decoder never wrote to
    // these fields.
    bool ChannelUntouched(int c) const {
        for (const QString& name : {Name("PIDPL", c), Name("PSVPL", c), Name("SV", c), Name("CH", c, "Out1")})
            if (fields.Find(name)) return false;
        return true;
    }

    // View and decoder hold references to the state and the fields, so those two must be declared,
    // and thereby constructed, first.
    AppState state;
    RecordFields fields;
    AccessView view{state, fields};
    StatusDecoder decoder{state, fields, view};
};

// The last member lists channels whose fields must be hidden. The bars of channels 5 to 8 have
// their own flag because they can be hidden while the rest of the channel is left alone.
struct LayoutCase {
    const char* name;
    uint16_t w5, w6, w7, w8;
    int channelCount;
    bool noGroupB;
    bool shortLayout;
    bool barsOf5To8Hidden;
    std::vector<int> hiddenChannels;
};

TEST_F(StatusDecoderTest, ChannelLayoutFollowsTheStatusCodesOfTheMeasuredValues) {
    // 0x8007 on channel 8 means a short last group, which leaves 6 of 8 channels. 0x8003 means no
    // group B, which leaves 4. Both together leave 3. Another status code on channel 8, such as
    // 0x8002, changes nothing in the layout.
    const LayoutCase cases[] = {
        {"eight channels", 255, 256, 257, 258, 8, false, false, false, {}},
        {"short last group", 255, 256, 257, 0x8007, 6, false, true, false, {7, 8}},
        {"no group B", 0x8003, 0x8003, 0x8003, 0x8003, 4, true, false, true, {}},
        {"no group B, plain value on 8", 0x8003, 0x8003, 0x8003, 258, 4, true, false, false, {}},
        {"three channels", 0x8003, 0x8003, 0x8003, 0x8007, 3, true, true, true, {4, 7, 8}},
        {"other status code on 8", 255, 256, 257, 0x8002, 8, false, false, false, {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The objects are assigned over rather than rebuilt, because the decoder and the view keep
        // referring to them.
        state = AppState{};
        fields = RecordFields{};
        MeasuredValues(tc.w5, tc.w6, tc.w7, tc.w8);
        EXPECT_EQ(state.poll.iChannelCount, 8) << "the layout takes effect from the next reply on";
        EXPECT_EQ(state.live.bNoGroupB, tc.noGroupB);
        EXPECT_EQ(state.live.bShortLayout, tc.shortLayout);
        for (int c = 5; c <= 8; ++c) {
            // A bar of channels 5 to 8 can be hidden for two reasons: the whole set is gone, or
            // the channel itself is 7 or 8 in a short layout.
            const bool hiddenWithChannel = c >= 7 && tc.shortLayout;
            EXPECT_EQ(fields.IsVisible(Name("CH", c, "Out1")), !tc.barsOf5To8Hidden && !hiddenWithChannel)
                << c;
            EXPECT_EQ(fields.IsVisible(Name("CH", c, "Out2")), !tc.barsOf5To8Hidden && !hiddenWithChannel)
                << c;
        }
        for (int c = 1; c <= 8; ++c) {
            const bool hidden = std::count(tc.hiddenChannels.begin(), tc.hiddenChannels.end(), c) > 0;
            // Channels 5 to 8 are not tested for being untouched when their bars were hidden,
            // since hiding a bar already creates a record.
            if (hidden) {
                EXPECT_TRUE(ChannelHidden(c)) << "channel " << c;
            } else if (c <= 4 || !tc.barsOf5To8Hidden) {
                EXPECT_TRUE(ChannelUntouched(c)) << "channel " << c;
            }
        }

        // The second reply brings the new channel count into force. Set values are judged by the
        // number of text writes, not by the record alone: with three channels, SV4 already has a
        // record from being hidden, yet must never receive a text.
        Reply(1, {10, 20, 30, 40, 50, 60, 70, 80});
        EXPECT_EQ(state.poll.iChannelCount, tc.channelCount);
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(fields.Find(Name("SV", c)) && fields[Name("SV", c)].setTextCount > 0,
                      c <= tc.channelCount)
                << "set value of channel " << c;
    }
}

TEST_F(StatusDecoderTest, StatusCodesShowTheirTextAndHiddenChannelEightStillGetsIt) {
    // The high bit alone does not make a status code: 0xFFF6 is the plain value -10 and shows as
    // -1.0. Both 0x8FFF and 0x8007 fall back to the unknown-error text, and channel 8 gets its
    // text although the same reply hides its panel.
    Reply(0, {0x8001, 0x8002, 0x8004, 0x8005, 0x8006, 0x8FFF, 0xFFF6, 0x8007});
    EXPECT_EQ(fields.Text("PV1"), QStringLiteral("记忆体错误"));
    EXPECT_EQ(fields.Text("PV2"), QStringLiteral("传感器未接"));
    EXPECT_EQ(fields.Text("PV3"), QStringLiteral("输出错误"));
    EXPECT_EQ(fields.Text("PV4"), QStringLiteral("输入错误"));
    EXPECT_EQ(fields.Text("PV5"), QStringLiteral("信道禁能"));
    EXPECT_EQ(fields.Text("PV6"), QStringLiteral("未知的错误"));
    EXPECT_EQ(fields.Text("PV7"), "-1.0");
    EXPECT_EQ(fields.Text("PV8"), QStringLiteral("未知的错误"));
    EXPECT_FALSE(fields.IsVisible("PSVPL8"));
    EXPECT_FALSE(state.live.bNoGroupB);
}

TEST_F(StatusDecoderTest, NoGroupBIsMarkedByAnyChannelAndNeverCleared) {
    // One channel reporting 0x8003 is enough, here channel 6, with plain values on both sides of
    // it.
    Reply(0, {250, 250, 250, 250, 250, 0x8003, 250, 250});
    EXPECT_TRUE(state.live.bNoGroupB);
    EXPECT_EQ(fields.Text("PV6"), QStringLiteral("没有B群组"));
    // Plain values on the first four channels do not clear the flag, and this second reply is the
    // one that lowers the count to four.
    Reply(0, {250, 250, 250, 250});
    EXPECT_TRUE(state.live.bNoGroupB);
    EXPECT_EQ(state.poll.iChannelCount, 4);
}

TEST_F(StatusDecoderTest, ThreeChannelControllerKeepsOnlyTheValueSwitchAndHeadingOfChannelFour) {
    // All eight values of this reply are still shown, because the count drops only afterwards.
    // That is how PV4 comes to hold 25.4.
    MeasuredValues(0x8003, 0x8003, 0x8003, 0x8007);
    for (const char* kept : {"PSVPL4", "PV4", "Ch4EnPL", "Ch4Lb"})
        EXPECT_TRUE(fields.IsVisible(kept)) << kept;
    for (const char* gone : {"PIDPL4",    "HystPL4",  "ProgDispSV4", "Input4",   "ALM1Mode4", "ProgPL4",
                             "HEAT24",    "LEDPL4",   "SV4",         "CH4Out1",  "CH4Out2",   "ALM1Hi4",
                             "ALM1Lo4",   "ALM1DLY4", "RangeHi4",    "InputSV4", "LevelAT4",  "LevelProgPL4",
                             "ALM2Mode4", "ALM2Hi4",  "ALM2Lo4",     "ALM2DLY4"})
        EXPECT_FALSE(fields.IsVisible(gone)) << gone;
    EXPECT_EQ(fields.Text("PV4"), "25.4");

    // The fourth word, 303, would read 30.3. With three channels in force it is ignored and the
    // old text remains.
    Reply(0, {300, 301, 302, 303});
    EXPECT_EQ(fields.Text("PV3"), "30.2");
    EXPECT_EQ(fields.Text("PV4"), "25.4") << "only three measured values are read from now on";
}

// The tuning flag before the reply is part of the case because a parameter reading is requested on
// a change, not on a level.
struct LampCase {
    uint16_t word;
    uint8_t atBefore;
    bool out1, out2, alarm1;
    uint8_t atAfter;
    bool readParams;
};

TEST_F(StatusDecoderTest, LampBitsDriveTheLampsAndATChangesAskForTheParameters) {
    // 0xD0 lights output 1 and the alarm and sets the tuning flag. The first two rows send the
    // same word, but only the one whose flag goes from 0 to 1 asks for a reading; the fourth row
    // shows that 1 to 0 counts as a change too.
    const LampCase cases[] = {
        {0x00D0, 0, true, false, true, 1, true},    {0x00D0, 1, true, false, true, 1, false},
        {0x0020, 0, false, true, false, 0, false},  {0x0000, 1, false, false, false, 0, true},
        {0xFF0F, 0, false, false, false, 0, false},  // bits the program does not use
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.word);
        state.link.AtFlags[1] = tc.atBefore;
        // Cleared for each row, because the decoder sets this request but a word without a tuning
        // change would leave an old one standing.
        state.poll.bScanParams = false;
        Reply(4, {tc.word, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(fields.IsVisible("OUT1LED1"), tc.out1);
        EXPECT_EQ(fields.IsVisible("OUT2LED1"), tc.out2);
        EXPECT_EQ(fields.IsVisible("ALMLED1"), tc.alarm1);
        EXPECT_EQ(state.link.AtFlags[1], tc.atAfter);
        EXPECT_EQ(state.poll.bScanParams, tc.readParams);
    }
    EXPECT_EQ(fields.Find("ALM2LED1"), nullptr) << "no second alarm lamp with group B present";
}

TEST_F(StatusDecoderTest, SecondAlarmLampIsDrivenOnlyWithoutGroupB) {
    Reply(4, {0x02, 0x02, 0x02, 0x02, 0, 0, 0, 0});
    EXPECT_EQ(fields.Find("ALM2LED1"), nullptr);

    state.live.bNoGroupB = true;
    // Made visible beforehand so that the check below proves the lamp was switched off by the zero
    // word.
    fields["ALM2LED2"].visible = true;
    // 0x12 carries two bits: 0x02 drives the second alarm lamp and 0x10 the first one, so both
    // lamps of channel 3 are lit.
    Reply(4, {0x02, 0x00, 0x12, 0x02});
    EXPECT_TRUE(fields.IsVisible("ALM2LED1"));
    EXPECT_FALSE(fields.IsVisible("ALM2LED2"));
    EXPECT_TRUE(fields.IsVisible("ALM2LED3"));
    EXPECT_TRUE(fields.IsVisible("ALMLED3"));
    EXPECT_EQ(fields.Find("ALM2LED5"), nullptr);
}

TEST_F(StatusDecoderTest, AlternatePassStepFourShowsTheHeaterCurrents) {
    state.poll.bAltPass = true;
    // The words are signed tenths here, so 0xFFFF gives -0.1. The two 0xD0 words would light lamps
    // and set tuning flags in a main pass; the checks on channel 5 show that neither happens.
    Reply(4, {125, 0, 0xFFFF, 10, 0xD0, 0xD0});
    EXPECT_EQ(fields.Text("ALM1CT"), "12.5");
    EXPECT_EQ(fields.Text("ALM2CT"), "0.0");
    EXPECT_EQ(fields.Text("ALM3CT"), "-0.1");
    EXPECT_EQ(fields.Text("ALM4CT"), "1.0");
    EXPECT_EQ(fields.Find("OUT1LED5"), nullptr) << "no lamps in an alternate pass";
    EXPECT_EQ(state.link.AtFlags[5], 0);
}

TEST_F(StatusDecoderTest, OutputBarsTakeAllEightWordsClampedToFullScale) {
    state.live.bShortLayout = true;  // six channels
    // Full scale is 1000. 1001 is cut to it, and so is 0x8000, which is 32768 unsigned; taken as
    // signed it would be negative. Words seven and eight are drawn even though the layout has six
    // channels.
    Reply(2, {0, 500, 1000, 1001, 0x8000, 999, 70, 80});
    EXPECT_EQ(fields["CH1Out1"].bar, 0);
    EXPECT_EQ(fields["CH2OUT1"].bar, 500);
    EXPECT_EQ(fields["CH3Out1"].bar, 1000);
    EXPECT_EQ(fields["CH4Out1"].bar, 1000);
    EXPECT_EQ(fields["CH5Out1"].bar, 1000) << "the word is taken unsigned";
    EXPECT_EQ(fields["CH8Out1"].bar, 80);
    // Only six words are supplied, so slots seven and eight still hold 70 and 80 from the step
    // before.
    Reply(3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(fields["CH6Out2"].bar, 6);
    EXPECT_EQ(fields["CH7Out2"].bar, 70) << "beyond the reply the previous words are reused";
}

TEST_F(StatusDecoderTest, MainPassSetValuesSkipChannelsThatRunAProgram) {
    state.params.ProgramMode[2] = true;
    // Seeded with a program text, since channel 2's word would otherwise overwrite it with 200.0.
    fields["SV2"].text = " 1 - 03";
    Reply(1, {1000, 2000, 0xFFFB, 0, 0, 0, 0, 0});
    EXPECT_EQ(fields.Text("SV1"), "100.0");
    EXPECT_EQ(fields.Text("SV2"), " 1 - 03");
    EXPECT_EQ(fields.Text("SV3"), "-0.5");
}

TEST_F(StatusDecoderTest, ChangeIndicatorAsksForTheParametersAndStartsAnAlternatePass) {
    // Only the exact value 1 asks for the parameters; 2 does not, although it is nonzero. The
    // switch to the alternate pass happens whatever the word is.
    for (const uint16_t word : {uint16_t{0}, uint16_t{1}, uint16_t{2}}) {
        state.poll.bScanParams = false;
        state.poll.bAltPass = false;
        Reply(5, {word});
        EXPECT_EQ(state.poll.bScanParams, word == 1) << word;
        EXPECT_TRUE(state.poll.bAltPass);
    }
}

TEST_F(StatusDecoderTest, PassesRotateMainAndEachAlternateVariantInTurn) {
    std::vector<int> seen;  // -1 main pass, else the alternate variant
    // Eight passes are enough to see the variant index go 0, 1, 2 and wrap back to 0, with a main
    // pass before each of them.
    for (int pass = 0; pass < 8; ++pass) {
        // Recorded before the reply, because step 5 ends the pass and flips the flag.
        seen.push_back(state.poll.bAltPass ? state.poll.iAltIndex : -1);
        Reply(5, {0});
    }
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, 1, -1, 2, -1, 0}));
}

struct UnitCase {
    int accessLevel;
    int altIndex;
    uint16_t word;
    bool shown;
    bool celsius;
};

TEST_F(StatusDecoderTest, TemperatureUnitIsShownOnlyWhenItsRegisterWasRead) {
    // The unit register belongs to variant 1 at access level 0. In other combinations step 5
    // carries something else, so the unit must stay untouched. Any nonzero word means Celsius,
    // 0x8000 included.
    const UnitCase cases[] = {
        {0, 1, 1, true, true},   {0, 1, 0, true, false},  {0, 1, 0x8000, true, true}, {2, 1, 1, false, false},
        {1, 1, 0, false, false}, {0, 0, 1, false, false}, {0, 2, 1, false, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "level " << tc.accessLevel << " variant " << tc.altIndex);
        // Fresh records make a missing entry mean that this case wrote nothing, not that an
        // earlier one left it hidden.
        fields = RecordFields{};
        state.poll.iAccessLevel = tc.accessLevel;
        state.poll.iAltIndex = tc.altIndex;
        state.poll.bAltPass = true;
        Reply(5, {tc.word});
        if (!tc.shown) {
            EXPECT_EQ(fields.Find("DEGC"), nullptr);
            EXPECT_EQ(fields.Find("DEGF"), nullptr);
            continue;
        }
        EXPECT_EQ(fields["DEGC"].background, tc.celsius ? colour::kBlue : colour::kGray);
        EXPECT_EQ(fields["DEGF"].background, tc.celsius ? colour::kGray : colour::kBlue);
    }
}

struct ProgramDisplayCase {
    int choice;
    int runState;
    int runSV;
    int seconds;
    int minutes;
    const char* text;
};

TEST_F(StatusDecoderTest, ProgramDisplayTexts) {
    // Choice 0 shows pattern and step, or a word for run states 2, 3 and 5. Choice 1 shows the set
    // value, read as signed 16 bits although it is stored in an int. Choice 2 takes hours from the
    // minutes word and the rest from the seconds: 600 minutes give 10 hours, and 7199 seconds
    // modulo 3600 give 59:59, hence 10:59:59.
    const ProgramDisplayCase cases[] = {
        {0, 1, 0, 0, 0, " 3 - 05"},  {0, 0, 0, 0, 0, " 3 - 05"},       {0, 4, 0, 0, 0, " 3 - 05"},
        {0, 2, 0, 0, 0, "END-35"},   {0, 3, 0, 0, 0, "HOLD-35"},       {0, 5, 0, 0, 0, "STOP-35"},
        {1, 1, 1234, 0, 0, "123.4"}, {1, 1, 0xFFF6, 0, 0, "-1.0"},     {2, 1, 0, 7530, 125, "2:05:30"},
        {2, 1, 0, 9, 0, "0:00:09"},  {2, 1, 0, 7199, 600, "10:59:59"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        state.params.ProgramMode[3] = true;
        state.params.RunState[3] = tc.runState;
        state.live.ProgDisplayChoice[3] = tc.choice;
        state.live.RunPattern[3] = 3;
        state.live.RunStep[3] = 5;
        state.live.RunSV[3] = tc.runSV;
        state.live.RemainSeconds[3] = tc.seconds;
        state.live.RemainMinutes[3] = tc.minutes;
        // Set again for each case, because step 5 returns to the main pass and advances the
        // variant.
        state.poll.bAltPass = true;
        state.poll.iAltIndex = 1;  // this variant stores nothing at step 5
        Reply(5, {1, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(fields.Text("SV3"), QString::fromUtf8(tc.text));
    }
    EXPECT_EQ(fields.Find("SV1"), nullptr) << "a channel without a program keeps its set value";
}

TEST_F(StatusDecoderTest, AlternatePassesGatherTheProgramProgressOfEachChannel) {
    state.params.ProgramMode[2] = true;
    state.params.RunState[2] = 1;
    // Alternate pass, variant 0: pattern at step 1, step at step 5.
    state.poll.bAltPass = true;
    state.poll.iAltIndex = 0;
    // Stored silently: the text is composed at step 5, when both pattern and step are known.
    Reply(1, {0, 3, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fields.Find("SV2"), nullptr) << "step 1 shows nothing in an alternate pass";
    Reply(5, {0, 5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(state.live.RunPattern[2], 3);
    EXPECT_EQ(state.live.RunStep[2], 5);
    EXPECT_EQ(fields.Text("SV2"), " 3 - 05");

    // Variant 1: the set value word at step 1; step 5 at level 2 reads set values that are not used.
    state.poll.bAltPass = true;
    // The level is raised so that step 5 of this variant carries set values instead of the
    // temperature unit.
    state.poll.iAccessLevel = 2;
    state.live.ProgDisplayChoice[2] = 1;
    Reply(1, {0, 1500, 0, 0, 0, 0, 0, 0});
    // Neither 9999 nor the leading 1 may end up anywhere: the step stays 5 from the previous
    // variant, and no unit field is written.
    Reply(5, {1, 9999, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(state.live.RunSV[2], 1500);
    EXPECT_EQ(state.live.RunStep[2], 5);
    EXPECT_EQ(fields.Text("SV2"), "150.0");
    EXPECT_EQ(fields.Find("DEGC"), nullptr);
    EXPECT_EQ(state.poll.iAltIndex, 2);

    // Variant 2: seconds at step 1, minutes at step 5.
    state.poll.bAltPass = true;
    state.live.ProgDisplayChoice[2] = 2;
    // 7530 seconds supply 5:30 after whole hours are removed, and the 125 minutes of the next
    // reply supply the 2 hours.
    Reply(1, {0, 7530, 0, 0, 0, 0, 0, 0});
    Reply(5, {0, 125, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fields.Text("SV2"), "2:05:30");
    EXPECT_EQ(state.poll.iAltIndex, 0);
    EXPECT_FALSE(state.poll.bAltPass);
}

struct AccessCase {
    int levelBefore;
    int level;
    bool scanPassword;
    int nextStep;
    bool readParams;
};

TEST_F(StatusDecoderTest, AccessLevelChangesTheViewAndLevelFourEndsThePass) {
    // A change of level in either direction requests the parameters. Level 4 also jumps to step
    // 79, unchanged or not, unless a password reading is pending, in which case the step stays at
    // 6.
    const AccessCase cases[] = {
        {0, 0, false, 6, false},  {0, 2, false, 6, true}, {0, 4, false, 79, true},
        {4, 4, false, 79, false}, {4, 4, true, 6, false}, {3, 1, false, 6, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.levelBefore << " -> " << tc.level);
        // Needed for the unchanged rows, which check that the level button has no record at all.
        fields = RecordFields{};
        state.poll.iAccessLevel = tc.levelBefore;
        state.poll.bScanPassword = tc.scanPassword;
        state.poll.bScanParams = false;
        Reply(6, {static_cast<uint16_t>(tc.level)});
        EXPECT_EQ(state.poll.iAccessLevel, tc.level);
        EXPECT_EQ(state.poll.iScanStep, tc.nextStep);
        EXPECT_EQ(state.poll.bScanParams, tc.readParams);
        if (tc.level != tc.levelBefore)
            EXPECT_EQ(fields.Text("LevelBt"), QStringLiteral("阶层_") + QString::number(tc.level));
        else
            EXPECT_EQ(fields.Find("LevelBt"), nullptr) << "an unchanged level leaves the view alone";
    }
}

TEST_F(StatusDecoderTest, ANewConnectionShowsWhatTheLastControllersLayoutHid) {
    // Modes the parameter readings left: channel 7 on/off, channel 8 output 2 as alarm, channel 5 a
    // control-method word without a view after running a program, channel 2 a current-transformer alarm.
    state.params.ModeState[2][7] = 2;
    // The view method is the last one that had a view, numbered like the mode states, one above
    // the raw word. For channel 5 the mode state is 5, which has no view, so the restored panels
    // must follow method 4, the program view.
    state.params.ViewMethod[7] = 2;
    state.params.ModeState[4][8] = 3;
    state.params.ModeState[2][5] = 5;
    state.params.ViewMethod[5] = 4;
    state.params.CTAlarm[2] = true;
    MeasuredValues(0x8003, 0x8003, 0x8003, 0x8007);
    // These panels are set to the opposite of what a controller with group B shows, so each later
    // check needs a write to pass.
    fields["ALM2PL"].visible = true;
    for (const char* panel : {"StatusPL2", "OPBox2", "CTRLPL2", "CTPL1", "CTPL2"})
        fields[panel].visible = false;
    // Without this precondition the test could pass for nothing, since fields that were never
    // hidden count as visible.
    ASSERT_TRUE(ChannelHidden(4));
    ASSERT_TRUE(ChannelHidden(8));

    // Called without a reply: the layout is rebuilt from the modes left in the parameter state,
    // not from registers.
    decoder.RestoreFullLayout();

    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        for (const QString& name :
             {Name("Input", c), Name("ALM1Mode", c), Name("ProgPL", c), Name("PID", c), Name("ALM", c),
              Name("LEDPL", c), Name("Ch", c, "EnPL"), Name("PSVPL", c), Name("SV", c), Name("Ch", c, "Lb"),
              Name("CH", c, "Out1"), Name("ALM1Hi", c), Name("ALM1DLY", c), Name("RangeLo", c),
              Name("EvtSet", c), Name("LevelAT", c), Name("LevelProgPL", c)})
            EXPECT_TRUE(fields.IsVisible(name)) << name.toStdString();
    }
    // PID view where nothing else was decided.
    for (const char* name : {"PIDPL4", "CycleTimePL4", "InputSV4", "LevelInputSV4"})
        EXPECT_TRUE(fields.IsVisible(name)) << name;
    for (const char* name : {"OutputPL4", "AnalogTunePL4", "HystPL4", "StartRampPL4", "ProgDispSV4"})
        EXPECT_FALSE(fields.IsVisible(name)) << name;
    // On/off on channel 7.
    EXPECT_TRUE(fields.IsVisible("HystPL7"));
    EXPECT_FALSE(fields.IsVisible("PIDPL7"));
    EXPECT_FALSE(fields.IsVisible("CycleTimePL7"));
    EXPECT_TRUE(fields.IsVisible("InputSV7"));
    // Channel 5 keeps the program view it had.
    EXPECT_TRUE(fields.IsVisible("StartRampPL5"));
    EXPECT_TRUE(fields.IsVisible("LevelProgDispSV5"));
    EXPECT_FALSE(fields.IsVisible("InputSV5"));
    // The test never sets this flag, so it has to come from the stored view method.
    EXPECT_TRUE(state.params.ProgramMode[5]);
    // Output-2 bars by the output-2 mode.
    EXPECT_FALSE(fields.IsVisible("CH8Out2"));
    // Hidden by the smaller layout and shown again, whereas channel 8 stays hidden because its
    // output 2 works as an alarm.
    EXPECT_TRUE(fields.IsVisible("CH5Out2"));
    EXPECT_TRUE(fields.IsVisible("CH4Out2"));
    // Current-transformer panels by the alarm mode; group B instead of the second-alarm row.
    EXPECT_TRUE(fields.IsVisible("CTPL2"));
    EXPECT_FALSE(fields.IsVisible("CTPL1"));
    for (const char* name :
         {"StatusPL2", "OPBox2", "LevelBox2", "InputPL2", "CTRLPL2", "ALM1PL2", "ALM2Mode4", "ALM2DLY4"})
        EXPECT_TRUE(fields.IsVisible(name)) << name;
    EXPECT_FALSE(fields.IsVisible("ALM2PL"));
}

TEST_F(StatusDecoderTest, ANewConnectionKeepsTheReducedRunPanelsHiddenAtLevelThree) {
    // At level 3 these two panel groups stay hidden by access level, so restoring the layout must
    // respect it instead of showing everything.
    state.poll.iAccessLevel = 3;
    decoder.RestoreFullLayout();
    EXPECT_FALSE(fields.IsVisible("LevelAT1"));
    EXPECT_FALSE(fields.IsVisible("LevelProgPL8"));
    EXPECT_TRUE(fields.IsVisible("SV8"));
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// Every field write in the order it came, as "op name value".
class WriteLog : public test::RecordFields {
public:
    // The callback runs before the base class stores the text, so it would still read the old
    // value. It is tested first because calling an empty std::function throws.
    void SetText(const QString& name, const QString& text) override {
        log << QStringLiteral("text %1 %2").arg(name, text);
        if (onText) onText(name);
        RecordFields::SetText(name, text);
    }
    void SetVisible(const QString& name, bool visible) override {
        log << QStringLiteral("visible %1 %2").arg(name).arg(visible);
        RecordFields::SetVisible(name, visible);
    }
    void SetBarPosition(const QString& name, int position) override {
        log << QStringLiteral("bar %1 %2").arg(name).arg(position);
        RecordFields::SetBarPosition(name, position);
    }
    void SetBackground(const QString& name, Colour colour) override {
        log << QStringLiteral("background %1 %2").arg(name).arg(colour);
        RecordFields::SetBackground(name, colour);
    }
    QStringList log;
    std::function<void(const QString&)> onText;
};

using test::WaitUntil;

// The window painted from the model at most once per interval, after the reply's handling has
// returned: what a paced paint writes is exactly what painting each block at once would have written
// last, block by block in the order they came.
class PacedPaintTest : public ::testing::Test {
protected:
    // Each rig owns its state, fields, view and decoder, so two of them with different intervals
    // can take the same replies side by side without affecting each other.
    struct Rig {
        explicit Rig(int intervalMs) {
            // A waiting paint is dropped when the connection is down, so without this flag the
            // paced rigs would never write.
            state.link.bConnected = true;
            decoder.SetPaintInterval(intervalMs);
        }
        void Reply(int step, std::initializer_list<uint16_t> words) {
            state.poll.iScanStep = step;
            std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
            decoder.DecodeLiveStatus();
        }
        AppState state;
        WriteLog fields;
        AccessView view{state, fields};
        StatusDecoder decoder{state, fields, view};
    };
};

TEST_F(PacedPaintTest, BlocksDecodedMeanwhileArePaintedOnceInTheirOrderWithTheLatestValues) {
    // An interval of 0 paints inside the reply's handling and serves as the reference; the other
    // rig waits for its timer.
    Rig at(0), paced(50);
    // What painting at once writes for the set values and then the latest measured values.
    at.Reply(0, {100, 101, 102, 103, 104, 105, 106, 107});
    // Drops the writes of the first reply, so the expected log holds just the two blocks that the
    // paced rig will have waiting together.
    at.fields.log.clear();
    at.Reply(1, {200, 201, 202, 203, 204, 205, 206, 207});
    at.Reply(0, {110, 111, 112, 113, 114, 115, 116, 117});
    const QStringList expected = at.fields.log;

    // This first paint is awaited and its writes are discarded. The next two replies then arrive
    // within one interval and are painted together.
    paced.Reply(0, {100, 101, 102, 103, 104, 105, 106, 107});
    ASSERT_TRUE(paced.fields.log.isEmpty()) << "painted inside the reply's handling";
    ASSERT_TRUE(WaitUntil([&] { return !paced.decoder.PaintPending(); }, 2000));
    paced.fields.log.clear();
    paced.Reply(1, {200, 201, 202, 203, 204, 205, 206, 207});
    paced.Reply(0, {110, 111, 112, 113, 114, 115, 116, 117});
    EXPECT_TRUE(paced.fields.log.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !paced.decoder.PaintPending(); }, 2000));
    // The set values first, as they came; the measured values once, with the second reply's words.
    EXPECT_EQ(paced.fields.log, expected);
    EXPECT_EQ(paced.fields.Text("PV1"), at.fields.Text("PV1"));
    EXPECT_EQ(paced.fields.Text("SV8"), at.fields.Text("SV8"));
}

// A reply that tells of a smaller layout is painted as it would have been at once: the measured-value
// displays of the channels the controller lacks still say why.
TEST_F(PacedPaintTest, ALayoutFoundMeanwhileIsPaintedAsAtOnce) {
    Rig at(0), paced(50);
    for (Rig* rig : {&at, &paced}) {
        // The first reply announces the missing group B, and the second puts the count of four
        // into force before the paced rig has painted at all. Painting the measured values with
        // that new count would leave PV5 to PV8 empty.
        rig->Reply(0, {251, 252, 253, 254, reg::kStatusNoGroupB, reg::kStatusNoGroupB, reg::kStatusNoGroupB,
                       reg::kStatusNoGroupB});
        rig->Reply(1, {200, 201, 202, 203, 204, 205, 206, 207});
    }
    ASSERT_TRUE(WaitUntil([&] { return !paced.decoder.PaintPending(); }, 2000));
    EXPECT_EQ(paced.state.model.channelCount, 4);
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(paced.fields.Text(Name("PV", c)), at.fields.Text(Name("PV", c))) << c;
        EXPECT_EQ(paced.fields.IsVisible(Name("PIDPL", c)), at.fields.IsVisible(Name("PIDPL", c))) << c;
    }
    // Two empty texts would also compare equal above, so this makes sure there is something to
    // compare.
    EXPECT_FALSE(paced.fields.Text("PV5").isEmpty());
}

TEST_F(PacedPaintTest, NoTwoPaintsCloserThanTheInterval) {
    Rig paced(50);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> paints;  // when PV1 was written, in microseconds
    // PV1 is written by each measured-value paint, so its write time marks the paint. The callback
    // is needed because the log keeps order but no time.
    paced.fields.onText = [&](const QString& name) {
        if (name == "PV1") paints.push_back(clock.nsecsElapsed() / 1000);
    };
    for (int i = 0; i < 6; ++i) {
        paced.Reply(0, {static_cast<uint16_t>(100 + i), 101, 102, 103, 104, 105, 106, 107});
        // Waiting before the next reply gives each reply its own paint. Sent together they would
        // merge into one, and there would be no six paints to measure.
        ASSERT_TRUE(WaitUntil([&] { return !paced.decoder.PaintPending(); }, 2000)) << i;
    }
    ASSERT_EQ(paints.size(), 6u);
    // Six paints give five gaps. The bound of 49900 microseconds is the 50 ms interval less 0.1
    // ms.
    for (size_t i = 1; i < paints.size(); ++i)
        // Never sooner (less the few microseconds a paint takes to reach PV1); how much later is the
        // machine's.
        EXPECT_GE(paints[i] - paints[i - 1], 49900) << i;
    Rig at(0);
    at.Reply(0, {105, 101, 102, 103, 104, 105, 106, 107});
    EXPECT_EQ(paced.fields.Text("PV1"), at.fields.Text("PV1"));  // the last reply's value
}

TEST_F(PacedPaintTest, WhatCameBeforeTheConnectionEndedIsNotPainted) {
    Rig paced(50);
    paced.Reply(0, {100, 101, 102, 103, 104, 105, 106, 107});
    // The connection ends while the paint is still waiting. The wait must finish all the same: the
    // pending state is cleared even though nothing is written.
    paced.state.link.bConnected = false;
    ASSERT_TRUE(WaitUntil([&] { return !paced.decoder.PaintPending(); }, 2000));
    EXPECT_TRUE(paced.fields.log.isEmpty()) << paced.fields.log.join("; ").toStdString();
}

}  // namespace
}  // namespace krv
