// A child process a test started (the test binary itself, running one test as a child) is killed when
// the test ends, however it ends, so that a failed assertion leaves no recorder running.
#pragma once

#include <QProcess>

namespace krv::test {

struct Reaper {
    QProcess& p;
    ~Reaper() {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(5000);
    }
};

}  // namespace krv::test
