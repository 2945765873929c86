// One control channel: the heated mass, the control law chosen by the control method, the outputs with
// their time-proportioning cycles, the program runner, auto-tuning and the two alarm slots.
//
// Values are in the controller's display units (degrees of the chosen temperature unit, percent,
// seconds); the heated mass itself works in degrees Celsius. The run state, the control method, the
// fixed set value and the manual output levels belong to the channel; every other parameter comes in
// with each step, so a parameter write takes effect at the next step.
//
// Run states: 0 stop, 1 run, 2 end, 3 hold. A program channel that is stopped reads 5. With the
// program method, run starts the program at the start pattern and step (or resumes it from hold),
// hold freezes its timer, end holds the last set value; a program whose link is 9 stops the channel.
// With the other methods hold controls like run, and end switches the outputs off like stop.
#pragma once

#include <cstdint>
#include <optional>

#include "alarm_monitor.h"
#include "options.h"
#include "pid_loop.h"
#include "program_runner.h"
#include "thermal_plant.h"

namespace krvsim {

enum Method { kMethodPid = 0, kMethodOnOff = 1, kMethodManual = 2, kMethodProgram = 3 };
enum OutputMode { kOutHeat = 0, kOutCool = 1, kOutProportional = 2, kOutAlarm = 2, kOutNone = 3 };

struct AlarmSetting {
    int mode = 0;
    double high = 0.0;
    double low = 0.0;
    double delaySeconds = 0.0;
};

struct ChannelParams {
    PidTerms pid;
    double coolCoefficient = 1.0;  // cooling side gain relative to heating (COEFF)
    double deadBand = 0.0;         // on/off: gap between heating off and cooling on
    double hysteresis1 = 1.0;
    double hysteresis2 = 1.0;
    double outHigh = 100.0;  // output 1 limits, percent
    double outLow = 0.0;
    double cycle1 = 20.0;  // time-proportioning cycles, seconds
    double cycle2 = 20.0;
    int out1Mode = kOutHeat;   // 0 heat, 1 cool, 2 proportional, 3 none
    int out2Mode = kOutAlarm;  // 0 heat, 1 cool, 2 alarm (follows alarm 1), 3 none
    double inputOffset = 0.0;
    bool fahrenheit = false;
    bool enabled = true;  // not switched off and no sensor fault
    AlarmSetting alarm1;
    AlarmSetting alarm2;
    bool hasAlarm2 = false;  // four-channel layout: alarm 2 of this channel exists
};

struct TunedPid {
    double band;
    double integralTime;
    double derivativeTime;
};

class ChannelModel {
public:
    ChannelModel(const ModelOptions& options, int channel);

    void Step(double dt, const ChannelParams& params, const PatternTables& tables);

    // Operator values. The setters return false for a value the channel refuses in its state.
    bool SetRunState(int state, const PatternTables& tables, int startPattern, int startStep);
    bool SetMethod(int method, const PatternTables& tables, int startPattern, int startStep);
    void SetFixedSv(double sv) { fixedSv_ = sv; }
    void SetManual(int output, double percent);
    bool StartAutoTune();
    void StopAutoTune() { autoTune_ = false; }
    void SetHeaterAmps(double amps) { heaterAmps_ = amps; }
    // Back to the factory state: PID control running at the given set value, manual outputs 0.
    void Restore(double fixedSv);

    int RunState() const { return runState_; }
    uint16_t RunStateWord() const;
    int Method() const { return method_; }
    double FixedSv() const { return fixedSv_; }
    double Manual(int output) const { return output == 2 ? manual2_ : manual1_; }
    bool AutoTuning() const { return autoTune_; }
    std::optional<TunedPid> TakeTuneResult();

    double Pv(const ChannelParams& params) const;
    double WorkingSv() const;
    double Out1() const { return level1_; }
    double Out2() const { return level2_; }
    bool Relay1() const { return relay1_; }
    bool Relay2() const { return relay2_; }
    bool Alarm1() const { return alarm1_.On(); }
    bool Alarm2() const { return alarm2_.On(); }
    double HeaterCurrent() const;
    // Lamp word: 0x80 auto-tuning, 0x40 output 1, 0x20 output 2, 0x10 alarm 1, 0x02 alarm 2.
    uint16_t Lamps() const;
    const ProgramRunner& Program() const { return program_; }
    ThermalPlant& Plant() { return plant_; }
    const ThermalPlant& Plant() const { return plant_; }

private:
    bool Active() const;
    void ComputeLevels(double dt, const ChannelParams& params, double pv, double sv);
    void OnOff(const ChannelParams& params, double pv, double sv);
    void TimeProportion(double dt, const ChannelParams& params);
    void StartProgram(const PatternTables& tables, int startPattern, int startStep);

    ThermalPlant plant_;
    PidLoop pid_;
    ProgramRunner program_;
    AlarmMonitor alarm1_;
    AlarmMonitor alarm2_;
    double autoTuneSeconds_;
    double heaterAmps_;

    int runState_ = 1;
    int method_ = kMethodPid;
    double fixedSv_ = 100.0;
    double manual1_ = 0.0;
    double manual2_ = 0.0;
    bool autoTune_ = false;
    double autoTuneElapsed_ = 0.0;
    std::optional<TunedPid> tuneResult_;
    double lastPv_ = 0.0;
    bool wasActive_ = false;
    bool onOff1_ = false;
    bool onOff2_ = false;
    double level1_ = 0.0;
    double level2_ = 0.0;
    double phase1_ = 0.0;
    double phase2_ = 0.0;
    bool relay1_ = false;
    bool relay2_ = false;
    bool hasAlarm2_ = false;
    int out1Mode_ = kOutHeat;
};

}  // namespace krvsim
