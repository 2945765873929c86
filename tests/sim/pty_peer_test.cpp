// The krvsim program on a real pseudo-terminal, checked by independent masters: pymodbus's serial
// client (ASCII and RTU) and mbpoll (RTU). Every step is bounded by time-outs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/slave_frame.h"
#include "sim_bench.h"
#include "tree_paths.h"

namespace {

// Going through unsigned char keeps bytes above 0x7F from being sign-extended, which would turn
// 0x83 into ffffff83 and have it cut to fit buf. The three chars hold two digits and the
// terminator.
std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// One krvsim process: started with its options, its terminal path read from the first stdout line.
class Krvsim {
public:
    // Blocks until the child has printed its path, closed its stdout, or used up five seconds. A
    // failure is not thrown: path just stays empty, so the tests check it before they use it.
    explicit Krvsim(std::vector<std::string> args) {
        const std::string program = simtest::BuildDir() + "/sim/krvsim";
        // The process id and a running number keep this file apart from those of other instances
        // and of test processes running in parallel.
        errPath_ =
            testing::TempDir() + "/krvsim-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            // The child's stderr goes to a file rather than a pipe, so it can't block on output
            // nobody drains, and Stderr() can still read it after the child has ended.
            const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            close(out[0]);
            // execv wants a null-terminated array of pointers. They point into program and args,
            // which live until the exec replaces the process image.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached when execv fails. _exit skips the exit handlers and stdio flushing inherited
            // from the test process, which would otherwise run in the child as well.
            _exit(127);
        }
        // If the parent kept its write end open, read would never report the end of the pipe when
        // the child dies early.
        close(out[1]);
        // The first line, within five seconds.
        std::string line;
        pollfd fd{out[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (poll(&fd, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, n);
        }
        close(out[0]);
        if (line.find('\n') != std::string::npos) path = line.substr(0, line.find('\n'));
    }

    ~Krvsim() {
        // Cleans up after a test that stopped early. Once WaitExit has reaped the child, its pid
        // may belong to another process, so exited_ bars the kill.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Waits up to timeoutMs for the process to end; its exit status, or -1 if it is still running.
    int WaitExit(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A death by signal maps to 128 plus its number: SIGTERM, 15, gives 143. A 0 from
                // Terminate() therefore shows that krvsim handled the signal and exited by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int Terminate(int timeoutMs = 3000) {
        kill(pid_, SIGTERM);
        return WaitExit(timeoutMs);
    }

    std::string Stderr() const {
        std::ifstream in(errPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string path;

private:
    static inline int count_ = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string errPath_;
};

// Carries back the output but not the exit status, so callers judge by the lines. An empty result
// can also mean that popen failed.
std::vector<std::string> RunCommand(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

std::vector<std::string> Peer(const std::string& port, const std::vector<std::string>& steps) {
    std::string command =
        "timeout 60 /usr/bin/python3 " + simtest::SourceDir() + "/tests/sim/modbus_peer.py " + port;
    // Single quotes hand each step to the script as one argument, so a step must not contain a
    // single quote itself.
    for (const auto& s : steps)
        command += " '" + s + "'";
    // With stderr merged in, a Python error shows up among the replies when a comparison fails.
    return RunCommand(command + " 2>&1");
}

class PtyPeer : public testing::Test {
protected:
    void SetUp() override {
        if (simtest::BuildDir().empty() || simtest::SourceDir().empty())
            GTEST_SKIP() << "the build and source trees are unknown: set KRV_BUILD_DIR and KRV_SOURCE_DIR";
    }
};

const std::string kVersionRead = krvsim::EncodeAscii(simtest::ReadAdu(1, 0x47F1, 1));

TEST_F(PtyPeer, PymodbusReadsAndWritesInBothFramings) {
    Krvsim sim({"--settings", "321", "--quiet", "--duration", "120"});  // address 1, 8N1, 38400, ASCII
    ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
    std::string badLrc = kVersionRead;
    // The LRC digits stand at 13 and 14, behind the colon and twelve hex digits; this turns C3
    // into C4.
    badLrc[14] = '4';
    std::string badCrc = krvsim::EncodeRtu(simtest::ReadAdu(1, 0x47F1, 1));
    badCrc[7] = static_cast<char>(badCrc[7] ^ 0x10);
    // The order matters: writing 323 moves the controller from ASCII to RTU, so the steps after it
    // use RTU and the closing ASCII read must get nothing. Each step pairs with the entry at the
    // same place in expected.
    const std::vector<std::string> steps = {
        "ascii:38400:read:1:0x47F1:1",       "ascii:38400:write:1:0x1028:150",
        "ascii:38400:read:1:0x4728:1",       "ascii:38400:read:1:0x4813:1",
        "ascii:38400:write:1:0x1008:20000",  "ascii:38400:read:2:0x47F1:1",
        "raw:38400:" + Hex(badLrc) + ":0.3", "raw:38400:" + Hex(kVersionRead) + ":0.3",
        "ascii:38400:write:1:0x4820:323",  // to RTU, same line
        "rtu:38400:read:1:0x4820:1",         "rtu:38400:write:1:0x1029:77",
        "raw:38400:" + Hex(badCrc) + ":0.3", "ascii:38400:read:1:0x47F1:1",
    };
    const std::vector<std::string> expected = {
        "ok 400", "ok 150", "ok 150", "exc 2", "exc 3", "none", "none", "got " + Hex(":010302019069\r\n"),
        "ok 323", "ok 323", "ok 77",  "none",  "none",
    };
    EXPECT_EQ(Peer(sim.path, steps), expected) << sim.Stderr();
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST_F(PtyPeer, MbpollReadsRtu) {
    Krvsim sim({"--settings", "323", "--quiet", "--duration", "60"});  // address 1, 8N1, 38400, RTU
    ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
    // With -0 mbpoll counts registers from 0, so 0x47F1 shows as 18417, and -1 makes it poll once
    // and end.
    const auto version =
        RunCommand("timeout 20 mbpoll -m rtu -a 1 -b 38400 -P none -0 -r 0x47F1 -c 1 -1 -o 1 " + sim.path);
    EXPECT_NE(std::find(version.begin(), version.end(), "[18417]: \t400"), version.end())
        << testing::PrintToString(version);
    const auto inputs =
        RunCommand("timeout 20 mbpoll -m rtu -a 1 -b 38400 -P none -0 -r 0x47A0 -c 8 -1 -o 1 " + sim.path);
    // The eight registers run from 18336 to 18343, so the prefix "[183" fits them all. It is
    // tested first: the && keeps substr from running on an empty line, where size() - 2 would wrap
    // round and make it throw.
    int zeros = 0;  // K thermocouple on every channel
    for (const auto& line : inputs)
        zeros += line.rfind("[183", 0) == 0 && line.substr(line.size() - 2) == "\t0";  // 0x47A0 is 18336
    EXPECT_EQ(zeros, 8) << testing::PrintToString(inputs);
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST_F(PtyPeer, SilentAtAnotherBaudRateAndServesEveryNewOpener) {
    Krvsim sim({"--settings", "323", "--quiet", "--duration", "60"});
    ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
    EXPECT_EQ(Peer(sim.path,
                   {"rtu:9600:read:1:0x47F1:1", "rtu:38400:read:1:0x47F1:1", "rtu:38400:read:1:0x47F1:1"}),
              (std::vector<std::string>{"none", "ok 400", "ok 400"}));
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST_F(PtyPeer, LateReplyIsNotLeftForTheNextOpener) {
    Krvsim sim({"--settings", "321", "--late", "800", "--quiet", "--duration", "60"});
    ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
    const std::string reply = "got " + Hex(":010302019069\r\n");
    // The reply falls due after 0.8 s, when the first step has stopped listening at 0.2 s and the
    // 1.2 s sleep is under way. The empty send must then hear nothing, while the last step listens
    // for 1.3 s, long enough for its own reply.
    EXPECT_EQ(Peer(sim.path, {"raw:38400:" + Hex(kVersionRead) + ":0.2", "sleep:1.2", "raw:38400::0.3",
                              "raw:38400:" + Hex(kVersionRead) + ":1.3"}),
              (std::vector<std::string>{"none", "slept", "none", reply}));
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST_F(PtyPeer, ChosenRegisterGetsItsExceptionOnTheLine) {
    Krvsim sim({"--settings", "321", "--exception-reg", "0x47F1", "--exception-code", "4", "--quiet"});
    ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
    const auto replies = Peer(sim.path, {"ascii:38400:read:1:0x47F1:1", "ascii:38400:read:1:0x4700:1"});
    // Fatal, because the lines below index replies, which may be shorter if the script failed.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], "exc 4");
    EXPECT_EQ(replies[1].rfind("ok ", 0), 0u) << replies[1];
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST_F(PtyPeer, EndsCleanlyOnSignalOrDurationAndTidiesItsLink) {
    const std::string link = testing::TempDir() + "/krvsim-link-" + std::to_string(getpid());
    {
        Krvsim sim({"--link", link, "--quiet"});
        ASSERT_FALSE(sim.path.empty()) << sim.Stderr();
        char target[256] = {};
        // readlink adds no terminator; the zeroed buffer with one byte held back supplies it.
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), sim.path);
        EXPECT_EQ(sim.Terminate(), 0);
        // lstat looks at the link itself. stat would also fail on a link left dangling after the
        // process ended, and so hide it.
        struct stat st {};
        EXPECT_NE(lstat(link.c_str(), &st), 0);
    }
    // A second krvsim on the same link takes it over, and keeps it when the first one ends.
    {
        Krvsim first({"--link", link, "--quiet"});
        Krvsim second({"--link", link, "--quiet"});
        ASSERT_FALSE(first.path.empty() || second.path.empty());
        EXPECT_EQ(first.Terminate(), 0);
        char target[256] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0)
            << "the second one's link was removed";
        EXPECT_EQ(std::string(target), second.path);
        EXPECT_EQ(second.Terminate(), 0);
        struct stat st {};
        EXPECT_NE(lstat(link.c_str(), &st), 0);
    }
    Krvsim timed({"--duration", "1.3"});
    ASSERT_FALSE(timed.path.empty());
    EXPECT_EQ(timed.WaitExit(5000), 0);
    const std::string err = timed.Stderr();
    EXPECT_NE(err.find("krvsim: received 0 answered 0"), std::string::npos) << err;  // the summary line
    EXPECT_NE(err.find("krvsim: stopped"), std::string::npos) << err;
}

// Started with stderr closed, the pseudo-terminal must not take its place: the summary lines, once a
// second, would reach whoever has the line open as if the controller sent them.
TEST_F(PtyPeer, NothingButRepliesReachTheLineWhenStderrIsClosed) {
    const std::string link = testing::TempDir() + "/krvsim-closed-" + std::to_string(getpid());
    unlink(link.c_str());
    const std::string program = simtest::BuildDir() + "/sim/krvsim";
    const pid_t pid = fork();
    if (pid == 0) {
        // A newly opened file takes the lowest free descriptor, so with 2 closed it could land
        // where stderr is written. The fork is done here because the Krvsim class points stderr at
        // a file.
        close(STDERR_FILENO);
        execl(program.c_str(), program.c_str(), "--settings", "321", "--link", link.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    struct stat st {};
    // Waits up to 100 * 20 ms = 2 s for the link. It is how the test finds the terminal, since the
    // child's stdout is not captured here.
    for (int i = 0; i < 100 && lstat(link.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A second and a half of listening brings at least one summary line when they go astray.
    EXPECT_EQ(Peer(link, {"raw:38400::1.5", "ascii:38400:read:1:0x47F1:1"}),
              (std::vector<std::string>{"none", "ok 400"}));
    // The comparison above is an EXPECT, so the test still gets here after a mismatch, and the
    // child is ended and reaped.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
