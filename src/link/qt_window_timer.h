// A window timer (Timer1, Timer2) on QTimer.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "link/timer_seam.h"

namespace krv {

class QtWindowTimer : public QObject, public TimerSeam {
public:
    QtWindowTimer(int intervalMs, bool enabled, QObject* parent = nullptr) : QObject(parent) {
        timer_.setInterval(intervalMs);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (onTimeout) onTimeout();
        });
        if (enabled) timer_.start();
    }

    // Changing the interval of a running timer restarts its count, as a window timer does.
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    int Interval() const override { return timer_.interval(); }
    void SetEnabled(bool enabled) override {
        if (enabled)
            timer_.start();
        else
            timer_.stop();
    }
    bool IsEnabled() const override { return timer_.isActive(); }

    std::function<void()> onTimeout;

private:
    QTimer timer_;
};

}  // namespace krv
