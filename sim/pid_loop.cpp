#include "pid_loop.h"

#include <algorithm>

namespace krvsim {

void PidLoop::Reset(double integralDefault) {
    integral_ = integralDefault;
    derivative_ = 0.0;
    haveLast_ = false;
}

double PidLoop::Update(double dt, double setValue, double measured, const PidTerms& terms, double low,
                       double high) {
    const double gain = 100.0 / std::max(terms.band, 0.1);
    const double error = setValue - measured;
    if (haveLast_ && dt > 0 && terms.derivativeTime > 0) {
        // On the measurement, not the error, so a set-value step gives no kick.
        const double lag = terms.derivativeTime / 8.0;
        derivative_ =
            (lag * derivative_ - gain * terms.derivativeTime * (measured - lastMeasured_)) / (lag + dt);
    } else if (terms.derivativeTime <= 0) {
        derivative_ = 0.0;
    }
    lastMeasured_ = measured;
    haveLast_ = true;
    if (terms.integralTime <= 0) return std::clamp(gain * error + terms.pdOffset + derivative_, low, high);
    // The integral moves only while proportional and integral action together are not pinned at a
    // limit in the same direction; the derivative braking a fast rise must not let it wind up.
    const double step = gain * error * dt / terms.integralTime;
    const double unclamped = gain * error + integral_ + step;
    if (!((unclamped > high && step > 0) || (unclamped < low && step < 0)))
        integral_ = std::clamp(integral_ + step, low, high);
    return std::clamp(gain * error + integral_ + derivative_, low, high);
}

}  // namespace krvsim
