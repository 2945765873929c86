// Runs a channel's ramp/soak program through the pattern set. Each step ramps the set value in a
// straight line from where the previous step left it to the step's target over the step's time
// (a soak is a step whose target equals the previous one); a step of time 0 jumps. A pattern runs
// its execution count plus one times (the first run from the start step, later runs from step 0),
// then follows its link: 0..7 another pattern, 8 program end (the last set value is held), 9 end of
// execution (the channel stops).
#pragma once

#include <array>

namespace krvsim {

// The pattern set as the controller holds it: set values in tenths, times in minutes.
struct PatternTables {
    std::array<int, 8> maxStep{};
    std::array<int, 8> execCount{};
    std::array<int, 8> link{};
    std::array<std::array<int, 8>, 8> sv{};
    std::array<std::array<int, 8>, 8> minutes{};
};

class ProgramRunner {
public:
    enum class State { Idle, Running, Held, Ended, Stopped };

    void Start(const PatternTables& tables, int pattern, int step, double fromSvTenths);
    void Hold();
    void Resume();
    void End();
    void Stop();
    // dt in seconds; the tables are read at every call, so an upload during a run takes effect.
    void Advance(double dt, const PatternTables& tables);

    State GetState() const { return state_; }
    double SvTenths() const { return sv_; }
    int Pattern() const { return pattern_; }
    int Step() const { return reportedStep_; }
    int RemainingSeconds() const;

private:
    void Begin(const PatternTables& tables);
    void NextRun(const PatternTables& tables);
    static int LastStep(const PatternTables& tables, int pattern);

    State state_ = State::Idle;
    int pattern_ = 0;
    int step_ = 0;
    int reportedStep_ = 0;
    int runsLeft_ = 0;
    bool prepared_ = false;
    double sv_ = 0.0;
    double from_ = 0.0;
    double target_ = 0.0;
    double total_ = 0.0;
    double elapsed_ = 0.0;
};

}  // namespace krvsim
