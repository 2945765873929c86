/*
 * Decides once per time step whether an alarm is on: Condition judges the inputs, and Update turns
 * that into an alarm only after it has held without a break for the delay. Latch and standby flags
 * carry over between steps until Rearm or a change of mode clears them.
 */
#include "alarm_monitor.h"

namespace krvsim {

void AlarmMonitor::Rearm() {
    latched_ = false;
    standbyOver_ = false;
    heldSeconds_ = 0.0;
    on_ = false;
}

bool AlarmMonitor::Update(double dt, const AlarmInput& in) {
    if (in.mode != mode_) {
        Rearm();
        mode_ = in.mode;
    }
    if (Condition(in)) {
        heldSeconds_ += dt;
        // The current step already counts, so a delay of 0 switches on at once.
        on_ = heldSeconds_ >= in.delaySeconds;
    } else {
        heldSeconds_ = 0.0;
        on_ = false;
    }
    return on_;
}

bool AlarmMonitor::Condition(const AlarmInput& in) {
    const double above = in.sv + in.high;
    const double below = in.sv - in.low;
    bool raw = false;
    switch (in.mode) {
        case 1:
        case 8:
            raw = in.pv > above || in.pv < below;
            break;
        case 2:
        case 9:
            raw = in.pv > above;
            break;
        case 3:
        case 10:
            raw = in.pv < below;
            break;
        case 4:
            return in.pv >= below && in.pv <= above;
        case 5:
            return in.pv > in.high || in.pv < in.low;
        case 6:
            return in.pv > in.high;
        case 7:
            return in.pv < in.low;
        case 11:
            if (in.pv > in.high) latched_ = true;
            if (in.pv < in.low) latched_ = false;
            return latched_;
        case 12:
            if (in.pv < in.low) latched_ = true;
            if (in.pv > in.high) latched_ = false;
            return latched_;
        case 13:
            // The current says something only while the heater is switched on.
            if (in.heaterOn) latched_ = in.current < in.low || in.current > in.high;
            return latched_;
        default:
            return false;
    }
    // Only modes 8 to 10 get here with a number above 7; the others have returned.
    if (in.mode >= 8 && !standbyOver_) {
        if (!raw) standbyOver_ = true;
        return false;
    }
    return raw;
}

}  // namespace krvsim
