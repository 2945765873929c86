// How a pattern chain is walked, shared by the profile curve and the trend window's planned curve, so
// both draw the same program. Values the editor cannot produce (from the controller or a file) are taken
// as the nearest thing that makes sense: a link outside 0..7 ends the chain, a last step is held to 0..7,
// a negative time counts as 0 and a negative execution count runs the pattern no times (and cannot keep
// the chain going).
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/app_state.h"

namespace krv::pattern_walk {

constexpr int kEnd = 8;  // link value of a chain's end

inline int NextPattern(const PatternState& ps, int p) {
    const int link = ps.ProgLink[p];
    return link >= 0 && link < kEnd ? link : kEnd;
}
inline int LastStep(const PatternState& ps, int p) {
    return std::clamp(ps.ProgMaxStep[p], 0, 7);
}
inline int64_t StepTime(const PatternState& ps, int p, int s) {
    return std::max(ps.ProgTime[p][s], 0);
}
// A count beyond what a controller word holds is taken as the largest one, which keeps the time sums
// within 64 bits.
inline int64_t Runs(const PatternState& ps, int p) {
    return std::clamp<int64_t>(static_cast<int64_t>(ps.ProgExecCount[p]) + 1, 0, 65536);
}

}  // namespace krv::pattern_walk
