// scripts/start-krvset.sh with a stand-in for krvset that records how it was started and asks the
// controller on the port it was given for its firmware version.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tree_paths.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Field 22 of /proc/PID/stat, the process's start time; empty when there is no such process. A process
// id with its start time names one process, as a reused id alone does not.
std::string StartTime(const std::string& pid) {
    const std::string stat = ReadFile(fs::path("/proc") / pid / "stat");
    const auto name = stat.rfind(')');
    if (name == std::string::npos) return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return field;
    }
    return {};
}

// The processes whose command line holds text.
std::vector<std::string> ProcessesWith(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command = ReadFile(entry.path() / "cmdline");
        for (char& c : command) {
            if (c == '\0') c = ' ';
        }
        if (command.find(text) != std::string::npos && pid != std::to_string(getpid()))
            found.push_back(pid + ": " + command);
    }
    return found;
}

// True once a client is connected to the X server of display (":99"): the server's end of the
// connection is a connected socket (state 03) of the server's name in the kernel's table.
bool XClientConnected(const std::string& display) {
    const std::string name = "/.X11-unix/X" + display.substr(display.find(':') + 1);
    std::istringstream table(ReadFile("/proc/net/unix"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream f(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (f >> num >> refs >> protocol >> flags >> type >> state >> inode >> path && state == "03" &&
            path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class StartScript : public testing::Test {
protected:
    void SetUp() override {
        if (simtest::BuildDir().empty() || simtest::SourceDir().empty())
            GTEST_SKIP() << "the build and source trees are unknown: set KRV_BUILD_DIR and KRV_SOURCE_DIR";
        for (const auto& entry : fs::directory_iterator("/dev")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
                GTEST_SKIP() << "a serial adapter is attached: the script would not start the simulator";
        }
        root_ = fs::path(testing::TempDir()) / ("start-script-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "build" / "src");
        fs::create_directories(root_ / "build" / "sim");
        fs::create_directories(root_ / "config" / "krvset");
        fs::create_symlink(fs::path(simtest::BuildDir()) / "sim" / "krvsim",
                           root_ / "build" / "sim" / "krvsim");
        const fs::path stub = root_ / "build" / "src" / "krvset";
        std::ofstream out(stub);
        // The simulator keeps 7E1; the line check looks at baud rate and stop bits, which 8N1 shares.
        // The stub also notes the simulator it was started beside (a child of the script, as krvset
        // is, or as xvfb-run is, which starts krvset without a display): its process id and start time,
        // which together name that one process. Then its own process id, display and X authority.
        // With KRV_STUB_WINDOW set it becomes the real krvset, with a window on that display.
        out << "#!/bin/sh\n"
            << "echo \"$@\" > " << (root_ / "args") << "\n"
            << "(above=$(set -- $(cat /proc/$PPID/stat); echo $4)\n"
            << "for s in /proc/[0-9]*/stat; do\n"
            << "  set -- $(cat \"$s\" 2>/dev/null)\n"
            << "  [ \"$2\" = '(krvsim)' ] && { [ \"$4\" = \"$PPID\" ] || [ \"$4\" = \"$above\" ]; } && echo "
               "\"$1 ${22}\" > "
            << (root_ / "sim") << " && tr '\\0' ' ' < /proc/$1/cmdline > " << (root_ / "sim-args") << "\n"
            << "done)\n"
            << "echo \"$$ ${DISPLAY:-none} ${XAUTHORITY:-none}\" > " << (root_ / "display") << "\n"
            << "[ -n \"$KRV_STUB_WINDOW\" ] && exec env QT_QPA_PLATFORM=xcb "
            << (fs::path(simtest::BuildDir()) / "src" / "krvset") << " \"$@\"\n"
            << "port=$(echo \"$2\" | sed 's/^COM1=//')\n"
            << "[ \"$1\" = --port ] && timeout 20 /usr/bin/python3 "
            << (fs::path(simtest::SourceDir()) / "tests" / "sim" / "modbus_peer.py")
            << " \"$port\" ascii:38400:read:1:0x47F1:1 > " << (root_ / "peer") << " 2>&1\n"
            << "exit 3\n";
        out.close();
        fs::permissions(stub, fs::perms::owner_all);
        fs::create_directories(root_ / "tmp");
    }

    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Runs the script in the temporary tree, with its own temporary folder; its exit status. What it
    // says goes to the file "said".
    int Run(const std::string& environment = "", const std::string& arguments = "extra") {
        const std::string command =
            "cd " + root_.string() + " && XDG_CONFIG_HOME=" + (root_ / "config").string() +
            " TMPDIR=" + (root_ / "tmp").string() + " DISPLAY=:0 " + environment + " timeout 60 " +
            simtest::SourceDir() + "/scripts/start-krvset.sh build " + arguments + " >/dev/null 2>" +
            (root_ / "said").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_;
};

TEST_F(StartScript, StartsTheSimulatorWhenNoControllerIsAttached) {
    EXPECT_EQ(Run(), 3);  // krvset's own exit status comes through
    const std::string args = ReadFile(root_ / "args");
    ASSERT_EQ(args.rfind("--port COM1=/dev/pts/", 0), 0u) << args;
    EXPECT_NE(args.find(" extra"), std::string::npos) << args;
    EXPECT_EQ(ReadFile(root_ / "peer"), "ok 400\n");
    // The simulator went with krvset: the process the stub saw beside it is gone (a terminal's number
    // is reused at once by a parallel test, a process id with its start time is not).
    std::istringstream sim(ReadFile(root_ / "sim"));
    std::string pid, started;
    ASSERT_TRUE(sim >> pid >> started) << "the stub found no krvsim beside it";
    EXPECT_NE(StartTime(pid), started) << "krvsim " << pid << " still runs";
}

// The simulator answers at the line's pace unless asked otherwise, and says which; its log stays in a
// folder of its own run, and a link planted where a shared log name would be is not followed.
TEST_F(StartScript, TheSimulatorIsPacedUnlessAskedAndItsLogStaysPrivate) {
    fs::create_symlink(root_ / "victim", root_ / "tmp" / "krvsim-last.log");
    struct Case {
        const char* name;
        std::string environment;
        std::string arguments;
        bool paced;
    };
    const Case cases[] = {
        {"by default", "", "extra", true},
        {"KRVSIM_UNPACED=1", "KRVSIM_UNPACED=1", "extra", false},
        {"--unpaced", "", "--unpaced extra", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "sim-args");
        EXPECT_EQ(Run(c.environment, c.arguments), 3);
        const std::string args = ReadFile(root_ / "args");
        EXPECT_EQ(args.rfind("--port COM1=/dev/pts/", 0), 0u) << args;
        EXPECT_EQ(args.substr(args.find(' ', 7)), " extra\n") << "only krvset's own arguments reach it";
        const std::string simArgs = ReadFile(root_ / "sim-args");
        ASSERT_FALSE(simArgs.empty()) << "the stub found no krvsim beside it";
        EXPECT_EQ(simArgs.find(" --pace ") != std::string::npos, c.paced) << simArgs;
        const std::string said = ReadFile(root_ / "said");
        EXPECT_NE(said.find(c.paced ? "paced at the line's speed" : "unpaced"), std::string::npos) << said;

        const std::string marker = "simulator log kept in ";
        const auto at = said.find(marker);
        ASSERT_NE(at, std::string::npos) << said;
        const fs::path log = said.substr(at + marker.size(), said.find('\n', at) - at - marker.size());
        EXPECT_EQ(log.parent_path().parent_path(), root_ / "tmp") << log;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log))) << log;
        EXPECT_EQ(
            fs::status(log.parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none)
            << "the log's folder is the run's own";
        EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "victim")));
    }
}

// krvset runs on the display there is; without one, on a virtual screen, which the script says, since
// no window shows.
TEST_F(StartScript, WithoutADisplayKrvsetRunsOnAVirtualScreenAndSaysSo) {
    const std::string notice = "start-krvset: no display: krvset runs on a virtual screen (xvfb-run)";
    struct Case {
        const char* name;
        std::string environment;
        bool virtualScreen;
    };
    const Case cases[] = {
        {"X display", "", false},
        {"Wayland only", "env -u DISPLAY WAYLAND_DISPLAY=wayland-0", false},
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "display");
        EXPECT_EQ(Run(c.environment), 3);  // through xvfb-run too
        std::string pid, display, auth;
        std::istringstream(ReadFile(root_ / "display")) >> pid >> display >> auth;
        if (c.virtualScreen) {
            EXPECT_NE(display, "none");
            EXPECT_NE(display, ":0");
            EXPECT_NE(auth, "none") << "xvfb-run gives the X authority";
        } else {
            EXPECT_EQ(display, c.environment.empty() ? ":0" : "none");
        }
        const std::string said = ReadFile(root_ / "said");
        EXPECT_EQ(said.find(notice) != std::string::npos, c.virtualScreen) << said;
        EXPECT_EQ(ReadFile(root_ / "peer"), "ok 400\n") << "krvset reaches the simulator";
    }
}

// A hang-up without a display (the terminal closed, the ssh connection dropped) ends all that the run
// started: krvset, the simulator and the virtual screen, which takes a hang-up for a reset and would
// stay. The hang-up comes to the script as the terminal's own session (ssh -t host ./run.sh), or to the
// whole run from the shell the terminal had, which passes it on to its jobs. krvset is the real one
// here: the virtual screen ends once its client has gone.
TEST_F(StartScript, AHangUpWithoutADisplayLeavesNothingRunning) {
    for (const bool terminalCloses : {true, false}) {
        SCOPED_TRACE(terminalCloses ? "the terminal closes" : "the shell passes the hang-up on");
        fs::remove(root_ / "display");
        fs::remove(root_ / "sim");
        const std::string command =
            "exec env -u DISPLAY -u WAYLAND_DISPLAY KRV_STUB_WINDOW=1 XDG_CONFIG_HOME=" +
            (root_ / "config").string() + " TMPDIR=" + (root_ / "tmp").string() + " " + simtest::SourceDir() +
            "/scripts/start-krvset.sh build";
        const std::string folder = root_.string();
        // script(1) gives the run a terminal of its own, in a session of its own.
        const pid_t terminal = fork();
        if (terminal == 0) {
            setsid();
            const int null = open("/dev/null", O_RDWR);
            if (chdir(folder.c_str()) != 0 || null < 0) _exit(126);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/script", "script", "-q", "-c", command.c_str(), "/dev/null", nullptr);
            _exit(127);
        }
        ASSERT_GT(terminal, 0);

        std::string pid, display, auth;
        const bool started = WaitFor(
            [&] {
                std::istringstream(ReadFile(root_ / "display")) >> pid >> display >> auth;
                return !auth.empty();
            },
            std::chrono::seconds(30));
        std::string simPid, simStarted;
        std::istringstream(ReadFile(root_ / "sim")) >> simPid >> simStarted;
        const std::string krvsetStarted = StartTime(pid);
        // The run's process group, krvset's: the script leads it, and its session.
        pid_t group = 0;
        if (!krvsetStarted.empty()) {
            const std::string stat = ReadFile(fs::path("/proc") / pid / "stat");
            std::istringstream fields(stat.substr(stat.rfind(')') + 1));
            std::string state, parent;
            fields >> state >> parent >> group;
        }
        const bool ownGroup = group > 1 && group != getpgrp();

        EXPECT_TRUE(started) << "krvset did not start";
        EXPECT_NE(display, "none") << "krvset got no virtual screen";
        EXPECT_FALSE(simPid.empty()) << "the stand-in found no krvsim beside it";
        EXPECT_TRUE(started && WaitFor([&] { return XClientConnected(display); }, std::chrono::seconds(30)))
            << "krvset did not connect to the virtual screen";
        if (terminalCloses)
            kill(terminal, SIGKILL);
        else if (ownGroup)
            kill(-group, SIGHUP);

        EXPECT_TRUE(WaitFor(
            [&] {
                return ProcessesWith(auth).empty() && StartTime(pid) != krvsetStarted &&
                       (simPid.empty() || StartTime(simPid) != simStarted);
            },
            std::chrono::seconds(10)))
            << "still running: virtual screen " << testing::PrintToString(ProcessesWith(auth))
            << (StartTime(pid) == krvsetStarted ? ", krvset" : "")
            << (!simPid.empty() && StartTime(simPid) == simStarted ? ", krvsim" : "");

        // Whatever is left goes now, and the terminal is taken back.
        if (ownGroup) kill(-group, SIGKILL);
        if (!WaitFor([&] { return waitpid(terminal, nullptr, WNOHANG) == terminal; },
                     std::chrono::seconds(5))) {
            kill(terminal, SIGKILL);
            waitpid(terminal, nullptr, 0);
        }
    }
}

// A port named in the configuration or on the command line is the controller's line: no simulator.
TEST_F(StartScript, RunsKrvsetAloneWhenAPortIsConfiguredOrGiven) {
    struct Case {
        const char* name;
        std::string ini;
        std::string arguments;
    };
    const Case cases[] = {
        {"[ports] entry", "[controller]\nUnlockCode=1\n\n[ports]\nCOM3=/dev/ttyS4\n", "extra"},
        {"--port COM1=...", "", "--port COM1=/dev/null"},
        {"--port=COM5=...", "", "--language en --port=COM5=tcp://192.0.2.1:4001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root_ / "config" / "krvset" / "krvset.ini") << c.ini;
        fs::remove(root_ / "sim");
        EXPECT_EQ(Run("", c.arguments), 3);
        EXPECT_EQ(ReadFile(root_ / "args"), c.arguments + "\n");
        EXPECT_FALSE(fs::exists(root_ / "sim")) << "a simulator was started: " << ReadFile(root_ / "sim");
        EXPECT_EQ(ReadFile(root_ / "said").find("krvsim"), std::string::npos) << ReadFile(root_ / "said");
    }
}

TEST_F(StartScript, AnEmptyPortsSectionDoesNotCount) {
    std::ofstream(root_ / "config" / "krvset" / "krvset.ini")
        << "[ports]\n; COM1=/dev/ttyUSB0\n[other]\nCOM1=x\n";
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(ReadFile(root_ / "args").rfind("--port COM1=/dev/pts/", 0), 0u);
}

}  // namespace
