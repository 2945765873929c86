// Why the port would not open or was lost, as the operator sees it with the whole program: the message
// box stays as it always was, and the system's reason is in the status line and the traffic monitor.
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>

#include "app_fixture.h"
#include "link/port_reason.h"
#include "link/serial_link.h"
#include "monitor/monitor_window.h"
#include "monitor/status_feed.h"
#include "monitor/traffic_monitor.h"
#include "support/qt_warnings.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

// What QtTest uses to deliver a key press through the shortcut map (exported by QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace krv::test {
namespace {

TEST(MonitorPortE2E, ControllerGoneWhileOpenAndThenNotThereAtConnect) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost terminal
    AppFixture f;
    ASSERT_TRUE(f.Start());
    f.app->MonitorView().show();
    ASSERT_TRUE(f.Connect());
    const StatusLine& status = f.app->Main().Status();

    // The simulator ends: its terminal and the link to it go away under the open port.
    f.sim.Stop();
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    const QString lost = f.simPath + QStringLiteral(" 在通讯中被移除 (设备被拔出或关闭)");
    EXPECT_TRUE(status.Message().endsWith(lost)) << status.Message().toStdString();
    EXPECT_EQ(f.app->Monitor().LastPortProblem(), lost);
    f.app->MonitorView().Refresh();
    EXPECT_TRUE(f.app->MonitorView().StatisticsText().contains(lost));
    // In the table: the port's row, and the request it cut off marked as such.
    const TrafficModel& model = f.app->MonitorView().Model();
    int portRow = -1;
    for (int row = model.rowCount() - 1; row >= 0 && portRow < 0; --row)
        if (model.Record(row) && model.Record(row)->direction == FrameDirection::Port) portRow = row;
    ASSERT_GE(portRow, 1);
    EXPECT_EQ(model.index(portRow, TrafficModel::MeaningColumn).data().toString(), lost);
    const FrameRecord* cut = model.Record(portRow - 1);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->direction, FrameDirection::Sent);
    EXPECT_EQ(cut->outcome, FrameOutcome::Cancelled);

    // Connecting again with nothing there: the same box, and why.
    f.prompts.log.clear();
    f.app->Link().StartBtClick();
    EXPECT_FALSE(f.State().link.bConnected);
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    EXPECT_TRUE(status.Message().endsWith(f.simPath + QStringLiteral(" 不存在: 设备没有接上或路径有误")))
        << status.Message().toStdString();

    // The controller back: the connection starts its statistics afresh and the old reason is gone.
    ASSERT_TRUE(f.StartSim({}));
    ASSERT_TRUE(f.Connect());
    EXPECT_TRUE(status.Message().isEmpty()) << status.Message().toStdString();
    EXPECT_TRUE(f.app->Monitor().LastPortProblem().isEmpty());
    EXPECT_LT(f.app->Monitor().Statistics().Transactions(), 200);
}

// Another program has the terminal open and reads it (a forgotten cat, a terminal program that takes no
// lock, ModemManager probing a new adapter): the connection is made, but the replies go to it. The
// status line and the monitor name it at the connect, and the silence it causes names it again.
TEST(MonitorPortE2E, AnotherProgramReadingTheDeviceIsNamedAtTheConnectAndWithTheSilence) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    QProcess reader;
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.start(QStringLiteral("cat"), {f.simPath});
    ASSERT_TRUE(reader.waitForStarted());
    const QString cat = QStringLiteral("cat (%1)").arg(reader.processId());
    ASSERT_TRUE(WaitFor([&] { return DeviceHolders(f.simPath).contains(cat); }, 3000));

    f.app->Link().StartBtClick();
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(QLatin1Char('/'));
    const StatusLine& status = f.app->Main().Status();
    const QString named = f.simPath + QStringLiteral(" 也被其他程序打开: ") + cat +
                          QStringLiteral("，它的读取会取走控制器的回复");
    EXPECT_TRUE(status.Message().endsWith(named)) << status.Message();
    EXPECT_EQ(f.app->Monitor().LastPortProblem(), named);
    ASSERT_TRUE(WaitFor([&] { return status.Message().contains(QStringLiteral("没有回应")); }, 15000))
        << status.Message();
    EXPECT_TRUE(status.Message().endsWith(named)) << status.Message();

    // Without it the next connection is answered, and nobody else is named.
    EndProcess(reader);
    f.app->Link().StartBtClick();
    ASSERT_FALSE(f.State().link.bConnected);
    ASSERT_TRUE(f.Connect());
    EXPECT_FALSE(status.Message().contains(QStringLiteral("cat"))) << status.Message();
    EXPECT_TRUE(f.app->Monitor().LastPortProblem().isEmpty());
}

// The port's reason takes the room it needs in the status line, and the link's statistics beside it
// the rest, in either language, in the window at its designed width.
TEST(MonitorPortE2E, ThePortsReasonIsReadWholeBesideTheLinkNote) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        AppFixture f;
        QFile ini(f.ConfigDir() + QStringLiteral("/krvset.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[ui]\nLanguage=") + language + "\n");
        ini.close();
        ASSERT_TRUE(f.Start());
        QWidget* window = f.app->Main().Window();
        window->setWindowState(Qt::WindowNoState);
        window->resize(TMainProg::kClientWidth, window->height());
        ASSERT_TRUE(f.Connect());
        const StatusLine& status = f.app->Main().Status();
        // Statistics of a few thousand transactions, as after a while of polling.
        ASSERT_TRUE(WaitFor([&] { return f.app->Monitor().Statistics().Transactions() > 1000; }, 20000));
        RunFor(StatusFeed::kRefreshMs + 100);
        f.sim.Stop();
        ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
        RunFor(100);
        auto* message = status.findChild<QLabel*>(QStringLiteral("StatusMessage"));
        auto* note = status.findChild<QLabel*>(QStringLiteral("StatusLinkNote"));
        ASSERT_TRUE(message && note);
        ASSERT_TRUE(message->text().contains(f.simPath)) << message->text();
        ASSERT_FALSE(note->text().isEmpty());
        EXPECT_EQ(window->width(), TMainProg::kClientWidth);
        EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), message->contentsRect().width())
            << message->text();
        EXPECT_GT(note->width(), 0);
    }
}

TEST(MonitorPortE2E, MonitorButtonAndCtrlMOpenTheWindow) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    MonitorWindow& window = f.app->MonitorView();
    EXPECT_FALSE(window.isVisible());
    f.MainWindow().Click(QStringLiteral("MonitorBt"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("通讯监视"));
    window.hide();
    // Ctrl+M pressed in the main window, through the shortcut map as a real key press goes.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(f.app->Main().Window(), 0, Qt::Key_M, Qt::ControlModifier,
                                             QString(), false, 1));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace krv::test
