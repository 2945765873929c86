// The operator's entries against the simulator: parameter entries and mode panels, a value the
// controller refuses, the controller's own communication settings, the unlock entry with its reduced
// view, and the password dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>

#include "app_fixture.h"
#include "link/serial_link.h"

namespace krv::test {
namespace {

const QStringList kAscii = {"--settings", "321"};  // 38400 8N1 ASCII, address 1

void LinkBarAscii(AppFixture& f) {
    f.SetLinkBar(4, 1, 0, 0, true, 1);
}

bool StartAndConnect(AppFixture& f, const QStringList& simOptions = kAscii) {
    if (!f.Start(simOptions)) return false;
    LinkBarAscii(f);
    return f.Connect() && f.WaitParamsRead();
}

bool Sent(AppFixture& f) {
    return WaitFor([&] { return !f.State().writes.Pending(); }, 3000);
}

bool FormShown(FormHost& form) {
    return form.Fields().IsVisible(form.Name());
}

// The writes the simulator received, as "reg value" in hex (code values masked as "****").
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

// Until the password block has been read to its end after the last write.
bool PasswordsRead(AppFixture& f, int timeoutMs = 15000) {
    return WaitFor([&] { return !f.State().writes.Pending() && !f.State().poll.bScanPassword; }, timeoutMs);
}

// Registers of the read requests in the frame log, in order, from the first line that contains marker.
QList<int> ReadsAfter(const QStringList& log, const QString& marker) {
    static const QRegularExpression read(QStringLiteral(" rx \\w+ 01 03 ([0-9A-F]{2}) ([0-9A-F]{2}) "));
    QList<int> regs;
    bool started = false;
    for (const QString& line : log) {
        if (!started) {
            started = line.contains(marker);
            continue;
        }
        const auto m = read.match(line);
        if (m.hasMatch()) regs << (m.captured(1).toInt(nullptr, 16) << 8 | m.captured(2).toInt(nullptr, 16));
    }
    return regs;
}

TEST(EntriesE2E, SetValuePidAlarmModeMethodAndOutputModesReachTheControllerAndComeBack) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    Operator op = f.MainWindow();
    WindowFields& w = f.Main();

    // Typed with a digit more than the field has: what comes back is what the controller holds.
    struct Entry {
        const char* field;
        const char* typed;
        const char* held;
    };
    const Entry entries[] = {
        {"InputSV1", "123.45", "123.4"}, {"PB1", "12.34", "12.3"}, {"TI2", "99.9", "99"}};
    for (const Entry& e : entries) {
        // The field keeps the typed text until the controller's comes: every text it shows on the way
        // is the one or the other, never the value from before the entry.
        op.Enter(e.field, e.typed);
        QStringList shown;
        const auto note = [&] {
            const QString text = w.Text(e.field);
            if (shown.isEmpty() || shown.last() != text) shown << text;
        };
        EXPECT_TRUE(WaitFor(
            [&] {
                note();
                return !f.State().writes.Pending();
            },
            3000))
            << e.field;
        ASSERT_TRUE(WaitFor(
            [&] {
                note();
                return f.WaitParamsRead(0);
            },
            10000));
        note();
        EXPECT_EQ(shown, (QStringList{e.typed, e.held})) << e.field;
    }
    op.Choose("ALM1Mode3", 3);
    ASSERT_TRUE(Sent(f));
    op.Click("ONF2");
    ASSERT_TRUE(Sent(f));
    op.Click("COOL3");
    ASSERT_TRUE(Sent(f));
    op.Click("HEAT4");  // lit already: output 1 of channel 4 is switched off
    ASSERT_TRUE(Sent(f));
    op.Click("HEAT25");
    ASSERT_TRUE(Sent(f));
    ASSERT_TRUE(f.WaitParamsRead());

    // The same window and a fresh one show the controller's values alike.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "after the entries" : "a fresh program");
        Operator now = f.MainWindow();
        WindowFields& fields = f.Main();
        for (const Entry& e : entries)
            EXPECT_EQ(fields.Text(e.field), e.held);
        EXPECT_EQ(fields.SelectedIndex("ALM1Mode3"), 3);
        EXPECT_TRUE(now.Lit("ONF2", colour::kPurple));
        EXPECT_TRUE(now.Dark("PID2"));
        EXPECT_TRUE(now.Shown("HystPL2"));  // on/off control: hysteresis instead of PID terms
        EXPECT_FALSE(now.Shown("PIDPL2"));
        EXPECT_TRUE(now.Lit("COOL3", colour::kNavy));
        EXPECT_TRUE(now.Dark("HEAT3"));
        for (const char* panel : {"HEAT4", "COOL4", "LIN4"})
            EXPECT_TRUE(now.Dark(panel)) << panel;
        EXPECT_TRUE(now.Lit("HEAT25", colour::kRed));
        EXPECT_TRUE(now.Dark("ALM5"));
        EXPECT_TRUE(now.Shown("CH5Out2"));  // output 2 heats: its bar is back
        if (run == 0) {
            f.RestartApp();
            LinkBarAscii(f);
            ASSERT_TRUE(f.Connect());
            ASSERT_TRUE(f.WaitParamsRead());
        }
    }
    EXPECT_EQ(f.State().link.iRepliesRefused, 0);
}

TEST(EntriesE2E, AValueTheControllerRefusesGivesWayToTheOneItHolds) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    Operator op = f.MainWindow();
    ASSERT_EQ(f.Main().Text("InputSV1"), "100.0");
    const long accepted = f.State().link.iRepliesAccepted;

    op.Enter("InputSV1", "2000");  // above the input range's upper limit of 1370.0
    ASSERT_TRUE(Sent(f));
    EXPECT_TRUE(WaitFor([&] { return f.Main().Text("InputSV1") == "100.0"; }, 5000))
        << f.Main().Text("InputSV1");
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
    EXPECT_TRUE(f.State().link.bConnected);

    // The poll goes on, and the next entry is taken and read back, wherever the pass that the refusal
    // began stands when it goes out.
    op.Enter("InputSV1", "200");
    ASSERT_TRUE(Sent(f));
    EXPECT_TRUE(WaitFor([&] { return f.Main().Text("InputSV1") == "200.0"; }, 5000))
        << f.Main().Text("InputSV1");
    EXPECT_GT(f.State().link.iRepliesAccepted, accepted + 36);
}

TEST(EntriesE2E, NewCommunicationSettingsTakeEffectOnBothSidesAfterTheAcknowledgement) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f, kAscii + QStringList{"--log"}));
    Operator op = f.MainWindow();
    op.Click("CommSetupBt");
    FormHost& comm = f.app->CommDialog();
    ASSERT_TRUE(FormShown(comm));

    // RTU, 115200, no parity, 8 data bits, 1 stop bit, address 17.
    Operator dialog(comm);
    dialog.Choose("ComBaudRate", 6);
    dialog.Choose("ComParity", 0);
    dialog.Choose("ModBus", 1);
    EXPECT_EQ(comm.Fields().SelectedIndex("ComBitLen"), 1) << "RTU takes 8 data bits";
    dialog.Choose("ComStopBit", 0);
    comm.Fields().SetSpinValue("ComAddr", 17);
    dialog.Click("OKBt1");

    // The file holds the new word at once; the link bar waits for the controller.
    constexpr int kWord = 17 * 256 + 6 * 16 + 2 + 1;
    EXPECT_EQ(f.WorkFileLine("SETHVX.$$$"), QString::number(kWord));
    EXPECT_FALSE(FormShown(comm));
    WindowFields& w = f.Main();
    EXPECT_EQ(w.SelectedIndex("ComBaudrate"), 4);
    EXPECT_TRUE(w.IsChecked("ComProtocol"));

    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    // The caption follows the port's closing, which comes as its own event.
    EXPECT_TRUE(WaitFor([&] { return w.Text("StartBt") == "通讯连接"; }, 3000))
        << w.Text("StartBt").toStdString();
    EXPECT_EQ(w.SelectedIndex("ComBaudrate"), 6);
    EXPECT_EQ(w.SelectedIndex("ComDataLen"), 1);
    EXPECT_EQ(w.SelectedIndex("ComParity"), 0);
    EXPECT_EQ(w.SelectedIndex("ComStopBit"), 0);
    EXPECT_EQ(w.SpinValue("ComAddr"), 17);
    EXPECT_FALSE(w.IsChecked("ComProtocol"));
    const QString ack = QString::asprintf("tx ASCII 01 06 48 20 %02X %02X", kWord >> 8, kWord & 0xFF);
    EXPECT_EQ(f.sim.LogLines().filter(ack).size(), 1) << ack.toStdString();

    // Reconnected with what the link bar now shows, the controller answers in its new settings.
    const long refused = f.State().link.iRepliesRefused;
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_EQ(w.Text("Version"), "1.90");
    EXPECT_EQ(w.Text("InputSV1"), "100.0");
    EXPECT_EQ(f.State().link.iRepliesRefused, refused);
    EXPECT_FALSE(f.sim.LogLines().filter(QStringLiteral("rx RTU 11 03 47 F1 00 01")).isEmpty());
}

TEST(EntriesE2E, LevelTwoUnlockShowsTheReducedViewWithItsShorterPoll) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f, kAscii + QStringList{"--log"}));
    Operator op = f.MainWindow();
    WindowFields& w = f.Main();

    op.Click("SecretSetupBt");
    ASSERT_TRUE(op.Shown("LockPassword"));
    op.Enter("LockPassword", "33333");  // level 3, whose code grants access level 2
    EXPECT_FALSE(op.Shown("LockPassword"));
    EXPECT_TRUE(op.Shown("SecretSetupBt"));
    ASSERT_TRUE(WaitFor([&] { return w.Text("LevelBt") == "阶层_2"; }, 5000)) << w.Text("LevelBt");
    EXPECT_TRUE(WaitFor([&] { return FormShown(f.app->SecretDialog()); }, 3000)) << "the lock reads open";

    for (const char* region : {"OPBox", "InputBox", "CtrlBox", "ALMBox", "CommSetupBt"})
        EXPECT_FALSE(op.Shown(region)) << region;
    EXPECT_TRUE(op.Shown("LevelBox"));
    EXPECT_TRUE(op.Shown("LevelRUNLb"));
    for (int c = 1; c <= 8; ++c) {
        EXPECT_TRUE(op.Shown(QStringLiteral("LevelProgPL%1").arg(c))) << c;
        EXPECT_TRUE(op.Shown(QStringLiteral("LevelAT%1").arg(c))) << c;
    }
    ASSERT_TRUE(f.WaitParamsRead());

    // The poll step of every read the program puts on the line, from here on.
    QList<int> steps;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.request.function == 3) steps << f.State().poll.iScanStep;
    });

    // The reduced view's run panels stop channel 1; the controller's state comes back into them.
    op.Click("LevelSTOP1");
    EXPECT_TRUE(op.Lit("LevelSTOP1", colour::kGreen));
    EXPECT_TRUE(op.Dark("LevelRUN1"));
    ASSERT_TRUE(Sent(f));
    ASSERT_TRUE(f.WaitParamsRead());
    ASSERT_TRUE(WaitFor([&] { return steps.count(0) >= 3; }, 3000));
    EXPECT_TRUE(op.Lit("LevelSTOP1", colour::kGreen));
    EXPECT_EQ(f.State().params.RunState[1], 0);
    // The run-state group is the reduced view's while it stands: the full view's panels keep their look.
    EXPECT_TRUE(op.Lit("RUN1", colour::kMaroon));
    EXPECT_TRUE(op.Dark("STOP1"));

    // The write brings one reading of the reduced view's parameters: run state, tuning, set value.
    QList<int> beyondLive;
    for (int step : steps) {
        if (step > 6) beyondLive << step;
    }
    EXPECT_EQ(beyondLive, (QList<int>{12, 41, 42}));
    // On the line, after the controller took the write: the live block and those three blocks only.
    const QList<int> reads = ReadsAfter(f.sim.LogLines(), QStringLiteral("tx ASCII 01 06 10 D8 00 00"));
    ASSERT_FALSE(reads.isEmpty());
    const QList<int> allowed = {0x4700, 0x4708, 0x4610, 0x4600, 0x4770, 0x4778, 0x4630,
                                0x4826, 0x481E, 0x4618, 0x4608, 0x4644, 0x47D8, 0x47E0};
    for (int reg : reads)
        EXPECT_TRUE(allowed.contains(reg)) << std::hex << reg;
    EXPECT_EQ(reads.count(0x47D8), 1);
    EXPECT_EQ(reads.count(0x47E0), 1);
}

TEST(EntriesE2E, PasswordDialogChangesALevelsCodeThroughTheController) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    Operator op = f.MainWindow();
    FormHost& secret = f.app->SecretDialog();
    Operator dialog(secret);
    WindowFields& d = secret.Fields();

    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "11111");  // level 1: full access
    ASSERT_TRUE(WaitFor([&] { return FormShown(secret) && d.Text("Secret_Code8") == "8888"; }, 5000));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(d.Text(QStringLiteral("Secret_Code%1").arg(n)), QString(4, QChar('0' + n))) << n;
    EXPECT_FALSE(dialog.Shown("CheckSecret"));
    EXPECT_EQ(f.Main().Text("LevelBt"), "阶层_0");

    // Level index 2 (password level 3) gets 5555: the controller asks for it once more, then takes it.
    dialog.Enter("ChangeSecret", "25555");
    ASSERT_TRUE(WaitFor([&] { return dialog.Shown("CheckSecret"); }, 5000)) << "no confirmation asked";
    // At the operator's pace: the password block of this pass has been read to its end.
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bScanPassword && !f.State().writes.Pending(); }, 3000));
    EXPECT_EQ(d.Text("CheckSecret"), "");
    EXPECT_EQ(d.Text("Secret_Code3"), "3333");
    dialog.Enter("CheckSecret", "25555");
    ASSERT_TRUE(
        WaitFor([&] { return d.Text("Secret_Code3") == "5555" && !dialog.Shown("CheckSecret"); }, 5000))
        << d.Text("Secret_Code3");
    EXPECT_EQ(d.Text("ChangeSecretLb"), "变更密码");
    dialog.Click("CloseBt");
    EXPECT_FALSE(FormShown(secret));

    // The old code no longer opens level 3, the new one does (and grants access level 2).
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "33333");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bScanPassword && !f.State().writes.Pending(); }, 5000));
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_FALSE(FormShown(secret));
    EXPECT_EQ(f.Main().Text("LevelBt"), "阶层_0");
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "35555");
    EXPECT_TRUE(WaitFor([&] { return FormShown(secret); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return f.Main().Text("LevelBt") == "阶层_2"; }, 5000));
    // The codes are the block's last read, after the lock state that shows the dialog.
    EXPECT_TRUE(WaitFor([&] { return d.Text("Secret_Code3") == "5555"; }, 5000)) << d.Text("Secret_Code3");
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
}

// The controller holds a new code after its first entry and asks for it again; the same code a second
// time stores it. The acknowledgement of the first entry is lost on the line: the code is not sent
// again (that would store a code typed once), and the dialog asks for the confirmation as the
// controller does. The change-state read right after the unlock is late too.
TEST(EntriesE2E, ALostAcknowledgementOfANewCodeIsNotTakenAsItsConfirmation) {
    AppFixture f;
    // The first two requests that touch 0x4641: the read of step 8 after the unlock, and the code write.
    ASSERT_TRUE(StartAndConnect(
        f, kAscii + QStringList{"--log", "--late", "2500", "--late-reg", "0x4641", "--late-times", "2"}));
    Operator op = f.MainWindow();
    FormHost& secret = f.app->SecretDialog();
    WindowFields& d = secret.Fields();
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "11111");  // level 1, code 1111
    ASSERT_TRUE(WaitFor([&] { return FormShown(secret); }, 15000));
    ASSERT_TRUE(PasswordsRead(f));
    ASSERT_EQ(d.Text("Secret_Code1"), "1111");

    const qsizetype before = WritesReceived(f).size();
    Operator(secret).Enter("ChangeSecret", "2468");  // level 1's new code, typed once
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 15000));
    ASSERT_TRUE(PasswordsRead(f));
    const QStringList sent = WritesReceived(f).mid(before);
    EXPECT_EQ(sent.count(QStringLiteral("4641 ****")), 1) << sent.join(", ").toStdString();
    EXPECT_EQ(d.Text("Secret_Code1"), "1111") << "stored without the operator's confirmation";
    ASSERT_TRUE(d.IsVisible("CheckSecret")) << "the controller asks for the confirmation";
    // Confirmed by the operator, the code is stored.
    Operator(secret).Enter("CheckSecret", "2468");
    EXPECT_TRUE(WaitFor([&] { return d.Text("Secret_Code1") == "2468"; }, 15000)) << d.Text("Secret_Code1");
}

// The unlock goes through, but the one reply that says so (the lock state, step 10) comes too late and
// is lost. The password block is read again, and the dialog opens.
TEST(EntriesE2E, AnUnlockWhoseLockStateReadIsLostStillOpensTheDialog) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    bool frozen = false;
    const qint64 pid = f.sim.Pid();
    WatchSent watch(f, [&](const SentFrame& frame) {
        // The first read of the lock state: the simulator is held until its reply can only come late.
        if (frozen || frame.request.function != 3 || frame.request.reg != 0x4643) return;
        frozen = true;
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
        QTimer::singleShot(2300, [pid] { ::kill(static_cast<pid_t>(pid), SIGCONT); });
    });
    Operator op = f.MainWindow();
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "11111");  // level 1, code 1111: right
    ASSERT_TRUE(WaitFor([&] { return frozen; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return FormShown(f.app->SecretDialog()); }, 10000)) << "the lock is open";
    EXPECT_TRUE(PasswordsRead(f)) << "the password reads end";
}

}  // namespace
}  // namespace krv::test
