// The recorder between the poll and the log: which passes it keeps, that they reach the database off
// the user-interface thread, and that a log it cannot write stops recording once, with one message.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "record/recorder.h"
#include "record_fixture.h"
#include "support/child_process.h"

namespace krv {
namespace {

using test::Count;
using test::Pass;

RecorderSettings Settings(const QTemporaryDir& dir, int intervalMs) {
    RecorderSettings s;
    s.intervalMs = intervalMs;
    s.databasePath = dir.filePath(QStringLiteral("krvset/log.sqlite"));
    return s;
}

// Times near now, so that pruning (90 days) keeps them.
const int64_t kNow = QDateTime::currentMSecsSinceEpoch();

ConnectionInfo Line() {
    return {.port = "COM1",
            .address = 1,
            .firmware = std::nullopt,
            .baud = 38400,
            .dataBits = 7,
            .parity = "E",
            .stopBits = 1,
            .framing = "ASCII"};
}

// Passes 130 ms apart for 10 s, kept by interval.
TEST(RecorderTest, IntervalKeepsOnePassPerIntervalWithoutDrift) {
    struct Case {
        int intervalMs;
        long kept;
    };
    for (const Case c : {Case{0, 77}, Case{1000, 10}, Case{500, 20}, Case{200, 50}}) {
        SCOPED_TRACE(c.intervalMs);
        QTemporaryDir dir;
        std::vector<int64_t> times;
        {
            Recorder recorder(Settings(dir, c.intervalMs));
            recorder.ConnectionStarted(Line(), 0);
            for (int i = 0; i < 77; ++i)
                recorder.OnLivePass(Pass(kNow + i * 130, i));
            ASSERT_TRUE(recorder.WaitWritten(10000));
            EXPECT_EQ(recorder.PassesSeen(), 77);
            EXPECT_EQ(recorder.PassesKept(), c.kept);
            EXPECT_TRUE(recorder.Recording());
        }
        SampleStore store;
        ASSERT_FALSE(store.Open(dir.filePath("krvset/log.sqlite")));
        EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 3"), c.kept);
        store.ForEachPass(0, INT64_MAX, 1, [&](const PassRow& r) {
            times.push_back(r.tMs);
            return true;
        });
        // Kept passes stay on the interval's grid: the n-th is never later than n intervals plus one pass.
        for (size_t n = 0; n < times.size(); ++n)
            EXPECT_LT(times[n] - times[0], int64_t(n) * std::max(c.intervalMs, 130) + 130);
    }
}

// The wall clock set back while passes go on 250 ms apart (a time server's correction, the operator): the
// passes after the step are kept at the times the clock gives, spaced as they came, on an interval grid
// that starts again; one that falls on the time of a pass kept before the step does not replace it.
TEST(RecorderTest, PassesAfterTheClockIsSetBackAreKeptAtTheirTimes) {
    struct Case {
        int intervalMs;
        int64_t stepBackMs;  // 60 s: before all that was kept; 5 s: onto passes already kept
        long before, after;
    };
    for (const Case c : {Case{1000, 60'000, 10, 50}, Case{0, 60'000, 40, 200}, Case{1000, 5'000, 10, 50},
                         Case{0, 5'000, 40, 200}}) {
        SCOPED_TRACE(testing::Message() << "interval " << c.intervalMs << ", back " << c.stepBackMs);
        QTemporaryDir dir;
        const int64_t stepped = kNow + 40 * 250 - c.stepBackMs;
        {
            Recorder recorder(Settings(dir, c.intervalMs));
            recorder.ConnectionStarted(Line(), kNow);
            for (int i = 0; i < 40; ++i)
                recorder.OnLivePass(Pass(kNow + i * 250, 1));
            for (int i = 0; i < 200; ++i)
                recorder.OnLivePass(Pass(stepped + i * 250, 2));
            ASSERT_TRUE(recorder.WaitWritten(10000));
            EXPECT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();
            EXPECT_EQ(recorder.PassesKept(), c.before + c.after);
        }
        SampleStore store;
        ASSERT_FALSE(store.Open(dir.filePath("krvset/log.sqlite")));
        EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1 AND pv = 11"), c.before);
        EXPECT_EQ(Count(store, QStringLiteral("SELECT count(*) FROM sample WHERE channel = 1 AND pv = 12"
                                              " AND (t_ms - %1) % 250 IN (0, 1)")
                                   .arg(stepped)),
                  c.after)
            << "each at its time, or a millisecond after where a pass was kept before";
        const int64_t firstAfter = Count(store, "SELECT min(t_ms) FROM sample WHERE pv = 12") - stepped;
        EXPECT_TRUE(firstAfter == 0 || firstAfter == 1) << firstAfter;
        EXPECT_GE(Count(store, "SELECT max(t_ms) FROM sample WHERE pv = 12") - stepped, 49'000);
    }
}

TEST(RecorderTest, WritesOffTheCallersThreadAndOnlyWhileConnected) {
    QTemporaryDir dir;
    Recorder recorder(Settings(dir, 0));
    std::vector<qint64> written;
    QObject::connect(&recorder, &Recorder::Written, [&](qint64 t) { written.push_back(t); });
    recorder.OnLivePass(Pass(kNow + 500, 1));  // not connected: nothing is kept
    recorder.ConnectionStarted(Line(), kNow + 1000);
    recorder.FirmwareKnown(0x0190);
    recorder.OnLivePass(Pass(kNow + 2000, 1));
    recorder.OnLivePass(Pass(kNow + 2000, 2));  // a clock that stands still still gives two passes
    recorder.ConnectionEnded();
    recorder.OnLivePass(Pass(kNow + 3000, 3));
    ASSERT_TRUE(recorder.WaitWritten(10000));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), kNow + 2001);

    SampleStore store;
    ASSERT_FALSE(store.Open(recorder.DatabasePath()));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1"), 2);
    EXPECT_EQ(
        Count(store,
              QStringLiteral("SELECT count(*) FROM sample WHERE t_ms = %1 AND pv = 12").arg(kNow + 2001)),
        1);
    EXPECT_EQ(Count(store, "SELECT firmware FROM connection"), 0x0190);
    EXPECT_EQ(Count(store, QStringLiteral("SELECT count(*) FROM sample WHERE t_ms < %1 OR t_ms >= %2")
                               .arg(kNow + 1000)
                               .arg(kNow + 3000)),
              0);
}

TEST(RecorderTest, FullDiskStopsRecordingWithOneMessage) {
    QTemporaryDir dir;
    RecorderSettings s = Settings(dir, 0);
    s.store.maxPageCount = 12;
    Recorder recorder(s);
    QStringList told;
    recorder.SetProblemSink([&](const QString& text) { told << text; });
    recorder.ConnectionStarted(Line(), 0);
    for (int round = 0; round < 100 && recorder.Recording(); ++round) {
        for (int i = 0; i < 50; ++i)
            recorder.OnLivePass(Pass(kNow + int64_t(round) * 50'000 + i * 1000, i));
        recorder.WaitWritten(10000);
    }
    EXPECT_FALSE(recorder.Recording());
    // More passes after the stop change nothing and say nothing more.
    for (int i = 0; i < 200; ++i)
        recorder.OnLivePass(Pass(kNow + 10'000'000 + i * 1000, i));
    recorder.WaitWritten(2000);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("记录已停止：磁盘已满")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(dir.filePath("krvset"))) << told[0].toStdString();
    EXPECT_EQ(recorder.Problem(), told[0]);
}

TEST(RecorderTest, UnwritableFolderIsToldAndANewConnectionTriesAgain) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("krvset"));  // where the folder should be, a file
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Recorder recorder(Settings(dir, 0));
    QStringList told;
    recorder.SetProblemSink([&](const QString& text) { told << text; });
    recorder.ConnectionStarted(Line(), kNow);
    recorder.OnLivePass(Pass(kNow + 1000, 1));
    recorder.WaitWritten(10000);
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringLiteral("记录已停止：无法写入 %1").arg(dir.filePath("krvset")));

    // The operator clears the way; the next connection records.
    ASSERT_TRUE(QFile::remove(dir.filePath("krvset")));
    recorder.ConnectionEnded();
    recorder.ConnectionStarted(Line(), kNow + 2000);
    EXPECT_TRUE(recorder.Recording());
    recorder.OnLivePass(Pass(kNow + 3000, 1));
    ASSERT_TRUE(recorder.WaitWritten(10000));
    EXPECT_TRUE(recorder.Recording());
    SampleStore store;
    ASSERT_FALSE(store.Open(recorder.DatabasePath()));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1"), 1);
    EXPECT_EQ(told.size(), 1);
}

// The message names what cannot be written: the folder where it cannot be made, the log itself where a
// folder or a read-only file stands at its path (its folder can be written; naming that sent the operator
// to the wrong place). Root writes a read-only file all the same, so that case needs another user.
TEST(RecorderTest, WhatCannotBeWrittenIsNamed) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> block;  // spoils the log's place in dir/krvset
        const char* named;                                 // relative to dir
    };
    std::vector<Case> cases = {
        {"the folder's place holds a file",
         [](const QString& folder) {
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "krvset"},
        {"the log's place holds a folder",
         [](const QString& folder) { ASSERT_TRUE(QDir().mkpath(folder + "/log.sqlite")); },
         "krvset/log.sqlite"},
    };
    if (::geteuid() != 0)
        cases.push_back({"the log is read-only",
                         [](const QString& folder) {
                             ASSERT_TRUE(QDir().mkpath(folder));
                             QFile f(folder + "/log.sqlite");
                             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                             ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
                         },
                         "krvset/log.sqlite"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        c.block(dir.filePath("krvset"));
        if (HasFatalFailure()) return;
        Recorder recorder(Settings(dir, 0));
        QStringList told;
        recorder.SetProblemSink([&](const QString& text) { told << text; });
        recorder.ConnectionStarted(Line(), kNow);
        recorder.OnLivePass(Pass(kNow + 1000, 1));
        recorder.WaitWritten(10000);
        EXPECT_FALSE(recorder.Recording());
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].toStdString(),
                  QStringLiteral("记录已停止：无法写入 %1").arg(dir.filePath(c.named)).toStdString());
    }
}

// A file at the log's path that is no log (a table saved there, a log cut short by a copy) stops the
// recording with the file named, so that it can be found and moved away, and is left as it is.
TEST(RecorderTest, AFileThatIsNoLogIsNamedAndLeftAsItIs) {
    QTemporaryDir dir;
    const RecorderSettings s = Settings(dir, 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("krvset")));
    const QByteArray table = "time;pv\r\n2027-01-02 10:00;120.5\r\n";
    {
        QFile f(s.databasePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(table.repeated(200));
    }
    Recorder recorder(s);
    QStringList told;
    recorder.SetProblemSink([&](const QString& text) { told << text; });
    recorder.ConnectionStarted(Line(), kNow);
    recorder.OnLivePass(Pass(kNow + 1000, 1));
    recorder.WaitWritten(10000);
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].startsWith(QStringLiteral("记录已停止：%1：file is not a database").arg(s.databasePath)))
        << told[0].toStdString();
    QFile f(s.databasePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), table.repeated(200));
}

// Descriptors this process holds open to removed files under folder.
int OpenToRemoved(const QString& folder) {
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)"))) ++n;
    }
    return n;
}

// The log taken away while recording (its folder cleared, the files removed, the log renamed): the
// passes after it go into a new log at the path, under the connection's row again, and the operator is
// told once; recording goes on. Before, they went into the removed file, without a word, and were lost
// with it when the program ended.
TEST(RecorderTest, ALogTakenAwayWhileRecordingIsStartedAgainAndToldOnce) {
    struct Case {
        const char* name;
        std::function<bool(const QString& folder, const QString& log)> takeAway;
    };
    const Case cases[] = {
        {"folder removed",
         [](const QString& folder, const QString&) { return QDir(folder).removeRecursively(); }},
        {"log and lock removed",
         [](const QString&, const QString& log) {
             for (const char* end : {"", "-wal", "-shm", ".lock"})
                 if (!QFile::remove(log + end)) return false;
             return true;
         }},
        {"log moved away, lock kept",
         [](const QString& folder, const QString& log) {
             if (!QDir(folder).mkdir("kept")) return false;
             for (const char* end : {"", "-wal", "-shm"})
                 if (!QFile::rename(log + end, folder + "/kept/log.sqlite" + end)) return false;
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("krvset");
        Recorder recorder(Settings(dir, 0));
        const QString log = recorder.DatabasePath();
        QStringList told;
        recorder.SetProblemSink([&](const QString& text) { told << text; });
        recorder.ConnectionStarted(Line(), kNow);
        recorder.FirmwareKnown(0x0190);
        for (int i = 0; i < 5; ++i)
            recorder.OnLivePass(Pass(kNow + i * 1000, 1));
        ASSERT_TRUE(recorder.WaitWritten(10000));

        ASSERT_TRUE(c.takeAway(folder, log));
        for (int i = 5; i < 8; ++i)
            recorder.OnLivePass(Pass(kNow + i * 1000, 2));
        ASSERT_TRUE(recorder.WaitWritten(10000));
        EXPECT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();
        EXPECT_EQ(told, QStringList{QStringLiteral("记录已重新开始：原记录已被删除或移走（%1）").arg(log)});
        EXPECT_TRUE(recorder.Problem().isEmpty());
        // The next batch and the next connection go on in the new log, with nothing more to say.
        recorder.OnLivePass(Pass(kNow + 8000, 3));
        ASSERT_TRUE(recorder.WaitWritten(10000));
        recorder.ConnectionEnded();
        recorder.ConnectionStarted(Line(), kNow + 20'000);
        recorder.OnLivePass(Pass(kNow + 21'000, 4));
        ASSERT_TRUE(recorder.WaitWritten(10000));
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(OpenToRemoved(folder), 0) << "the removed log is still held open";
        EXPECT_TRUE(QFileInfo::exists(log + ".lock"));

        SampleStore store;
        ASSERT_FALSE(store.Open(log, {.readOnly = true}));
        std::vector<int> pvs;
        ASSERT_TRUE(store.ForEachPass(0, INT64_MAX, 1, [&](const PassRow& r) {
            pvs.push_back(*r.channels[0].v[0]);
            return true;
        }));
        EXPECT_EQ(pvs, (std::vector<int>{12, 12, 12, 13, 14}));
        EXPECT_EQ(Count(store, "SELECT count(*) FROM connection"), 2);
        EXPECT_EQ(Count(store, QStringLiteral("SELECT count(*) FROM connection WHERE started_ms = %1 AND"
                                              " firmware = 400 AND port = 'COM1' AND framing = 'ASCII'")
                                   .arg(kNow)),
                  1)
            << "the connection's row, started again";
        const QString kept = folder + "/kept/log.sqlite";
        if (QFileInfo::exists(kept)) {
            // A log moved away with its files keeps what was recorded before.
            SampleStore old;
            ASSERT_FALSE(old.Open(kept, {.readOnly = true}));
            EXPECT_EQ(Count(old, "SELECT count(*) FROM sample WHERE channel = 1 AND pv = 11"), 5);
            EXPECT_EQ(Count(old, "SELECT count(*) FROM sample"), 5 * 8);
        }
    }
}

// Another program holds the log's write lock (the sqlite3 tool in a transaction) for longer than a
// write waits for it: the refused batches are kept and written once it lets go; held for good, recording
// stops after a bounded number of tries, with one message.
TEST(RecorderTest, LogHeldByAnotherProgramIsWaitedOutThenStopsRecording) {
    QTemporaryDir dir;
    RecorderSettings s = Settings(dir, 0);
    s.store.busyTimeoutMs = 20;
    Recorder recorder(s);
    QStringList told;
    recorder.SetProblemSink([&](const QString& text) { told << text; });
    recorder.ConnectionStarted(Line(), kNow);
    int64_t t = kNow;
    auto batch = [&] {  // one pass, handed over as a batch of its own
        recorder.OnLivePass(Pass(t += 1000, 1));
        return recorder.WaitWritten(10000);
    };
    ASSERT_TRUE(batch());
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(recorder.DatabasePath());
    ASSERT_TRUE(holder.open());
    QSqlQuery hold(holder);
    auto rows = [&] {
        QSqlQuery q(holder);
        return q.exec("SELECT count(*) FROM sample WHERE channel = 1") && q.next() ? q.value(0).toInt() : -1;
    };
    ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE")) << hold.lastError().text().toStdString();
    for (int i = 0; i < Recorder::kBusyTries - 1; ++i)
        ASSERT_TRUE(batch());
    EXPECT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(hold.exec("COMMIT"));
    ASSERT_TRUE(batch());
    EXPECT_EQ(rows(), 1 + Recorder::kBusyTries) << "every pass held back is written";

    ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));
    for (int i = 0; i < Recorder::kBusyTries + 3; ++i)
        batch();
    EXPECT_FALSE(recorder.Recording());
    ASSERT_TRUE(test::WaitFor([&] { return !told.isEmpty(); }, 2000));
    ASSERT_TRUE(hold.exec("COMMIT"));
    EXPECT_EQ(told, QStringList{QStringLiteral("记录已停止：%1：database is locked Unable to fetch row")
                                    .arg(recorder.DatabasePath())});
    EXPECT_EQ(rows(), 1 + Recorder::kBusyTries);
    hold.finish();
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

// The child of the test below: records to the log it is given until it is killed.
TEST(RecorderLockTest, ChildRecordsUntilKilled) {
    const QString path = qEnvironmentVariable("KRV_LOCK_CHILD");
    if (path.isEmpty()) GTEST_SKIP() << "run by RecorderLockTest.OneKrvsetWritesALogAtATime";
    RecorderSettings s;
    s.databasePath = path;
    Recorder recorder(s);
    recorder.ConnectionStarted(Line(), kNow);
    recorder.OnLivePass(Pass(kNow, 7));
    ASSERT_TRUE(recorder.WaitWritten(10000));
    ASSERT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();
    std::printf("RECORDING\n");
    std::fflush(stdout);
    test::WaitFor([] { return false; }, 60000);
}

// Another krvset, as the child above, recording to path; a failure when it does not start to.
void StartRecordingChild(QProcess& child, const QString& path) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRV_LOCK_CHILD", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RecorderLockTest.ChildRecordsUntilKilled"});
    QByteArray out;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            out += child.readAllStandardOutput();
            return out.contains("RECORDING") || child.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(out.contains("RECORDING")) << out.toStdString();
}

// Two krvset on one log would put two controllers' passes under the same channels: while another
// process records to it, a recorder stops at once and says which process that is; once that process is
// gone (killed: its lock is left behind), the next connection records.
TEST(RecorderLockTest, OneKrvsetWritesALogAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("krvset/log.sqlite"));
    QProcess child;
    test::Reaper reaper{child};
    StartRecordingChild(child, path);
    if (HasFatalFailure()) return;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();  // after the child's pass

    RecorderSettings s;
    s.databasePath = path;
    Recorder recorder(s);
    QStringList told;
    recorder.SetProblemSink([&](const QString& text) { told << text; });
    recorder.ConnectionStarted(Line(), now);
    recorder.OnLivePass(Pass(now + 1000, 1));
    recorder.WaitWritten(10000);
    ASSERT_TRUE(test::WaitFor([&] { return !told.isEmpty(); }, 5000));
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(
        told,
        QStringList{
            QStringLiteral("记录已停止：另一个 krvset（进程 %1）正在写这个记录").arg(child.processId())});
    // Still held: the next connection is refused as well, and says so again.
    recorder.ConnectionEnded();
    recorder.ConnectionStarted(Line(), now + 2000);
    recorder.OnLivePass(Pass(now + 3000, 1));
    recorder.WaitWritten(10000);
    ASSERT_TRUE(test::WaitFor([&] { return told.size() == 2; }, 5000));
    EXPECT_EQ(told[1], told[0]);

    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(path + ".lock")) << "a killed process leaves its lock";
    recorder.ConnectionEnded();
    recorder.ConnectionStarted(Line(), now + 4000);
    recorder.OnLivePass(Pass(now + 5000, 1));
    ASSERT_TRUE(recorder.WaitWritten(10000));
    EXPECT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();
    EXPECT_EQ(told.size(), 2);
    SampleStore store;
    ASSERT_FALSE(store.Open(path));
    // The child's pass and the one recorded after the take-over; none of those refused.
    std::vector<int> pvs;
    ASSERT_TRUE(store.ForEachPass(0, INT64_MAX, 1, [&](const PassRow& r) {
        pvs.push_back(*r.channels[0].v[0]);
        return true;
    }));
    EXPECT_EQ(pvs, (std::vector<int>{17, 11}));
    EXPECT_EQ(Count(store, QStringLiteral("SELECT count(*) FROM sample WHERE t_ms = %1").arg(now + 5000)), 8);
}

// The log's folder cleared while this krvset is between connections, and another krvset started on the
// log since: at the next connection this one says which process writes the log now, records nothing into
// it, and leaves that krvset's lock where it is when it ends.
TEST(RecorderLockTest, ALogRemovedAndTakenByAnotherKrvsetIsLeftToIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("krvset/log.sqlite"));
    RecorderSettings s;
    s.databasePath = path;
    auto recorder = std::make_unique<Recorder>(s);
    QStringList told;
    recorder->SetProblemSink([&](const QString& text) { told << text; });
    recorder->ConnectionStarted(Line(), kNow);
    recorder->OnLivePass(Pass(kNow, 1));
    ASSERT_TRUE(recorder->WaitWritten(10000));
    recorder->ConnectionEnded();
    ASSERT_TRUE(QDir(dir.filePath("krvset")).removeRecursively());

    QProcess child;
    test::Reaper reaper{child};
    StartRecordingChild(child, path);
    if (HasFatalFailure()) return;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    recorder->ConnectionStarted(Line(), now);
    recorder->OnLivePass(Pass(now + 1000, 2));
    recorder->WaitWritten(10000);
    ASSERT_TRUE(test::WaitFor([&] { return !told.isEmpty(); }, 5000));
    EXPECT_FALSE(recorder->Recording());
    EXPECT_EQ(
        told,
        QStringList{
            QStringLiteral("记录已停止：另一个 krvset（进程 %1）正在写这个记录").arg(child.processId())});
    recorder.reset();
    EXPECT_TRUE(QFile::exists(path + ".lock")) << "the other krvset's lock was taken away";
    SampleStore store;
    ASSERT_FALSE(store.Open(path, {.readOnly = true}));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1"), 1) << "only the child's pass";
    EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1 AND pv = 17"), 1);
}

TEST(RecorderSettingsTest, LogGroupOfTheUserFileOverridesTheDefaults) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.filePath(name);
    };
    const QString defaults = write("defaults.ini", "[log]\nInterval=2\nKeepDays=30\n");
    const QString user = write("user.ini", "[log]\nInterval=0.25\nKeepDays=lots\nEnabled=maybe\n");
    QStringList problems;
    const RecorderSettings s = LoadRecorderSettings(defaults, user, &problems);
    EXPECT_EQ(s.intervalMs, 250);
    EXPECT_EQ(s.keepDays, 30);  // the user's value is not a number: the default's stands
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(problems.size(), 2);
    const RecorderSettings none = LoadRecorderSettings({}, {});
    EXPECT_EQ(none.intervalMs, 1000);
    EXPECT_EQ(none.keepDays, 90);
}

}  // namespace
}  // namespace krv
