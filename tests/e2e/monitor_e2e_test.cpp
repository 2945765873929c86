// The traffic monitor against the simulator's injected faults over a pseudo-terminal: every fault the
// simulator counts shows in the monitor with its outcome, the monitor's counts equal the simulator's
// own, and a port that goes away or will not open is told with its reason. One fault kind per run, so
// that no reply carries two faults at once.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <map>

#include "app_fixture.h"
#include "link/link_listener.h"
#include "link/serial_link.h"
#include "monitor/frame_describer.h"
#include "monitor/monitor_window.h"
#include "monitor/traffic_monitor.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

// krvsim's counters from its last summary line ("krvsim: stopped; received 120 answered ...").
std::map<QString, long> SimCounters(const QString& output) {
    std::map<QString, long> out;
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString last;
    for (const QString& l : lines)
        if (l.contains(QLatin1String("stopped;"))) last = l;
    static const QRegularExpression pair(QStringLiteral("([a-z-]+) (\\d+)"));
    QString section;
    for (const QString& part : last.split(QLatin1Char('|'))) {
        auto it = pair.globalMatch(part);
        bool first = true;
        while (it.hasNext()) {
            const auto m = it.next();
            QString key = m.captured(1);
            // "faults drop 3 ..." and "ignored checksum 0 ...": the section's first word names it.
            if (first && part.trimmed().startsWith(QLatin1String("faults")))
                section = QStringLiteral("fault-");
            if (first && part.trimmed().startsWith(QLatin1String("ignored")))
                section = QStringLiteral("ignored-");
            first = false;
            out[section + key] = m.captured(2).toLong();
        }
    }
    return out;
}

// Ends the connection right after the transaction that meets `done`, before the next request goes
// out, so that nothing is on its way between the simulator and the program when their counts are taken.
class StopAfter : public LinkListener {
public:
    StopAfter(SerialLink& link, std::function<bool()> done) : link_(link), done_(std::move(done)) {}
    void TransactionEnded(const EndedTransaction&) override {
        if (!stopped && done_()) {
            stopped = true;
            link_.Disconnect();
        }
    }
    bool stopped = false;

private:
    SerialLink& link_;
    std::function<bool()> done_;
};

struct FaultCase {
    const char* name;
    QStringList simOptions;
    bool ascii;
    FrameOutcome outcome;  // what the fault must show as
    const char* simCounter;
    int wanted;  // faults to see before stopping
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class MonitorAgainstFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MonitorAgainstFaults, EveryInjectedFaultShowsWithItsOutcomeAndTheCountsAgree) {
    const FaultCase& c = GetParam();
    AppFixture f;
    // 38400 ASCII and 4800 RTU, 8N1 (what a pseudo-terminal carries).
    ASSERT_TRUE(f.Start(QStringList{QStringLiteral("--settings"), c.ascii ? "321" : "275",
                                    QStringLiteral("--seed"), QStringLiteral("5")} +
                        c.simOptions));
    f.SetLinkBar(c.ascii ? 4 : 1, 1, 0, 0, c.ascii, 1);
    TrafficMonitor& monitor = f.app->Monitor();
    MonitorWindow& window = f.app->MonitorView();
    window.show();
    const LinkStatistics& stats = monitor.Statistics();
    StopAfter stop(f.app->Link(),
                   [&] { return stats.Count(c.outcome) >= c.wanted && stats.Transactions() >= 100; });
    f.app->Link().AddListener(&stop);
    ASSERT_TRUE(f.ConnectPolling()) << f.prompts.Messages().join(",").toStdString();
    ASSERT_TRUE(WaitFor([&] { return stop.stopped; }, 40000))
        << "faults seen " << stats.Count(c.outcome) << " in " << stats.Transactions() << " transactions";
    f.app->Link().RemoveListener(&stop);
    f.sim.Stop();
    const auto sim = SimCounters(f.sim.Output());
    ASSERT_TRUE(sim.count(QStringLiteral("received"))) << f.sim.Output().toStdString();

    // The simulator saw every request the monitor counts, and faulted exactly the replies it shows.
    EXPECT_EQ(stats.Transactions(), sim.at(QStringLiteral("received")));
    EXPECT_EQ(stats.Count(c.outcome), sim.at(QString::fromLatin1(c.simCounter)));
    EXPECT_EQ(stats.Failures(), stats.Count(c.outcome)) << "no other kind of failure";
    EXPECT_EQ(stats.Accepted() + stats.Failures(), stats.Transactions());

    // The window's rows say the same, reply by reply: one row per request and one per reply.
    window.Refresh();
    std::map<FrameOutcome, long> replies;
    long requests = 0;
    for (int row = 0; row < window.Model().rowCount(); ++row) {
        const FrameRecord* r = window.Model().Record(row);
        ASSERT_NE(r, nullptr);
        if (r->direction == FrameDirection::Sent) {
            ++requests;
            EXPECT_NE(r->outcome, FrameOutcome::Pending) << "row " << row;
        }
        if (r->direction == FrameDirection::Received) ++replies[r->outcome];
    }
    EXPECT_EQ(requests, stats.Transactions());
    EXPECT_EQ(replies[c.outcome], stats.Count(c.outcome));
    EXPECT_EQ(replies[FrameOutcome::Accepted], stats.Accepted());
    // A reply that came after its time-out is shown as late (but the last one's, which may come after
    // the stop).
    if (std::string(c.simCounter) == "fault-late") {
        EXPECT_GE(replies[FrameOutcome::Unrequested], stats.Count(c.outcome) - 1);
    }
    // Filtering by failure shows those transactions, request and reply each, and the late replies.
    window.ChooseFilter(1);
    EXPECT_EQ(window.Filter().rowCount(), 2 * stats.Count(c.outcome) + replies[FrameOutcome::Unrequested]);
    if (c.outcome == FrameOutcome::Exception) {
        ASSERT_EQ(stats.Refused().size(), 1u);
        EXPECT_EQ(stats.Refused().begin()->first, 0x4826);
        EXPECT_EQ(stats.Refused().begin()->second.code, 2);
        EXPECT_EQ(stats.Count(c.outcome), sim.at(QStringLiteral("fault-exception")));
    }
    // And the status line of the main window carries the count at its next refresh.
    const QString shown = QStringLiteral("%1 %2").arg(OutcomeText(c.outcome)).arg(stats.Count(c.outcome));
    EXPECT_TRUE(WaitFor([&] { return f.app->Main().Status().LinkNote().contains(shown); }, 3000))
        << f.app->Main().Status().LinkNote().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonitorAgainstFaults,
    ::testing::Values(
        FaultCase{"AsciiDrop", {"--drop", "0.03"}, true, FrameOutcome::Timeout, "fault-drop", 2},
        FaultCase{"AsciiCorrupt", {"--corrupt", "0.05"}, true, FrameOutcome::Checksum, "fault-corrupt", 5},
        FaultCase{"AsciiWrongAddress",
                  {"--wrong-address", "0.05"},
                  true,
                  FrameOutcome::WrongAddress,
                  "fault-wrong-address",
                  5},
        FaultCase{"AsciiLate",
                  {"--late", "2600", "--late-rate", "0.02"},
                  true,
                  FrameOutcome::Timeout,
                  "fault-late",
                  2},
        FaultCase{"AsciiException",
                  {"--exception-reg", "0x4826", "--exception-code", "2"},
                  true,
                  FrameOutcome::Exception,
                  "exceptions",
                  5},
        // RTU at 4800 baud: its time-out is two ticks, so a reply slowed by a busy machine is not
        // taken for a lost one.
        FaultCase{"RtuDrop", {"--drop", "0.03"}, false, FrameOutcome::Timeout, "fault-drop", 5},
        FaultCase{"RtuCorrupt", {"--corrupt", "0.05"}, false, FrameOutcome::Checksum, "fault-corrupt", 5},
        FaultCase{"RtuWrongAddress",
                  {"--wrong-address", "0.05"},
                  false,
                  FrameOutcome::WrongAddress,
                  "fault-wrong-address",
                  5},
        FaultCase{"RtuException",
                  {"--exception-reg", "0x4826", "--exception-code", "2"},
                  false,
                  FrameOutcome::Exception,
                  "exceptions",
                  5}),
    [](const auto& info) { return std::string(info.param.name); });

// A controller that answers one read (0x4644, the access level) 2.5 s late: in ASCII past the 2 s
// time-out, inside the pause after it. The monitor shows the reply where it came, between the time-out
// and the next request, and the request stays timed out.
TEST(MonitorLate, AReplyAfterItsTimeOutIsShownBeforeTheNextRequest) {
    AppFixture f;
    ASSERT_TRUE(f.Start(
        {"--settings", "321", "--pace", "--late", "2500", "--late-reg", "0x4644", "--late-times", "1"}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    MonitorWindow& window = f.app->MonitorView();
    window.show();
    const LinkStatistics& stats = f.app->Monitor().Statistics();
    ASSERT_TRUE(f.ConnectPolling());
    ASSERT_TRUE(WaitFor([&] { return stats.Count(FrameOutcome::Timeout) >= 1; }, 20000));
    RunFor(2000);
    window.Refresh();
    const TrafficModel& rows = window.Model();
    int timedOut = -1;
    for (int row = 0; row < rows.rowCount() && timedOut < 0; ++row) {
        const FrameRecord* r = rows.Record(row);
        if (r->direction == FrameDirection::Received && r->outcome == FrameOutcome::Timeout) timedOut = row;
    }
    ASSERT_GT(timedOut, 0);
    ASSERT_EQ(rows.Record(timedOut)->request.rfind(":01034644", 0), 0u) << rows.Record(timedOut)->request;
    EXPECT_EQ(rows.Record(timedOut - 1)->outcome, FrameOutcome::Timeout) << "the request row";
    ASSERT_LT(timedOut + 2, rows.rowCount());
    const FrameRecord& late = *rows.Record(timedOut + 1);
    EXPECT_EQ(late.direction, FrameDirection::Received);
    EXPECT_EQ(late.outcome, FrameOutcome::Unrequested);
    EXPECT_EQ(FrameBytesText(late), QStringLiteral(":0103020000FA"));
    // It came about half a second after the time-out, not at the pause's end.
    const double after = late.elapsedMs - rows.Record(timedOut)->elapsedMs;
    EXPECT_GT(after, 300);
    EXPECT_LT(after, 900);
    EXPECT_EQ(rows.Record(timedOut + 2)->direction, FrameDirection::Sent);
    EXPECT_EQ(stats.Count(FrameOutcome::Unrequested), 1);
}

// The operator opens the lock with level 3, code 1234 (0x04D2) over RTU at 4800 baud; the controller's
// first echo of the code write comes late, after the link has given up on it: while the link waits for
// the line to fall quiet (230 ms), or under the read that follows the retry (440 ms). Every echo of a
// timed-out write is shown, and no row nor the saved capture holds the code in clear.
TEST(MonitorLate, ALateEchoOfTheUnlockCodeIsShownMasked) {
    for (const char* lateMs : {"230", "440"}) {
        SCOPED_TRACE(std::string("echo ") + lateMs + " ms late");
        AppFixture f;
        ASSERT_TRUE(f.Start({"--settings", "275", "--pace", "--turnaround", "100", "--late", lateMs,
                             "--late-reg", "0x4643", "--late-times", "1"}));
        f.SetLinkBar(1, 1, 0, 0, false, 1);
        MonitorWindow& window = f.app->MonitorView();
        window.show();
        ASSERT_TRUE(f.ConnectPolling());
        RunFor(1500);
        Operator op = f.MainWindow();
        op.Click(QStringLiteral("SecretSetupBt"));
        ASSERT_TRUE(op.Shown(QStringLiteral("LockPassword")));
        op.Enter(QStringLiteral("LockPassword"), QStringLiteral("31234"));
        RunFor(3000);
        window.Refresh();
        int echoes = 0, timedOut = 0;
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            const FrameRecord* r = window.Model().Record(row);
            ASSERT_NE(r, nullptr);
            const QString bytes = FrameBytesText(*r);
            const QString meaning = DescribeFrame(*r);
            EXPECT_FALSE(bytes.contains(QStringLiteral("04 D2")) || meaning.contains(QStringLiteral("1234")))
                << "row " << row << ": " << bytes.toStdString() << " | " << meaning.toStdString();
            if (!bytes.startsWith(QStringLiteral("01 06 46 43"))) continue;
            if (r->direction == FrameDirection::Received) ++echoes;
            if (r->direction == FrameDirection::Sent && r->outcome == FrameOutcome::Timeout) ++timedOut;
        }
        EXPECT_EQ(timedOut, 1) << "the controller was that late";
        EXPECT_EQ(echoes, 1 + timedOut) << "the retry's echo and the late one";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.txt"));
        QString error;
        ASSERT_TRUE(window.SaveTo(path, &error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        EXPECT_TRUE(saved.contains("01 06 46 43 ** **"));
        EXPECT_FALSE(saved.contains("04 D2"));
    }
}

// A picture of the monitor during a faulty run, for people to look at. Runs only when
// KRV_SCREENSHOT_DIR names a folder; saves monitor-faulty-run.png there.
TEST(MonitorLook, ScreenshotDuringAFaultyRun) {
    const QString dir = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set KRV_SCREENSHOT_DIR to take the picture";
    AppFixture f;
    ASSERT_TRUE(f.Start({"--settings", "321", "--seed", "3", "--drop", "0.01", "--corrupt", "0.03",
                         "--wrong-address", "0.03", "--exception-reg", "0x4826", "--exception-code", "2"}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    MonitorWindow& window = f.app->MonitorView();
    window.resize(1280, 720);
    window.show();
    const LinkStatistics& stats = f.app->Monitor().Statistics();
    StopAfter stop(f.app->Link(), [&] {
        return stats.Count(FrameOutcome::Timeout) >= 1 && stats.Count(FrameOutcome::Checksum) >= 2 &&
               stats.Count(FrameOutcome::WrongAddress) >= 2 && stats.Transactions() >= 300;
    });
    f.app->Link().AddListener(&stop);
    ASSERT_TRUE(f.ConnectPolling());
    ASSERT_TRUE(WaitFor([&] { return stop.stopped; }, 40000));
    f.app->Link().RemoveListener(&stop);
    window.Refresh();
    // The last broken reply in the middle of the view, with what came before and after it.
    int row = window.Model().rowCount() - 1;
    for (; row > 0; --row) {
        const FrameRecord* r = window.Model().Record(row);
        if (r && r->direction == FrameDirection::Received &&
            (r->outcome == FrameOutcome::Checksum || r->outcome == FrameOutcome::WrongAddress))
            break;
    }
    window.Table().scrollTo(window.Filter().index(row, 0), QAbstractItemView::PositionAtCenter);
    window.Table().selectRow(row);
    RunFor(300);
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/monitor-faulty-run.png")));
}

}  // namespace
}  // namespace krv::test
