/*
 * Turns the reply words of a live block into model values and into the flags that steer later
 * polling. DecodeLiveBlock applies the channel count that earlier replies implied, takes one stamp
 * for the block, picks a decoder by block id and then copies the layout to the model. The decoders
 * read the shared poll state, so the reply must be in RegValues before the call. Program words are
 * parked in the live state until the end of an alternate pass joins them into one progress value.
 */
#include "model/status_decoder.h"

#include "model/register_map.h"

namespace krv {

namespace {

constexpr int kHeaterCurrents = 4;
constexpr int kAccessLevelLocked = 4;
constexpr int kAccessLevelReduced = 2;  // 2 and 3 show the reduced view; the parameters stay unread

// Counts from 0 while channels count from 1, hence the c - 1 in the callers.
uint16_t Word(const AppState& state, int index) {
    return state.poll.RegValues[static_cast<size_t>(index)];
}

void DecodeMeasuredValues(AppState& state, const Stamp& at) {
    LiveState& live = state.live;
    ControllerModel& model = state.model;
    model.layoutCheckedInLastBlock = false;
    for (int c = 1; c <= state.poll.iChannelCount; ++c) {
        const uint16_t word = Word(state, c - 1);
        // The raw word is stored even when it is a status code, so readers of the model must test
        // for that before using it as a number.
        model.Channel(c).pv = {{word, 1}, at};
        if (!IsStatusCode(word)) continue;
        // Only ever raised here, never cleared: a later ordinary value does not bring group B
        // back.
        if (word == reg::kStatusNoGroupB) live.bNoGroupB = true;
        if (c == kMaxChannels) {
            // Only channel 8's status code tells whether the last group is short.
            live.bShortLayout = word == reg::kStatusShortLayout;
            model.layoutCheckedInLastBlock = true;
        }
    }
}

// Only SetValues goes straight to the model; the other three blocks fill live fields that
// DecodeAlternatePassEnd publishes later.
void DecodeSetValues(AppState& state, BlockId id, const Stamp& at) {
    LiveState& live = state.live;
    for (int c = 1; c <= state.poll.iChannelCount; ++c) {
        const uint16_t word = Word(state, c - 1);
        ChannelValues& ch = state.model.Channel(c);
        switch (id) {
            case BlockId::SetValues:
                ch.sv = {{word, 1}, at};
                break;
            case BlockId::RunPatterns:
                live.RunPattern[c] = word;
                break;
            case BlockId::ProgramSetValues:
                live.RunSV[c] = word;
                break;
            case BlockId::RemainSeconds:
                live.RemainSeconds[c] = word;
                break;
            default:
                break;
        }
    }
}

// Always eight: words beyond a shorter reply keep what an earlier reply left; only the words of the
// reply are fresh.
void DecodeOutputLevels(AppState& state, BlockId id, const Stamp& at) {
    for (int c = 1; c <= kMaxChannels; ++c) {
        Stamped<uint16_t>& out =
            id == BlockId::Output1Levels ? state.model.Channel(c).output1 : state.model.Channel(c).output2;
        out.value = Word(state, c - 1);
        if (c <= state.poll.iChannelCount) out.at = at;
    }
}

void DecodeLamps(AppState& state, const Stamp& at) {
    for (int c = 1; c <= state.poll.iChannelCount; ++c) {
        const uint16_t word = Word(state, c - 1);
        // Reduced to 0 or 1 so that it compares with the stored flag; the bare mask result would
        // be 0x80.
        const uint8_t tuning = (word & reg::kLampAt) ? 1 : 0;
        // Auto-tuning started or ended: the parameters it changes are read again.
        if (tuning != state.link.AtFlags[c]) {
            state.poll.bScanParams = true;
            state.link.AtFlags[c] = tuning;
        }
        // The bits are independent: 0xD2 means auto-tuning, output 1 and both alarms, with output
        // 2 off.
        Lamps lamps;
        lamps.output1 = (word & reg::kLampOut1) != 0;
        lamps.output2 = (word & reg::kLampOut2) != 0;
        lamps.alarm1 = (word & reg::kLampAlarm1) != 0;
        lamps.alarm2 = (word & reg::kLampAlarm2) != 0;
        lamps.autoTuning = tuning != 0;
        state.model.Channel(c).lamps = {lamps, at};
    }
}

void DecodeHeaterCurrents(AppState& state, const Stamp& at) {
    // Four words whatever the channel count, stored from index 1; entry 0 is not written.
    for (int k = 1; k <= kHeaterCurrents; ++k)
        state.model.heaterCurrents[static_cast<size_t>(k)] = {{Word(state, k - 1), 1}, at};
}

void DecodeMainPassEnd(AppState& state, const Stamp& at) {
    // Only the value 1 counts as a change. Other values leave bScanParams as it is, so a request
    // raised elsewhere survives.
    const bool changed = Word(state, 0) == 1;
    if (changed) state.poll.bScanParams = true;  // the controller's parameters changed
    state.model.parametersChanged = {changed, at};
    // Hands over to an alternate pass; DecodeAlternatePassEnd hands back.
    state.poll.bAltPass = true;
}

// Runs for whichever block closes an alternate pass. At most one live field is refreshed per call,
// so the progress published for a channel joins this word with those left by earlier replies, all
// under this block's stamp. SetValuesAgain adds no word of its own and only publishes again.
void DecodeAlternatePassEnd(AppState& state, BlockId id, const Stamp& at) {
    PollState& poll = state.poll;
    LiveState& live = state.live;
    if (id == BlockId::TemperatureUnit) state.model.celsius = {Word(state, 0) != 0, at};
    for (int c = 1; c <= poll.iChannelCount; ++c) {
        const uint16_t word = Word(state, c - 1);
        if (id == BlockId::RunSteps) live.RunStep[c] = word;
        if (id == BlockId::RemainMinutes) live.RemainMinutes[c] = word;
        ProgramProgress progress;
        progress.pattern = live.RunPattern[c];
        progress.step = live.RunStep[c];
        progress.setValue = static_cast<uint16_t>(live.RunSV[c]);
        progress.remainSeconds = live.RemainSeconds[c];
        progress.remainMinutes = live.RemainMinutes[c];
        state.model.Channel(c).program = {progress, at};
    }
    // Rotates 0, 1, 2, 0; a value above 2 also returns to 0.
    poll.iAltIndex = poll.iAltIndex >= 2 ? 0 : poll.iAltIndex + 1;
    poll.bAltPass = false;
}

void DecodeAccessLevel(AppState& state, const Stamp& at) {
    PollState& poll = state.poll;
    const int level = Word(state, 0);
    // Compared before poll.iAccessLevel is overwritten below, otherwise no change would ever show.
    state.model.accessLevelChanged = level != poll.iAccessLevel;
    state.model.accessLevel = {level, at};
    if (state.model.accessLevelChanged) {
        poll.bScanParams = true;
        poll.iAccessLevel = level;
        // The full view (levels 0 and 1, and any level the controller should not report) shows every
        // parameter and calibration value: read them all.
        if (level < kAccessLevelReduced || level > kAccessLevelLocked) {
            poll.bScanParams = true;
            poll.bScanCalib = true;
        }
    }
    // Locked: nothing but the live block is worth reading until a password is being checked.
    if (level == kAccessLevelLocked && !poll.bScanPassword) poll.iScanStep = steps::kProgLast;
}

}  // namespace

// Derives the count from the two layout flags, so repeated calls give the same result: no group B
// gives 4 channels, or 3 with the short layout; the short layout alone gives 6. With neither flag
// the count stays as it was.
int ApplyChannelCount(AppState& state) {
    const LiveState& live = state.live;
    int lamps = 4;
    if (live.bNoGroupB) {
        state.poll.iChannelCount = live.bShortLayout ? 3 : 4;
        lamps = 5;
    } else if (live.bShortLayout) {
        state.poll.iChannelCount = 6;
    }
    return lamps;
}

void DecodeLiveBlock(const PollBlock& block, AppState& state) {
    // Must come before decoding, as the decoders loop up to this count. A layout found in this
    // reply therefore takes effect from the next live block on.
    ApplyChannelCount(state);
    const Stamp at = state.model.BeginBlock(block);
    switch (block.id) {
        case BlockId::MeasuredValues:
            DecodeMeasuredValues(state, at);
            break;
        case BlockId::SetValues:
        case BlockId::RunPatterns:
        case BlockId::ProgramSetValues:
        case BlockId::RemainSeconds:
            DecodeSetValues(state, block.id, at);
            break;
        case BlockId::Output1Levels:
        case BlockId::Output2Levels:
            DecodeOutputLevels(state, block.id, at);
            break;
        case BlockId::LampStatus:
            DecodeLamps(state, at);
            break;
        case BlockId::HeaterCurrents:
            DecodeHeaterCurrents(state, at);
            break;
        case BlockId::ChangeIndicator:
            DecodeMainPassEnd(state, at);
            break;
        case BlockId::RunSteps:
        case BlockId::TemperatureUnit:
        case BlockId::SetValuesAgain:
        case BlockId::RemainMinutes:
            DecodeAlternatePassEnd(state, block.id, at);
            break;
        case BlockId::AccessLevel:
            DecodeAccessLevel(state, at);
            break;
        default:
            break;
    }
    ControllerModel& model = state.model;
    // Copied after decoding, so the flags include what this reply revealed while the count is
    // still the one applied on entry.
    model.channelCount = state.poll.iChannelCount;
    model.noGroupB = state.live.bNoGroupB;
    model.shortLayout = state.live.bShortLayout;
}

}  // namespace krv
