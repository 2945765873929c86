// The program as krvset starts it (the application object, its look, the windows created in their
// order, the main window shown) with a probe that notes when the main window is first shown and first
// painted, counted from the start of the process. Optionally it then presses the connect button, lets
// the program poll a controller and measures the CPU time and the share of one core it takes per 1,000
// transactions, and the peak resident memory. The settings file of the working directory gives the
// link bar its line settings, as it does for krvset. With --monitor 1 the traffic monitor's window is
// open while polling, and the CPU time spent in its window's events (refresh, table paint) is counted
// apart. With --count-paints 1 it counts the paint events the widgets receive while polling and the
// pixels they cover (counted, not timed: the filter that counts sees every event, so the CPU figures of
// such a run are not the program's).
//
// While it counts it also sums what the line itself needs for the transactions it saw (every character
// both ways at the link's own framing, the controller's --turnaround, the RTU silence), so the rate is
// told as a share of the line's limit, and it counts the wake-ups (voluntary context switches) of the
// program's threads per transaction.
//
//   krv_bench_app --port /dev/pts/N [--launched-ns NS] [--transactions N] [--warmup N] [--monitor 1]
//                 [--turnaround MS] [--count-paints 1]
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/application.h"
#include "link/link_listener.h"
#include "link/serial_link.h"
#include "monitor/monitor_window.h"
#include "monitor/traffic_monitor.h"
#include "ui/forms/design_look.h"
#include "ui/screens/main_window.h"
#include "wire_limit.h"

namespace {

int64_t ClockNs(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Fields of /proc/self/stat after the command name: state is field 3, utime 14, stime 15, starttime 22.
QList<QByteArray> StatFields() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    const int close = all.lastIndexOf(')');
    return all.mid(close + 2).split(' ');
}

// utime + stime in clock ticks.
long CpuTicks() {
    const QList<QByteArray> f = StatFields();
    return f.size() > 12 ? f[11].toLong() + f[12].toLong() : -1;
}

// Process start on the boot clock, from /proc/self/stat (clock-tick resolution).
int64_t ProcessStartBootNs() {
    const QList<QByteArray> f = StatFields();
    if (f.size() <= 19) return 0;
    return f[19].toLongLong() * (1'000'000'000 / ::sysconf(_SC_CLK_TCK));
}

long StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ')[0].toLong();
    return -1;
}

// Voluntary context switches of every thread of the process: how often it went to sleep and was woken.
long WakeUps(long* mainThread) {
    long all = 0;
    const QString self = QStringLiteral("/proc/self/task");
    const QString leader = QString::number(::getpid());
    for (const QString& task : QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(self + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.startsWith("voluntary_ctxt_switches:")) continue;
            const long n = line.mid(24).trimmed().toLong();
            all += n;
            if (task == leader && mainThread) *mainThread = n;
        }
    }
    return all;
}

// What the line needs for the transactions ended while counting.
class LineTally : public krv::LinkListener {
public:
    LineTally(const krv::LinkConfig& config, double turnaroundMs) : turnaroundMs_(turnaroundMs) {
        line_.baud = config.line.baud;
        line_.dataBits = config.line.dataBits;
        line_.parity = config.line.parity;
        line_.stopBits = config.line.stopBits;
        line_.rtu = !config.ascii;
    }
    void TransactionEnded(const krv::EndedTransaction& txn) override {
        if (!counting) return;
        lineMs += krv::bench::TransactionCost(line_, static_cast<int>(txn.request.size()),
                                              static_cast<int>(txn.collected.size()), turnaroundMs_)
                      .TotalMs();
        ++ended;
    }
    const char* Framing() const { return krv::bench::FramingName(line_); }
    bool counting = false;
    double lineMs = 0;
    long ended = 0;

private:
    krv::bench::WordLine line_;
    double turnaroundMs_;
};

class FirstShow : public QObject {
public:
    // Watches the whole application: the form lies on a canvas inside the window, and the first paint
    // may reach only the window's children.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!window || !widget || widget->window() != window) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show && showBootNs == 0 && widget == window)
            showBootNs = ClockNs(CLOCK_BOOTTIME), showRealNs = ClockNs(CLOCK_REALTIME);
        if (event->type() == QEvent::Paint && paintBootNs == 0) {
            paintBootNs = ClockNs(CLOCK_BOOTTIME);
            paintRealNs = ClockNs(CLOCK_REALTIME);
            if (onPainted) QTimer::singleShot(0, this, onPainted);
            // Seen: from here on every event of the program would pass through this filter, which
            // krvset itself does not have, and the polling figures would count it.
            qApp->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
    QWidget* window = nullptr;
    int64_t showBootNs = 0, showRealNs = 0, paintBootNs = 0, paintRealNs = 0;
    std::function<void()> onPainted;
};

// Thread CPU time spent delivering events to the widgets under `watched` (and its own timer).
class ProbeApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Only the outermost delivery counts: a window paints its children inside its own event.
        if (!watched || depth_ > 0 || !Inside(receiver)) return QApplication::notify(receiver, event);
        const int64_t t0 = ClockNs(CLOCK_THREAD_CPUTIME_ID);
        ++depth_;
        const bool r = QApplication::notify(receiver, event);
        --depth_;
        if (counting) watchedNs += ClockNs(CLOCK_THREAD_CPUTIME_ID) - t0;
        return r;
    }
    QObject* watched = nullptr;
    bool counting = false;
    int64_t watchedNs = 0;

private:
    int depth_ = 0;
    bool Inside(QObject* o) const {
        for (; o; o = o->parent())
            if (o == watched) return true;
        return false;
    }
};

// The paint events of every widget while counting, and the pixels they cover, by class and name.
class PaintTally : public QObject {
public:
    struct Widget {
        long paints = 0;
        long pixels = 0;
    };
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (counting && event->type() == QEvent::Paint && watched->isWidgetType()) {
            Widget& w = byWidget[QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') +
                                 watched->objectName()];
            ++w.paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                w.pixels += static_cast<long>(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
    bool counting = false;
    QMap<QString, Widget> byWidget;
};

}  // namespace

int main(int argc, char** argv) {
    ProbeApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("krvset"));
    krv::ApplyDesignLook(app);

    QString port;
    int64_t launchedNs = 0;
    long transactions = 0, warmup = 200;
    bool monitor = false;
    bool countPaints = false;
    double turnaroundMs = 0;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--port")
            port = QFileInfo(a[i + 1]).absoluteFilePath();
        else if (a[i] == "--launched-ns")
            launchedNs = a[i + 1].toLongLong();
        else if (a[i] == "--transactions")
            transactions = a[i + 1].toLong();
        else if (a[i] == "--warmup")
            warmup = a[i + 1].toLong();
        else if (a[i] == "--turnaround")
            turnaroundMs = a[i + 1].toDouble();
        else if (a[i] == "--monitor")
            monitor = a[i + 1] == "1";
        else if (a[i] == "--count-paints")
            countPaints = a[i + 1] == "1";
        else {
            std::fprintf(
                stderr,
                "usage: krv_bench_app --port PATH [--launched-ns NS] [--transactions N] [--warmup N] "
                "[--monitor 1] [--turnaround MS] [--count-paints 1]\n");
            return 2;
        }
    }

    krv::AppOptions options;
    if (!port.isEmpty()) options.ports[1] = port;
    krv::Application program(options);
    FirstShow probe;
    probe.window = program.Main().Window();
    app.installEventFilter(&probe);
    PaintTally paints;
    if (countPaints) app.installEventFilter(&paints);

    const auto replies = [&program] {
        const auto& l = program.State().link;
        return l.iRepliesAccepted + l.iRepliesRefused + l.iTimeouts;
    };
    const auto pressConnect = [&program] {
        auto* button = qobject_cast<QAbstractButton*>(program.Main().Host().Find(QStringLiteral("StartBt")));
        if (button) button->click();
        return button != nullptr;
    };

    std::unique_ptr<LineTally> tally;
    long wake0 = 0, mainWake0 = 0;
    long count0 = 0, cpu0 = 0;
    int64_t wall0 = 0, procCpu0 = 0;
    int rc = 0;
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        const long n = replies();
        if (wall0 == 0) {
            if (n < warmup) return;
            count0 = n;
            cpu0 = CpuTicks();
            procCpu0 = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
            wall0 = ClockNs(CLOCK_MONOTONIC);
            wake0 = WakeUps(&mainWake0);
            app.counting = true;
            paints.counting = true;
            if (tally) tally->counting = true;
            return;
        }
        if (n < count0 + transactions) return;
        const long cpu1 = CpuTicks();
        const int64_t procCpu1 = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
        const int64_t wall1 = ClockNs(CLOCK_MONOTONIC);
        long mainWake1 = 0;
        const long wake1 = WakeUps(&mainWake1);
        watch.stop();
        app.counting = false;
        paints.counting = false;
        if (tally) tally->counting = false;
        const double done = static_cast<double>(n - count0);
        const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
        const double cpuMs = static_cast<double>(cpu1 - cpu0) * tick;
        const double procCpuMs = static_cast<double>(procCpu1 - procCpu0) / 1e6;
        const double wallMs = static_cast<double>(wall1 - wall0) / 1e6;
        const auto& l = program.State().link;
        // The share of a core is taken from the process clock (nanoseconds): /proc/self/stat counts in
        // ticks of 10 ms, a step of 5 % in a run of some 200 ms of CPU. The ticks are printed beside it.
        std::printf(
            "polling: %.0f transactions in %.0f ms (%.1f per second); CPU %.1f ms by the process clock "
            "(%.0f ms from /proc/self/stat)\n",
            done, wallMs, 1000.0 * done / wallMs, procCpuMs, cpuMs);
        std::printf(
            "  CPU per 1,000 transactions %.1f ms; share of one core %.2f %%; refused %ld, time-outs %ld\n",
            1000.0 * procCpuMs / done, 100.0 * procCpuMs / wallMs, l.iRepliesRefused, l.iTimeouts);
        std::printf(
            "RESULT label=app_poll transactions=%.0f wall_ms=%.1f tps=%.2f cpu_ms=%.1f proc_cpu_ms=%.2f "
            "cpu_per_1000_ms=%.2f core_share_pct=%.3f stat_core_share_pct=%.3f refused=%ld timeouts=%ld\n",
            done, wallMs, 1000.0 * done / wallMs, cpuMs, procCpuMs, 1000.0 * procCpuMs / done,
            100.0 * procCpuMs / wallMs, 100.0 * cpuMs / wallMs, l.iRepliesRefused, l.iTimeouts);
        if (tally && tally->ended > 0) {
            const double tps = 1000.0 * done / wallMs;
            const double limitTps = 1000.0 * static_cast<double>(tally->ended) / tally->lineMs;
            std::printf(
                "  %s: the line's limit for these transactions %.2f per second (turnaround %.1f ms): %.1f %%;"
                " wake-ups per transaction %.2f (main thread %.2f)\n",
                tally->Framing(), limitTps, turnaroundMs, 100.0 * tps / limitTps,
                static_cast<double>(wake1 - wake0) / done, static_cast<double>(mainWake1 - mainWake0) / done);
            std::printf(
                "RESULT label=app_line limit_tps=%.2f ratio=%.4f wakeups_per_tx=%.2f "
                "main_wakeups_per_tx=%.2f\n",
                limitTps, tps / limitTps, static_cast<double>(wake1 - wake0) / done,
                static_cast<double>(mainWake1 - mainWake0) / done);
        }
        if (countPaints) {
            long total = 0, pixels = 0;
            std::vector<std::pair<QString, PaintTally::Widget>> widgets;
            for (auto it = paints.byWidget.cbegin(); it != paints.byWidget.cend(); ++it) {
                total += it->paints;
                pixels += it->pixels;
                widgets.emplace_back(it.key(), *it);
            }
            std::sort(widgets.begin(), widgets.end(),
                      [](const auto& x, const auto& y) { return x.second.paints > y.second.paints; });
            std::printf(
                "  widget paints per transaction %.3f, pixels per transaction %.0f; the most painted:\n",
                static_cast<double>(total) / done, static_cast<double>(pixels) / done);
            for (std::size_t i = 0; i < widgets.size() && i < 12; ++i)
                std::printf("    %-32s %6ld paints %9ld pixels\n", qPrintable(widgets[i].first),
                            widgets[i].second.paints, widgets[i].second.pixels);
            std::printf(
                "RESULT label=app_paints paints=%ld pixels=%ld paints_per_tx=%.3f pixels_per_tx=%.0f\n",
                total, pixels, static_cast<double>(total) / done, static_cast<double>(pixels) / done);
        }
        if (monitor) {
            const double windowMs = static_cast<double>(app.watchedNs) / 1e6;
            const auto& m = program.Monitor();
            std::printf(
                "  monitor open: %zu frames in its ring; its window's events %.1f ms CPU (%.3f %% of one "
                "core)\n",
                m.Ring().Size(), windowMs, 100.0 * windowMs / wallMs);
            std::printf("RESULT label=app_monitor window_cpu_ms=%.2f window_core_pct=%.4f frames=%zu\n",
                        windowMs, 100.0 * windowMs / wallMs, m.Ring().Size());
        }
        if (tally) program.Link().RemoveListener(tally.get());
        pressConnect();  // disconnect
        QTimer::singleShot(100, &app, [&app] { app.quit(); });
    });

    probe.onPainted = [&] {
        const int64_t startBoot = ProcessStartBootNs();
        const double showMs = (probe.showBootNs - startBoot) / 1e6;
        const double paintMs = (probe.paintBootNs - startBoot) / 1e6;
        std::printf(
            "start-up: main window shown %.1f ms, first painted %.1f ms after the process start"
            " (/proc/self/stat)",
            showMs, paintMs);
        double launchShowMs = -1, launchPaintMs = -1;
        if (launchedNs > 0) {
            launchShowMs = (probe.showRealNs - launchedNs) / 1e6;
            launchPaintMs = (probe.paintRealNs - launchedNs) / 1e6;
            std::printf("; %.1f ms and %.1f ms after the launch", launchShowMs, launchPaintMs);
        }
        std::printf(
            "\nRESULT label=app_startup show_ms=%.2f paint_ms=%.2f launch_show_ms=%.2f launch_paint_ms=%.2f "
            "vmhwm_kb=%ld\n",
            showMs, paintMs, launchShowMs, launchPaintMs, StatusKb("VmHWM:"));
        std::fflush(stdout);
        if (transactions <= 0) {
            app.quit();
            return;
        }
        if (!pressConnect() || !program.State().link.bConnected) {
            std::fprintf(stderr, "the connect button did not connect to %s\n", qPrintable(port));
            rc = 1;
            app.quit();
            return;
        }
        tally = std::make_unique<LineTally>(program.Link().Config(), turnaroundMs);
        program.Link().AddListener(tally.get());
        if (monitor) {
            program.MonitorView().show();
            app.watched = &program.MonitorView();
        }
        watch.start();
    };

    program.Show();
    const int loop = app.exec();
    std::printf("RESULT label=app_memory vmhwm_kb=%ld vmrss_kb=%ld\n", StatusKb("VmHWM:"),
                StatusKb("VmRSS:"));
    return rc ? rc : loop;
}
