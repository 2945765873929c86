// krvsim: a simulated KRV controller on a pseudo-terminal. Prints the terminal's path as its first
// line on stdout, then serves Modbus requests until SIGTERM, SIGINT or --duration.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "code_file.h"
#include "command_line.h"
#include "controller.h"
#include "pty_port.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) {
    gStop = 1;
}

// Milliseconds of the monotonic clock, with their fraction: the line is paced to the microsecond.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Wakes the loop at an absolute time of the monotonic clock (the one steady_clock reads), so that a
// byte leaves when it is due and not a rounded-up millisecond later.
class Alarm {
public:
    Alarm() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~Alarm() {
        if (fd_ >= 0) close(fd_);
    }
    int Fd() const { return fd_; }
    void At(double ms) {
        if (ms <= 0) ms = 1e-6;  // zero would disarm it
        itimerspec spec{};
        const auto ns = static_cast<int64_t>(ms * 1e6);
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    }
    void Acknowledge() {
        uint64_t expirations;
        (void)!read(fd_, &expirations, sizeof expirations);
    }

private:
    int fd_;
};

// The master's turnaround as the controller sees it: from the last reply byte written to the first
// byte of the next request read, on this end's clock.
class GapClock {
public:
    void Wrote(double atMs) {
        lastWriteMs_ = atMs;
        wrote_ = true;
    }
    void Read(double atMs) {
        if (!wrote_) return;
        wrote_ = false;
        if (gapsUs_.size() < 2000000) gapsUs_.push_back((atMs - lastWriteMs_) * 1000.0);
    }
    void Forget() { wrote_ = false; }
    std::string Summary() {
        if (gapsUs_.empty()) return {};
        std::sort(gapsUs_.begin(), gapsUs_.end());
        auto at = [&](double q) {
            return gapsUs_[static_cast<size_t>(q * static_cast<double>(gapsUs_.size() - 1))];
        };
        char line[200];
        std::snprintf(line, sizeof line,
                      "master turnaround at the pty: %zu gaps, median %.1f us, p99 %.1f us, max %.1f us",
                      gapsUs_.size(), at(0.5), at(0.99), gapsUs_.back());
        return line;
    }

private:
    std::vector<double> gapsUs_;
    double lastWriteMs_ = 0;
    bool wrote_ = false;
};

std::filesystem::path ProgramDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

// The explicit file must exist; otherwise the one beside the program or in the installed data folder.
bool LoadCodes(const krvsim::CommandLine& cl, const char* argv0, krvsim::Codes& codes) {
    std::string error;
    if (!cl.defaultsPath.empty()) {
        if (krvsim::LoadCodeFile(cl.defaultsPath, codes, &error)) return true;
        std::cerr << "krvsim: " << error << "\n";
        return false;
    }
    const auto dir = ProgramDir(argv0);
    for (const auto& candidate :
         {dir / "krvsim-defaults.ini", dir / ".." / "share" / "krvset" / "krvsim-defaults.ini"}) {
        if (!std::filesystem::exists(candidate)) continue;
        if (krvsim::LoadCodeFile(candidate.string(), codes, &error)) return true;
        std::cerr << "krvsim: " << error << "\n";
        return false;
    }
    std::cerr << "krvsim: no krvsim-defaults.ini found; calibration and password codes are unset\n";
    return true;
}

bool MakeLink(const std::string& target, const std::string& link) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "krvsim: " << link << " exists and is not a symbolic link\n";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        std::cerr << "krvsim: cannot link " << link << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

// Started with standard descriptors closed, the pseudo-terminal would take one of them and every
// message would go to the master that serves the line.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    OpenStandardDescriptors();
    std::string error;
    const auto parsed = krvsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!parsed) {
        std::cerr << "krvsim: " << error << "\n(krvsim --help lists the options)\n";
        return 2;
    }
    krvsim::CommandLine cl = *parsed;
    if (cl.help) {
        std::cout << krvsim::Usage();
        return 0;
    }
    if (cl.version) {
        std::cout << krvsim::VersionText() << "\n";
        return 0;
    }
    if (!LoadCodes(cl, argv[0], cl.options.codes)) return 2;
    cl.ApplyCodeOverrides(cl.options.codes);

    // Before the path is printed: whoever reads it may signal at once.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const krvsim::CommSettings settings(cl.options.settingsWord);
    krvsim::PtyPort pty;
    if (!pty.Open(settings.Baud(), settings.StopBits(), &error)) {
        std::cerr << "krvsim: cannot open a pseudo-terminal: " << error << "\n";
        return 1;
    }
    if (!cl.linkPath.empty() && !MakeLink(pty.SlavePath(), cl.linkPath)) return 1;
    std::cout << pty.SlavePath() << std::endl;

    // The default timer slack of 50 us would blur the pacing.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    Alarm alarm;
    if (alarm.Fd() < 0) {
        std::cerr << "krvsim: timerfd_create: " << std::strerror(errno) << "\n";
        return 1;
    }
    const double startMs = NowMs();
    krvsim::Controller sim(cl.options, static_cast<int64_t>(startMs));
    for (const auto& [channel, code] : cl.statuses)
        sim.InjectStatus(channel, code);
    if (cl.log) {
        sim.SetLog([startMs](const std::string& line) {
            std::fprintf(stderr, "%10.3f %s\n", (NowMs() - startMs) / 1000.0, line.c_str());
        });
    }
    std::cerr << "krvsim: " << cl.options.channels << " channels, settings word " << settings.Word()
              << " (address " << settings.Address() << ", " << settings.Baud() << " baud, "
              << (settings.Rtu() ? "RTU" : "ASCII") << ") on " << pty.SlavePath() << std::endl;

    const double endMs = cl.durationSeconds > 0 ? startMs + cl.durationSeconds * 1000 : 0;
    double nextSummaryMs = startMs + 1000;
    std::string outgoing;
    bool farEndClosed = false;
    constexpr int kTickMs = 50;
    GapClock gaps;

    while (!gStop) {
        double now = NowMs();
        if (endMs && now >= endMs) break;
        if (farEndClosed) {
            // Nobody holds the terminal: a hang-up stands until someone opens it again.
            poll(nullptr, 0, kTickMs);
        }
        double wake = now + kTickMs;
        if (const auto next = sim.NextEventAtMs()) wake = std::min(wake, *next);
        wake = std::min(wake, nextSummaryMs);
        if (endMs) wake = std::min(wake, endMs);
        alarm.At(wake);
        pollfd fds[2] = {{pty.MasterFd(), static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0},
                         {alarm.Fd(), POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            std::cerr << "krvsim: poll: " << std::strerror(errno) << "\n";
            break;
        }
        const pollfd& fd = fds[0];
        if (ready > 0 && (fds[1].revents & POLLIN)) alarm.Acknowledge();
        now = NowMs();
        if (ready > 0 && (fd.revents & POLLIN)) {
            std::string incoming;
            char buffer[512];
            ssize_t n;
            while ((n = read(pty.MasterFd(), buffer, sizeof buffer)) > 0)
                incoming.append(buffer, n);
            if (!incoming.empty()) {
                gaps.Read(now);
                sim.SetPeerLine(pty.Line());
                sim.Receive(incoming, now);
            }
        }
        const bool hungUp = ready > 0 && (fd.revents & POLLHUP);
        if (hungUp && !farEndClosed) {
            pty.DropUnread();
            sim.DropPending();
            outgoing.clear();
            gaps.Forget();
        }
        farEndClosed = hungUp;

        sim.Advance(now);
        for (auto& emission : sim.TakeDue(now)) {
            if (!farEndClosed) outgoing += emission.bytes;
        }
        while (!outgoing.empty()) {
            const ssize_t n = write(pty.MasterFd(), outgoing.data(), outgoing.size());
            if (n <= 0) {
                if (n < 0 && errno == EIO) outgoing.clear();
                break;
            }
            outgoing.erase(0, n);
            if (outgoing.empty()) gaps.Wrote(NowMs());
        }
        if (now >= nextSummaryMs) {
            if (!cl.quiet) std::cerr << "krvsim: " << krvsim::SummaryLine(sim.Stats()) << std::endl;
            nextSummaryMs += 1000 * (std::floor((now - nextSummaryMs) / 1000) + 1);
        }
    }
    // Another krvsim started on the same link since has taken it over: its link stays.
    if (!cl.linkPath.empty()) {
        std::error_code ec;
        if (std::filesystem::read_symlink(cl.linkPath, ec) == pty.SlavePath()) unlink(cl.linkPath.c_str());
    }
    if (const std::string line = gaps.Summary(); !line.empty()) std::cerr << "krvsim: " << line << std::endl;
    std::cerr << "krvsim: stopped; " << krvsim::SummaryLine(sim.Stats()) << std::endl;
    return 0;
}
