// The thermal model and control of a channel, through its registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "sim_bench.h"

namespace {

using simtest::Bench;
using simtest::Tenths;

double Pv(Bench& bench, int channel) {
    return Tenths(bench.sim.Holding(0x4700 + channel - 1));
}

TEST(Thermal, PidSettlesAtANewSetValue) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x1008, 1500), 0);
    bench.Run(3600);
    EXPECT_NEAR(Pv(bench, 1), 150.0, 0.5);
    // Holding 150 takes about a third of the heater: the output is regulating, not pinned.
    const double out = Tenths(bench.sim.Holding(0x4770));
    EXPECT_GT(out, 20.0);
    EXPECT_LT(out, 45.0);
    // Channels left at the factory set value settle there.
    EXPECT_NEAR(Pv(bench, 2), 100.0, 0.5);

    ASSERT_EQ(bench.Write(0x1008, 800), 0);
    bench.Run(3600);
    EXPECT_NEAR(Pv(bench, 1), 80.0, 0.5);
}

TEST(Thermal, PidOvershootStaysSmall) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x1008, 2000), 0);
    double peak = 0;
    for (int s = 0; s < 3600; ++s) {
        bench.Run(1);
        peak = std::max(peak, Pv(bench, 1));
    }
    EXPECT_LT(peak, 203.0);  // a wound-up integral would carry it past 210
    EXPECT_NEAR(Pv(bench, 1), 200.0, 0.5);
}

TEST(Thermal, OnOffCyclesWithinItsHysteresis) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10B8, 1), 0);   // on/off
    ASSERT_EQ(bench.Write(0x1060, 20), 0);  // hysteresis 2.0
    bench.Run(1800);
    double low = 1e9, high = -1e9;
    int switches = 0;
    bool lastOn = bench.sim.Holding(0x4630) & 0x40;
    for (int s = 0; s < 4 * 600; ++s) {
        bench.Run(0.25);
        low = std::min(low, Pv(bench, 1));
        high = std::max(high, Pv(bench, 1));
        const bool on = bench.sim.Holding(0x4630) & 0x40;
        EXPECT_EQ(bench.sim.Holding(0x4770), on ? 1000 : 0);
        switches += on != lastOn;
        lastOn = on;
    }
    EXPECT_GE(low, 100.0 - 2.0 - 0.5);
    EXPECT_LE(high, 100.0 + 0.5);
    EXPECT_LT(low, 98.5);  // it does use the band
    EXPECT_GE(switches, 20);
}

TEST(Thermal, ManualOutputHoldsItsLevel) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10B8, 2), 0);    // manual
    ASSERT_EQ(bench.Write(0x1070, 500), 0);  // 50.0 %
    bench.Run(3600);
    EXPECT_EQ(bench.sim.Holding(0x4770), 500);
    EXPECT_NEAR(Pv(bench, 1), 25.0 + 400.0 * 0.5, 1.0);
}

TEST(Thermal, StopSwitchesTheOutputsOff) {
    Bench bench;
    bench.Run(1200);
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);
    const double before = Pv(bench, 1);
    bench.Run(600);
    EXPECT_EQ(bench.sim.Holding(0x4770), 0);
    EXPECT_EQ(bench.sim.Holding(0x4630) & 0x40, 0);
    EXPECT_LT(Pv(bench, 1), before - 20.0);
}

TEST(Thermal, AutoTuningRunsThenWritesNewPidValues) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10E0, 1), 0);
    EXPECT_EQ(bench.Read1(0x47E0), 1);
    EXPECT_EQ(bench.Read1(0x4630) & 0x80, 0x80);
    EXPECT_EQ(bench.Read1(0x481E), 0);
    bench.Run(130);
    EXPECT_EQ(bench.Read1(0x47E0), 0);
    EXPECT_EQ(bench.Read1(0x4630) & 0x80, 0);
    // For a heater of 400 degrees and a lag of 300 s.
    EXPECT_EQ(bench.Read(0x4728, 1)[0], 400);  // PB 40.0
    EXPECT_EQ(bench.Read1(0x4730), 300);       // TI
    EXPECT_EQ(bench.Read1(0x4738), 38);        // TD
    EXPECT_EQ(bench.Read1(0x481E), 1);
    EXPECT_EQ(bench.Read1(0x481E), 0);
    // Channel 2 was not tuned.
    EXPECT_EQ(bench.Read1(0x4729), 300);
}

TEST(Thermal, AutoTuningIsRefusedOutsideRunningPid) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10B9, 1), 0);  // channel 2 on/off
    EXPECT_EQ(bench.Write(0x10E1, 1), 3);
    ASSERT_EQ(bench.Write(0x10DA, 0), 0);  // channel 3 stopped
    EXPECT_EQ(bench.Write(0x10E2, 1), 3);
    EXPECT_EQ(bench.Write(0x10E0, 2), 3);
    // Stopping a tuning channel ends the tuning without new values.
    ASSERT_EQ(bench.Write(0x10E0, 1), 0);
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);
    bench.Run(200);
    EXPECT_EQ(bench.Read1(0x47E0), 0);
    EXPECT_EQ(bench.Read1(0x4728), 300);
}

// A channel whose mass hardly moves, stopped, so the alarm sees the temperature it is given.
struct AlarmBench {
    AlarmBench() : bench(Options()) { EXPECT_EQ(bench.Write(0x10D8, 0), 0); }
    static krvsim::Options Options() {
        krvsim::Options o = simtest::TestOptions();
        o.model.timeConstant = 1e6;
        return o;
    }
    void Set(int mode, int high, int low, int delay = 0) {
        bench.sim.SetHolding(0x10C0, static_cast<uint16_t>(mode));
        bench.sim.SetHolding(0x1080, static_cast<uint16_t>(high));
        bench.sim.SetHolding(0x1088, static_cast<uint16_t>(low));
        bench.sim.SetHolding(0x1990, static_cast<uint16_t>(delay));
    }
    bool At(double pv, double seconds = 1) {
        bench.sim.SetTemperature(1, pv);
        bench.Run(seconds);
        return bench.sim.Holding(0x4630) & 0x10;
    }
    Bench bench;
};

TEST(Thermal, AlarmModesAgainstTheirLimits) {
    struct Case {
        int mode, high, low;  // limits in tenths; the set value is 100.0
        double pv;
        bool on;
    };
    const Case cases[] = {
        {0, 0, 0, 500.0, false},     {1, 100, 100, 111.0, true},   {1, 100, 100, 89.0, true},
        {1, 100, 100, 105.0, false}, {2, 100, 100, 89.0, false},   {2, 100, 100, 111.0, true},
        {3, 100, 100, 89.0, true},   {4, 100, 100, 100.0, true},   {4, 100, 100, 120.0, false},
        {5, 1500, 500, 40.0, true},  {5, 1500, 500, 100.0, false}, {6, 1200, 0, 125.0, true},
        {7, 0, 500, 40.0, true},     {7, 0, 500, 60.0, false},
    };
    for (const auto& c : cases) {
        AlarmBench a;
        a.Set(c.mode, c.high, c.low);
        EXPECT_EQ(a.At(c.pv), c.on) << "mode " << c.mode << " at " << c.pv;
    }
}

TEST(Thermal, AlarmDelayStandbyAndHysteresis) {
    AlarmBench delay;
    delay.Set(6, 1200, 0, 10);
    EXPECT_FALSE(delay.At(130.0, 5));
    EXPECT_TRUE(delay.At(130.0, 6));
    // Output 2 in alarm mode follows alarm 1.
    EXPECT_EQ(delay.bench.sim.Holding(0x4630) & 0x20, 0x20);

    AlarmBench standby;  // deviation high on standby: quiet until once within limits
    standby.Set(9, 100, 100);
    EXPECT_FALSE(standby.At(130.0));
    EXPECT_FALSE(standby.At(105.0));
    EXPECT_TRUE(standby.At(130.0));

    AlarmBench hysteresis;  // on above 120.0, off again only below 110.0
    hysteresis.Set(11, 1200, 1100);
    EXPECT_FALSE(hysteresis.At(115.0));
    EXPECT_TRUE(hysteresis.At(125.0));
    EXPECT_TRUE(hysteresis.At(115.0));
    EXPECT_FALSE(hysteresis.At(105.0));
}

TEST(Thermal, HeaterCurrentAndItsAlarm) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10B8, 2), 0);
    ASSERT_EQ(bench.Write(0x1070, 1000), 0);  // channel 1 heats fully
    ASSERT_EQ(bench.Write(0x10D9, 0), 0);     // channel 2 stopped
    ASSERT_EQ(bench.Write(0x10C0, 13), 0);    // alarm 1 of channel 1 on the heater current
    ASSERT_EQ(bench.Write(0x1080, 150), 0);   // 15.0 A
    ASSERT_EQ(bench.Write(0x1088, 50), 0);    // 5.0 A
    bench.Run(2);
    EXPECT_EQ(bench.sim.Holding(0x4826), 80);
    EXPECT_EQ(bench.sim.Holding(0x4827), 0);
    EXPECT_EQ(bench.sim.Holding(0x4630) & 0x10, 0);
    bench.sim.SetHeaterAmps(1, 0.0);  // the heater breaks
    bench.Run(2);
    EXPECT_EQ(bench.sim.Holding(0x4826), 0);
    EXPECT_EQ(bench.sim.Holding(0x4630) & 0x10, 0x10);
}

TEST(Thermal, SwitchedOffChannelShowsItsCodeAndStaysCold) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10F6, 0x01), 0);
    bench.Run(600);
    EXPECT_EQ(bench.sim.Holding(0x4700), 0x8006);
    EXPECT_EQ(bench.sim.Holding(0x4770), 0);
    EXPECT_EQ(bench.sim.Holding(0x4630), 0);
    EXPECT_NEAR(bench.sim.Temperature(1), 25.0, 0.01);
    EXPECT_GT(Pv(bench, 2), 60.0);
}

TEST(Thermal, InjectedStatusCodeStandsForTheValueAndCutsTheOutputs) {
    Bench bench;
    bench.sim.InjectStatus(3, 0x8002);
    bench.Run(60);
    EXPECT_EQ(bench.Read1(0x4702), 0x8002);
    EXPECT_EQ(bench.sim.Holding(0x4772), 0);
    bench.sim.InjectStatus(3, 0);
    bench.Run(60);
    EXPECT_GT(bench.sim.Holding(0x4772), 0);
    EXPECT_LT(bench.sim.Holding(0x4702), 0x8000);
}

TEST(Thermal, FahrenheitShowsTheSameHeatInOtherDegrees) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);
    ASSERT_EQ(bench.Write(0x10F0, 0), 0);
    bench.Run(1);
    EXPECT_NEAR(Pv(bench, 1), 77.0, 0.15);
    // A new sensor brings its span in the unit shown: K up to 1370 C is 2498 F.
    ASSERT_EQ(bench.Write(0x10A0, 0), 0);
    EXPECT_EQ(bench.Read1(0x4710), 24980);
    EXPECT_EQ(bench.Write(0x1010, 24990), 3);
}

TEST(Thermal, InputTypeBringsItsRange) {
    Bench bench;
    EXPECT_EQ(bench.Write(0x1010, 14000), 3);  // above what a K thermocouple measures
    ASSERT_EQ(bench.Write(0x10A0, 12), 0);     // Pt100
    EXPECT_EQ(bench.Read1(0x4710), 8500);
    EXPECT_EQ(bench.Read1(0x4718), static_cast<uint16_t>(-2000));
    ASSERT_EQ(bench.Write(0x1010, 900), 0);  // range up to 90.0
    EXPECT_EQ(bench.Write(0x1008, 950), 3);
    EXPECT_EQ(bench.Read1(0x4708), 900);     // the set value was pulled into the range
    EXPECT_EQ(bench.Write(0x1018, 900), 3);  // the lower limit must stay below the upper one
    ASSERT_EQ(bench.Write(0x10A1, 7), 0);    // B thermocouple on channel 2: blind below 100 degrees
    ASSERT_EQ(bench.Write(0x10D9, 0), 0);
    bench.Run(10);
    EXPECT_EQ(bench.sim.Holding(0x4701), 0x8005);
}

}  // namespace

// For the display benchmark: with --flicker every read of the measured values finds each one a tenth
// away from the last read, and only the measured values move.
TEST(Thermal, FlickerMovesTheMeasuredValuesATenthAtEveryRead) {
    krvsim::Options options = simtest::TestOptions();
    options.model.flicker = true;
    options.model.speed = 0.0;  // the plant stands still: only the flicker moves
    Bench bench(options);
    const auto a = bench.Read(0x4700, 8);
    const auto b = bench.Read(0x4700, 8);
    const auto c = bench.Read(0x4700, 8);
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])), 1) << i;
        EXPECT_EQ(a[i], c[i]) << i;
    }
    EXPECT_EQ(bench.Read(0x4708, 8), bench.Read(0x4708, 8));  // the set values stand still
}
