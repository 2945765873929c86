// krvsim: a simulated KRV controller on a pseudo-terminal. Prints the terminal's path as its first
// line on stdout, then serves Modbus requests until SIGTERM, SIGINT or --duration.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

}  // namespace

int main(int argc, char** argv) {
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

    const int64_t startMs = NowMs();
    krvsim::Controller sim(cl.options, startMs);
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

    const int64_t endMs =
        cl.durationSeconds > 0 ? startMs + static_cast<int64_t>(cl.durationSeconds * 1000) : 0;
    int64_t nextSummaryMs = startMs + 1000;
    std::string outgoing;
    bool farEndClosed = false;
    constexpr int kTickMs = 50;

    while (!gStop) {
        int64_t now = NowMs();
        if (endMs && now >= endMs) break;
        if (farEndClosed) {
            // Nobody holds the terminal: a hang-up stands until someone opens it again.
            poll(nullptr, 0, kTickMs);
        }
        int64_t wake = now + kTickMs;
        if (const auto next = sim.NextEventMs()) wake = std::min(wake, *next);
        wake = std::min(wake, nextSummaryMs);
        if (endMs) wake = std::min(wake, endMs);
        pollfd fd{pty.MasterFd(), static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0};
        const int ready = poll(&fd, 1, static_cast<int>(std::max<int64_t>(0, wake - now)));
        if (ready < 0 && errno != EINTR) {
            std::cerr << "krvsim: poll: " << std::strerror(errno) << "\n";
            break;
        }
        now = NowMs();
        if (ready > 0 && (fd.revents & POLLIN)) {
            std::string incoming;
            char buffer[512];
            ssize_t n;
            while ((n = read(pty.MasterFd(), buffer, sizeof buffer)) > 0)
                incoming.append(buffer, n);
            if (!incoming.empty()) {
                sim.SetPeerLine(pty.Line());
                sim.Receive(incoming, now);
            }
        }
        const bool hungUp = ready > 0 && (fd.revents & POLLHUP);
        if (hungUp && !farEndClosed) {
            pty.DropUnread();
            sim.DropPending();
            outgoing.clear();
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
        }
        if (now >= nextSummaryMs) {
            if (!cl.quiet) std::cerr << "krvsim: " << krvsim::SummaryLine(sim.Stats()) << std::endl;
            nextSummaryMs += 1000 * ((now - nextSummaryMs) / 1000 + 1);
        }
    }
    if (!cl.linkPath.empty()) unlink(cl.linkPath.c_str());
    std::cerr << "krvsim: stopped; " << krvsim::SummaryLine(sim.Stats()) << std::endl;
    return 0;
}
