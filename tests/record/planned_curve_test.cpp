// The planned curve in time: the editor's chain walk (runs, links, closed loops, the start step, steps
// of time 0), and its place on the clock from the running pattern, step and time left.
#include <gtest/gtest.h>

#include "record/planned_curve.h"

namespace krv {
namespace {

PatternState Tables() {
    PatternState ps{};
    for (int p = 0; p < 8; ++p)
        ps.ProgLink[p] = 8;
    return ps;
}

struct Corner {
    int64_t minute;
    int sv;
    bool operator==(const Corner&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Corner& c) {
    return os << "(" << c.minute << " min, " << c.sv << ")";
}

std::vector<Corner> Corners(const Plan& plan) {
    std::vector<Corner> out;
    if (plan.segments.empty()) return out;
    out.push_back({0, plan.startSv});
    for (const PlanSegment& s : plan.segments)
        out.push_back({s.endMin, s.toSv});
    return out;
}

TEST(PlannedCurveTest, ChainWalkAsTheEditorDrawsIt) {
    struct Case {
        const char* what;
        PatternState tables;
        int p0, s0;
        std::vector<Corner> corners;
        bool ends;
    };
    std::vector<Case> cases;
    {
        PatternState ps = Tables();  // one pattern, two steps, ending
        ps.ProgMaxStep[0] = 1;
        ps.ProgTime[0] = {30, 30};
        ps.ProgSV[0] = {100, 130};
        cases.push_back({"ramp and end", ps, 0, 0, {{0, 100}, {30, 100}, {60, 130}}, true});
        ps.ProgExecCount[0] = 1;  // runs twice
        cases.push_back(
            {"run twice", ps, 0, 0, {{0, 100}, {30, 100}, {60, 130}, {90, 100}, {120, 130}}, true});
        cases.push_back({"start step 1: later runs from step 0",
                         ps,
                         0,
                         1,
                         {{0, 130}, {30, 130}, {60, 100}, {90, 130}},
                         true});
    }
    {
        PatternState ps = Tables();  // 0 -> 1 -> 2 -> 1: a closed loop repeats up to the horizon
        for (int p = 0; p < 3; ++p) {
            ps.ProgTime[p][0] = 10;
            ps.ProgSV[p][0] = 100 * (p + 1);
        }
        ps.ProgLink[0] = 1;
        ps.ProgLink[1] = 2;
        ps.ProgLink[2] = 1;
        cases.push_back({"closed loop",
                         ps,
                         0,
                         0,
                         {{0, 100}, {10, 100}, {20, 200}, {30, 300}, {40, 200}, {50, 300}, {60, 200}},
                         false});
    }
    {
        PatternState ps =
            Tables();  // a step of time 0 is skipped; a start step beyond the last step runs nothing
        ps.ProgMaxStep[0] = 2;
        ps.ProgTime[0] = {10, 0, 10};
        ps.ProgSV[0] = {100, 900, 200};
        cases.push_back({"zero time skipped", ps, 0, 0, {{0, 100}, {10, 100}, {20, 200}}, true});
        ps.ProgMaxStep[0] = 0;
        ps.ProgLink[0] = 1;
        ps.ProgTime[1][0] = 5;
        ps.ProgSV[1][0] = 50;
        cases.push_back({"start step beyond the last", ps, 0, 3, {{0, 0}, {5, 50}}, true});
    }
    {
        PatternState ps = Tables();  // everything 0: nothing to plan; a loop of zero times still ends
        ps.ProgLink[0] = 0;
        cases.push_back({"all times zero", ps, 0, 0, {}, false});
        ps.ProgLink[0] = 42;  // out of range: the chain ends
        ps.ProgTime[0][0] = 15;
        ps.ProgExecCount[0] = -5;  // runs no times
        cases.push_back({"negative count, bad link", ps, 0, 0, {}, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plan plan = PlanChain(c.tables, c.p0, c.s0, c.ends ? 1000 : 60);
        EXPECT_EQ(Corners(plan), c.corners);
        if (!c.corners.empty()) {
            EXPECT_EQ(plan.ends, c.ends);
        }
    }
}

TEST(PlannedCurveTest, PlanIsPlacedOnTheClockByTheStepAndTimeLeft) {
    PatternState ps = Tables();
    ps.ProgMaxStep[0] = 1;
    ps.ProgTime[0] = {10, 20};
    ps.ProgSV[0] = {500, 800};
    ps.ProgExecCount[0] = 2;  // three runs: step 1 occurs at 30, 60 and 90 minutes
    const Plan plan = PlanChain(ps, 0, 0, 1000);
    const int64_t pass = 10'000'000'000;
    // Step 1 with 5 minutes left: without history the first run is taken.
    const auto first = AnchorPlan(plan, 0, 1, 300, pass, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, pass + 300'000 - 30 * 60'000);
    // Half an hour later, step 1 again with 5 minutes left: the second run, the start stays put.
    const auto later = AnchorPlan(plan, 0, 1, 300, pass + 30 * 60'000, first);
    EXPECT_EQ(later, first);
    EXPECT_FALSE(AnchorPlan(plan, 3, 0, 10, pass, std::nullopt)) << "a step the plan does not have";

    // The corners in a range: one either side, and the end's flat tail to the range's right edge.
    const int64_t start = *first;
    const std::vector<PlanPoint> pts = PlanPoints(plan, start, start + 35 * 60'000, start + 200 * 60'000);
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts.front().tMs, start + 30 * 60'000);
    EXPECT_EQ(pts.back().tMs, start + 200 * 60'000);
    EXPECT_EQ(pts.back().sv, 800);
    EXPECT_EQ(pts[pts.size() - 2].tMs, start + 90 * 60'000);
}

TEST(PlannedCurveTest, TrackerHoldsItsPlaceAndLetsGoWhenTheProgramStops) {
    PatternState ps = Tables();
    ps.ProgMaxStep[0] = 1;
    ps.ProgTime[0] = {10, 10};
    ps.ProgSV[0] = {300, 600};
    ps.ProgExecCount[0] = 1;
    PlanTracker tracker;
    const int64_t t = 50'000'000;
    // Pattern 0 step 0 with 9 minutes 30 left, passes a second apart.
    const auto a = tracker.Feed(ps, true, 0, 0, 570, t, 0, 0);
    const auto b = tracker.Feed(ps, true, 0, 0, 569, t + 1000, 0, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*a, t - 30'000);
    // The second run of step 0: the start found before still holds.
    EXPECT_EQ(tracker.Feed(ps, true, 0, 0, 570, t + 20 * 60'000, 0, 0), a);
    // Held for a minute: the plan moves on with the hold.
    EXPECT_EQ(tracker.Feed(ps, true, 0, 0, 570, t + 21 * 60'000, 0, 0), *a + 60'000);
    // Changed tables are planned afresh.
    ps.ProgTime[0][1] = 40;
    EXPECT_TRUE(tracker.Feed(ps, true, 0, 1, 60, t, 0, 0));
    EXPECT_EQ(tracker.CurrentPlan().totalMin, 100);
    EXPECT_FALSE(tracker.Feed(ps, false, 0, 1, 60, t, 0, 0));
    EXPECT_FALSE(tracker.StartMs());
}

}  // namespace
}  // namespace krv
