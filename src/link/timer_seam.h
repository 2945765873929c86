// A window timer (Timer1, Timer2) as the link drives it. Real: QTimer; tests fire it by hand.
#pragma once

namespace krv {

class TimerSeam {
public:
    virtual ~TimerSeam() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
};

}  // namespace krv
