// Ramp/soak programs run by a channel.
#include <gtest/gtest.h>

#include "sim_bench.h"

namespace {

using simtest::Bench;
using simtest::Tenths;

struct Step {
    int sv;  // tenths
    int minutes;
};

// Writes pattern p through the interleaved write block, as an upload does.
void Pattern(Bench& bench, int p, std::initializer_list<Step> steps, int execCount, int link) {
    int s = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(bench.Write(0x4680 + 16 * p + 2 * s, static_cast<uint16_t>(step.sv)), 0);
        EXPECT_EQ(bench.Write(0x4681 + 16 * p + 2 * s, static_cast<uint16_t>(step.minutes)), 0);
        ++s;
    }
    EXPECT_EQ(bench.Write(0x4668 + p, static_cast<uint16_t>(s - 1)), 0);
    EXPECT_EQ(bench.Write(0x4670 + p, static_cast<uint16_t>(execCount)), 0);
    EXPECT_EQ(bench.Write(0x4678 + p, static_cast<uint16_t>(link)), 0);
}

struct Progress {
    int pattern, step, seconds, minutes, runState;
    double sv;
};

Progress Now(Bench& bench) {
    const auto& h = bench.sim;
    return {h.Holding(0x4610), h.Holding(0x4618), h.Holding(0x4600),
            h.Holding(0x4608), h.Holding(0x47D8), Tenths(h.Holding(0x4708))};
}

TEST(Program, RampSoakThenEndHoldingTheLastSetValue) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);  // stopped while the program is set up
    Pattern(bench, 0, {{1000, 10}, {1000, 10}}, 0, 8);
    bench.sim.SetTemperature(1, 20.0);
    ASSERT_EQ(bench.Write(0x10B8, 3), 0);
    EXPECT_EQ(bench.Read1(0x47D8), 5);  // a stopped program channel
    ASSERT_EQ(bench.Write(0x10D8, 1), 0);
    const double start = Now(bench).sv;
    EXPECT_NEAR(start, 20.0, 1.0);  // the ramp starts where the channel stands

    bench.Run(299);  // halfway up the ramp
    Progress p = Now(bench);
    EXPECT_EQ(p.pattern, 0);
    EXPECT_EQ(p.step, 0);
    EXPECT_EQ(p.runState, 1);
    EXPECT_NEAR(p.sv, start + (100.0 - start) / 2, 0.5);
    EXPECT_NEAR(p.seconds, 300, 2);
    EXPECT_EQ(p.minutes, p.seconds / 60);

    bench.Run(600);  // in the soak
    p = Now(bench);
    EXPECT_EQ(p.step, 1);
    EXPECT_DOUBLE_EQ(p.sv, 100.0);
    EXPECT_NEAR(p.seconds, 300, 2);

    bench.Run(400);
    p = Now(bench);
    EXPECT_EQ(p.runState, 2);
    EXPECT_DOUBLE_EQ(p.sv, 100.0);
    EXPECT_EQ(p.seconds, 0);
    EXPECT_EQ(p.step, 1);
    bench.Run(1200);
    EXPECT_NEAR(Tenths(bench.sim.Holding(0x4700)), 100.0, 1.0);  // still controlled at the end
}

TEST(Program, ExecutionCountLinkAndExecutionEnd) {
    Bench bench;
    Pattern(bench, 0, {{500, 1}}, 1, 1);   // runs twice, then pattern 1
    Pattern(bench, 1, {{800, 1}}, 0, 9);   // then the channel stops
    ASSERT_EQ(bench.Write(0x10B8, 3), 0);  // running already: the program starts at once
    bench.Run(30);
    EXPECT_EQ(Now(bench).pattern, 0);
    bench.Run(60);  // second run of pattern 0
    EXPECT_EQ(Now(bench).pattern, 0);
    EXPECT_EQ(Now(bench).runState, 1);
    bench.Run(60);
    EXPECT_EQ(Now(bench).pattern, 1);
    bench.Run(60);
    EXPECT_EQ(Now(bench).runState, 5);
    EXPECT_EQ(bench.sim.Holding(0x4770), 0);
}

TEST(Program, HoldFreezesTheStepTimeAndRunResumes) {
    Bench bench;
    Pattern(bench, 2, {{1500, 20}}, 0, 8);
    ASSERT_EQ(bench.Write(0x4620, 2), 0);  // start pattern of channel 1
    ASSERT_EQ(bench.Write(0x10B8, 3), 0);
    bench.Run(120);
    ASSERT_EQ(bench.Write(0x10D8, 3), 0);
    const Progress held = Now(bench);
    EXPECT_EQ(held.pattern, 2);
    EXPECT_EQ(held.runState, 3);
    bench.Run(300);
    EXPECT_EQ(Now(bench).seconds, held.seconds);
    EXPECT_DOUBLE_EQ(Now(bench).sv, held.sv);
    ASSERT_EQ(bench.Write(0x10D8, 1), 0);
    bench.Run(60);
    EXPECT_NEAR(Now(bench).seconds, held.seconds - 61, 2);
    // Hold is refused when no program runs.
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);
    EXPECT_EQ(bench.Write(0x10D8, 3), 3);
}

TEST(Program, StartStepBeyondTheLastStepSkipsToTheNextRun) {
    Bench bench;
    Pattern(bench, 0, {{300, 1}, {400, 1}}, 1, 8);
    ASSERT_EQ(bench.Write(0x4628, 5), 0);  // start step 5 of a pattern whose last step is 1
    ASSERT_EQ(bench.Write(0x10B8, 3), 0);
    bench.Run(10);
    EXPECT_EQ(Now(bench).step, 0);  // the second run, from step 0
    EXPECT_EQ(Now(bench).runState, 1);
}

TEST(Program, StepsWithoutTimeCannotHangTheController) {
    Bench bench;
    Pattern(bench, 0, {{100, 0}, {200, 0}}, 0, 0);  // links to itself, takes no time
    ASSERT_EQ(bench.Write(0x10B8, 3), 0);
    bench.Run(60);
    EXPECT_EQ(bench.Read1(0x47F1), 0x0190);  // still answering
}

}  // namespace
