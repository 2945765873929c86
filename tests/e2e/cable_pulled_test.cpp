// The cable pulled: the simulator process ends while the program polls, while a write is out and not yet
// answered, and while a program upload runs. The connection must end with "通讯埠不存在" (once), the window
// must go back to its disconnected look, nothing may claim a write that was not answered, and once the
// controller is back a new connection must work, without the cut-off write coming back in it.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "soak_simlog_fixture.h"
#include "support/qt_warnings.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

const QStringList kAscii = {"--settings", "325", "--log"};

// Connects at 38400 baud, ASCII, address 1; true once replies come in.
bool ConnectTo(AppFixture& f) {
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    return f.Connect(10000);
}

// The simulator goes away; the program notices on its own.
void PullCable(AppFixture& f) {
    f.sim.Stop();
    WaitFor([&] { return !f.State().link.bConnected; }, 5000);
    RunFor(1000);  // no storm of errors or messages afterwards
}

void ExpectDisconnectedLook(AppFixture& f) {
    EXPECT_FALSE(f.State().link.bConnected);
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    EXPECT_EQ(f.Main().Text(QStringLiteral("StartBt")), QStringLiteral("通讯连接"));
    EXPECT_FALSE(f.MainWindow().Shown(QStringLiteral("CH1Out1")));
}

bool WriteIsOut(AppFixture& f) {
    return f.Main().Text(QStringLiteral("ErrMessage")).startsWith(QStringLiteral("Write iScanStep"));
}

// Writes to reg in the simulator's log from line `from` on (the log runs on across restarts).
std::vector<LoggedWrite> WritesTo(AppFixture& f, int reg, qsizetype from = 0) {
    std::vector<LoggedWrite> out;
    for (const LoggedWrite& w : LoggedWrites(ParseSimLog(f.sim.LogLines().mid(from))))
        if (w.reg == reg) out.push_back(w);
    return out;
}

TEST(CablePulled, MidPoll) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii));
    ASSERT_TRUE(ConnectTo(f));
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bScanParams; }, 10000));
    PullCable(f);
    ExpectDisconnectedLook(f);

    ASSERT_TRUE(f.StartSim(kAscii));
    ASSERT_TRUE(f.Connect(10000));
    EXPECT_TRUE(WaitFor([&] { return !f.Main().Text(QStringLiteral("PV1")).isEmpty(); }, 10000));
    EXPECT_EQ(f.prompts.Messages().size(), 1);
}

// Every reply 1.5 s late (still inside the 2 s time-out), so a write can be caught out and unanswered.
const QStringList kSlow = kAscii + QStringList{"--late", "1500"};

TEST(CablePulled, MidWriteThePlainWriteIsNotClaimedAndNotSentLater) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    AppFixture f;
    ASSERT_TRUE(f.Start(kSlow));
    ASSERT_TRUE(ConnectTo(f));
    f.MainWindow().Enter(QStringLiteral("COEFF2"), QStringLiteral("1.5"));
    ASSERT_TRUE(WaitFor([&] { return WriteIsOut(f); }, 10000));
    PullCable(f);
    ExpectDisconnectedLook(f);
    EXPECT_EQ(f.Main().Text(QStringLiteral("COEFF2")), QStringLiteral("1.5"))
        << "the field keeps what was typed";

    // The controller comes back (with its own value); the window shows that, and the write never goes out.
    const qsizetype before = f.sim.LogLines().size();
    ASSERT_TRUE(f.StartSim(kAscii));
    ASSERT_TRUE(f.Connect(10000));
    ASSERT_TRUE(f.WaitParamsRead(20000));
    EXPECT_EQ(f.Main().Text(QStringLiteral("COEFF2")), QStringLiteral("1.00"));
    EXPECT_TRUE(WritesTo(f, 0x1051, before).empty());
}

TEST(CablePulled, MidWriteACutOffSettingsWriteDoesNotReplaceTheNextEntry) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    AppFixture f;
    ASSERT_TRUE(f.Start(kSlow));
    ASSERT_TRUE(ConnectTo(f));
    f.MainWindow().Click(QStringLiteral("CommSetupBt"));
    Operator dialog(f.app->CommDialog());
    dialog.Choose(QStringLiteral("ComBaudRate"), 3);
    dialog.Click(QStringLiteral("OKBt1"));
    ASSERT_TRUE(WaitFor([&] { return WriteIsOut(f); }, 10000));
    PullCable(f);
    ExpectDisconnectedLook(f);
    EXPECT_EQ(f.Main().SelectedIndex(QStringLiteral("ComBaudrate")), 4) << "the link bar did not take them";

    const qsizetype before = f.sim.LogLines().size();
    ASSERT_TRUE(f.StartSim(kAscii));
    ASSERT_TRUE(f.Connect(10000));
    f.MainWindow().Enter(QStringLiteral("COEFF2"), QStringLiteral("1.5"));
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 10000));
    ASSERT_TRUE(f.WaitParamsRead(20000));
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_EQ(f.Main().Text(QStringLiteral("COEFF2")), QStringLiteral("1.50"));
    const auto coeff = WritesTo(f, 0x1051, before);
    ASSERT_EQ(coeff.size(), 1u);
    EXPECT_TRUE(coeff[0].done);
    EXPECT_TRUE(WritesTo(f, 0x4820, before).empty())
        << "the cut-off settings write went out in the entry's place";
}

TEST(CablePulled, MidUploadTheUploadIsNotClaimedCompleteNorResumed) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    AppFixture f;
    // Every reply 0.2 s late, so the upload of 152 words takes half a minute.
    const QStringList slow = kAscii + QStringList{"--late", "200"};
    ASSERT_TRUE(f.Start(slow));
    ASSERT_TRUE(ConnectTo(f));
    f.MainWindow().Click(QStringLiteral("ProgramBt"));
    Operator editor(f.app->ProgDialog());
    editor.Click(QStringLiteral("ReadSBt"));
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 30000));
    for (int p = 0; p < 8; ++p)
        f.State().patterns.ProgExecCount[p] = 10 + p;
    editor.Click(QStringLiteral("WrBt"));
    ASSERT_TRUE(WaitFor([&] { return f.State().writes.UploadWordsSent() >= 12; }, 20000));
    const int sent = f.State().writes.UploadWordsSent();
    PullCable(f);
    ExpectDisconnectedLook(f);
    // The editor still shows an upload under way, short of its end.
    WindowFields& prog = f.app->ProgDialog().Fields();
    EXPECT_TRUE(editor.Shown(QStringLiteral("UpLoadBarP")));
    EXPECT_EQ(prog.Text(QStringLiteral("UpLoadLabelP")), QStringLiteral("写中"));
    EXPECT_LT(f.State().writes.UploadWordsSent(), 152);
    EXPECT_GE(f.State().writes.UploadWordsSent(), sent);

    // Back again: the rest of the upload is not sent into the new connection.
    const qsizetype before = f.sim.LogLines().size();
    ASSERT_TRUE(f.StartSim(kAscii));
    ASSERT_TRUE(f.Connect(10000));
    RunFor(2000);
    EXPECT_FALSE(test::ProgramUpload(f.State().writes));
    for (int reg = 0x4668; reg <= 0x46FF; ++reg)
        EXPECT_TRUE(WritesTo(f, reg, before).empty()) << std::hex << reg;
    EXPECT_EQ(f.prompts.Messages().first(), QStringLiteral("通讯埠不存在"));
    // The controller holds a mixed set now: the operator is told when the new connection drops it.
    EXPECT_TRUE(f.prompts.Messages().contains(QStringLiteral("写入设定失败 !")));
}

}  // namespace
}  // namespace krv::test
