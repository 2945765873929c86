// The operator changes the controller's serial settings twice: the second OK comes while the first
// settings write is still on the line. The controller takes the first word and the connection ends, so
// the second is never sent; the settings file, the dialog and the link bar must then all hold the word
// the controller holds, or the next connection cannot reach it.
#include <gtest/gtest.h>

#include <QFile>

#include "app_fixture.h"
#include "link/comm_settings.h"
#include "soak_rig_fixture.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

constexpr int kAscii38400Address1 = 453;
constexpr int kAddress2 = 709;  // 453 with station address 2
constexpr int kAddress3 = 965;  // and 3

QByteArray FileOf(const SoakRig& rig) {
    QFile f(rig.SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("(no file)");
}

TEST(CommSettingsChange, ASecondOkWhileTheFirstWriteIsOutLeavesFileDialogAndBarWithTheControllersWord) {
    RigOptions options;
    options.settingsWord = kAscii38400Address1;
    SoakRig rig(options);
    {
        QFile seed(rig.SettingsFilePath());
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("453\r\n");
    }
    rig.PressConnect();
    rig.RunFor(5000);
    ASSERT_TRUE(rig.state.link.bConnected);

    rig.ChangeCommSettings(kAddress2);
    ASSERT_TRUE(rig.RunFor(5000, [&] {
        const Request r = ParseRequest(rig.state.link.TxFrame, true);
        return rig.state.link.bAwaitingReply && r.function == 6 && r.reg == 0x4820;
    }));
    rig.ChangeCommSettings(kAddress3);  // while the first write is on the line
    EXPECT_EQ(FileOf(rig), "965");
    ASSERT_TRUE(rig.RunFor(5000, [&] { return rig.hooks->settingsAcknowledged > 0; }));
    rig.RunFor(1000);

    ASSERT_EQ(rig.sim->Settings().Word(), kAddress2) << "the controller took the first word";
    EXPECT_FALSE(rig.state.link.bConnected);
    EXPECT_FALSE(rig.state.writes.Holds(WriteKind::CommSettings)) << "the second is not sent later";
    EXPECT_EQ(FileOf(rig), "709");
    EXPECT_EQ(rig.main.SpinValue(QStringLiteral("ComAddr")), 2);
    EXPECT_EQ(rig.commDialog.SpinValue(QStringLiteral("ComAddr")), 2);

    // The next connection speaks to the controller at its new address.
    rig.PressConnect();
    rig.RunFor(5000);
    ASSERT_TRUE(rig.state.link.bConnected);
    EXPECT_EQ(rig.state.link.iLinkHealth, 0);
}

// The dialog is modeless: while the settings word is on the line the operator opens it again, picks
// 9600 baud and closes it without OK. The controller took 38400, so that is what the bar must show.
TEST(CommSettingsChange, AtTheAcknowledgementTheBarTakesTheAcknowledgedWordNotChoicesNeverSent) {
    RigOptions options;
    options.settingsWord = kAscii38400Address1;
    SoakRig rig(options);
    rig.PressConnect();
    rig.RunFor(5000);
    ASSERT_TRUE(rig.state.link.bConnected);

    rig.ChangeCommSettings(kAddress2);
    ASSERT_TRUE(rig.RunFor(5000, [&] {
        const Request r = ParseRequest(rig.state.link.TxFrame, true);
        return rig.state.link.bAwaitingReply && r.function == 6 && r.reg == 0x4820;
    }));
    rig.commDialog.SelectEntry(QStringLiteral("ComBaudRate"), 2);  // 9600, and no OK
    rig.commDialog.SetSpinValue(QStringLiteral("ComAddr"), 7);
    ASSERT_TRUE(rig.RunFor(5000, [&] { return rig.hooks->settingsAcknowledged > 0; }));
    rig.RunFor(1000);

    ASSERT_EQ(rig.sim->Settings().Word(), kAddress2);
    EXPECT_EQ(FileOf(rig), "709");
    for (RecordFields* fields : {&rig.main, &rig.commDialog})
        EXPECT_EQ(fields->SpinValue(QStringLiteral("ComAddr")), 2);
    EXPECT_EQ(rig.main.SelectedIndex(QStringLiteral("ComBaudrate")), 4);
    EXPECT_EQ(rig.commDialog.SelectedIndex(QStringLiteral("ComBaudRate")), 4);

    rig.PressConnect();
    rig.RunFor(5000);
    ASSERT_TRUE(rig.state.link.bConnected);
    EXPECT_EQ(rig.state.link.iLinkHealth, 0) << "the next connection reaches the controller";
}

// The controller takes the new word, but its acknowledgement comes after the time-out, and every retry
// at the old address goes unanswered. When the operator disconnects, file and bar go back to the old
// word, and the status line says which settings went out unconfirmed. A word dropped before it went out
// is not told so.
TEST(CommSettingsChange, AWordSentButNeverConfirmedIsToldWhenTheConnectionEnds) {
    RigOptions options;
    options.settingsWord = kAscii38400Address1;
    options.faults.lateRegister = 0x4820;
    options.faults.lateMs = 2500;
    options.faults.lateTimes = 1;
    SoakRig rig(options);
    {
        QFile seed(rig.SettingsFilePath());
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("453\r\n");
    }
    rig.PressConnect();
    rig.RunFor(5000);
    ASSERT_TRUE(rig.state.link.bConnected);

    rig.ChangeCommSettings(kAddress2);
    rig.RunFor(10000);
    ASSERT_EQ(rig.sim->Settings().Word(), kAddress2) << "the controller took the word";
    ASSERT_TRUE(rig.state.link.bConnected);
    ASSERT_TRUE(rig.state.writes.Holds(WriteKind::CommSettings)) << "still retried";
    rig.PressConnect();  // the operator gives up

    EXPECT_EQ(FileOf(rig), "453");
    EXPECT_EQ(rig.main.SpinValue(QStringLiteral("ComAddr")), 1);
    ASSERT_EQ(rig.notes.told.size(), 1) << rig.notes.told.join(" / ").toStdString();
    EXPECT_EQ(
        rig.notes.told[0],
        QStringLiteral("通讯设定 (位址 2, 38400 7E1 ASCII) 已送出, 控制器未确认; 控制器可能已改用这组设定: "
                       "若以通讯列的设定连不上, 请在通讯列选这组设定再连接"));

    // Connected again (to address 1, which the controller no longer answers), OK, and a disconnect
    // before the word goes out: nothing went out, nothing is told.
    rig.notes.told.clear();
    rig.PressConnect();
    rig.RunFor(100);
    ASSERT_TRUE(rig.state.link.bConnected);
    rig.ChangeCommSettings(kAddress3);
    ASSERT_FALSE(rig.state.writes.Begun());
    rig.PressConnect();
    EXPECT_EQ(FileOf(rig), "453");
    EXPECT_TRUE(rig.notes.told.isEmpty()) << rig.notes.told.join(" / ").toStdString();
}

// The whole program: the dialog, open while connected, stays open when the operator disconnects. OK
// then sends nothing at the next connection, leaves no file behind, and says why.
TEST(CommSettingsChange, OkWhileDisconnectedIsToldAndNothingGoesOutLater) {
    AppFixture f;
    ASSERT_TRUE(f.Start({QStringLiteral("--settings"), QStringLiteral("321")}));  // 38400 8N1 ASCII
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("CommSetupBt"));
    FormHost& comm = f.app->CommDialog();
    ASSERT_TRUE(comm.Fields().IsVisible(comm.Name()));
    f.app->Link().StartBtClick();
    ASSERT_FALSE(f.State().link.bConnected);

    comm.Fields().SetSpinValue(QStringLiteral("ComAddr"), 2);
    Operator(comm).Click(QStringLiteral("OKBt1"));
    EXPECT_TRUE(f.app->Main().Status().Message().endsWith(
        QStringLiteral("通讯设定 没有写入: 通讯未连接, 请先按 \"通讯连接\"")))
        << f.app->Main().Status().Message();
    EXPECT_TRUE(comm.Fields().IsVisible(comm.Name()));
    EXPECT_EQ(f.WorkFileLine(QStringLiteral("SETHVX.$$$")), QString());
    EXPECT_FALSE(f.State().writes.Pending());

    bool settingsSent = false;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.request.function == 6 && sent.request.reg == 0x4820) settingsSent = true;
    });
    ASSERT_TRUE(f.Connect());
    RunFor(500);
    EXPECT_FALSE(settingsSent);
    EXPECT_TRUE(f.State().link.bConnected);
}

// The operator changes the link bar's station address while connected (to look at another controller
// on the bus): the connection goes on with station 2, and the status line says the change waits for
// the next connection. The bar's own change at an acknowledged settings change is not told so.
TEST(CommSettingsChange, ALinkBarChangeWhileConnectedIsToldToWaitForTheNextConnection) {
    AppFixture f;
    ASSERT_TRUE(f.Start({QStringLiteral("--settings"), QStringLiteral("321")}));  // 38400 8N1 ASCII
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("CommSetupBt"));
    FormHost& comm = f.app->CommDialog();
    comm.Fields().SetSpinValue(QStringLiteral("ComAddr"), 2);  // the dialog's defaults: 7E1
    Operator(comm).Click(QStringLiteral("OKBt1"));
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    ASSERT_EQ(f.Main().SpinValue(QStringLiteral("ComAddr")), 2);
    EXPECT_FALSE(f.app->Main().Status().Message().contains(QStringLiteral("下次连接")))
        << f.app->Main().Status().Message();

    ASSERT_TRUE(f.Reconnect());
    int toOthers = 0;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.bytes.rfind(":02", 0) != 0) ++toOthers;
    });
    f.MainWindow().SetSpin(QStringLiteral("ComAddr"), 3);
    RunFor(500);
    EXPECT_TRUE(f.app->Main().Status().Message().endsWith(
        QStringLiteral("通讯列的改动在下次连接时才生效; 目前的连接仍用 COM1, 位址 2, 38400 7E1 ASCII")))
        << f.app->Main().Status().Message();
    EXPECT_EQ(toOthers, 0) << "the connection keeps its station";
    EXPECT_TRUE(f.MainHost().Find(QStringLiteral("ComAddr"))->isEnabled());
}

// The controller refuses the settings word: the status line names the settings it asked for and claims
// no value shown (no field shows the word); the connection stays, and the file has no word again.
TEST(CommSettingsChange, ARefusedWordIsToldWithTheSettingsItAskedFor) {
    AppFixture f;
    ASSERT_TRUE(f.Start({QStringLiteral("--settings"), QStringLiteral("321"),
                         QStringLiteral("--refuse-write"), QStringLiteral("0x4820")}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("CommSetupBt"));
    FormHost& comm = f.app->CommDialog();
    Operator dialog(comm);
    dialog.Choose(QStringLiteral("ComBitLen"), 1);
    dialog.Choose(QStringLiteral("ComParity"), 0);
    comm.Fields().SetSpinValue(QStringLiteral("ComAddr"), 2);
    dialog.Click(QStringLiteral("OKBt1"));
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Holds(WriteKind::CommSettings); }, 5000));
    RunFor(300);
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_EQ(f.WorkFileLine(QStringLiteral("SETHVX.$$$")), QString());
    EXPECT_TRUE(f.app->Main().Status().Message().endsWith(
        QStringLiteral("通讯设定 (位址 2, 38400 8N1 ASCII) 被控制器拒绝 (异常码 03: 数值不被接受)")))
        << f.app->Main().Status().Message();
}

}  // namespace
}  // namespace krv::test
