// One alarm slot of a channel. Modes (the controller's alarm-mode list):
//   1 deviation band: PV above SV + Hi or below SV - Lo     2 deviation high   3 deviation low
//   4 inverse band: PV inside SV - Lo .. SV + Hi
//   5 absolute band: PV above Hi or below Lo                 6 absolute high    7 absolute low
//   8..10 as 1..3, but on standby: quiet until the condition has once been clear since the start
//   11 hysteresis high: on above Hi, off again below Lo      12 hysteresis low: on below Lo, off above Hi
//   13 heater current (CT): while the heater is on, its current below Lo (break) or above Hi
//   0 and anything else: no alarm.
// The alarm comes on once its condition has held for the delay.
#pragma once

namespace krvsim {

struct AlarmInput {
    int mode = 0;
    double high = 0.0;
    double low = 0.0;
    double delaySeconds = 0.0;
    double pv = 0.0;
    double sv = 0.0;
    double current = 0.0;  // heater current, amperes
    bool heaterOn = false;
};

class AlarmMonitor {
public:
    bool Update(double dt, const AlarmInput& input);
    // Back to the start: standby modes wait again, latched states clear.
    void Rearm();
    bool On() const { return on_; }

private:
    bool Condition(const AlarmInput& input);

    int mode_ = -1;
    bool latched_ = false;
    bool standbyOver_ = false;
    double heldSeconds_ = 0.0;
    bool on_ = false;
};

}  // namespace krvsim
