// The planned set-value curve of a running program, in time: the same walk as the pattern editor's
// profile curve (each pattern its execution count plus one times, the first run from the start step,
// links from pattern to pattern, a closed chain repeated, steps of time 0 skipped, a flat tail after
// the chain's end), laid on the clock by where the controller says the program is: the running pattern
// and step and the time left in that step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/app_state.h"

namespace krv {

struct PlanSegment {
    int pattern = 0;
    int step = 0;
    int64_t startMin = 0;  // minutes from the program's start
    int64_t endMin = 0;
    int fromSv = 0;  // tenths
    int toSv = 0;
};

struct Plan {
    std::vector<PlanSegment> segments;
    int startSv = 0;    // where the curve begins: the start step's set value
    bool ends = false;  // the chain ends (link 8 or 9): the last set value holds from then on
    int64_t totalMin = 0;
};

// The plan from pattern p0, step s0 for at least horizonMin minutes (a closed chain is repeated until
// then; an ending chain stops at its end). Empty when nothing runs for any time.
Plan PlanChain(const PatternState& patterns, int p0, int s0, int64_t horizonMin);

// When the program started, in ms, given that at passMs it was in pattern/step with remainSeconds of
// that step left: of the segments of that pattern and step, the one nearest to previousStartMs (or the
// first one, when there is none). None when the plan has no such step.
std::optional<int64_t> AnchorPlan(const Plan& plan, int pattern, int step, int remainSeconds, int64_t passMs,
                                  std::optional<int64_t> previousStartMs);

struct PlanPoint {
    int64_t tMs;
    int sv;  // tenths
};
// The curve's corners on the clock within [fromMs, toMs] (one corner either side of the range, so the
// lines reach its edges), the tail of an ending chain included.
std::vector<PlanPoint> PlanPoints(const Plan& plan, int64_t startMs, int64_t fromMs, int64_t toMs);

// Follows one channel's program run from pass to pass, so that the plan's place on the clock holds
// steady between passes and across the repeats of a pattern.
class PlanTracker {
public:
    // The plan's start on the clock, or none when no program runs or the tables lack its step.
    // startPattern/startStep: the channel's start pattern and step, when known.
    std::optional<int64_t> Feed(const PatternState& patterns, bool running, int pattern, int step,
                                int remainSeconds, int64_t passMs, std::optional<int> startPattern,
                                std::optional<int> startStep);
    const Plan& CurrentPlan() const { return plan_; }
    std::optional<int64_t> StartMs() const { return startMs_; }
    void Reset();

private:
    Plan plan_;
    std::optional<int64_t> startMs_;
    int chainPattern_ = -1, chainStep_ = -1;
    PatternState tables_{};
    bool haveTables_ = false;
};

}  // namespace krv
