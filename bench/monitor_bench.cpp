// The traffic monitor's own cost per transaction, apart from any line: a request and its reply fed to
// the monitor as the link's listener feeds them, with the window closed (statistics only) and open
// (frames kept in the ring, the table model brought up to date four times a second and the rows a
// window shows made into text). Prints nanoseconds per transaction and what that is at a given rate.
//
//   krv_bench_monitor [--window closed|open] [--transactions N] [--rate TX_PER_S]
#include <time.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "link/modbus_frame.h"
#include "monitor/traffic_model.h"
#include "monitor/traffic_monitor.h"

namespace {

int64_t CpuNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string ReadReply(int words) {
    std::string text = ":0103" + krv::modbus::ByteToHex(2 * words);
    for (int i = 0; i < words; ++i)
        text += "00C8";
    return text + krv::modbus::AsciiLrc(text) + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long n = 200000;
    double rate = 90;  // transactions per second of the paced 38400 ASCII poll
    QString window = QStringLiteral("closed");
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--transactions")
            n = a[i + 1].toLong();
        else if (a[i] == "--rate")
            rate = a[i + 1].toDouble();
        else if (a[i] == "--window")
            window = a[i + 1];
    }
    const std::string request = krv::modbus::BuildRead(1, 0x4700, 8, true);
    const std::string reply = ReadReply(8);

    {
        const bool open = window == QLatin1String("open");
        krv::TrafficMonitor monitor;
        monitor.SetCapturing(open);
        krv::TrafficModel model(monitor);
        const long perRefresh = static_cast<long>(rate / 4);  // the window refreshes every 250 ms
        const int64_t t0 = CpuNs();
        for (long i = 0; i < n; ++i) {
            krv::FrameRecord sent;
            sent.elapsedMs = static_cast<double>(i);
            sent.step = static_cast<int>(i % 12);
            if (open) sent.bytes = request;
            monitor.Add(std::move(sent));
            krv::FrameRecord got;
            got.direction = krv::FrameDirection::Received;
            got.elapsedMs = static_cast<double>(i) + 0.5;
            got.responseMs = 5.0 + static_cast<double>(i % 7);
            got.outcome = krv::FrameOutcome::Accepted;
            if (open) {
                got.bytes = reply;
                got.request = request;
            }
            monitor.Add(std::move(got));
            if (open && perRefresh > 0 && i % perRefresh == 0) {
                model.Sync();
                // The rows a window of 40 lines shows at the bottom, every column as text.
                for (int row = std::max(0, model.rowCount() - 40); row < model.rowCount(); ++row)
                    for (int c = 0; c < krv::TrafficModel::ColumnCount; ++c)
                        (void)model.index(row, c).data();
            }
        }
        const double perTx = static_cast<double>(CpuNs() - t0) / static_cast<double>(n);
        std::printf(
            "monitor %s: %.0f ns CPU per transaction; at %.0f transactions per second %.4f %% of one core\n",
            open ? "open (ring, model, visible rows as text)" : "closed (statistics only)", perTx, rate,
            perTx * rate / 1e7);
        std::printf("RESULT label=monitor_%s ns_per_tx=%.1f core_pct=%.5f rate=%.0f\n",
                    open ? "open" : "closed", perTx, perTx * rate / 1e7, rate);
    }
    return 0;
}
