/*
 * Moves a set value through the steps of the pattern tables as time is fed in. Advance does the
 * work in a loop: Begin loads the step that step_ points at, time is spent on it, and NextRun
 * takes over once step_ passes the pattern's last step. prepared_ tells whether from_, target_,
 * total_ and elapsed_ belong to the current step.
 */
#include "program_runner.h"

#include <algorithm>
#include <cmath>

namespace krvsim {

namespace {
// A chain of steps without time could loop for ever; it is taken up again at the next advance.
constexpr int kMaxTransitions = 1000;
}  // namespace

int ProgramRunner::LastStep(const PatternTables& tables, int pattern) {
    return std::clamp(tables.maxStep[pattern], 0, 7);
}

void ProgramRunner::Start(const PatternTables& tables, int pattern, int step, double fromSvTenths) {
    pattern_ = std::clamp(pattern, 0, 7);
    step_ = std::clamp(step, 0, 7);
    reportedStep_ = step_;
    // A count of 2 gives three runs; a negative count still gives one.
    runsLeft_ = std::max(tables.execCount[pattern_], 0) + 1;
    sv_ = fromSvTenths;
    prepared_ = false;
    state_ = State::Running;
    // Advancing by no time loads the first step now and passes through steps of time 0.
    Advance(0.0, tables);
}

void ProgramRunner::Hold() {
    if (state_ == State::Running) state_ = State::Held;
}

void ProgramRunner::Resume() {
    if (state_ == State::Held) state_ = State::Running;
}

void ProgramRunner::End() {
    if (state_ != State::Idle) state_ = State::Ended;
    prepared_ = false;
}

void ProgramRunner::Stop() {
    if (state_ != State::Idle) state_ = State::Stopped;
    prepared_ = false;
}

int ProgramRunner::RemainingSeconds() const {
    if (!prepared_ || (state_ != State::Running && state_ != State::Held)) return 0;
    // The small allowance keeps a rounding error from turning 30 s into 31.
    return static_cast<int>(std::ceil(total_ - elapsed_ - 1e-9));
}

void ProgramRunner::Advance(double dt, const PatternTables& tables) {
    for (int guard = 0; state_ == State::Running && guard < kMaxTransitions; ++guard) {
        if (!prepared_) {
            Begin(tables);
            continue;
        }
        const double left = total_ - elapsed_;
        if (dt < left) {
            elapsed_ += dt;
            // From 200 to 800 over 60 s, 15 s in gives 350.
            sv_ = from_ + (target_ - from_) * (elapsed_ / total_);
            return;
        }
        // Time left over goes to the next step: 25 s with 10 s left carries 15 s on.
        dt -= left;
        sv_ = target_;
        ++step_;
        prepared_ = false;
    }
}

void ProgramRunner::Begin(const PatternTables& tables) {
    if (step_ > LastStep(tables, pattern_)) {
        NextRun(tables);
        return;
    }
    reportedStep_ = step_;
    from_ = sv_;
    target_ = tables.sv[pattern_][step_];
    total_ = std::max(tables.minutes[pattern_][step_], 0) * 60.0;
    elapsed_ = 0.0;
    prepared_ = true;
}

void ProgramRunner::NextRun(const PatternTables& tables) {
    if (--runsLeft_ > 0) {
        step_ = 0;
        return;
    }
    const int link = tables.link[pattern_];
    // step_ is already one past the end here, so the last real step is reported.
    reportedStep_ = LastStep(tables, pattern_);
    if (link == 9) {
        state_ = State::Stopped;
    } else if (link >= 0 && link <= 7) {
        pattern_ = link;
        runsLeft_ = std::max(tables.execCount[pattern_], 0) + 1;
        step_ = 0;
    } else {
        state_ = State::Ended;
    }
}

}  // namespace krvsim
