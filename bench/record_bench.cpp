// The trend recorder's figures: bytes per channel-hour of the data log, the recorder's share of a core
// at the pass rate of 38400 baud, and the trend window's opening and redraw times over a day and a week.
// Prints RESULT lines for scripts/bench-record.sh.
//   krv_bench_record --db PATH [--days 7] [--channels 8] [--passes-per-second 7.7]
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "model/operator_prompts.h"
#include "record/recorder.h"
#include "record/sample_store.h"
#include "record/trend_window.h"

using namespace krv;

namespace {

// Process CPU time adds up all threads, so work done on the recorder's writer thread is counted
// along with the caller's. The value means something only as a difference between two calls.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Stands in for the operator's dialogs so that a run cannot stop to wait for an answer: messages
// are dropped, confirmations are refused and file choices come back empty.
class SilentPrompts : public OperatorPrompts {
public:
    void Message(const QString&, const QString&) override {}
    bool Confirm(const QString&, const QString&) override { return false; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&) override { return {}; }
};

// A furnace-like pass: PV following SV with a little noise, outputs moving.
LiveSample MakePass(int64_t t, int64_t i, int channels) {
    // The values depend on the pass index and the channel alone, with no random source, so
    // repeated runs record the same readings and their sizes and times can be compared.
    LiveSample s;
    s.utcMs = t;
    for (int c = 1; c <= channels; ++c) {
        ChannelSample& ch = s.channels[c - 1];
        ch.present = true;
        // The setpoint climbs by 500 every 3600 passes and starts over after ten steps; the
        // channel term keeps the curves apart. Pass 7200 on channel 2 gives 2000 + 2 * 500 + 20 =
        // 3020.
        const int sv = 2000 + int((i / 3600) % 10) * 500 + c * 10;
        ch.sv = sv;
        // The remainder runs from 0 to 60, which puts PV within 30 either side of SV. Pass 10 on
        // channel 1 gives 83 % 61 = 22, so PV is SV - 8. The remainder is taken in 64 bits before
        // the cast, so a large pass index cannot overflow the int.
        ch.pv = sv - 30 + int((i * 7 + c * 13) % 61);
        // A ramp from 0 to 1000 in steps of 3 that wraps round: pass 400 on channel 1 gives 1201 %
        // 1001 = 200.
        ch.out1 = int((i * 3 + c) % 1001);
        ch.out2 = 0;
        ch.lamps = kLampOut1;
        ch.runState = 1;
        ch.method = 0;
        ch.fresh = 0xFF;
    }
    return s;
}

// SQLite in WAL mode keeps data in two side files as well, so all three are added up. A file that
// does not exist counts as 0.
int64_t FileBytes(const QString& path) {
    int64_t n = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        n += QFileInfo(path + QLatin1String(suffix)).size();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption({"db", "database to fill (made afresh)", "path"});
    cli.addOption({"days", "days of data at 1 s", "n", "7"});
    cli.addOption({"channels", "channels", "n", "8"});
    cli.addOption({"rate", "live passes a second at 38400 7E1 ASCII", "x", "7.7"});
    cli.addOption({"window-only", "time the window on the log as it is"});
    cli.process(app);
    const QString db = cli.value("db");
    const int days = cli.value("days").toInt();
    const int channels = cli.value("channels").toInt();
    const double rate = cli.value("rate").toDouble();
    const bool windowOnly = cli.isSet("window-only");
    if (!windowOnly)
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(db + QLatin1String(suffix));

    // The integer division drops the milliseconds, so the passes made at 1 s spacing fall on whole
    // seconds.
    const int64_t end = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    const int64_t start = end - int64_t(days) * 86'400'000;

    // 1. The recorder itself, as the program runs it: passes at the line's rate, one kept a second,
    // batches handed to the writer thread once a second. An hour of passes, as fast as they can go; the
    // CPU it takes over an hour of line time is its share of a core.
    for (const int intervalMs : {1000, 0}) {
        if (windowOnly) break;
        // A database of its own, so that the recorder's passes do not count in the log size
        // measured in part 2.
        const QString path = db + QStringLiteral(".recorder");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        RecorderSettings settings;
        settings.intervalMs = intervalMs;
        settings.databasePath = path;
        Recorder recorder(settings);
        recorder.ConnectionStarted({}, start);
        const double cpu0 = CpuSeconds();
        const int64_t hourPasses = int64_t(3600 * rate);
        int64_t i = 0;
        for (int second = 0; second < 3600; ++second) {
            // The bound is worked out from the start of the hour, so fractions of a pass carry
            // over instead of being lost each second. At 7.7 passes a second the bounds are 7, 15,
            // 23, 30, which gives batches of 7, 8, 8 and 7, and i ends the hour equal to
            // hourPasses.
            for (; i < int64_t((second + 1) * rate); ++i)
                recorder.OnLivePass(MakePass(start + int64_t(double(i) * 1000.0 / rate), i, channels));
            recorder.Flush();  // the once-a-second hand-over
            // The loop runs far faster than line time, so once per simulated minute it lets the
            // writer catch up; otherwise batches could pile up in a way they would not on a real
            // line.
            if (second % 60 == 59) recorder.WaitWritten(60000);
        }
        recorder.WaitWritten(60000);
        // This includes the cost of making the passes. It is set against 3600 s of line time, not
        // the time the loop took: 3.6 s of CPU would be 0.1 % of a core.
        const double cpu = CpuSeconds() - cpu0;
        std::printf(
            "recorder interval=%d ms: %lld passes (%ld kept) of one hour at %.1f passes/s: %.3f s CPU, %.4f "
            "%% of a core\n",
            intervalMs, (long long)hourPasses, recorder.PassesKept(), rate, cpu, cpu / 3600 * 100);
        std::printf("RESULT recorder_interval=%d cpu_s=%.4f core_pct=%.5f kept=%ld\n", intervalMs, cpu,
                    cpu / 3600 * 100, recorder.PassesKept());
    }

    // 2. The log of `days` days at 1 s: its size per channel-hour.
    if (!windowOnly) {
        SampleStore store;
        // A StoreError that tests true means the open failed.
        if (StoreError e = store.Open(db)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(db), qPrintable(e.detail));
            return 1;
        }
        int64_t conn = 0;
        store.BeginConnection({}, start, &conn);
        std::vector<LiveSample> batch;
        const int64_t passes = int64_t(days) * 86400;
        QElapsedTimer fill;
        fill.start();
        for (int64_t i = 0; i < passes; ++i) {
            batch.push_back(MakePass(start + i * 1000, i, channels));
            // 600 passes are ten minutes of log, which bounds the memory held however many days
            // are asked for.
            if (batch.size() == 600) {
                store.Append(conn, batch);
                batch.clear();
            }
        }
        // Whole days divide evenly into batches of 600, so the batch is empty here; a different
        // batch size would leave a remainder to write.
        store.Append(conn, batch);
        // Moves the write-ahead log into the database and cuts it to zero length. Without this,
        // pages present in both files would be counted twice in the size.
        QSqlQuery(store.Database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const int64_t bytes = FileBytes(db);
        // Seven days of 8 channels are 604800 / 3600 * 8 = 1344 channel-hours.
        const double channelHours = double(passes) / 3600.0 * channels;
        std::printf(
            "log: %d days x %d channels at 1 s: %lld bytes, %.0f bytes per channel-hour; 24 h x 8 channels: "
            "%.1f MB (filled in %.1f s)\n",
            days, channels, (long long)bytes, bytes / channelHours, bytes / channelHours * 24 * 8 / 1e6,
            fill.elapsed() / 1000.0);
        std::printf("RESULT log_bytes=%lld per_channel_hour=%.1f day8_mb=%.2f\n", (long long)bytes,
                    bytes / channelHours, bytes / channelHours * 24 * 8 / 1e6);
    }

    // 3. The trend window over that log: opening on a day and on the week, then zoom and pan.
    SilentPrompts prompts;
    // Wall-clock milliseconds, unlike the CPU time used for the recorder.
    auto timeIt = [](const std::function<void()>& f) {
        QElapsedTimer t;
        t.start();
        f();
        return t.nsecsElapsed() / 1e6;
    };
    for (const int64_t span : {int64_t(86'400'000), int64_t(days) * 86'400'000}) {
        std::vector<double> opens;
        for (int round = 0; round < 5; ++round) {
            opens.push_back(timeIt([&] {
                // The window is local to the timed function, so each round builds a new one, and
                // taking it down is part of the measured time too.
                TrendWindow window(db, prompts, {});
                window.resize(1280, 720);
                window.SetSpan(span);
                window.ShowWindow();
                (void)window.View()->grab();  // painted: every series drawn once
            }));
        }
        // Sorting puts the median of the five rounds at index 2 and the extremes at the ends; a
        // different number of rounds needs a different index.
        std::sort(opens.begin(), opens.end());
        std::printf("window open, %.0f h shown: median %.1f ms (of 5: %.1f .. %.1f)\n", span / 3.6e6,
                    opens[2], opens.front(), opens.back());
        std::printf("RESULT open_hours=%.0f median_ms=%.2f max_ms=%.2f\n", span / 3.6e6, opens[2],
                    opens.back());
    }
    {
        // One window serves all the remaining measurements. It is opened and painted once before
        // any timing, so the opening cost stays out of them.
        TrendWindow window(db, prompts, {});
        window.resize(1280, 720);
        window.SetSpan(86'400'000);
        window.ShowWindow();
        (void)window.View()->grab();
        // "全部记录": finding the log's first and last pass, then the whole of it drawn.
        std::vector<double> all;
        for (int round = 0; round < 5; ++round) {
            all.push_back(timeIt([&] {
                window.SetSpan(0);
                window.Refresh();
                (void)window.View()->grab();
            }));
            // Back to one day outside the timed part, so that each round measures the change to
            // the whole log and not a repeat of it.
            window.SetSpan(86'400'000);
        }
        std::sort(all.begin(), all.end());
        std::printf("span all: median %.1f ms (of 5: %.1f .. %.1f)\n", all[2], all.front(), all.back());
        std::printf("RESULT span_all median_ms=%.2f max_ms=%.2f\n", all[2], all.back());
        window.SetFollowLive(true);
        window.SetSpan(86'400'000);
        window.Refresh();
        std::vector<double> zoom, pan;
        for (int round = 0; round < 20; ++round) {
            zoom.push_back(timeIt([&] {
                // The two factors multiply to 1, so each pair of rounds cancels out and the span
                // does not drift away from a day over the twenty rounds. The pan below alternates
                // its sign for the same effect.
                window.ZoomAt(round % 2 ? 1.25 : 0.8, 0.5);
                window.Refresh();
                (void)window.View()->grab();
            }));
            pan.push_back(timeIt([&] {
                window.PanByFraction(round % 2 ? 0.1 : -0.1);
                window.Refresh();
                (void)window.View()->grab();
            }));
        }
        // Where the time goes: reading and laying out, and painting alone.
        std::vector<double> readOnly, paintOnly;
        for (int round = 0; round < 20; ++round) {
            // No grab here, so painting is not forced within this time; the grab that follows is
            // timed separately on the data just laid out.
            readOnly.push_back(timeIt([&] {
                window.PanByFraction(round % 2 ? 0.1 : -0.1);
                window.Refresh();
            }));
            paintOnly.push_back(timeIt([&] { (void)window.View()->grab(); }));
        }
        // With twenty rounds sorted, index 10 is the upper of the two middle values, and it is
        // taken as the median without averaging.
        std::sort(readOnly.begin(), readOnly.end());
        std::sort(paintOnly.begin(), paintOnly.end());
        std::printf("of which: read and lay out median %.1f ms, paint median %.1f ms\n", readOnly[10],
                    paintOnly[10]);
        std::printf("RESULT redraw_parts read_median_ms=%.2f paint_median_ms=%.2f\n", readOnly[10],
                    paintOnly[10]);
        std::sort(zoom.begin(), zoom.end());
        std::sort(pan.begin(), pan.end());
        std::printf("redraw on a day: zoom median %.1f ms (max %.1f), pan median %.1f ms (max %.1f)\n",
                    zoom[10], zoom.back(), pan[10], pan.back());
        std::printf("RESULT redraw zoom_median_ms=%.2f zoom_max_ms=%.2f pan_median_ms=%.2f pan_max_ms=%.2f\n",
                    zoom[10], zoom.back(), pan[10], pan.back());
    }
    return 0;
}
