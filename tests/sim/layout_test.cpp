// The channel layouts, as the status codes of the measured values report them.
#include <gtest/gtest.h>

#include "sim_bench.h"

namespace {

using simtest::Bench;

krvsim::Options Layout(int channels) {
    krvsim::Options options = simtest::TestOptions();
    options.channels = channels;
    return options;
}

TEST(Layout, StatusCodesTellWhichChannelsExist) {
    constexpr uint16_t kValue = 0;  // a measured value, not a code
    constexpr uint16_t B = 0x8003;  // no group B
    constexpr uint16_t S = 0x8007;  // short last group
    struct Case {
        int channels;
        std::array<uint16_t, 8> pv;
    };
    const Case cases[] = {
        {8, {kValue, kValue, kValue, kValue, kValue, kValue, kValue, kValue}},
        {6, {kValue, kValue, kValue, kValue, kValue, kValue, S, S}},
        {4, {kValue, kValue, kValue, kValue, B, B, B, B}},
        {3, {kValue, kValue, kValue, S, B, B, B, S}},
    };
    for (const auto& c : cases) {
        Bench bench(Layout(c.channels));
        const auto words = bench.Read(0x4700, 8);
        ASSERT_EQ(words.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            if (c.pv[i] == kValue)
                EXPECT_LT(words[i], 0x8000) << c.channels << " channels, channel " << i + 1;
            else
                EXPECT_EQ(words[i], c.pv[i]) << c.channels << " channels, channel " << i + 1;
        }
    }
}

TEST(Layout, ChannelsThatDoNotExistCannotBeWritten) {
    struct Case {
        int channels;
        uint16_t reg;
        int result;
    };
    const Case cases[] = {
        {6, 0x100E, 2},  // set value of channel 7
        {6, 0x100D, 0},  // channel 6
        {4, 0x100C, 2},  // channel 5
        {4, 0x1084, 0},  // alarm slot 5: alarm 2 of channel 1
        {4, 0x1087, 0},  // slot 8: alarm 2 of channel 4
        {3, 0x1087, 2},  // alarm 2 of the missing channel 4
        {3, 0x10C3, 2},  // alarm 1 of channel 4
        {8, 0x1087, 0},
    };
    for (const auto& c : cases) {
        Bench bench(Layout(c.channels));
        EXPECT_EQ(bench.Write(c.reg, c.reg >= 0x1080 ? 100 : 500), c.result)
            << c.channels << " channels, register " << std::hex << c.reg;
    }
}

TEST(Layout, FourChannelsHaveASecondAlarmInTheSlotsOfGroupB) {
    krvsim::Options options = Layout(4);
    options.model.timeConstant = 1e6;
    Bench bench(options);
    ASSERT_EQ(bench.Write(0x10D8, 0), 0);
    ASSERT_EQ(bench.Write(0x10C4, 6), 0);     // alarm 2 of channel 1: absolute high
    ASSERT_EQ(bench.Write(0x1084, 1200), 0);  // above 120.0
    EXPECT_EQ(bench.Write(0x10C4, 13), 3);    // the heater-current alarm is alarm 1 only
    bench.sim.SetTemperature(1, 130.0);
    bench.Run(1);
    EXPECT_EQ(bench.sim.Holding(0x4630) & 0x12, 0x02);  // alarm 2 on, alarm 1 quiet
    EXPECT_EQ(bench.sim.Holding(0x4634), 0);            // no lamps for a missing channel

    Bench eight(Layout(8));  // with group B, slot 5 is channel 5's own alarm 1
    ASSERT_EQ(eight.Write(0x10D8, 0), 0);
    ASSERT_EQ(eight.Write(0x10C4, 6), 0);
    ASSERT_EQ(eight.Write(0x1084, 1200), 0);
    eight.sim.SetTemperature(1, 130.0);
    eight.Run(1);
    EXPECT_EQ(eight.sim.Holding(0x4630) & 0x02, 0);
}

}  // namespace
