// scripts/start-krvset.sh with a stand-in for krvset that records how it was started and asks the
// controller on the port it was given for its firmware version.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tree_paths.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
        // is): its process id and start time, which together name that one process.
        out << "#!/bin/sh\n"
            << "echo \"$@\" > " << (root_ / "args") << "\n"
            << "(for s in /proc/[0-9]*/stat; do\n"
            << "  set -- $(cat \"$s\" 2>/dev/null)\n"
            << "  [ \"$2\" = '(krvsim)' ] && [ \"$4\" = \"$PPID\" ] && echo \"$1 ${22}\" > "
            << (root_ / "sim") << " && tr '\\0' ' ' < /proc/$1/cmdline > " << (root_ / "sim-args") << "\n"
            << "done)\n"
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
    const std::string now = ReadFile(fs::path("/proc") / pid / "stat");
    const auto name = now.rfind(')');
    std::istringstream fields(name == std::string::npos ? std::string() : now.substr(name + 1));
    std::string field, startedNow;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) startedNow = field;
    }
    EXPECT_NE(startedNow, started) << "krvsim " << pid << " still runs: " << now;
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

TEST_F(StartScript, RunsKrvsetAloneWhenAPortIsConfigured) {
    std::ofstream(root_ / "config" / "krvset" / "krvset.ini")
        << "[controller]\nUnlockCode=1\n\n[ports]\nCOM3=/dev/ttyS4\n";
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(ReadFile(root_ / "args"), "extra\n");
}

TEST_F(StartScript, AnEmptyPortsSectionDoesNotCount) {
    std::ofstream(root_ / "config" / "krvset" / "krvset.ini")
        << "[ports]\n; COM1=/dev/ttyUSB0\n[other]\nCOM1=x\n";
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(ReadFile(root_ / "args").rfind("--port COM1=/dev/pts/", 0), 0u);
}

}  // namespace
