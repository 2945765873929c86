// The controller behind a serial device server: the program on COM1 = tcp:// or rfc2217:// to a real
// ser2net 4, which serves the simulator's pseudo-terminal. The main roads (first pass, an entry, a
// pattern upload, new communication settings) on both transports; over RFC 2217 the line settings reach
// the terminal, which the simulator's own line check confirms; the server going away mid-poll and
// mid-upload, and a server that is not there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>

#include "link/serial_link.h"
#include "serial_server_fixture.h"
#include "soak_simlog_fixture.h"
#include "support/qt_warnings.h"
#include "support/write_view.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv {
// Named in test messages, not shown as bytes.
void PrintTo(PortKind kind, std::ostream* os) {
    *os << (kind == PortKind::Rfc2217 ? "rfc2217" : kind == PortKind::Tcp ? "tcp" : "device");
}
}  // namespace krv

namespace krv::test {
namespace {

const QStringList kAscii = {"--settings", "321", "--log"};  // 38400 8N1 ASCII, address 1
const QStringList kRtu = {"--settings", "323", "--log"};    // 38400 8N1 RTU, address 1

class OverServer : public ::testing::TestWithParam<PortKind> {};

std::string KindName(const ::testing::TestParamInfo<PortKind>& info) {
    return info.param == PortKind::Rfc2217 ? "Rfc2217" : "RawTcp";
}

std::vector<LoggedWrite> WritesTo(AppFixture& f, int reg, qsizetype from = 0) {
    std::vector<LoggedWrite> out;
    for (const LoggedWrite& w : LoggedWrites(ParseSimLog(f.sim.LogLines().mid(from))))
        if (w.reg == reg) out.push_back(w);
    return out;
}

std::vector<LoggedWrite> UploadWrites(AppFixture& f, qsizetype from = 0) {
    std::vector<LoggedWrite> out;
    for (const LoggedWrite& w : LoggedWrites(ParseSimLog(f.sim.LogLines().mid(from))))
        if (w.reg >= 0x4668 && w.reg <= 0x46FF) out.push_back(w);
    return out;
}

// The server went away: the connection ends on its own, once, saying so and why.
void ExpectEndedBecauseTheServerWent(ServerFixture& s) {
    AppFixture& f = s.app;
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    RunFor(500);  // nothing more follows
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    EXPECT_EQ(f.Main().Text("StartBt"), "通讯连接");
    EXPECT_FALSE(f.MainWindow().Shown("CH1Out1"));
    const QString reason = f.Main().Text("ErrMessage");
    EXPECT_TRUE(reason.startsWith(s.Entry())) << reason;
    EXPECT_TRUE(reason.contains(QStringLiteral("服务器关闭了连接")) ||
                reason.contains(QStringLiteral("reset")))
        << reason;
    // The status line says what became of the server's connection.
    EXPECT_TRUE(f.app->Main().Status().Message().contains(s.Entry() + QStringLiteral(" 通讯中断: ")))
        << f.app->Main().Status().Message();
}

TEST_P(OverServer, FirstPassReadsVersionLiveValuesAndParameters) {
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect()) << f.prompts.Messages().join(",") << " " << f.Main().Text("ErrMessage");
    EXPECT_EQ(f.Main().Text("Version"), "1.90");
    ASSERT_TRUE(
        WaitFor([&] { return !f.Main().Text("PV8").isEmpty() && !f.State().poll.bScanParams; }, 10000));
    for (int c = 1; c <= 8; ++c) {
        bool ok = false;
        f.Main().Text(QStringLiteral("PV%1").arg(c)).toDouble(&ok);
        EXPECT_TRUE(ok) << "PV" << c << " = " << f.Main().Text(QStringLiteral("PV%1").arg(c));
    }
    EXPECT_EQ(f.Main().Text("InputSV1"), "100.0");
    EXPECT_EQ(f.State().link.iRepliesRefused, 0);
    EXPECT_EQ(f.State().link.iTimeouts, 0);
    EXPECT_GE(f.State().link.iRepliesAccepted, 1 + 7 + 36);
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
}

TEST_P(OverServer, AnEntryIsWrittenAndReadBack) {
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    f.MainWindow().Enter("InputSV2", "123.45");
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 3000));
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_EQ(f.Main().Text("InputSV2"), "123.4");
    const auto writes = WritesTo(f, 0x1009);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 1234);
    EXPECT_TRUE(writes[0].done);
    EXPECT_EQ(f.State().link.iRepliesRefused, 0);
}

// RTU frames of words such as 0xFFFF carry bytes 255, which Telnet must double on the way and undo on
// the far side: the controller receives every word as it was.
TEST_P(OverServer, APatternUploadArrivesWordForWord) {
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kRtu));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, false, 1);
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click("ProgramBt");
    Operator editor(f.app->ProgDialog());
    editor.Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 20000));
    PatternState& p = f.State().patterns;
    p.ProgSV[1][0] = -1;    // 0xFFFF
    p.ProgSV[1][1] = 255;   // 0x00FF
    p.ProgSV[1][2] = -256;  // 0xFF00
    p.ProgTime[1][0] = 255;
    p.ProgExecCount[3] = 7;
    const PatternState uploaded = p;
    editor.Click("WrBt");
    ASSERT_TRUE(test::ProgramUpload(f.State().writes));
    ASSERT_TRUE(WaitFor([&] { return !test::ProgramUpload(f.State().writes); }, 30000));
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(",");
    // Each of the 152 words reached its register; a word whose answer was lost on a busy machine (RTU
    // ends a reply at 55 ms of silence) is sent again, so its last write is the one that counts.
    std::map<int, LoggedWrite> last;
    for (const LoggedWrite& w : UploadWrites(f))
        last[w.reg] = w;
    ASSERT_EQ(last.size(), 152u);
    for (const auto& [reg, w] : last)
        EXPECT_TRUE(w.done) << std::hex << reg;

    // A program that has never seen the set reads back what was uploaded.
    f.RestartApp();
    f.SetLinkBar(4, 1, 0, 0, false, 1);
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click("ProgramBt");
    Operator(f.app->ProgDialog()).Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 20000));
    const PatternState& back = f.State().patterns;
    for (int pattern = 0; pattern < 8; ++pattern) {
        EXPECT_EQ(back.ProgMaxStep[pattern], uploaded.ProgMaxStep[pattern]);
        EXPECT_EQ(back.ProgExecCount[pattern], uploaded.ProgExecCount[pattern]);
        EXPECT_EQ(back.ProgLink[pattern], uploaded.ProgLink[pattern]);
        for (int step = 0; step < 8; ++step) {
            EXPECT_EQ(back.ProgSV[pattern][step], uploaded.ProgSV[pattern][step]) << pattern << "/" << step;
            EXPECT_EQ(back.ProgTime[pattern][step], uploaded.ProgTime[pattern][step])
                << pattern << "/" << step;
        }
    }
    EXPECT_LT(f.State().link.iRepliesRefused, 5) << "RTU replies end by their length, not by silence";
}

// New settings through the dialog: the controller acknowledges, the connection ends, the link bar takes
// them and the next connection talks in them. Over RFC 2217 the new baud rate goes to the server with the
// connection; a raw server keeps its own line, so there only the framing and the address change.
TEST_P(OverServer, NewCommunicationSettingsTakeEffectAfterReconnecting) {
    const bool rfc2217 = GetParam() == PortKind::Rfc2217;
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());

    f.MainWindow().Click("CommSetupBt");
    FormHost& comm = f.app->CommDialog();
    Operator dialog(comm);
    const int baudIndex = rfc2217 ? 6 : 4;  // 115200 or the 38400 the raw server carries
    dialog.Choose("ComBaudRate", baudIndex);
    dialog.Choose("ComParity", 0);
    dialog.Choose("ModBus", 1);
    dialog.Choose("ComStopBit", 0);
    comm.Fields().SetSpinValue("ComAddr", 17);
    dialog.Click("OKBt1");
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    EXPECT_EQ(f.Main().SelectedIndex("ComBaudrate"), baudIndex);
    EXPECT_FALSE(f.Main().IsChecked("ComProtocol"));
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(",");

    const qsizetype before = f.sim.LogLines().size();
    const long refused = f.State().link.iRepliesRefused;
    ASSERT_TRUE(f.Connect()) << f.Main().Text("ErrMessage");
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_EQ(f.Main().Text("InputSV1"), "100.0");
    // Replies now end by their length in RTU; a refused one is the exception (one that came in pieces
    // more than 55 ms apart on a busy machine), not the rule.
    EXPECT_LT(f.State().link.iRepliesRefused - refused, 5);
    EXPECT_FALSE(f.sim.LogLines().mid(before).filter(QStringLiteral("rx RTU 11 03 47 F1 00 01")).isEmpty());
}

// What the link bar's baud rate does to the terminal behind the server: over RFC 2217 it is set there, so
// a rate the controller does not use gets no answer (its line check), and the right one does; a raw
// server keeps its own rate whatever the link bar says.
TEST(ServerLineSettings, Rfc2217SetsTheTerminalsBaudRateARawServerKeepsItsOwn) {
    struct Case {
        PortKind kind;
        int baudIndex;
        bool answered;
    };
    const Case cases[] = {
        {PortKind::Rfc2217, 2, false},  // 9600 against a controller at 38400
        {PortKind::Rfc2217, 4, true},
        {PortKind::Tcp, 2, true},  // the raw server stays at its 38400
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.kind == PortKind::Rfc2217 ? "rfc2217" : "tcp") << " baud index " << c.baudIndex);
        ServerFixture s(c.kind);
        ASSERT_TRUE(s.Start(kAscii));
        AppFixture& f = s.app;
        f.SetLinkBar(c.baudIndex, 1, 0, 0, true, 1);
        f.app->Link().StartBtClick();
        ASSERT_TRUE(f.State().link.bConnected);
        if (c.answered) {
            EXPECT_TRUE(WaitFor([&] { return f.State().link.iRepliesAccepted >= 3; }, 5000));
            EXPECT_EQ(f.State().link.iTimeouts, 0);
        } else {
            ASSERT_TRUE(WaitFor([&] { return f.State().link.iTimeouts >= 1; }, 5000));
            EXPECT_EQ(f.State().link.iRepliesAccepted, 0);
            EXPECT_TRUE(f.State().link.bConnected) << "no answer is no lost connection";
            EXPECT_FALSE(f.sim.LogLines().filter(QStringLiteral("the line differs")).isEmpty())
                << "the simulator saw the requests on another line";
        }
        EXPECT_TRUE(f.prompts.Messages().isEmpty());
    }
}

TEST_P(OverServer, ServerStoppedMidPollEndsTheConnectionAndReconnectWorks) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost server
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bScanParams; }, 10000));
    s.server.Stop();
    ExpectEndedBecauseTheServerWent(s);

    ASSERT_TRUE(s.RestartServer());
    ASSERT_TRUE(f.Connect()) << f.Main().Text("ErrMessage");
    EXPECT_TRUE(WaitFor([&] { return !f.Main().Text("PV1").isEmpty(); }, 10000));
    EXPECT_EQ(f.prompts.Messages().size(), 1);
}

TEST_P(OverServer, ServerStoppedMidUploadTheUploadIsNotClaimedNorResumed) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost server
    ServerFixture s(GetParam());
    // Every reply 0.2 s late, so the upload of 152 words takes half a minute.
    ASSERT_TRUE(s.Start(kAscii + QStringList{"--late", "200"}));
    AppFixture& f = s.app;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect(10000));
    f.MainWindow().Click("ProgramBt");
    Operator editor(f.app->ProgDialog());
    editor.Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 30000));
    for (int p = 0; p < 8; ++p)
        f.State().patterns.ProgExecCount[p] = 10 + p;
    editor.Click("WrBt");
    ASSERT_TRUE(WaitFor([&] { return f.State().writes.UploadWordsSent() >= 12; }, 20000));
    s.server.Stop();
    ExpectEndedBecauseTheServerWent(s);
    EXPECT_EQ(f.app->ProgDialog().Fields().Text("UpLoadLabelP"), QStringLiteral("写中"));
    EXPECT_LT(f.State().writes.UploadWordsSent(), 152);

    const qsizetype before = f.sim.LogLines().size();
    ASSERT_TRUE(s.RestartServer());
    ASSERT_TRUE(f.Connect(10000));
    RunFor(1500);
    EXPECT_FALSE(test::ProgramUpload(f.State().writes));
    EXPECT_TRUE(UploadWrites(f, before).empty()) << "the rest of the upload went into the new connection";
    EXPECT_TRUE(f.prompts.Messages().contains(QStringLiteral("写入设定失败 !")));
}

// No server at the address: the connect does not hang the window and ends with the reason.
TEST_P(OverServer, NoServerThereEndsTheConnectWithTheReason) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost server
    ServerFixture s(GetParam());
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    s.server.Stop();
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    f.app->Link().StartBtClick();
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected && !f.prompts.Messages().isEmpty(); }, 3000));
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    EXPECT_EQ(f.Main().Text("StartBt"), "通讯连接");
    const QString reason = f.Main().Text("ErrMessage");
    EXPECT_TRUE(reason.startsWith(s.Entry())) << reason;
    // Qt says why in the window's language (its Chinese texts are loaded with the window's).
    EXPECT_TRUE(reason.contains(QCoreApplication::translate("QAbstractSocket", "Connection refused")) ||
                reason.contains(QCoreApplication::translate("QNativeSocketEngine", "Connection refused")))
        << reason;
    EXPECT_TRUE(f.app->Main().Status().Message().contains(s.Entry() + QStringLiteral(" 无法打开: ")))
        << f.app->Main().Status().Message();

    ASSERT_TRUE(s.RestartServer());
    EXPECT_TRUE(f.Connect()) << f.Main().Text("ErrMessage");
}

INSTANTIATE_TEST_SUITE_P(Transports, OverServer, ::testing::Values(PortKind::Tcp, PortKind::Rfc2217),
                         KindName);

// A raw server named as an RFC 2217 one never takes up the line settings: the connection ends within its
// time-out instead of polling a line set who knows how.
TEST(ServerLineSettings, AnRfc2217EntryOnARawServerEndsWithinTheConnectTimeOut) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost server
    ServerFixture s(PortKind::Tcp);
    ASSERT_TRUE(s.Start(kAscii));
    AppFixture& f = s.app;
    f.com1 = QStringLiteral("rfc2217://127.0.0.1:%1").arg(s.server.RawPort());
    f.RestartApp();
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    f.app->Link().StartBtClick();
    ASSERT_TRUE(f.State().link.bConnected) << "connecting";
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 4000));
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("通讯埠不存在")});
    EXPECT_TRUE(f.Main().Text("ErrMessage").contains(QStringLiteral("内没有接受线路设定")))
        << f.Main().Text("ErrMessage");
    EXPECT_EQ(f.State().link.iRepliesAccepted, 0);
}

}  // namespace
}  // namespace krv::test
