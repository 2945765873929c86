// The calibration dialog against the simulator: opened by the hidden code field, its values read, offset,
// gain, output inversion and option bits written through the unlock code, an adjustment command, and
// the power reset, factory restore and password reset with what follows them.
#include <gtest/gtest.h>

#include <QFile>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "support/write_view.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

const QStringList kAscii = {"--settings", "321"};  // 38400 8N1 ASCII, address 1

FormHost& Tune(AppFixture& f) {
    return f.app->TuneDialog();
}

bool TuneShown(AppFixture& f) {
    return Tune(f).Fields().IsVisible(Tune(f).Name());
}

// The operator double-clicks the version and types the open code, one key at a time.
void TypeCode(AppFixture& f, const QString& code) {
    Operator op = f.MainWindow();
    op.DoubleClick("Version");
    for (int n = 1; n <= code.size(); ++n)
        op.Type("Password", code.left(n));
}

bool Sent(AppFixture& f) {
    return WaitFor([&] { return !f.State().writes.Pending(); }, 3000);
}

// Until the calibration block has been read again after the last write.
bool CalibrationRead(AppFixture& f) {
    return Sent(f) &&
           WaitFor([&] { return !f.State().poll.bScanCalib && f.State().poll.iScanStep <= 6; }, 5000);
}

// The writes the simulator received, as "reg value" in hex, code values masked as "****".
QStringList WritesReceived(AppFixture& f) {
    QStringList writes;
    for (const QString& line : f.sim.LogLines()) {
        const int at = line.indexOf(QLatin1String(" rx ASCII 01 06 "));
        if (at < 0) continue;
        const QStringList b = line.mid(at + 16).split(QLatin1Char(' '));
        if (b.size() == 4) writes << b[0] + b[1] + QLatin1Char(' ') + b[2] + b[3];
    }
    return writes;
}

void WriteWorkFile(AppFixture& f, const QString& name, const QByteArray& line) {
    QFile file(f.WorkDir() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(line + "\r\n");
}

TEST(CalibrationE2E, ValuesAndOptionBitsGoThroughTheUnlockCodeAndComeBack) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--log", "--adjust-ms", "200"}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    WindowFields& t = Tune(f).Fields();
    // Read at the first pass, while the dialog is still hidden.
    EXPECT_EQ(t.Text("TCAOffset"), "0");
    EXPECT_EQ(t.Text("OUTINVERT"), "0000");

    TypeCode(f, "VQN");
    ASSERT_TRUE(TuneShown(f));
    Operator op = f.MainWindow();
    EXPECT_TRUE(op.Shown("VersionPL"));
    EXPECT_FALSE(op.Shown("PasswordPL"));
    EXPECT_EQ(f.Main().Text("Password"), "");

    // Typed beyond the field's decimals; the controller keeps what the entry gives.
    Operator tune(Tune(f));
    struct Entry {
        const char* edit;
        const char* typed;
        const char* held;
        const char* write;
    };
    const Entry entries[] = {{"TCAOffset", "12.7", "12", "4811 000C"},
                             {"TCAGain", "-1.55", "-1.5", "4812 FFF1"},
                             {"RTDBGain", "0.25", "0.2", "481A 0002"},
                             {"OUTINVERT", "1a", "1A00", "4821 1A00"}};
    for (const Entry& e : entries) {
        const int before = WritesReceived(f).size();
        tune.Enter(e.edit, e.typed);
        ASSERT_TRUE(CalibrationRead(f)) << e.edit;
        EXPECT_EQ(t.Text(e.edit), e.held);
        EXPECT_EQ(WritesReceived(f).mid(before), (QStringList{"47F1 ****", e.write}));
    }

    // Option bits: PSAVE, then EVT; CT beside EVT is refused by the dialog and its box goes back.
    tune.Click("FuncCb4");
    ASSERT_TRUE(CalibrationRead(f));
    tune.Click("FuncCb2");
    ASSERT_TRUE(CalibrationRead(f));
    EXPECT_EQ(f.State().tune.iFuncOptions, 10);
    tune.Click("FuncCb3");
    EXPECT_TRUE(t.IsChecked("FuncCb3"));
    ASSERT_TRUE(CalibrationRead(f));
    EXPECT_EQ(f.State().tune.iFuncOptions, 10);
    EXPECT_FALSE(t.IsChecked("FuncCb3"));
    EXPECT_TRUE(t.IsChecked("FuncCb2"));
    EXPECT_TRUE(t.IsChecked("FuncCb4"));
    EXPECT_FALSE(t.IsChecked("FuncCb1"));
    EXPECT_EQ(WritesReceived(f).filter(QStringLiteral("4824 ")),
              (QStringList{"4824 0008", "4824 000A", "4824 000A"}));

    // The TC_A offset adjustment: the block is read until the controller reports it done.
    tune.Click("Button1");
    EXPECT_TRUE(f.State().tune.bTuneCmdPending);
    EXPECT_TRUE(WaitFor([&] { return t.Text("TCAOffset") == "3" && !f.State().tune.bTuneCmdPending; }, 5000))
        << t.Text("TCAOffset");
    EXPECT_TRUE(WaitFor([&] { return !f.State().poll.bScanCalib; }, 3000));

    // A main-window entry now goes out without the unlock code, and is read back as ever.
    const int before = WritesReceived(f).size();
    op.Enter("InputSV1", "77.77");
    ASSERT_TRUE(Sent(f));
    EXPECT_TRUE(WaitFor([&] { return f.Main().Text("InputSV1") == "77.7"; }, 5000))
        << f.Main().Text("InputSV1");
    EXPECT_EQ(WritesReceived(f).mid(before), QStringList{"1008 0309"});

    // The close code closes the dialog; the calibration values stay current all the same.
    TypeCode(f, "7286");
    EXPECT_FALSE(TuneShown(f));
    EXPECT_TRUE(op.Shown("VersionPL"));
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
}

// A calibration write the controller refuses: the status line names the setting that was not written,
// and the edit shows the controller's value, not the typed one. Refused at the value itself, and at
// the unlock code, as when the configured unlock code is not this controller's.
TEST(CalibrationE2E, ARefusedWriteLeavesTheControllersValueShownAndNamesTheSetting) {
    struct Case {
        const char* what;
        QStringList simOptions;
        const char* told;
    };
    const Case cases[] = {
        {"value refused", {"--refuse-write", "0x4811"}, "TC_A 补偿: 12 被控制器拒绝"},
        {"unlock code refused", {"--unlock-code", "0x1111"}, "TC_A 补偿: 12 未写入, 校正解锁码 被控制器拒绝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        ASSERT_TRUE(f.Start(kAscii + c.simOptions));
        f.SetLinkBar(4, 1, 0, 0, true, 1);
        ASSERT_TRUE(f.Connect());
        ASSERT_TRUE(f.WaitParamsRead());
        TypeCode(f, "VQN");
        ASSERT_TRUE(TuneShown(f));
        WindowFields& t = Tune(f).Fields();
        ASSERT_TRUE(CalibrationRead(f));
        ASSERT_EQ(t.Text("TCAOffset"), "0");

        Operator(Tune(f)).Enter("TCAOffset", "12");
        ASSERT_TRUE(Sent(f));
        ASSERT_TRUE(CalibrationRead(f));
        const QString told = f.app->Main().Status().Message();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told;
        EXPECT_EQ(t.Text("TCAOffset"), "0") << "the controller still holds 0";
    }
}

// Reads and uploads the pattern set through the editor; true when the upload ran to its end.
bool ReadAndUpload(AppFixture& f) {
    f.MainWindow().Click("ProgramBt");
    Operator editor(f.app->ProgDialog());
    editor.Click("ReadSBt");
    if (!WaitFor([&] { return !f.State().poll.bProgramRead; }, 10000)) return false;
    editor.Click("WrBt");
    if (!test::ProgramUpload(f.State().writes)) return false;
    return WaitFor([&] { return !test::ProgramUpload(f.State().writes) || !f.State().link.bConnected; },
                   20000) &&
           f.State().link.bConnected;
}

TEST(CalibrationE2E, PowerResetClosesLinkAndDialogThenAReconnectAndAnUploadRunUndisturbed) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--reset-ms", "200"}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    TypeCode(f, "VQN");
    ASSERT_TRUE(TuneShown(f));
    Operator op = f.MainWindow();
    op.DoubleClick("VersionPL");  // the code field open again when the reset comes
    ASSERT_TRUE(op.Shown("PasswordPL"));

    Operator(Tune(f)).Click("PowerRstBt");
    // The button is reset by the port-closed event, which comes after the link has closed.
    ASSERT_TRUE(WaitFor(
        [&] { return !f.State().link.bConnected && f.Main().Text("StartBt") == QStringLiteral("通讯连接"); },
        5000));
    EXPECT_FALSE(TuneShown(f));
    EXPECT_TRUE(op.Shown("VersionPL"));
    EXPECT_FALSE(op.Shown("PasswordPL"));
    EXPECT_EQ(f.WorkFileLine("SETHVX.$$$"), "") << "a power reset leaves the settings file alone";

    // The controller is silent while it restarts; the operator reconnects after it.
    RunFor(300);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_TRUE(ReadAndUpload(f)) << "upload words must not close the link again";
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_EQ(f.Main().Text("StartBt"), "通讯不连接");
    EXPECT_EQ(f.WorkFileLine("SETHVX.$$$"), "");
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(",");
}

TEST(CalibrationE2E, FactoryRestoreRewritesTheSettingsFileAndTheLinkBarAndEndsTheLink) {
    AppFixture f;
    // The controller was last given 38400 8N1 ASCII at address 1; the link bar starts with it.
    WriteWorkFile(f, "SETHVX.$$$", "321");
    ASSERT_TRUE(f.Start(kAscii));
    WindowFields& w = f.Main();
    ASSERT_EQ(w.SelectedIndex("ComDataLen"), 1);
    ASSERT_EQ(w.SelectedIndex("ComParity"), 0);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    Operator op = f.MainWindow();
    op.Enter("InputSV1", "222");
    ASSERT_TRUE(f.WaitParamsRead());
    ASSERT_EQ(w.Text("InputSV1"), "222.0");

    TypeCode(f, "VQN");
    ASSERT_TRUE(TuneShown(f));
    Operator(Tune(f)).Click("RestoreBt");
    ASSERT_TRUE(WaitFor([&] { return f.WorkFileLine("SETHVX.$$$") == "453"; }, 5000))
        << f.WorkFileLine("SETHVX.$$$");
    // The defaults: 38400, 7 data bits, even parity, 1 stop bit, ASCII, address 1.
    EXPECT_EQ(w.SelectedIndex("ComBaudrate"), 4);
    EXPECT_EQ(w.SelectedIndex("ComDataLen"), 0);
    EXPECT_EQ(w.SelectedIndex("ComParity"), 1);
    EXPECT_EQ(w.SelectedIndex("ComStopBit"), 0);
    EXPECT_EQ(w.SpinValue("ComAddr"), 1);
    EXPECT_TRUE(w.IsChecked("ComProtocol"));
    FormHost& comm = f.app->CommDialog();
    EXPECT_EQ(comm.Fields().SelectedIndex("ComBitLen"), 0);
    EXPECT_EQ(comm.Fields().SelectedIndex("ComParity"), 1);
    // The controller starts afresh: the connection ends, and the operator is told why.
    // The port-closed event puts the connect button back.
    EXPECT_TRUE(WaitFor([&] { return !f.State().link.bConnected && w.Text("StartBt") == "通讯连接"; }, 3000))
        << w.Text("StartBt");
    EXPECT_FALSE(TuneShown(f));
    EXPECT_TRUE(f.app->Main().Status().Message().contains("回复出厂设定值, 通讯已结束"))
        << f.app->Main().Status().Message();

    // With the defaults in the link bar (a pty carries 8N1 whatever is asked), the reconnect works and
    // shows the factory values; an upload then neither closes the link nor touches the settings file.
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_TRUE(WaitFor([&] { return w.Text("InputSV1") == "100.0"; }, 5000)) << w.Text("InputSV1");
    WriteWorkFile(f, "SETHVX.$$$", "4451");
    EXPECT_TRUE(ReadAndUpload(f));
    EXPECT_EQ(f.WorkFileLine("SETHVX.$$$"), "4451");
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(",");
}

// The password reset shares the restore's register: it leaves the settings file and the link bar as
// they are (the controller keeps its line settings) and ends the connection, saying so.
TEST(CalibrationE2E, PasswordResetKeepsTheSettingsFileAndLinkBarAndEndsTheLink) {
    AppFixture f;
    WriteWorkFile(f, "SETHVX.$$$", "321");
    ASSERT_TRUE(f.Start(kAscii));
    WindowFields& w = f.Main();
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    TypeCode(f, "VQN");
    ASSERT_TRUE(TuneShown(f));
    Operator(Tune(f)).Click("SecretRstBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    EXPECT_TRUE(f.app->Main().Status().Message().contains("控制器密码已重置, 通讯已结束"))
        << f.app->Main().Status().Message();
    EXPECT_EQ(f.WorkFileLine("SETHVX.$$$"), "321");
    EXPECT_EQ(w.SelectedIndex("ComDataLen"), 1);
    EXPECT_EQ(w.SelectedIndex("ComParity"), 0);
    EXPECT_FALSE(TuneShown(f));
    // The same link bar connects again.
    EXPECT_TRUE(f.Connect());
}

}  // namespace
}  // namespace krv::test
