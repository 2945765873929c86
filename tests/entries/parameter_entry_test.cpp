/*
 * Checks that what the operator types, picks or clicks in the main window becomes the right
 * register write. A test fires a named handler through FormEvents with a sender and a tag;
 * ParameterEntry turns the tag into a register and leaves the request in state.writes, and mode
 * clicks also reach ParamDecoder, which lights the panels. The helpers then read back the queue
 * and the recorded field properties. Nothing is sent here, so a request stays queued until a test
 * clears it or a later one replaces it.
 */
#include "ui/screens/parameter_entry.h"

#include <gtest/gtest.h>

#include "model/numeric_entry.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/screens/parameter_presenter.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// Carriage return, the key that commits an entry; the tests also fire another key to see that it
// does not.
constexpr int kEnter = 13;

// The main window's entries wired as the application wires them: the mode panels follow the
// parameter decoder's own rule.
class ParameterEntryTest : public ::testing::Test {
protected:
    ParameterEntryTest() {
        state.link.bConnected = true;  // with no connection nothing is queued (EntryDuringRead e2e)
        entry.Bind(events);
    }

    // The numeric fields tested here share the handler named after RangeHi1, so the tag has to say
    // which row and channel an entry belongs to.
    void Enter(const QString& field, int tag, const QString& text) {
        main.SetText(field, text);
        events.Fire("RangeHi1KeyPress", ControlEvent{field, tag, kEnter});
    }
    void Click(const QString& handler, const QString& sender, int tag) {
        events.Fire(handler, ControlEvent{sender, tag});
    }
    void ExpectQueued(int addr, int value) {
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_EQ(test::WriteReg(state.writes), addr);
        EXPECT_EQ(test::WriteValue(state.writes), value);
    }
    void ExpectSlotUntouched() {
        // A rejected entry queues no request of any kind.
        EXPECT_FALSE(state.writes.Pending());
        EXPECT_EQ(state.writes.Active(), nullptr);
    }
    bool Lit(const QString& panel) {
        return main[panel].bevel == Bevel::Raised && main[panel].textColour == colour::kWhite;
    }
    bool Dark(const QString& panel) {
        return main[panel].bevel == Bevel::Lowered && main[panel].background == colour::kMediumGray;
    }

    AppState state;
    RecordFields main;
    RecordPrompts prompts;
    FormEvents events;
    // Stands before entry, whose callback passes each mode change on to this decoder, and after
    // the state and main it refers to.
    ParamDecoder decoder{state, main, nullptr, {}};
    ParameterEntry entry{state, main, prompts,
                         [this](int g, int c, int v) { decoder.UpdateModePanels(g, c, v); }};
};

TEST_F(ParameterEntryTest, EnterQueuesTheRowRegisterOfTheChannel) {
    struct Case {
        const char* field;
        int tag;
        const char* text;
        int addr;
        int value;
    };
    // The tag is row * 10 + slot, and slots count from 1: COEFF2 has tag 42, row 4 and slot 2, so
    // the row's first register 0x1050 gives 0x1051. The row also sets the decimals: 1.5 with two
    // places becomes 150, while -200.0 with one becomes -2000, sent as 65536 - 2000 = 63536.
    for (const Case c : {
             Case{"LevelInputSV3", 233, "100", 0x100A, 1000}, Case{"COEFF2", 42, "1.5", 0x1051, 150},
             Case{"RangeHi1", 11, "1300.0", 0x1010, 13000}, Case{"RangeLo8", 28, "-200.0", 0x101F, 63536},
             Case{"TI4", 64, "260.9", 0x1033, 260},           // no decimals: fraction cut off
             Case{"ON_OFF_DEAD5", 105, "0.5", 0x105C, 5},     // same register as DEAD5
             Case{"ALM2Hi1", 215, "4.0", 0x1084, 40},         // second alarm of channel 1: slot 5
             Case{"ALM3CTLo", 223, "2.5", 0x108A, 25},        // current alarm of channel 3
             Case{"ALM2DLY4", 288, "12", 0x1997, 12},         // alarm delay, slot 8
             Case{"EvtSet6", 296, "3", 0x199D, 3},            // last row of the table
             Case{"InputSV1", 231, "-999.9", 0x1008, 55537},  // -9999 as a word is an ordinary value
         }) {
        // Without this, a case that queued nothing would still find Pending() true from the case
        // before.
        state.writes.Clear();
        Enter(c.field, c.tag, c.text);
        SCOPED_TRACE(c.field);
        ExpectQueued(c.addr, c.value);
        EXPECT_EQ(main.Text(c.field), c.text);  // the field keeps the typed text until read back
    }
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(ParameterEntryTest, OtherKeysAndRejectedEntriesQueueNothing) {
    main.SetText("PB1", "47.5");
    events.Fire("RangeHi1KeyPress", ControlEvent{"PB1", 51, '5'});
    ExpectSlotUntouched();
    // The first four are malformed or empty. The last two are proper numbers, but one decimal
    // place scales them to 999990 and 32768, above the signed 16-bit limit of 32767.
    for (const char* text : {"12 ", "+12", "1,5", "", "99999", "3276.8"}) {
        Enter("PB1", 51, text);
        ExpectSlotUntouched();
    }
    EXPECT_TRUE(prompts.log.empty());
    // Row 26 has no register: nothing is written even for a good number.
    Enter("Stray", 261, "5");
    ExpectSlotUntouched();
}

TEST_F(ParameterEntryTest, NoDigitLeftShowsTheConversionErrorAndQueuesNothing) {
    // TI has no decimals, so the point and what follows are cut off and no digit is left to
    // convert. Unlike the rejections above, which stay silent, this one shows a message.
    for (const char* text : {".", "-.", ".55"}) {
        prompts.log.clear();
        Enter("TI1", 61, text);
        ExpectSlotUntouched();
        ASSERT_EQ(prompts.log.size(), 1u) << text;
        EXPECT_EQ(prompts.log[0].text, InvalidIntegerMessage(text));
        EXPECT_EQ(prompts.log[0].caption, "krvset");
    }
    // With one decimal place a lone point still leaves a digit: it is zero.
    prompts.log.clear();
    Enter("PB1", 51, ".");
    ExpectQueued(0x1028, 0);
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(ParameterEntryTest, TwoCommitsBeforeTheSendLeaveOnlyTheSecond) {
    Enter("PB1", 51, "10.0");
    Enter("TD2", 72, "30");
    ExpectQueued(0x1039, 30);
}

TEST_F(ParameterEntryTest, DropDownQueuesItsIndexToInputTypeOrAlarmSlot) {
    struct Case {
        const char* sender;
        int tag;
        int index;
        int addr;
    };
    // The tens digit of the tag picks the block, 1 for input types from 0x10A0 and 2 for alarm
    // modes from 0x10C0, and the units digit is the slot: tag 25 gives 0x10C0 + 5 - 1 = 0x10C4.
    // Index 0 is a valid choice and is queued too.
    for (const Case c : {Case{"ALM1Mode2", 22, 13, 0x10C1}, Case{"ALM2Mode1", 25, 3, 0x10C4},
                         Case{"Input7", 17, 12, 0x10A6}, Case{"Input1", 11, 0, 0x10A0}}) {
        state.writes.Clear();
        main.SelectEntry(c.sender, c.index);
        Click("Input1Change", c.sender, c.tag);
        SCOPED_TRACE(c.sender);
        ExpectQueued(c.addr, c.index);
    }
}

TEST_F(ParameterEntryTest, ModePanelsLightTheirChoiceAndQueueItsValue) {
    struct Case {
        const char* panel;
        int tag;
        int addr;
        int value;
    };
    // The tag is group * 100 + channel * 10 + choice, and the value written is choice - 1. MAN8
    // has tag 283: group 2 starts at 0x10B8, channel 8 makes it 0x10BF, and choice 3 is written as
    // 2. ModeState keeps the choice itself, counted from 1.
    for (const Case c :
         {Case{"STOP3", 131, 0x10DA, 0}, Case{"RUN3", 132, 0x10DA, 1}, Case{"END3", 133, 0x10DA, 2},
          Case{"HOLD3", 134, 0x10DA, 3}, Case{"LevelSTOP2", 121, 0x10D9, 0}, Case{"MAN8", 283, 0x10BF, 2},
          Case{"PRG1", 214, 0x10B8, 3}, Case{"LIN5", 353, 0x10AC, 2}, Case{"COOL24", 442, 0x10B3, 1}}) {
        Click("RUN1Click", c.panel, c.tag);
        SCOPED_TRACE(c.panel);
        ExpectQueued(c.addr, c.value);
        EXPECT_EQ(state.params.ModeState[c.tag / 100][(c.tag % 100) / 10], c.tag % 10);
    }
    EXPECT_TRUE(Lit("HOLD3"));
    EXPECT_TRUE(Dark("RUN3"));
    EXPECT_TRUE(Dark("STOP3"));
    EXPECT_TRUE(Dark("END3"));
}

TEST_F(ParameterEntryTest, ClickingTheLitOutputModeSwitchesItOffThenAnotherLights) {
    // HEAT2 starts lit (mode state 1).
    Click("RUN1Click", "HEAT2", 321);
    // Off is a fourth choice without a panel of its own: ModeState becomes 4, the value written is
    // 3, and all three panels go dark.
    ExpectQueued(0x10A9, 3);
    EXPECT_EQ(state.params.ModeState[3][2], 4);
    for (const char* panel : {"HEAT2", "COOL2", "LIN2"})
        EXPECT_TRUE(Dark(panel)) << panel;

    Click("RUN1Click", "COOL2", 322);
    ExpectQueued(0x10A9, 1);
    EXPECT_TRUE(Lit("COOL2"));
    EXPECT_EQ(main["COOL2"].background, colour::kNavy);
    EXPECT_TRUE(Dark("HEAT2"));

    // Output 2 behaves alike; run state and control method light again and write the same value.
    Click("RUN1Click", "HEAT25", 451);
    ExpectQueued(0x10B4, 3);
    Click("RUN1Click", "RUN1", 112);
    Click("RUN1Click", "RUN1", 112);
    ExpectQueued(0x10D8, 1);
    EXPECT_TRUE(Lit("RUN1"));
}

TEST_F(ParameterEntryTest, AutoTuningFollowsTheStateLastRead) {
    Click("AT1Click", "LevelAT4", 4);
    ExpectQueued(0x10E3, 1);
    EXPECT_EQ(state.link.AtFlags[4], 1);
    for (const char* panel : {"AT4", "LevelAT4"}) {
        EXPECT_EQ(main[panel].background, colour::kGreen) << panel;
        EXPECT_EQ(main[panel].textColour, colour::kWhite) << panel;
    }
    // A second click before the controller is read again starts it again, not stops it.
    state.writes.Clear();
    Click("AT1Click", "AT4", 4);
    ExpectQueued(0x10E3, 1);

    state.params.ATRunning[4] = 1;
    Click("AT1Click", "AT4", 4);
    ExpectQueued(0x10E3, 0);
    EXPECT_EQ(state.link.AtFlags[4], 0);
    for (const char* panel : {"AT4", "LevelAT4"}) {
        EXPECT_EQ(main[panel].background, colour::kGray) << panel;
        EXPECT_EQ(main[panel].textColour, colour::kSilver) << panel;
    }
}

TEST_F(ParameterEntryTest, ChannelSwitchTogglesItsBitAtFullAccessOnly) {
    state.poll.iAccessLevel = 1;
    main["Ch3EnPL"].background = colour::kBlue;
    Click("Ch1EnPLClick", "Ch3EnPL", 2);
    ExpectSlotUntouched();
    EXPECT_EQ(state.params.iChannelOffMask, 0);
    EXPECT_EQ(main["Ch3EnPL"].background, colour::kBlue);

    state.poll.iAccessLevel = 0;
    // The tag is a bit number counted from 0, so channel 3 toggles 1 << 2 and a mask of 0 becomes
    // 4. A set bit means the channel is off, hence the gray panel.
    Click("Ch1EnPLClick", "Ch3EnPL", 2);
    ExpectQueued(0x10F6, 4);
    EXPECT_EQ(main["Ch3EnPL"].background, colour::kGray);
    EXPECT_EQ(main["Ch3EnPL"].textColour, colour::kSilver);

    // Switching a channel back on keeps only the eight channel bits of the mask read.
    state.params.iChannelOffMask = 0x1FF;
    // 0x1FF with bit 0 toggled is 0x1FE; cut to eight bits, 0xFE is written.
    Click("Ch1EnPLClick", "Ch1EnPL", 0);
    ExpectQueued(0x10F6, 0xFE);
    EXPECT_EQ(main["Ch1EnPL"].background, colour::kGreen);
    EXPECT_EQ(main["Ch1EnPL"].textColour, colour::kWhite);
}

TEST_F(ParameterEntryTest, TemperatureUnitAtFullAccessOnly) {
    state.poll.iAccessLevel = 2;
    Click("DEGCClick", "DEGF", 0);
    ExpectSlotUntouched();

    state.poll.iAccessLevel = 0;
    // The tag is itself the value written, 0 for DEGF and 1 for DEGC, and both panels change
    // colour at the click without waiting for a read.
    Click("DEGCClick", "DEGF", 0);
    ExpectQueued(0x10F0, 0);
    EXPECT_EQ(main["DEGF"].background, colour::kBlue);
    EXPECT_EQ(main["DEGC"].background, colour::kGray);
    Click("DEGCClick", "DEGC", 1);
    ExpectQueued(0x10F0, 1);
    EXPECT_EQ(main["DEGC"].background, colour::kBlue);
    EXPECT_EQ(main["DEGF"].background, colour::kGray);
    EXPECT_EQ(main["DEGC"].textColour, colour::kWhite);
}

TEST_F(ParameterEntryTest, ProgramDisplayChoiceIsSharedByTheChannelAndQueuesNothing) {
    main.SelectEntry("LevelProgDispSV6", 2);
    // The tag is the channel, here the index into ProgDisplayChoice. The choice is kept in the
    // program's own state, so no register is written.
    Click("ProgDispSV2Change", "LevelProgDispSV6", 6);
    EXPECT_EQ(state.live.ProgDisplayChoice[6], 2);
    EXPECT_EQ(main.SelectedIndex("ProgDispSV6"), -1);  // the other drop-down is left as it was
    ExpectSlotUntouched();
}

}  // namespace
}  // namespace krv
