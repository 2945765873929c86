// The parameter decoder: a block's words into the model's typed values and the handlers' state.
#include "model/param_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/register_map.h"

namespace krv {
namespace {

// Zeroes the whole buffer before copying, so slots beyond the given words decode as 0 and not as
// what an earlier call in the same test left there. The copy has no bounds check, so words must
// not be longer than RegValues. The state itself is not reset: a channel count or scan flag set by
// the test beforehand is what the decoder sees.
void Decode(AppState& state, BlockId id, const std::vector<uint16_t>& words) {
    std::fill(state.poll.RegValues.begin(), state.poll.RegValues.end(), uint16_t{0});
    std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
    DecodeParameterBlock(RowOf(id), state);
}

TEST(ParamDecoder, NumbersKeepTheirWordAndDecimalsPerChannel) {
    struct Case {
        BlockId id;
        // A pointer to member lets one loop check the same field on channel 1 and channel 8 for
        // each block, so a new numeric parameter needs just one more row here.
        Stamped<Reading> ChannelParameters::*member;
        int decimals;
    };
    const Case cases[] = {
        {BlockId::RangeHigh, &ChannelParameters::rangeHigh, 1},
        {BlockId::IntegralTimes, &ChannelParameters::integralTime, 0},
        {BlockId::CoolingCoefficients, &ChannelParameters::coolingCoefficient, 2},
        {BlockId::AlarmHighLimits, &ChannelParameters::alarmHigh, 1},
        {BlockId::AlarmDelays, &ChannelParameters::alarmDelay, 0},
        {BlockId::SetValueEdits, &ChannelParameters::setValue, 1},
        {BlockId::EventSettings, &ChannelParameters::eventSetting, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StepOf(c.id));
        AppState state;
        // 0xF830 has its top bit set and must come back as 63536, so a decoder that stored it as a
        // signed number would fail. Eight words are given so that the last, 13000, shows that slot
        // 8 is reached; words[0] belongs to channel 1.
        Decode(state, c.id, {0xF830, 1, 2, 3, 4, 5, 6, 13000});
        const Stamped<Reading>& first = state.model.Channel(1).params.*(c.member);
        EXPECT_EQ(first.value.word, 0xF830);
        EXPECT_EQ(first.value.decimals, c.decimals);
        EXPECT_TRUE(first.at.Known());
        EXPECT_EQ((state.model.Channel(8).params.*(c.member)).value.word, 13000);
        // Looks the same word up by block id and channel number, which must agree with the member
        // the decoder filled. A block wired to one field in the decoder and another in the lookup
        // fails here.
        EXPECT_EQ(ParameterWord(state.model, c.id, 8), 13000);
        EXPECT_EQ(ParameterDecimals(c.id), c.decimals);
    }
    AppState state;
    Decode(state, BlockId::RangeLow, {0xF830});
    // Sign and decimals come in when the value is read, not when it is stored: 0xF830 is 63536, as
    // a signed word 63536 - 65536 = -2000, and with one decimal -200.0.
    EXPECT_DOUBLE_EQ(state.model.Channel(1).params.rangeLow.value.Value(), -200.0);
}

TEST(ParamDecoder, FourChannelsKeepOnlyTheirOwnWordsButEveryAlarmSlot) {
    AppState state;
    // Must be set before decoding, because the decoder takes the number of channels from the poll
    // state. The buffer still holds eight words, so the test shows that words 5 to 8 of a channel
    // block are left alone.
    state.poll.iChannelCount = 4;
    Decode(state, BlockId::ProportionalBands, {10, 20, 30, 40, 50, 60, 70, 80});
    EXPECT_EQ(state.model.Channel(4).params.proportionalBand.value.word, 40);
    EXPECT_FALSE(state.model.Channel(5).params.proportionalBand.at.Known())
        << "no fifth channel was asked for";
    // The alarm blocks are read whole: slots 5..8 hold the second alarms of channels 1..4.
    Decode(state, BlockId::AlarmLowLimits, {10, 20, 30, 40, 50, 60, 70, 80});
    EXPECT_EQ(state.model.Channel(8).params.alarmLow.value.word, 80);
    EXPECT_TRUE(state.model.Channel(8).params.alarmLow.at.Known());
}

TEST(ParamDecoder, ChoicesAndTheHandlersState) {
    AppState state;
    // The handlers' arrays are indexed by channel number from 1, so the second word, 5, lands in
    // RunState[2] and the eighth, 2, in RunState[8].
    Decode(state, BlockId::RunStates, {1, 5, 0, 3, 0, 0, 0, 2});
    EXPECT_EQ(state.model.Channel(2).runState.value, 5);
    EXPECT_EQ(state.params.RunState[2], 5) << "a stopped program is kept as read";
    EXPECT_EQ(state.params.RunState[8], 2);
    Decode(state, BlockId::ControlMethods, {3, 2, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(state.model.Channel(1).controlMethod.value, 3);
    Decode(state, BlockId::Output2Modes, {0, 2});
    EXPECT_EQ(state.model.Channel(2).output2Mode.value, 2);
    Decode(state, BlockId::InputTypes, {0, 0, 7});
    EXPECT_EQ(state.model.Channel(3).params.inputType.value, 7);
    Decode(state, BlockId::AutoTuning, {0, 1});
    EXPECT_EQ(state.params.ATRunning[2], 1);
    EXPECT_EQ(state.model.Channel(2).autoTuning.value, 1);
}

// Slot 2 carries no heater current mode and its flag must stay false, which shows that flags
// follow their own slot. The counts 8, 4 and 3 run the same words through each case.
TEST(ParamDecoder, HeaterCurrentAlarmsOfTheFirstFourSlotsButNoFourthOnThreeChannels) {
    const uint16_t ct = reg::kAlarmModeCT;
    for (int channels : {8, 4, 3}) {
        SCOPED_TRACE(channels);
        AppState state;
        state.poll.iChannelCount = channels;
        Decode(state, BlockId::AlarmModes, {ct, 0, ct, ct, ct, 0, 0, 0});
        EXPECT_TRUE(state.params.CTAlarm[1]);
        EXPECT_FALSE(state.params.CTAlarm[2]);
        EXPECT_TRUE(state.params.CTAlarm[3]);
        // The fourth word holds the heater current mode in each round, yet with three channels its
        // flag stays false; with 4 or 8 channels it is set.
        EXPECT_EQ(state.params.CTAlarm[4], channels != 3);
        // The model takes the mode of slot 5 even with 3 or 4 channels, because the alarm blocks
        // are decoded whole.
        EXPECT_EQ(state.model.Channel(5).params.alarmMode.value, ct) << "slot 5 is not a heater current";
    }
}

TEST(ParamDecoder, ChannelSwitchesCoverAllEightAndEndTheParameterPass) {
    AppState state;
    state.poll.iChannelCount = 4;
    state.poll.bScanParams = true;
    // Bit 0 stands for channel 1, so 0b10000101 has bits 0, 2 and 7 set and switches off channels
    // 1, 3 and 8. Channel 8 counts although the channel count is 4.
    Decode(state, BlockId::ChannelSwitches, {0b10000101});
    EXPECT_FALSE(state.poll.bScanParams);
    EXPECT_EQ(state.params.iChannelOffMask, 0b10000101);
    EXPECT_EQ(state.model.channelOffMask.value, 0b10000101);
    const bool off[] = {true, false, true, false, false, false, false, true};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(state.model.Channel(c).switchedOff.value, off[c - 1]) << c;
    // The mask is one word for all channels, so 0 is passed where other blocks take a channel
    // number from 1.
    EXPECT_EQ(ParameterWord(state.model, BlockId::ChannelSwitches, 0), 0b10000101);
}

TEST(ParamDecoder, ABlockOfAnotherDecoderChangesNothing) {
    AppState state;
    // A word other than 0 in the buffer, so a decoder that wrongly took the block would have
    // something to store. The checks look at the stamps, since a value of 0 alone cannot tell
    // unread from read as 0.
    state.poll.RegValues[0] = 99;
    DecodeParameterBlock(RowOf(BlockId::MeasuredValues), state);
    DecodeParameterBlock(RowOf(BlockId::LevelCodes), state);
    EXPECT_FALSE(state.model.Channel(1).params.rangeHigh.at.Known());
    EXPECT_FALSE(state.model.Channel(1).runState.at.Known());
    // The flag is already true in a fresh AppState, so this shows that neither block ended the
    // pass.
    EXPECT_TRUE(state.poll.bScanParams);
}

}  // namespace
}  // namespace krv
