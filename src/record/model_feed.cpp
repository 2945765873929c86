#include "record/model_feed.h"

#include <QDateTime>

namespace krv {

namespace {

// The values of the blocks every pass reads.
constexpr uint16_t kEveryPass = kFreshPv | kFreshOut1 | kFreshOut2;

bool Fresh(const ControllerModel& model, BlockId block, const Stamp& at) {
    return at.Known() && !model.IsStale(block);
}

// A channel's parameter as the model holds it typed, or else as the word its block last read.
Stamped<int> Word(const ControllerModel& model, const Stamped<int>& typed, BlockId block, int channel) {
    if (typed.at.Known()) return typed;
    Stamped<int> out;
    if (const Stamped<uint16_t>* word = model.Parameter(block, channel)) {
        out.value = word->value;
        out.at = word->at;
    }
    return out;
}

}  // namespace

LiveSample ModelFeed::Sample(const ControllerModel& model, int64_t utcMs) {
    LiveSample s;
    s.utcMs = utcMs;
    // The unit as this connection read it: the last connection's may be another controller's.
    if (Fresh(model, BlockId::TemperatureUnit, model.celsius.at))
        s.unit = model.celsius.value ? TempUnit::Celsius : TempUnit::Fahrenheit;
    for (int c = 1; c <= kRecordChannels; ++c) {
        const ChannelValues& v = model.Channel(c);
        ChannelSample& ch = s.channels[c - 1];
        ch.present = c <= model.channelCount;
        if (!ch.present) continue;
        if (v.pv.at.Known()) {
            if (v.pv.value.IsStatus())
                ch.pvStatus = v.pv.value.word;
            else
                ch.pv = static_cast<int16_t>(v.pv.value.word);
            if (Fresh(model, BlockId::MeasuredValues, v.pv.at)) ch.fresh |= kFreshPv;
        }
        if (v.sv.at.Known() && !v.sv.value.IsStatus()) {
            ch.sv = static_cast<int16_t>(v.sv.value.word);
            if (Fresh(model, BlockId::SetValues, v.sv.at)) ch.fresh |= kFreshSv;
        }
        // Signed tenths, as the manual-output field reads the same register: a level the controller
        // reports below zero stays below zero.
        if (v.output1.at.Known()) {
            ch.out1 = static_cast<int16_t>(v.output1.value);
            if (Fresh(model, BlockId::Output1Levels, v.output1.at)) ch.fresh |= kFreshOut1;
        }
        if (v.output2.at.Known()) {
            ch.out2 = static_cast<int16_t>(v.output2.value);
            if (Fresh(model, BlockId::Output2Levels, v.output2.at)) ch.fresh |= kFreshOut2;
        }
        if (v.lamps.at.Known()) {
            const Lamps& l = v.lamps.value;
            ch.lamps = (l.autoTuning ? kLampAt : 0) | (l.output1 ? kLampOut1 : 0) |
                       (l.output2 ? kLampOut2 : 0) | (l.alarm1 ? kLampAlarm1 : 0) |
                       (l.alarm2 ? kLampAlarm2 : 0);
            if (Fresh(model, BlockId::LampStatus, v.lamps.at)) ch.fresh |= kFreshLamps;
        }
        const Stamped<int> runState = Word(model, v.runState, BlockId::RunStates, c);
        if (runState.at.Known()) {
            ch.runState = runState.value;
            if (Fresh(model, BlockId::RunStates, runState.at)) ch.fresh |= kFreshRunState;
        }
        const Stamped<int> method = Word(model, v.controlMethod, BlockId::ControlMethods, c);
        if (method.at.Known()) {
            ch.method = method.value;
            if (Fresh(model, BlockId::ControlMethods, method.at)) ch.fresh |= kFreshMethod;
        }
        if (ch.ProgramRunning() && v.program.at.Known()) {
            const ProgramProgress& p = v.program.value;
            ch.pattern = p.pattern;
            ch.step = p.step;
            // The seconds word holds the whole step's seconds only up to what a word holds; the minutes
            // word carries longer steps.
            ch.remainSeconds = p.remainMinutes * 60 + p.remainSeconds % 60;
            if (Fresh(model, BlockId::RunPatterns, v.program.at)) ch.fresh |= kFreshProgram;
        }
    }
    return s;
}

void ModelFeed::OnLivePass(const ControllerModel& model) {
    const uint16_t read = readSincePass_;
    readSincePass_ = 0;
    if (!sinks_.pass) return;
    // The pass's wall-clock time is the stamp its measured values were given; where their reply was lost,
    // the time the pass ended.
    const Stamp& at = (read & kFreshPv) ? model.Channel(1).pv.at : model.accessLevel.at;
    int64_t utc = at.utcMs;
    if (!at.Known() || utc <= 0) utc = QDateTime::currentMSecsSinceEpoch();
    LiveSample sample = Sample(model, utc);
    // The blocks every pass reads bring their values fresh only when this pass did read them: a lost
    // reply leaves the last pass's values, which a block three misses from stale still holds.
    for (ChannelSample& ch : sample.channels)
        ch.fresh &= ~(kEveryPass & ~read);
    sinks_.pass(sample);
}

void ModelFeed::OnConnectionChanged(const ControllerModel& model) {
    readSincePass_ = 0;
    if (model.Connected() == connected_) return;
    connected_ = model.Connected();
    if (connected_) {
        if (sinks_.opened) sinks_.opened(sinks_.line ? sinks_.line() : ConnectionInfo{});
    } else if (sinks_.closed) {
        sinks_.closed();
    }
}

void ModelFeed::OnBlockDecoded(const PollBlock& block, const ControllerModel& model) {
    if (block.id == BlockId::MeasuredValues) readSincePass_ |= kFreshPv;
    if (block.id == BlockId::Output1Levels) readSincePass_ |= kFreshOut1;
    if (block.id == BlockId::Output2Levels) readSincePass_ |= kFreshOut2;
    if (block.id == BlockId::FirmwareVersion && sinks_.firmware && model.firmwareVersion.at.Known())
        sinks_.firmware(model.firmwareVersion.value);
}

}  // namespace krv
