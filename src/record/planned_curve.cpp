#include "record/planned_curve.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "model/pattern_walk.h"

namespace krv {

namespace {

constexpr int kMaxVisits = 560;          // as the editor's curve: a loop of zero times still ends
constexpr size_t kMaxSegments = 200000;  // a week of one-minute steps, with room

using namespace pattern_walk;

bool SameTables(const PatternState& a, const PatternState& b) {
    return a.ProgMaxStep == b.ProgMaxStep && a.ProgExecCount == b.ProgExecCount && a.ProgLink == b.ProgLink &&
           a.ProgSV == b.ProgSV && a.ProgTime == b.ProgTime;
}

}  // namespace

Plan PlanChain(const PatternState& ps, int p0, int s0, int64_t horizonMin) {
    Plan plan;
    if (p0 < 0 || p0 > 7 || s0 < 0 || s0 > 7) return plan;
    plan.startSv = ps.ProgSV[p0][s0];
    int sv = plan.startSv;
    int64_t t = 0;
    int p = p0;
    bool first = true;
    int visits = 0;
    bool cut = false;  // the horizon came before the chain's end
    do {
        ++visits;
        const int64_t runs = Runs(ps, p);
        for (int64_t run = 0; run < runs; ++run) {
            if (t >= horizonMin || plan.segments.size() >= kMaxSegments) {
                cut = true;
                break;
            }
            const int from = first ? s0 : 0;
            first = false;
            bool any = false;
            for (int s = from; s <= LastStep(ps, p); ++s) {
                const int64_t dt = StepTime(ps, p, s);
                if (dt == 0) continue;
                plan.segments.push_back({p, s, t, t + dt, sv, ps.ProgSV[p][s]});
                t += dt;
                sv = ps.ProgSV[p][s];
                any = true;
            }
            if (!any && from == 0) break;  // later runs are alike: none will take any time
        }
        first = false;
        p = NextPattern(ps, p);
    } while (p != kEnd && t < horizonMin && visits < kMaxVisits && plan.segments.size() < kMaxSegments);
    plan.ends = p == kEnd && !cut;
    plan.totalMin = t;
    if (plan.segments.empty()) plan.ends = false;
    return plan;
}

std::optional<int64_t> AnchorPlan(const Plan& plan, int pattern, int step, int remainSeconds, int64_t passMs,
                                  std::optional<int64_t> previousStartMs) {
    std::optional<int64_t> best;
    for (const PlanSegment& seg : plan.segments) {
        if (seg.pattern != pattern || seg.step != step) continue;
        const int64_t start = passMs + int64_t(std::max(remainSeconds, 0)) * 1000 - seg.endMin * 60000;
        if (!previousStartMs) return start;
        if (!best || std::llabs(start - *previousStartMs) < std::llabs(*best - *previousStartMs))
            best = start;
    }
    return best;
}

std::vector<PlanPoint> PlanPoints(const Plan& plan, int64_t startMs, int64_t fromMs, int64_t toMs) {
    std::vector<PlanPoint> out;
    if (plan.segments.empty()) return out;
    auto at = [&](int64_t minutes) { return startMs + minutes * 60000; };
    // Corners in time order: the start, then each segment's end.
    std::vector<PlanPoint> corners;
    corners.reserve(plan.segments.size() + 2);
    corners.push_back({at(0), plan.startSv});
    for (const PlanSegment& s : plan.segments)
        corners.push_back({at(s.endMin), s.toSv});
    if (plan.ends && corners.back().tMs < toMs) corners.push_back({toMs, corners.back().sv});
    // The last corner at or before the range, through the first one at or after it.
    size_t lo = 0;
    while (lo + 1 < corners.size() && corners[lo + 1].tMs <= fromMs)
        ++lo;
    size_t hi = lo;
    while (hi + 1 < corners.size() && corners[hi].tMs < toMs)
        ++hi;
    out.assign(corners.begin() + lo, corners.begin() + hi + 1);
    return out;
}

void PlanTracker::Reset() {
    plan_ = {};
    startMs_.reset();
    chainPattern_ = chainStep_ = -1;
    haveTables_ = false;
}

std::optional<int64_t> PlanTracker::Feed(const PatternState& patterns, bool running, int pattern, int step,
                                         int remainSeconds, int64_t passMs, std::optional<int> startPattern,
                                         std::optional<int> startStep) {
    if (!running) {
        Reset();
        return std::nullopt;
    }
    // The chain starts where the channel's start pattern and step say; when they are not known, where
    // the program was first seen.
    int p0 = startPattern.value_or(chainPattern_ >= 0 ? chainPattern_ : pattern);
    int s0 = startStep.value_or(chainStep_ >= 0 ? chainStep_ : step);
    if (!haveTables_ || p0 != chainPattern_ || s0 != chainStep_ || !SameTables(patterns, tables_)) {
        tables_ = patterns;
        haveTables_ = true;
        chainPattern_ = p0;
        chainStep_ = s0;
        // Two weeks ahead is more than any chart shows of a program.
        plan_ = PlanChain(patterns, p0, s0, 14 * 24 * 60);
        startMs_.reset();
    }
    if (auto start = AnchorPlan(plan_, pattern, step, remainSeconds, passMs, startMs_)) {
        startMs_ = start;
    } else {
        startMs_.reset();
    }
    return startMs_;
}

}  // namespace krv
