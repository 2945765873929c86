/*
 * Simulates one controller channel: run state and control method yield a set value and two output
 * levels, which heat or cool a modelled plant whose temperature comes back as PV. Setters such as
 * SetRunState and SetMethod change the state at once, but levels, relays and alarms move only in
 * Step. Step advances the program first, takes levels and relays from the PV before the plant
 * moves, and gives the alarms the PV after it.
 */
#include "channel_model.h"

#include <algorithm>
#include <cmath>

namespace krvsim {

namespace {
double CelsiusTo(bool fahrenheit, double celsius) {
    return fahrenheit ? celsius * 1.8 + 32.0 : celsius;
}
}  // namespace

// Each channel is 10 % slower than the one before: channel 1 has the plain time constant, channel
// 8 has 1.7 times it.
ChannelModel::ChannelModel(const ModelOptions& options, int channel)
    : plant_(options.ambient, options.heaterGain, options.coolerGain,
             options.timeConstant * (1.0 + 0.1 * (channel - 1))),
      autoTuneSeconds_(options.autoTuneSeconds),
      heaterAmps_(options.heaterAmps) {
    pid_.Reset(0.0);
}

// The plant is left alone, so the temperature does not jump when the settings go back to their
// start.
void ChannelModel::Restore(double fixedSv) {
    runState_ = 1;
    method_ = kMethodPid;
    fixedSv_ = fixedSv;
    manual1_ = manual2_ = 0.0;
    autoTune_ = false;
    tuneResult_.reset();
    program_ = ProgramRunner();
    pid_.Reset(0.0);
}

uint16_t ChannelModel::RunStateWord() const {
    // A stopped program reads as 5; with the other methods a stop reads as 0.
    if (method_ == kMethodProgram && runState_ == 0) return 5;
    return static_cast<uint16_t>(runState_);
}

// An ended program still counts as active, so the channel stays under control in run state 2,
// which is inactive for every other method.
bool ChannelModel::Active() const {
    if (method_ == kMethodProgram) {
        const auto state = program_.GetState();
        return runState_ != 0 &&
               (state == ProgramRunner::State::Running || state == ProgramRunner::State::Held ||
                state == ProgramRunner::State::Ended);
    }
    return runState_ == 1 || runState_ == 3;
}

double ChannelModel::WorkingSv() const {
    if (method_ == kMethodProgram) {
        const auto state = program_.GetState();
        if (state == ProgramRunner::State::Running || state == ProgramRunner::State::Held ||
            state == ProgramRunner::State::Ended)
            return program_.SvTenths() / 10.0;
    }
    return fixedSv_;
}

double ChannelModel::Pv(const ChannelParams& params) const {
    // The plant works in Celsius; the offset is added after conversion, so it is in the displayed
    // unit. 25 °C with an offset of 1 reads 78 in Fahrenheit.
    return CelsiusTo(params.fahrenheit, plant_.Temperature()) + params.inputOffset;
}

void ChannelModel::StartProgram(const PatternTables& tables, int startPattern, int startStep) {
    // The first step ramps from where the channel stands.
    program_.Start(tables, startPattern, startStep, std::round(lastPv_ * 10.0));
}

// Returns false, with nothing changed, for a state outside 0 to 3 or a hold without a running or
// held program. State 1 resumes a held program, leaves a running one alone and otherwise starts
// from the given pattern and step.
bool ChannelModel::SetRunState(int state, const PatternTables& tables, int startPattern, int startStep) {
    if (state < 0 || state > 3) return false;
    if (method_ != kMethodProgram) {
        runState_ = state;
        return true;
    }
    const auto program = program_.GetState();
    switch (state) {
        case 0:
            program_.Stop();
            break;
        case 1:
            if (program == ProgramRunner::State::Held)
                program_.Resume();
            else if (program != ProgramRunner::State::Running)
                StartProgram(tables, startPattern, startStep);
            break;
        case 2:
            program_.End();
            break;
        case 3:
            // Only a running program can be held.
            if (program != ProgramRunner::State::Running && program != ProgramRunner::State::Held)
                return false;
            program_.Hold();
            break;
    }
    runState_ = state;
    return true;
}

bool ChannelModel::SetMethod(int method, const PatternTables& tables, int startPattern, int startStep) {
    if (method < 0 || method > 3) return false;
    // Setting the same method again must not restart the program or clear the controller.
    if (method == method_) return true;
    if (method_ == kMethodProgram) program_.Stop();
    method_ = method;
    if (method != kMethodPid) autoTune_ = false;
    if (method == kMethodProgram && (runState_ == 1 || runState_ == 3)) {
        // A held channel that switches to the program method starts running, because the program
        // begins afresh.
        runState_ = 1;
        StartProgram(tables, startPattern, startStep);
    }
    pid_.Reset(0.0);
    return true;
}

void ChannelModel::SetManual(int output, double percent) {
    (output == 2 ? manual2_ : manual1_) = std::clamp(percent, 0.0, 100.0);
}

bool ChannelModel::StartAutoTune() {
    // Tuning drives the heater itself: only a running PID channel can do it.
    if (method_ != kMethodPid || !(runState_ == 1 || runState_ == 3)) return false;
    autoTune_ = true;
    autoTuneElapsed_ = 0.0;
    return true;
}

// Hands a result out once; later calls give nothing until another tuning finishes.
std::optional<TunedPid> ChannelModel::TakeTuneResult() {
    auto result = tuneResult_;
    tuneResult_.reset();
    return result;
}

double ChannelModel::HeaterCurrent() const {
    const bool heating = out1Mode_ == kOutHeat || out1Mode_ == kOutProportional;
    return relay1_ && heating ? heaterAmps_ : 0.0;
}

uint16_t ChannelModel::Lamps() const {
    uint16_t lamps = 0;
    if (autoTune_) lamps |= 0x80;
    if (relay1_) lamps |= 0x40;
    if (relay2_) lamps |= 0x20;
    if (alarm1_.On()) lamps |= 0x10;
    if (hasAlarm2_ && alarm2_.On()) lamps |= 0x02;
    return lamps;
}

void ChannelModel::Step(double dt, const ChannelParams& params, const PatternTables& tables) {
    out1Mode_ = params.out1Mode;
    hasAlarm2_ = params.hasAlarm2;
    if (method_ == kMethodProgram) {
        program_.Advance(dt, tables);
        // The program's own end shows in the run state.
        const auto state = program_.GetState();
        // Without this the channel would still report running after its program stopped.
        if (state == ProgramRunner::State::Stopped) runState_ = 0;
        // The test for 0 keeps a stopped channel from turning into an ended one.
        if (state == ProgramRunner::State::Ended && runState_ != 0) runState_ = 2;
    }
    const double pv = Pv(params);
    const double sv = WorkingSv();
    const bool active = params.enabled && Active();
    // Only the change to active resets these; doing it every step would wipe the integral and keep
    // the alarm delays from ever running out.
    if (active && !wasActive_) {
        pid_.Reset(params.pid.integralDefault);
        alarm1_.Rearm();
        alarm2_.Rearm();
    }
    wasActive_ = active;

    if (active) {
        ComputeLevels(dt, params, pv, sv);
        TimeProportion(dt, params);
    } else {
        // Tuning does not survive a pause: it has to be started again once the channel is active.
        autoTune_ = false;
        level1_ = level2_ = 0.0;
        relay1_ = relay2_ = false;
        onOff1_ = onOff2_ = false;
    }

    // The plant gets the average power of the levels, not the switching of the relays. Two heating
    // outputs add up, so 100 % on both gives 2.0.
    double heat = 0.0;
    double cool = 0.0;
    if (params.out1Mode == kOutHeat || params.out1Mode == kOutProportional) heat += level1_ / 100.0;
    if (params.out1Mode == kOutCool) cool += level1_ / 100.0;
    if (params.out2Mode == kOutHeat) heat += level2_ / 100.0;
    if (params.out2Mode == kOutCool) cool += level2_ / 100.0;
    plant_.Step(dt, heat, cool);
    // Kept for the alarms below and as the starting point of the next program.
    lastPv_ = Pv(params);

    if (params.enabled) {
        // Filled by position, so the order must match the fields of AlarmInput.
        AlarmInput in{params.alarm1.mode,
                      params.alarm1.high,
                      params.alarm1.low,
                      params.alarm1.delaySeconds,
                      lastPv_,
                      sv,
                      HeaterCurrent(),
                      relay1_};
        alarm1_.Update(dt, in);
        // Without a second alarm the mode is 0, and the monitor rearms itself when the mode
        // changes.
        in.mode = params.hasAlarm2 ? params.alarm2.mode : 0;
        in.high = params.alarm2.high;
        in.low = params.alarm2.low;
        in.delaySeconds = params.alarm2.delaySeconds;
        alarm2_.Update(dt, in);
    } else {
        alarm1_.Rearm();
        alarm2_.Rearm();
    }
    // Output 2 in alarm mode is the relay of alarm 1.
    if (params.out2Mode == kOutAlarm) relay2_ = alarm1_.On();
}

void ChannelModel::ComputeLevels(double dt, const ChannelParams& params, double pv, double sv) {
    if (autoTune_) {
        // Relay test around the set value, then PID values for the mass it has seen.
        level1_ = pv < sv ? 100.0 : 0.0;
        level2_ = 0.0;
        autoTuneElapsed_ += dt;
        if (autoTuneElapsed_ >= autoTuneSeconds_) {
            autoTune_ = false;
            const double gain = params.fahrenheit ? plant_.HeaterGain() * 1.8 : plant_.HeaterGain();
            // A gain of 200 and a time constant of 400 give 20, 400 and 50; in Fahrenheit the
            // first is 36. The values wait for TakeTuneResult and are not applied here.
            tuneResult_ = TunedPid{std::max(gain / 10.0, 0.1), std::round(plant_.TimeConstant()),
                                   std::round(plant_.TimeConstant() / 8.0)};
            pid_.Reset(params.pid.integralDefault);
        }
        return;
    }
    switch (method_) {
        case kMethodManual:
            level1_ = manual1_;
            level2_ = manual2_;
            return;
        case kMethodOnOff:
            OnOff(params, pv, sv);
            return;
        default:
            break;
    }
    const bool cooling = params.out1Mode == kOutCool || params.out2Mode == kOutCool;
    // With a cooling output the lower bound is -100 in place of outLow, since negative output is
    // the demand for cooling.
    const double u = pid_.Update(dt, sv, pv, params.pid, cooling ? -100.0 : params.outLow, params.outHigh);
    const double heatDemand = std::max(u, 0.0);
    // An output of -30 with a coefficient of 2 asks for 60 % cooling.
    const double coolDemand = std::min(std::max(-u, 0.0) * params.coolCoefficient, 100.0);
    auto levelFor = [&](int mode, bool first) {
        if (mode == kOutHeat || (first && mode == kOutProportional)) return heatDemand;
        if (mode == kOutCool) return coolDemand;
        return 0.0;
    };
    level1_ = std::clamp(levelFor(params.out1Mode, true), params.outLow, params.outHigh);
    // Must follow the clamp, which would otherwise lift an unused output to outLow.
    if (params.out1Mode == kOutNone) level1_ = 0.0;
    level2_ = levelFor(params.out2Mode, false);
}

void ChannelModel::OnOff(const ChannelParams& params, double pv, double sv) {
    // Heating: on at SV - hysteresis, off at SV. Cooling: on at SV + hysteresis, off at SV; the
    // cooling of output 2 keeps the dead band above SV as well.
    auto decide = [&](bool& state, int mode, double hysteresis, double dead) {
        if (mode == kOutHeat || mode == kOutProportional) {
            if (pv <= sv - hysteresis) state = true;
            if (pv >= sv) state = false;
        } else if (mode == kOutCool) {
            if (pv >= sv + dead + hysteresis) state = true;
            if (pv <= sv + dead) state = false;
        } else {
            state = false;
        }
    };
    decide(onOff1_, params.out1Mode, params.hysteresis1, 0.0);
    decide(onOff2_, params.out2Mode == kOutAlarm ? kOutNone : params.out2Mode, params.hysteresis2,
           params.deadBand);
    level1_ = onOff1_ ? 100.0 : 0.0;
    level2_ = onOff2_ ? 100.0 : 0.0;
}

void ChannelModel::TimeProportion(double dt, const ChannelParams& params) {
    // A relay output is on for its level's share of each cycle; a proportional output is on while
    // it carries any level.
    auto relay = [dt](double& phase, double cycle, double level) {
        // The floor of one second also keeps fmod from dividing by zero.
        cycle = std::max(cycle, 1.0);
        phase = std::fmod(phase + dt, cycle);
        // At 25 % of a 20 second cycle the relay is on while the phase is below 5 seconds; at 100
        // % it never drops out.
        return level > 0.0 && phase < cycle * level / 100.0;
    };
    relay1_ = params.out1Mode == kOutProportional ? level1_ > 0.0 : relay(phase1_, params.cycle1, level1_);
    relay2_ = relay(phase2_, params.cycle2, level2_);
}

}  // namespace krvsim
