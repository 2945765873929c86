// The whole program polling the simulator over a pseudo-terminal.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "support/qt_warnings.h"

namespace krv::test {
namespace {

// The two sides of one link: simOptions starts the simulator and ascii sets the program's link
// bar, so both must name the same framing or the connection gets no usable answer.
struct Framing {
    const char* name;
    QStringList simOptions;
    bool ascii;
};

class PollsTheSimulator : public ::testing::TestWithParam<Framing> {};

TEST_P(PollsTheSimulator, VersionLiveValuesAndParametersWithNoRefusedReply) {
    AppFixture f;
    ASSERT_TRUE(f.Start(GetParam().simOptions));
    // 38400, 8 data bits, no parity, 1 stop bit: what a pty carries; the simulator checks baud and stop bits.
    f.SetLinkBar(4, 1, 0, 0, GetParam().ascii, 1);
    ASSERT_TRUE(f.Connect()) << f.prompts.Messages().join(",").toStdString();
    EXPECT_EQ(f.Main().Text("Version"), "1.90");
    // Live values appear, and a whole parameter pass completes.
    ASSERT_TRUE(
        WaitFor([&] { return !f.Main().Text("PV8").isEmpty() && !f.State().poll.bScanParams; }, 10000));
    for (int c = 1; c <= 8; ++c) {
        bool ok = false;
        f.Main().Text(QStringLiteral("PV%1").arg(c)).toDouble(&ok);
        EXPECT_TRUE(ok) << "PV" << c << " = " << f.Main().Text(QStringLiteral("PV%1").arg(c)).toStdString();
    }
    // The wait above could still succeed after a lost reply that was asked for again, so both
    // counters must be exactly zero.
    EXPECT_EQ(f.State().link.iRepliesRefused, 0);
    EXPECT_EQ(f.State().link.iTimeouts, 0);
    // A lower bound of 44, as live polling can go on past the first full pass.
    EXPECT_GE(f.State().link.iRepliesAccepted, 1 + 7 + 36) << "version, live block, parameter block";
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Framings, PollsTheSimulator,
                         ::testing::Values(Framing{"Ascii", {"--settings", "321"}, true},
                                           Framing{"Rtu", {"--settings", "323"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkE2E, WrongBaudRateGetsNoAnswerAndTheLampTurnsRed) {
    AppFixture f;
    ASSERT_TRUE(f.Start({"--settings", "321"}));
    // Only the first argument differs from the matching setup, 2 in place of 4.
    f.SetLinkBar(2, 1, 0, 0, true, 1);  // 9600 against a controller at 38400
    f.app->Link().StartBtClick();
    // Connected holds straight after the click, before any reply, so the wrong rate shows only
    // through the time-outs awaited next.
    ASSERT_TRUE(f.State().link.bConnected);
    ASSERT_TRUE(WaitFor([&] { return f.State().link.iTimeouts >= 1; }, 5000));
    EXPECT_EQ(f.State().link.iLinkHealth, 14);
    EXPECT_EQ(f.State().link.iRepliesAccepted, 0);
}

TEST(LinkE2E, SimulatorEndedMidPollEndsTheConnectionAndReconnectWorks) {
    // Declared before the fixture, so it is destroyed after it and still stands while the fixture
    // closes down.
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the far end went away
    AppFixture f;
    ASSERT_TRUE(f.Start({"--settings", "321"}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    f.sim.Stop();
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    // Comparing the whole list also fails on a repeated prompt.
    EXPECT_EQ(f.prompts.Messages(), QStringList{"通讯埠不存在"});
    EXPECT_EQ(f.Main().Text("StartBt"), "通讯连接");
    // The link bar is not set again, so the new simulator needs the same settings word as the
    // first.
    ASSERT_TRUE(f.StartSim({"--settings", "321"}));
    EXPECT_TRUE(f.Connect());
    EXPECT_EQ(f.Main().Text("StartBt"), "通讯不连接");
}

}  // namespace
}  // namespace krv::test
