// A controller that stops answering: its values turn grey, the status line says since when it has not
// answered, and when it answers again the window looks exactly as designed. After a disconnect every
// value is grey. The picture of the stale window goes to KRV_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <csignal>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "model/pv_log_listener.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

// 115200 8N1 RTU: a lost reply costs one timer tick, so the controller's silence shows within a second.
const QStringList kRtuFast = {"--settings", "355"};

bool Greyed(AppFixture& f, const char* name) {
    QWidget* w = f.MainHost().Find(QString::fromLatin1(name));
    return w && w->graphicsEffect() != nullptr;
}

// Connected at 115200 8N1 RTU, the parameters read once.
class StaleDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Start(kRtuFast));
        f.SetLinkBar(6, 1, 0, 0, false, 1);
        ASSERT_TRUE(f.Connect());
        ASSERT_TRUE(f.WaitParamsRead());
    }
    AppFixture f;
};

TEST_F(StaleDisplay, ASilentControllerGreysItsValuesSaysSinceWhenAndComesBackAsDesigned) {
    const char* const kValues[] = {"PV1", "SV3", "CH2Out1", "LEDPL1", "InputSV1", "PB2", "RUN1"};
    for (const char* name : kValues)
        EXPECT_FALSE(Greyed(f, name)) << name << " is live and looks as designed";
    EXPECT_FALSE(f.MainHost().Find("ConnectStatus")->toolTip().isEmpty());

    ASSERT_EQ(::kill(static_cast<pid_t>(f.sim.Pid()), SIGSTOP), 0);
    EXPECT_TRUE(WaitFor([&] { return Greyed(f, "PV1"); }, 5000));
    for (const char* name : kValues)
        EXPECT_TRUE(Greyed(f, name)) << name;
    const QString told = f.app->Main().Status().Message();
    EXPECT_TRUE(told.contains(QStringLiteral("没有回应"))) << told.toStdString();
    const QString dir = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        RunFor(300);
        EXPECT_TRUE(
            f.app->Main().Window()->window()->grab().save(dir + QStringLiteral("/stale-display.png")));
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(f.sim.Pid()), SIGCONT), 0);
    EXPECT_TRUE(WaitFor([&] { return !Greyed(f, "PV1") && !Greyed(f, "InputSV1"); }, 5000));
    for (const char* name : kValues)
        EXPECT_FALSE(Greyed(f, name)) << name;

    f.app->Link().StartBtClick();  // disconnect: what stays on screen is the last connection's
    ASSERT_FALSE(f.State().link.bConnected);
    for (const char* name : kValues)
        EXPECT_TRUE(Greyed(f, name)) << name;
}

// A listener that logs the measured values: this one line subscribes it.
TEST(ModelListeners, APvLogTakesOneLineOfWiringAndAgreesWithTheWindow) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kRtuFast));
    f.SetLinkBar(6, 1, 0, 0, false, 1);
    // Painted as each block comes, so that the window can be read at the end of every pass (paced, the
    // window may still show the pass before for up to 50 ms).
    f.app->LiveDisplay().SetPaintInterval(0);
    QStringList lines;
    QStringList window;
    PvLogListener log([&](const QString& line) {
        lines << line;
        QStringList shown;
        for (int c = 1; c <= 8; ++c)
            shown << QStringLiteral("PV%1=%2").arg(c).arg(f.Main().Text(QStringLiteral("PV%1").arg(c)));
        window << shown.join(QLatin1Char(' '));
    });
    f.State().model.AddListener(&log);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(WaitFor([&] { return lines.size() >= 3; }, 5000));
    f.State().model.RemoveListener(&log);
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_TRUE(lines[i].endsWith(window[i])) << "the log and the window show the same pass";
        EXPECT_EQ(lines[i].count(QStringLiteral("PV")), 8);
    }
}

// The silence told on the status line belongs to that connection: after a disconnect and a new
// connection to a controller that answers, the line must not go on saying it does not.
TEST_F(StaleDisplay, TheSilenceToldIsTakenBackWhenTheNextConnectionIsAnswered) {
    ASSERT_EQ(::kill(static_cast<pid_t>(f.sim.Pid()), SIGSTOP), 0);
    ASSERT_TRUE(
        WaitFor([&] { return f.app->Main().Status().Message().contains(QStringLiteral("没有回应")); }, 5000));
    f.app->Link().StartBtClick();  // the operator disconnects
    ASSERT_EQ(::kill(static_cast<pid_t>(f.sim.Pid()), SIGCONT), 0);
    ASSERT_TRUE(f.Reconnect());
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_TRUE(WaitFor(
        [&] { return f.app->Main().Status().Message().contains(QStringLiteral("控制器又有回应了")); }, 5000))
        << f.app->Main().Status().Message().toStdString();
}

}  // namespace
}  // namespace krv::test

namespace krv::test {
namespace {

// The most common first connection that goes wrong: a station address (or baud rate) the controller
// does not answer. Nothing was ever fresh, so no value turns stale; the status line must still say
// that the controller does not answer.
TEST(NeverAnswered, TheStatusLineSaysTheControllerDoesNotAnswerOnEachConnection) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kRtuFast));
    f.SetLinkBar(6, 1, 0, 0, false, 5);  // the simulator is station 1
    f.app->Link().StartBtClick();
    ASSERT_TRUE(f.State().link.bConnected);
    EXPECT_TRUE(
        WaitFor([&] { return f.app->Main().Status().Message().contains(QStringLiteral("没有回应")); }, 15000))
        << f.app->Main().Status().Message().toStdString();
    EXPECT_EQ(f.State().link.iRepliesAccepted, 0);

    // Disconnected, another message takes the line; the next connection, still unanswered, is told too.
    f.app->Link().StartBtClick();
    ASSERT_FALSE(f.State().link.bConnected);
    f.MainWindow().Click("ProgramBt");
    Operator(f.app->ProgDialog()).Click("ReadSBt");
    ASSERT_TRUE(f.app->Main().Status().Message().contains(QStringLiteral("通讯未连接")))
        << f.app->Main().Status().Message().toStdString();
    f.app->Link().StartBtClick();
    ASSERT_TRUE(f.State().link.bConnected);
    EXPECT_TRUE(
        WaitFor([&] { return f.app->Main().Status().Message().contains(QStringLiteral("没有回应")); }, 15000))
        << f.app->Main().Status().Message().toStdString();
}

}  // namespace
}  // namespace krv::test
