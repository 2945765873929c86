/*
 * Turns the words of one poll reply into stamped model values, driven by two tables that pair a
 * block id with a pointer to the member it fills. DecodeParameterBlock finds the block's row,
 * stores one word per slot, and then a switch copies what the handlers need into state.params.
 * ParameterWord and ParameterDecimals search the same tables, so a block is read back from the
 * member it was decoded into. RegValues must already hold the reply to the block passed in.
 */
#include "model/param_decoder.h"

#include "model/register_map.h"

#include <algorithm>

namespace krv {

namespace {

// Blocks of numbers: where each channel's word goes, and its decimals.
struct ReadingRow {
    BlockId id;
    // A pointer to member lets one loop fill any parameter; it is applied to the params of each
    // channel in turn.
    Stamped<Reading> ChannelParameters::*member;
    // Stored beside the raw word, which is not scaled here: with 1 decimal the word 1234 stands
    // for 123.4.
    int decimals;
};
// A further numeric block needs a row here to be stored and read back. A block in neither table is
// handled by the switch in DecodeParameterBlock alone, as ChannelSwitches is.
constexpr ReadingRow kReadings[] = {
    {BlockId::RangeHigh, &ChannelParameters::rangeHigh, 1},
    {BlockId::RangeLow, &ChannelParameters::rangeLow, 1},
    {BlockId::InputOffsets, &ChannelParameters::inputOffset, 1},
    {BlockId::ProportionalBands, &ChannelParameters::proportionalBand, 1},
    {BlockId::IntegralTimes, &ChannelParameters::integralTime, 0},
    {BlockId::DerivativeTimes, &ChannelParameters::derivativeTime, 0},
    {BlockId::IntegralOffsets, &ChannelParameters::integralOffset, 1},
    {BlockId::PdOffsets, &ChannelParameters::pdOffset, 1},
    {BlockId::CycleTimes1, &ChannelParameters::cycleTime1, 0},
    {BlockId::CycleTimes2, &ChannelParameters::cycleTime2, 0},
    {BlockId::OutputLimitsHigh, &ChannelParameters::outputHigh, 1},
    {BlockId::OutputLimitsLow, &ChannelParameters::outputLow, 1},
    {BlockId::DeadBands, &ChannelParameters::deadBand, 1},
    {BlockId::CoolingCoefficients, &ChannelParameters::coolingCoefficient, 2},
    {BlockId::Hysteresis1, &ChannelParameters::hysteresis1, 1},
    {BlockId::Hysteresis2, &ChannelParameters::hysteresis2, 1},
    {BlockId::AlarmHighLimits, &ChannelParameters::alarmHigh, 1},
    {BlockId::AlarmLowLimits, &ChannelParameters::alarmLow, 1},
    {BlockId::AlarmDelays, &ChannelParameters::alarmDelay, 0},
    {BlockId::ManualOutputs1, &ChannelParameters::manualOutput1, 1},
    {BlockId::ManualOutputs2, &ChannelParameters::manualOutput2, 1},
    {BlockId::SetValueEdits, &ChannelParameters::setValue, 1},
    {BlockId::AnalogTuneHigh, &ChannelParameters::tuneHigh, 0},
    {BlockId::AnalogTuneLow, &ChannelParameters::tuneLow, 0},
    {BlockId::ProportionalFactors, &ChannelParameters::proportionalFactor, 0},
    {BlockId::EventSettings, &ChannelParameters::eventSetting, 0},
};

// Blocks of choices (list indexes, modes, run states).
struct ChoiceRow {
    BlockId id;
    // Exactly one of the two pointers is set in each row. The code tests this one and otherwise
    // uses the other without a check, so a row with both null must not be added.
    Stamped<int> ChannelValues::*channel;        // a value of the channel itself, or
    Stamped<int> ChannelParameters::*parameter;  // one of its parameters
};
constexpr ChoiceRow kChoices[] = {
    {BlockId::RunStates, &ChannelValues::runState, nullptr},
    {BlockId::ControlMethods, &ChannelValues::controlMethod, nullptr},
    {BlockId::Output1Modes, &ChannelValues::output1Mode, nullptr},
    {BlockId::Output2Modes, &ChannelValues::output2Mode, nullptr},
    {BlockId::AutoTuning, &ChannelValues::autoTuning, nullptr},
    {BlockId::InputTypes, nullptr, &ChannelParameters::inputType},
    {BlockId::StartPatterns, nullptr, &ChannelParameters::startPattern},
    {BlockId::StartSteps, nullptr, &ChannelParameters::startStep},
    {BlockId::AlarmModes, nullptr, &ChannelParameters::alarmMode},
};

constexpr int kCurrentTransformerChannels = 4;

// Null means the block does not hold numbers; callers then try FindChoice.
const ReadingRow* FindReading(BlockId id) {
    for (const auto& row : kReadings)
        if (row.id == id) return &row;
    return nullptr;
}

const ChoiceRow* FindChoice(BlockId id) {
    for (const auto& row : kChoices)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

// Blocks found in neither table also give 0.
int ParameterDecimals(BlockId block) {
    const ReadingRow* row = FindReading(block);
    return row ? row->decimals : 0;
}

uint16_t ParameterWord(const ControllerModel& model, BlockId block, int slot) {
    // Answered before the slot check, because the mask belongs to the whole controller and the
    // slot plays no part.
    if (block == BlockId::ChannelSwitches) return static_cast<uint16_t>(model.channelOffMask.value);
    // Slots count from 1, as model.Channel does.
    if (slot < 1 || slot > kMaxChannels) return 0;
    const ChannelValues& ch = model.Channel(slot);
    if (const ReadingRow* row = FindReading(block)) return (ch.params.*(row->member)).value.word;
    if (const ChoiceRow* choice = FindChoice(block)) {
        const Stamped<int>& v = choice->channel ? ch.*(choice->channel) : ch.params.*(choice->parameter);
        // A decoded choice is a register word widened to int, so the cast gives back the same 16
        // bits.
        return static_cast<uint16_t>(v.value);
    }
    return 0;
}

void DecodeParameterBlock(const PollBlock& block, AppState& state) {
    if (block.decoder != BlockDecoder::Parameters) return;
    const auto& w = state.poll.RegValues;
    // Follows the length of the request, not the number of channels: an eight-word alarm block
    // fills slots 5..8 on a four-channel controller too. The cap keeps Channel(c) within its
    // slots.
    const int count = std::min(RequestCount(block, state.poll.iChannelCount), kMaxChannels);
    const int channels = state.poll.iChannelCount;
    // Taken once, after the decoder check, so that all values of this reply carry the same stamp
    // and a block of another decoder takes none.
    const Stamp at = state.model.BeginBlock(block);
    ControllerModel& model = state.model;

    if (const ReadingRow* row = FindReading(block.id)) {
        // Channels count from 1 and reply words from 0, so channel 1 takes w[0].
        for (int c = 1; c <= count; ++c)
            model.Channel(c).params.*(row->member) = {{w[static_cast<size_t>(c - 1)], row->decimals}, at};
    } else if (const ChoiceRow* choice = FindChoice(block.id)) {
        for (int c = 1; c <= count; ++c) {
            const Stamped<int> value{w[static_cast<size_t>(c - 1)], at};
            ChannelValues& ch = model.Channel(c);
            // Run states, control methods, output modes and auto-tuning sit on the channel itself,
            // the other choices in its params.
            if (choice->channel)
                ch.*(choice->channel) = value;
            else
                ch.params.*(choice->parameter) = value;
        }
    }

    // What the handlers and the other views act on.
    switch (block.id) {
        case BlockId::RunStates:
            // Only the controller's own channels are copied; entries above them keep what they
            // held.
            for (int c = 1; c <= channels; ++c)
                state.params.RunState[c] = w[static_cast<size_t>(c - 1)];
            break;
        case BlockId::AlarmModes:
            // All four flags are rewritten on each read, so a flag goes back to false once its
            // slot no longer has the current-transformer mode.
            for (int k = 1; k <= kCurrentTransformerChannels; ++k)
                // A three-channel controller has no fourth channel to measure a heater current on.
                state.params.CTAlarm[static_cast<size_t>(k)] =
                    w[static_cast<size_t>(k - 1)] == reg::kAlarmModeCT && !(k == 4 && channels == 3);
            break;
        case BlockId::AutoTuning:
            for (int c = 1; c <= channels; ++c)
                state.params.ATRunning[c] = w[static_cast<size_t>(c - 1)];
            break;
        case BlockId::ChannelSwitches: {
            // Bit 0 is channel 1 and a set bit means switched off: mask 5 (binary 101) switches
            // off channels 1 and 3.
            const int mask = w[0];
            state.params.iChannelOffMask = mask;
            model.channelOffMask = {mask, at};
            // One register covers all eight switches, whatever the controller's channel count.
            for (int c = 1; c <= kMaxChannels; ++c)
                model.Channel(c).switchedOff = {(mask & (1 << (c - 1))) != 0, at};
            // The block's last step: the parameter pass is over.
            state.poll.bScanParams = false;
            break;
        }
        default:
            break;
    }
}

}  // namespace krv
