// The trend recorder against a controller: every live pass is a row per channel holding the words the
// controller sent (krvsim sped up, its own frame log as the witness, and the pymodbus peer with its
// seeded registers); a program run is recorded and drawn with its planned curve; a recorder killed
// with SIGKILL leaves a sound log that lacks at most its last two seconds.
#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

#include "app/application.h"
#include "app_fixture.h"
#include "link/serial_link.h"
#include "record/csv_export.h"
#include "record/recorder.h"
#include "record/sample_store.h"
#include "record/trend_recording.h"
#include "record/trend_window.h"
#include "soak_simlog_fixture.h"
#include "support/child_process.h"

namespace krv::test {
namespace {

// Each test records into a data folder of its own, with its own [log] settings.
class RecordE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous_); }
    static void WriteIni(const AppFixture& f, const char* text) {
        QFile ini(f.ConfigDir() + QStringLiteral("/krvset.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    static Recorder& RecorderOf(AppFixture& f) { return f.app->Recording().Recording(); }
    // Disconnects and waits until everything recorded is in the database.
    static void Disconnect(AppFixture& f) {
        if (f.State().link.bConnected) f.app->Link().StartBtClick();
        ASSERT_FALSE(f.State().link.bConnected);
        ASSERT_TRUE(RecorderOf(f).WaitWritten(10000));
    }
    static int64_t Scalar(SampleStore& store, const QString& sql) {
        QSqlQuery q(store.Database());
        if (!q.exec(sql) || !q.next()) return -1;
        return q.value(0).toLongLong();
    }

    QTemporaryDir data_;
    QByteArray previous_;
};

// Per live pass (a read of the measured values starts one), the words the simulator answered to the
// first read of reg with count registers in that pass; the parameter block later in a pass reads some
// of the same registers again.
std::vector<std::vector<int>> RepliesTo(const std::vector<LoggedFrame>& frames, int reg, int count) {
    std::vector<std::vector<int>> out;
    bool takenThisPass = true;
    auto isRead = [](const LoggedFrame& rx, int r, int n) {
        return rx.received && rx.bytes.size() >= 6 && rx.bytes[1] == 3 &&
               rx.bytes[2] * 256 + rx.bytes[3] == r && rx.bytes[5] == n;
    };
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const LoggedFrame& rx = frames[i];
        if (isRead(rx, 0x4700, 8)) takenThisPass = false;
        if (takenThisPass || !isRead(rx, reg, count)) continue;
        takenThisPass = true;
        const LoggedFrame& tx = frames[i + 1];
        if (tx.received || tx.bytes.size() < size_t(3 + 2 * count) || tx.bytes[1] != 3) continue;
        std::vector<int> words;
        for (int k = 0; k < count; ++k)
            words.push_back(int16_t(tx.bytes[3 + 2 * k] * 256 + tx.bytes[4 + 2 * k]));
        out.push_back(words);
    }
    return out;
}

TEST_F(RecordE2E, EveryPassIsARowPerChannelHoldingTheWordsTheSimulatorSent) {
    AppFixture f;
    WriteIni(f, "[log]\nInterval=0\n");
    // Twenty model seconds a second: the measured values and outputs move from pass to pass.
    ASSERT_TRUE(f.Start({"--log", "--speed", "20"}));
    ASSERT_TRUE(f.Connect());
    Recorder& recorder = RecorderOf(f);
    ASSERT_TRUE(WaitFor([&] { return recorder.PassesKept() >= 25; }, 30000)) << recorder.PassesKept();
    Disconnect(f);
    const long passes = recorder.PassesKept();
    ASSERT_TRUE(recorder.Recording()) << recorder.Problem().toStdString();

    SampleStore store;
    ASSERT_FALSE(store.Open(recorder.DatabasePath()));
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(Scalar(store, QStringLiteral("SELECT count(*) FROM sample WHERE channel = %1").arg(c)),
                  passes)
            << "channel " << c;
    EXPECT_EQ(Scalar(store,
                     "SELECT count(*) FROM connection WHERE address = 1 AND baud = 38400 AND data_bits = 7"
                     " AND parity = 'E' AND framing = 'ASCII' AND firmware = 400"),
              1);
    // The simulator's unit is Celsius: once the poll has read it every pass says so, and none says
    // otherwise before.
    EXPECT_GT(Scalar(store, "SELECT count(*) FROM sample WHERE unit = 1"), 0);
    EXPECT_EQ(Scalar(store, "SELECT count(*) FROM sample WHERE unit <> 1"), 0);

    // The controller's side: what it answered to the measured values and the output-1 levels.
    std::vector<std::vector<int>> pv, out1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<LoggedFrame> frames = ParseSimLog(f.sim.LogLines());
            pv = RepliesTo(frames, 0x4700, 8);
            out1 = RepliesTo(frames, 0x4770, 8);
            return long(pv.size()) >= passes && long(out1.size()) >= passes;
        },
        5000));
    std::vector<std::vector<int>> recordedPv, recordedOut1;
    ASSERT_TRUE(store.ForEachPass(0, INT64_MAX, 0xFF, [&](const PassRow& row) {
        std::vector<int> p, o;
        for (const auto& ch : row.channels) {
            p.push_back(ch.v[0].value_or(-99999));
            o.push_back(ch.v[2].value_or(-99999));
        }
        recordedPv.push_back(p);
        recordedOut1.push_back(o);
        return true;
    }));
    ASSERT_EQ(long(recordedPv.size()), passes);
    bool moved = false;
    for (long k = 0; k < passes; ++k) {
        EXPECT_EQ(recordedPv[k], pv[k]) << "pass " << k;
        EXPECT_EQ(recordedOut1[k], out1[k]) << "pass " << k;
        moved = moved || recordedPv[k] != recordedPv[0];
    }
    EXPECT_TRUE(moved) << "the measured values should have moved while recording";
}

// Against pymodbus's serial server holding seeded registers: every recorded value is the seeded word.
TEST_F(RecordE2E, PymodbusPeerValuesAreRecordedAsSeeded) {
    AppFixture f;
    WriteIni(f, "[log]\nInterval=0\n");
    ASSERT_TRUE(f.Start());
    // The program keeps its port name; behind it, in place of the simulator, the peer's pty pair.
    f.sim.Stop();
    ASSERT_TRUE(
        WaitFor([&] { return !QFileInfo::exists(f.simPath) && !QFileInfo(f.simPath).isSymLink(); }, 5000));
    QTemporaryDir peerDir;
    const QString near = peerDir.filePath("program"), far = peerDir.filePath("peer");
    QProcess socat;
    socat.setProcessChannelMode(QProcess::MergedChannels);
    socat.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far});
    ASSERT_TRUE(socat.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(near).isSymLink() && QFileInfo(far).isSymLink(); }, 5000));
    QFile seed(peerDir.filePath("seed"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Text));
    auto put = [&](int reg, int value) {
        seed.write(QByteArray::number(reg) + ' ' + QByteArray::number(value) + '\n');
    };
    for (int c = 1; c <= 8; ++c) {
        put(0x4700 + c - 1, 200 + 11 * c);         // PV 20.0 + 1.1 c
        put(0x4708 + c - 1, 500 + c);              // SV
        put(0x4770 + c - 1, 100 * c);              // OUT1 10 c %
        put(0x4778 + c - 1, 1000 - 100 * c);       // OUT2
        put(0x4630 + c - 1, c % 2 ? 0x50 : 0x20);  // lamps
    }
    put(0x47F1, 0x0190);
    seed.close();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    peer.start("/usr/bin/python3",
               {qEnvironmentVariable("KRV_SOURCE_DIR") + "/tests/e2e/peers/modbus_peer.py", "--port", far,
                "--framer", "ascii", "--baud", "38400", "--seed", seed.fileName(), "--log",
                peerDir.filePath("requests.log")});
    QByteArray out;
    ASSERT_TRUE(WaitFor(
        [&] {
            out += peer.readAllStandardOutput();
            return out.contains("READY") || peer.state() == QProcess::NotRunning;
        },
        15000));
    ASSERT_TRUE(out.contains("READY")) << peer.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::link(QFileInfo(near).symLinkTarget(), f.simPath));

    // pyserial opens the pty at 8N1, so the program asks for 8N1 too.
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    ASSERT_TRUE(f.Connect());
    Recorder& recorder = RecorderOf(f);
    ASSERT_TRUE(WaitFor([&] { return recorder.PassesKept() >= 10; }, 30000)) << recorder.PassesKept();
    Disconnect(f);
    peer.kill();
    socat.kill();
    peer.waitForFinished(3000);
    socat.waitForFinished(3000);

    const long passes = recorder.PassesKept();
    SampleStore store;
    ASSERT_FALSE(store.Open(recorder.DatabasePath()));
    long rows = 0;
    ASSERT_TRUE(store.ForEachPass(0, INT64_MAX, 0xFF, [&](const PassRow& row) {
        ++rows;
        for (int c = 1; c <= 8; ++c) {
            const PassRow::Values& v = row.channels[c - 1];
            EXPECT_TRUE(v.recorded);
            EXPECT_EQ(v.v[0], 200 + 11 * c) << "PV of channel " << c;
            EXPECT_EQ(v.v[2], 100 * c) << "OUT1 of channel " << c;
            EXPECT_EQ(v.v[3], 1000 - 100 * c) << "OUT2 of channel " << c;
            // The set value is read in every other pass; where this pass brought it, it is the seeded one.
            if (v.v[1]) {
                EXPECT_EQ(*v.v[1], 500 + c);
            }
        }
        return true;
    }));
    EXPECT_EQ(rows, passes);
    EXPECT_EQ(Scalar(store, "SELECT count(*) FROM sample WHERE sv IS NOT NULL AND (fresh & 2) <> 0"),
              8 * passes)
        << "a set value still fresh from the pass before counts as fresh";
    EXPECT_EQ(Scalar(store, "SELECT count(*) FROM sample WHERE channel = 1 AND lamps = 80"), passes);
    EXPECT_EQ(
        Scalar(store,
               "SELECT count(*) FROM connection WHERE data_bits = 8 AND parity = 'N' AND firmware = 400"),
        1);
}

// The operator switches the controller to Fahrenheit while it is recorded: the passes before the
// switch are in Celsius and those after in Fahrenheit (none back and forth), the export says so row by
// row, and the trend window over the run tells the switch.
TEST_F(RecordE2E, AUnitSwitchedWhileRecordingIsKeptExportedAndShown) {
    AppFixture f;
    WriteIni(f, "[log]\nInterval=0\n");
    ASSERT_TRUE(f.Start({"--speed", "20"}));
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    Recorder& recorder = RecorderOf(f);
    const std::optional<LiveSample>& last = recorder.LastPass();
    ASSERT_TRUE(WaitFor([&] { return last && last->unit == TempUnit::Celsius; }, 10000));
    f.MainWindow().Click("DEGF");
    ASSERT_TRUE(WaitFor([&] { return last && last->unit == TempUnit::Fahrenheit; }, 10000));
    const long switched = recorder.PassesKept();
    ASSERT_TRUE(WaitFor([&] { return recorder.PassesKept() >= switched + 5; }, 10000));
    Disconnect(f);

    SampleStore store;
    ASSERT_FALSE(store.Open(recorder.DatabasePath()));
    QString units;  // a letter a pass: U, C or F
    int64_t first = 0, end = 0;
    ASSERT_TRUE(store.ForEachPass(0, INT64_MAX, 0xFF, [&](const PassRow& row) {
        units += row.unit == TempUnit::Celsius ? 'C' : row.unit == TempUnit::Fahrenheit ? 'F' : 'U';
        if (!first) first = row.tMs;
        end = row.tMs + 1;
        return true;
    }));
    EXPECT_TRUE(QRegularExpression("^U*C+F{5,}$").match(units).hasMatch()) << units.toStdString();

    const QString csv = data_.filePath("run.csv");
    ASSERT_TRUE(ExportCsv(store, 0, INT64_MAX, 0xFF, csv).ok);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().trimmed().endsWith(",unit"));
    QString cells;
    while (!file.atEnd()) {
        const QByteArray cell = file.readLine().trimmed().split(',').last();
        cells += cell.isEmpty() ? QStringLiteral("U") : QString::fromLatin1(cell);
    }
    EXPECT_EQ(cells, units);

    TrendWindow& trend = f.app->Recording().Window();
    trend.SetRange(first, std::max(end, first + 10'000));
    trend.Refresh();
    EXPECT_TRUE(trend.UnitNote().contains("由 °C 改为 °F")) << trend.UnitNote().toStdString();
    EXPECT_GE(trend.Segments(1, RecordedValue::Pv), 2u);
}

// A program run on channel 1 (the factory pattern 0: to 100.0 in ten minutes, ten at 100.0, to 50.0 in
// ten) at one model minute a second: recorded, and drawn with its planned curve over the measured value.
TEST_F(RecordE2E, ProgramRunIsRecordedAndDrawnWithItsPlannedCurve) {
    AppFixture f;
    WriteIni(f, "[log]\nInterval=0.25\n");
    // For the picture in the README (KRV_SCREENSHOT_DIR), a minute and a half at the controller's own
    // pace, so that the measured value and the plan share the clock.
    const QString shots = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    ASSERT_TRUE(f.Start({"--settings", "355", "--speed", shots.isEmpty() ? "60" : "1"}));
    f.SetLinkBar(6, 1, 0, 0, false, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    // The planned curve needs the pattern tables: the operator reads them into the editor.
    f.MainWindow().Click("ProgramBt");
    Operator(f.app->ProgDialog()).Click("ReadSBt");
    ASSERT_TRUE(f.State().poll.bProgramRead);
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 20000));
    ASSERT_TRUE(f.State().patterns.bPatternSetShown);

    f.MainWindow().Click("PRG1");
    ASSERT_TRUE(f.WaitParamsRead());
    TrendWindow& trend = f.app->Recording().Window();
    const std::optional<LiveSample>& last = RecorderOf(f).LastPass();
    ASSERT_TRUE(WaitFor(
        [&] { return last && last->channels[0].ProgramRunning() && last->channels[0].pattern; }, 10000))
        << "method " << last->channels[0].method.value_or(-1) << " run state "
        << last->channels[0].runState.value_or(-1) << " program known "
        << f.State().model.Channel(1).program.at.Known();
    // Three model minutes into the ramp.
    RunFor(shots.isEmpty() ? 3000 : 90000);
    f.MainWindow().Click("ProgramBt");  // the editor goes; the trend window comes by its shortcut
    trend.ShowWindow();
    trend.resize(1200, 700);
    // From before the start to past the plan's end.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    trend.SetRange(now - 5 * 60'000, now + 30 * 60'000);
    trend.ShowChannel(2, false);
    for (int c = 3; c <= 8; ++c)
        trend.ShowChannel(c, false);
    trend.Refresh();

    const std::vector<QPointF> plan = trend.PlannedPoints(1);
    ASSERT_GE(plan.size(), 4u) << trend.PlanNote().toStdString();
    EXPECT_TRUE(trend.PlanNote().startsWith("计划曲线：通道1 程序 0")) << trend.PlanNote().toStdString();
    // The step the program is in ends on the plan where the controller says it does (the pass's time
    // plus the time it reports left; the simulator's model runs fast, the plan keeps the controller's
    // minutes), and each corner is a set value of pattern 0 reached after its step's time.
    const ChannelSample& running = last->channels[0];
    ASSERT_TRUE(running.step && running.remainSeconds);
    const PatternState& tables = f.State().patterns;
    const double stepEnd = double(last->utcMs) + *running.remainSeconds * 1000.0;
    bool found = false;
    for (size_t i = 1; i < plan.size(); ++i) {
        if (std::abs(plan[i].x() - stepEnd) <= 1500) {
            found = true;
            EXPECT_EQ(plan[i].y(), tables.ProgSV[0][*running.step] / 10.0);
        }
        if (i <= 3) {
            EXPECT_NEAR(plan[i].x() - plan[i - 1].x(), 600'000.0, 1.0) << "the factory steps are ten minutes";
        }
    }
    EXPECT_TRUE(found) << "no corner at the end of step " << *running.step;
    EXPECT_EQ(plan.back().y(), 50.0) << "the pattern ends at 50.0 and holds it";
    EXPECT_EQ(plan[0].y(), tables.ProgSV[0][0] / 10.0);
    // Measured values were recorded during the run, rising towards the plan.
    const std::vector<QPointF> pv = trend.DrawnPoints(1, RecordedValue::Pv);
    ASSERT_GE(pv.size(), 2u);
    EXPECT_GT(pv.back().y(), pv.front().y());
    SampleStore store;
    ASSERT_FALSE(store.Open(RecorderOf(f).DatabasePath()));
    EXPECT_GT(Scalar(store,
                     "SELECT count(*) FROM sample WHERE channel = 1 AND method = 3 AND run_state = 1 AND"
                     " pattern = 0 AND step IS NOT NULL AND remain_s IS NOT NULL"),
              8);
    if (!shots.isEmpty()) {
        trend.ShowChannel(2, true);
        trend.SetRange(now - 2 * 60'000, now + 32 * 60'000);
        trend.Refresh();
        trend.PlaceCursor(now - 30'000);
        trend.grab().save(shots + QStringLiteral("/trend-program.png"));
    }
}

// The child of the kill test: records against its own simulator until it is killed.
TEST_F(RecordE2E, ChildRecordsUntilKilled) {
    if (qEnvironmentVariableIsEmpty("KRV_RECORD_CHILD"))
        GTEST_SKIP() << "run by RecordE2E.KilledRecorderLeavesASoundLog";
    qputenv("XDG_DATA_HOME", qgetenv("KRV_RECORD_CHILD"));  // the parent's folder
    AppFixture f;
    ASSERT_TRUE(f.Start({"--duration", "60"}));  // the simulator ends by itself when this process is killed
    ASSERT_TRUE(f.Connect());
    std::printf("RECORDING %s\n", qPrintable(RecorderOf(f).DatabasePath()));
    std::fflush(stdout);
    RunFor(60000);
}

TEST_F(RecordE2E, KilledRecorderLeavesASoundLogMissingAtMostTwoSeconds) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRV_RECORD_CHILD", data_.path());
    child.setProcessEnvironment(env);
    Reaper reaper{child};
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RecordE2E.ChildRecordsUntilKilled"});
    QByteArray out;
    ASSERT_TRUE(WaitFor(
        [&] {
            out += child.readAllStandardOutput();
            return out.contains("RECORDING") || child.state() == QProcess::NotRunning;
        },
        20000))
        << out.toStdString();
    ASSERT_TRUE(out.contains("RECORDING")) << out.toStdString();
    const QString db =
        QString::fromLocal8Bit(out.mid(out.indexOf("RECORDING") + 10).split('\n').value(0)).trimmed();
    ASSERT_TRUE(db.startsWith(data_.path())) << db.toStdString();
    auto lastRow = [&]() -> int64_t {
        SampleStore store;
        StoreOptions options;
        options.readOnly = true;
        if (!QFileInfo::exists(db) || store.Open(db, options)) return -1;
        int64_t first = 0, last = -1;
        return store.Extent(&first, &last) ? last : -1;
    };
    // Three seconds of recording, then SIGKILL.
    int64_t firstSeen = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int64_t last = lastRow();
            if (last > 0 && firstSeen < 0) firstSeen = last;
            return firstSeen > 0 && last - firstSeen >= 3000;
        },
        20000));
    const int64_t killedAt = QDateTime::currentMSecsSinceEpoch();
    ::kill(pid_t(child.processId()), SIGKILL);  // as kill -9 does: no handler, no flush
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    SampleStore store;
    ASSERT_FALSE(store.Open(db));  // opening for writing recovers the write-ahead log
    QSqlQuery check(store.Database());
    ASSERT_TRUE(check.exec("PRAGMA integrity_check") && check.next());
    EXPECT_EQ(check.value(0).toString(), "ok");
    int64_t first = 0, last = 0;
    ASSERT_TRUE(store.Extent(&first, &last));
    EXPECT_LE(killedAt - last, 2000) << "the last " << (killedAt - last) << " ms were lost";
    // Every pass is whole: as many rows on each channel.
    EXPECT_EQ(
        Scalar(store, "SELECT count(DISTINCT n) FROM (SELECT count(*) AS n FROM sample GROUP BY channel)"),
        1);
}

}  // namespace
}  // namespace krv::test
