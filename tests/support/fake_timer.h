// A window timer for tests: the link sets its interval and enables it; the test fires it.
#pragma once

#include "link/timer_seam.h"

namespace krv::test {

class FakeTimer : public TimerSeam {
public:
    void SetInterval(int ms) override { interval = ms; }
    int Interval() const override { return interval; }
    void SetEnabled(bool e) override { enabled = e; }
    bool IsEnabled() const override { return enabled; }

    int interval = 500;
    bool enabled = true;
};

}  // namespace krv::test
