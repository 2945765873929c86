// The program's poll cycle against a controller on a serial line (krvsim on a pseudo-terminal): the
// serial link, the poll schedule, the port (QSerialPort, or a serial device server's tcp:// or
// rfc2217:// connection) and the window timers, wired as the application wires them, with the window kept as
// plain records. After the first full pass has switched the parameter and calibration blocks off, it times a
// fixed number of transactions of the live steps 0..6 and prints:
//   - transactions per second, and the limit that the line allows from the characters actually sent
//     and received, the turnaround and (RTU) the end-of-request silence;
//   - the master's own time per transaction: from the last reply byte taken to the next request put.
//
//   krv_bench_poll --port /dev/pts/N --settings 453 --transactions 700 --turnaround 5
//   krv_bench_poll --port rfc2217://127.0.0.1:7001 --settings 453 --transactions 700 --turnaround 5
#include <time.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_hooks.h"
#include "bench_prompts.h"
#include "bench_window.h"
#include "link/poll_schedule.h"
#include "link/port_switch.h"
#include "link/qt_window_timer.h"
#include "link/serial_link.h"
#include "model/app_state.h"
#include "percentile.h"
#include "timed_port.h"
#include "ui/screens/access_view.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/parameter_presenter.h"
#include "wire_limit.h"

namespace {

using namespace krv;
using namespace krv::bench;

struct Args {
    QString port;
    uint16_t settings = 453;
    int transactions = 700;
    int warmupPasses = 3;
    double turnaroundMs = 0;
    int timeoutS = 600;
    QString label;
    bool decoders = false;  // the live and parameter decoders on a record window
    bool ptyLine = false;
    QString dump;  // one line per timed transaction: put and last-byte times, characters   // link bar at
                   // 8N1: what a pseudo-terminal carries whatever is asked of it
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: krv_bench_poll --port PATH [--settings WORD] [--transactions N] "
                 "[--warmup-passes N] [--turnaround MS] [--timeout S] [--label TEXT] [--link-bar 8N1] "
                 "[--decoders on] [--dump FILE]\n",
                 why);
    std::exit(2);
}

Args Parse(const QStringList& a) {
    Args args;
    for (int i = 1; i < a.size(); ++i) {
        const QString& k = a[i];
        if (i + 1 >= a.size()) Usage("missing value");
        const QString v = a[++i];
        bool ok = true;
        if (k == "--port")  // QSerialPort takes a bare name as one in /dev
            args.port = v.contains(QLatin1String("://")) ? v : QFileInfo(v).absoluteFilePath();
        else if (k == "--settings")
            args.settings = static_cast<uint16_t>(v.toUInt(&ok, 0));
        else if (k == "--transactions")
            args.transactions = v.toInt(&ok);
        else if (k == "--warmup-passes")
            args.warmupPasses = v.toInt(&ok);
        else if (k == "--turnaround")
            args.turnaroundMs = v.toDouble(&ok);
        else if (k == "--timeout")
            args.timeoutS = v.toInt(&ok);
        else if (k == "--label")
            args.label = v;
        else if (k == "--decoders")
            args.decoders = v == "on";
        else if (k == "--dump")
            args.dump = v;
        else if (k == "--link-bar")
            args.ptyLine = v == "8N1";
        else
            Usage("unknown option");
        if (!ok) Usage("bad number");
    }
    if (args.port.isEmpty()) Usage("--port is needed");
    if (args.transactions < 1) Usage("--transactions must be at least 1");
    return args;
}

int64_t CpuNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The link bar as the operator would set it for this settings word.
void SetLinkBar(BenchWindow& main, const WordLine& line) {
    main.SelectEntry("ComBaudrate", line.baudIndex);
    main.SelectEntry("ComDataLen", line.dataBits == 8 ? 1 : 0);
    main.SelectEntry("ComParity", line.parity == Parity::None ? 0 : line.parity == Parity::Even ? 1 : 2);
    main.SelectEntry("ComStopBit", line.stopBits == 2 ? 1 : 0);
    main.SetChecked("ComProtocol", !line.rtu);
    main.SetSpinValue("ComAddr", line.address);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args = Parse(app.arguments());
    const WordLine line = LineOfWord(args.settings);

    AppState state;
    BenchWindow main;
    BenchPrompts prompts;
    BenchHooks hooks(state);
    AccessView access(state, main);
    StatusDecoder live(state, main, access);
    ParamDecoder params(state, main, nullptr, [] {});
    if (args.decoders) hooks.Attach(&live, &params);
    PortAssignment ports;
    ports.present[1] = true;
    ports.paths[1] = args.port;
    PortSwitch adapter(ports);
    TimedPort port(adapter);
    QtWindowTimer timer1(500, true);
    QtWindowTimer timer2(1000, false);
    SerialLink link(state, port, main, prompts, timer1, timer2);
    PollSchedule schedule(state, link, main, hooks);
    link.SetSchedule(&schedule);
    link.SetHooks(&hooks);
    timer1.onTimeout = [&link] { link.Timer1Timer(); };
    timer2.onTimeout = [&link] { link.Timer2Timer(); };
    link.FillPortList(ports.present);
    WordLine bar = line;
    if (args.ptyLine) {
        bar.dataBits = 8;
        bar.parity = Parity::None;
    }
    SetLinkBar(main, bar);

    const int passLength = LivePass(line).transactions;  // warm-up in passes of the main live pass
    std::size_t start = 0;                               // log index of the first timed request
    bool started = false, finished = false;
    long refusedAtStart = 0, timeoutsAtStart = 0;  // from the end of the first pass
    port.Reserve(static_cast<std::size_t>(args.transactions + 64 + passLength * (args.warmupPasses + 2)));
    int64_t cpuAtStart = 0, cpuAtEnd = 0;  // process CPU time, ns
    hooks.onFirstPassDone = [&] {
        if (started) return;
        started = true;
        cpuAtStart = CpuNs();
        // The next request is step 0 of the first live-only pass; a few passes more warm the line up.
        start = port.Transactions().size() + static_cast<std::size_t>(passLength * args.warmupPasses);
        refusedAtStart = state.link.iRepliesRefused;
        timeoutsAtStart = state.link.iTimeouts;
    };
    hooks.onLiveReply = [&] {
        if (!started || finished) return;
        // The reply of the last timed request: its successor, put when this returns, ends the time.
        if (port.Transactions().size() >= start + static_cast<std::size_t>(args.transactions)) {
            finished = true;
            QTimer::singleShot(0, &app, [&] {
                cpuAtEnd = CpuNs();
                link.StartBtClick();  // disconnect
                app.quit();
            });
        }
    };
    QTimer::singleShot(args.timeoutS * 1000, &app, [&] {
        std::fprintf(stderr, "timed out after %d s: %zu requests sent, %ld replies refused, %ld time-outs\n",
                     args.timeoutS, port.Transactions().size(), state.link.iRepliesRefused,
                     state.link.iTimeouts);
        app.exit(1);
    });

    link.StartBtClick();
    if (!state.link.bConnected) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(args.port), qPrintable(port.LastError()));
        return 1;
    }
    // A server's connection is made after the connect returns; its failure ends the run at once.
    QTimer lost;
    QObject::connect(&lost, &QTimer::timeout, &app, [&] {
        if (state.link.bConnected || finished) return;
        std::fprintf(stderr, "connection ended: %s\n", qPrintable(port.LastError()));
        app.exit(1);
    });
    lost.start(100);
    const int rc = app.exec();
    if (rc != 0 || !finished) return rc ? rc : 1;

    const auto& log = port.Transactions();
    const std::size_t n = static_cast<std::size_t>(args.transactions);
    if (log.size() < start + n + 1) {
        std::fprintf(stderr, "the run ended early\n");
        return 1;
    }
    const double elapsedMs = (log[start + n].putNs - log[start].putNs) / 1e6;
    double limitMs = 0, limitNoSilenceMs = 0;
    long charsOut = 0, charsIn = 0;
    std::vector<double> gapsUs;
    gapsUs.reserve(n);
    double farEndMs = 0, farEndLineMs = 0;  // request put -> last reply byte taken, and the line's share
    for (std::size_t i = start; i < start + n; ++i) {
        const Transaction& t = log[i];
        const WireCost c = TransactionCost(line, t.requestChars, t.replyChars, args.turnaroundMs);
        limitMs += c.TotalMs();
        limitNoSilenceMs += c.TotalMs() - c.silenceMs;
        charsOut += t.requestChars;
        charsIn += t.replyChars;
        if (t.lastByteNs > 0) {
            gapsUs.push_back((log[i + 1].putNs - t.lastByteNs) / 1e3);
            farEndMs += (t.lastByteNs - t.putNs) / 1e6;
            // In RTU the controller answers only after the request's 3.5-character silence: line time
            // too, not the far end's.
            farEndLineMs += c.TotalMs();
        }
    }
    if (!args.dump.isEmpty()) {
        if (FILE* f = std::fopen(qPrintable(args.dump), "w")) {
            std::fprintf(f, "put_ns last_byte_ns next_put_ns request_chars reply_chars\n");
            for (std::size_t i = start; i < start + n; ++i)
                std::fprintf(f, "%lld %lld %lld %d %d\n", static_cast<long long>(log[i].putNs),
                             static_cast<long long>(log[i].lastByteNs),
                             static_cast<long long>(log[i + 1].putNs), log[i].requestChars,
                             log[i].replyChars);
            std::fclose(f);
        }
    }
    const PassShape pass = LivePass(line);
    const WireCost passCost = TransactionCost(line, pass.requestChars, pass.replyChars, 0);
    const double passLimitMs = passCost.wireMs + pass.transactions * (args.turnaroundMs + passCost.silenceMs);
    const double tps = 1000.0 * static_cast<double>(n) / elapsedMs;
    const double limitTps = 1000.0 * static_cast<double>(n) / limitMs;
    const double limitNoSilenceTps = 1000.0 * static_cast<double>(n) / limitNoSilenceMs;
    std::vector<double> sorted = gapsUs;
    const double median = Percentile(sorted, 50), p99 = Percentile(sorted, 99),
                 worst = Percentile(sorted, 100);
    const long refused = state.link.iRepliesRefused - refusedAtStart;
    const long timeouts = state.link.iTimeouts - timeoutsAtStart;

    std::printf("%s: %zu transactions in %.1f ms: %.1f per second\n", FramingName(line), n, elapsedMs, tps);
    // Faster than the line allows: the far end does not pace, and the limit says nothing.
    const bool paced = tps <= limitNoSilenceTps * 1.02;
    if (paced) {
        std::printf(
            "  line limit %.1f per second (%ld chars out, %ld in, %d bits per char, turnaround %.2f ms%s)"
            " -> %.1f %%\n",
            limitTps, charsOut, charsIn, line.BitsPerChar(), args.turnaroundMs,
            line.rtu ? ", 3.5-char silence" : "", 100.0 * tps / limitTps);
        if (line.rtu)
            std::printf("  without the end-of-request silence: limit %.1f per second -> %.1f %%\n",
                        limitNoSilenceTps, 100.0 * tps / limitNoSilenceTps);
    } else {
        std::printf("  faster than the line's limit of %.1f per second: the far end does not pace\n",
                    limitTps);
    }
    std::printf("  live pass of %d transactions: %d + %d chars, %.2f ms on the line\n", pass.transactions,
                pass.requestChars, pass.replyChars, passLimitMs);
    std::printf(
        "  last reply byte taken -> next request put: median %.1f us, 99th %.1f us, max %.1f us (%zu)\n",
        median, p99, worst, gapsUs.size());
    const double answered = static_cast<double>(std::max<std::size_t>(gapsUs.size(), 1));
    if (paced)
        std::printf(
            "  request put -> last reply byte taken: mean %.3f ms, of which characters, turnaround and (RTU)"
            " silence %.3f ms (far end and pty %.3f ms more)\n",
            farEndMs / answered, farEndLineMs / answered, (farEndMs - farEndLineMs) / answered);
    else
        std::printf("  request put -> last reply byte taken: mean %.3f ms\n", farEndMs / answered);
    // The CPU window runs from the end of the first pass, warm-up passes included, to the last reply.
    const double cpuMs = (cpuAtEnd - cpuAtStart) / 1e6;
    const double cpuWallMs =
        (log[start + n].putNs - log[start].putNs) / 1e6 +
        (log[start].putNs - log[start - static_cast<std::size_t>(passLength * args.warmupPasses)].putNs) /
            1e6;
    const std::size_t cpuTransactions = n + static_cast<std::size_t>(passLength * args.warmupPasses);
    std::printf("  CPU %.1f ms for %zu transactions: %.1f us each, %.2f %% of one core\n", cpuMs,
                cpuTransactions, 1000.0 * cpuMs / static_cast<double>(cpuTransactions),
                100.0 * cpuMs / cpuWallMs);
    std::printf("  replies refused %ld, time-outs %ld\n", refused, timeouts);
    std::printf(
        "RESULT label=%s framing=%s transactions=%zu elapsed_ms=%.3f tps=%.2f limit_tps=%.2f "
        "limit_nosilence_tps=%.2f ratio=%.4f ratio_nosilence=%.4f pass_limit_ms=%.3f "
        "gap_median_us=%.2f gap_p99_us=%.2f gap_max_us=%.2f far_end_excess_ms=%.4f cpu_us_per_tx=%.2f "
        "core_share_pct=%.3f refused=%ld "
        "timeouts=%ld reply_ms=%.4f\n",
        args.label.isEmpty() ? "-" : qPrintable(args.label),
        QString::fromLatin1(FramingName(line)).replace(' ', '_').toLatin1().constData(), n, elapsedMs, tps,
        limitTps, limitNoSilenceTps, tps / limitTps, tps / limitNoSilenceTps, passLimitMs, median, p99, worst,
        (farEndMs - farEndLineMs) / answered, 1000.0 * cpuMs / static_cast<double>(cpuTransactions),
        100.0 * cpuMs / cpuWallMs, refused, timeouts, farEndMs / answered);
    return refused == 0 && timeouts == 0 ? 0 : 3;
}
