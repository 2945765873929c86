// The terminal's read watch on a real pseudo-terminal: it tells waiting input only while switched on,
// and a switched-off watch stays quiet even when the far end hangs up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <memory>
#include <string>

#include "link/read_watch.h"
#include "support/wait_until.h"

namespace krv::test {
namespace {

class ReadWatchPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
        ::cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &raw), 0);
        ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        watch_.reset();
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }
    void Watch(bool readOnCall) {
        watch_ = std::make_unique<ReadWatch>(slave_, [this, readOnCall] {
            ++calls_;
            if (!readOnCall) return;
            char chunk[64];
            for (ssize_t n; (n = ::read(slave_, chunk, sizeof chunk)) > 0;)
                got_.append(chunk, n);
        });
    }
    void Send(const char* bytes) const {
        ASSERT_EQ(::write(master_, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
    }
    // Runs the event loop until a timer `ms` away fires, sleeping whenever nothing is due: the
    // watch's calls meanwhile, and how many times the event loop woke (a few, unless something keeps
    // waking it).
    struct Quiet {
        int calls;
        int wakes;
    };
    Quiet Within(int ms) {
        const int before = calls_;
        bool fired = false;
        QTimer::singleShot(ms, [&fired] { fired = true; });
        int wakes = 0;
        while (!fired) {
            QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
            ++wakes;
        }
        return {calls_ - before, wakes};
    }

    int master_ = -1;
    int slave_ = -1;
    int calls_ = 0;
    std::string got_;
    std::unique_ptr<ReadWatch> watch_;
};

TEST_F(ReadWatchPty, TellsInputOnlyWhileSwitchedOnAndWhatWaitedIsToldWhenSwitchedOnAgain) {
    Watch(true);
    EXPECT_TRUE(watch_->Nested()) << "switching the watch would wake the event loop each time";
    EXPECT_TRUE(watch_->IsEnabled());

    Send(":01");
    ASSERT_TRUE(WaitUntil([&] { return got_ == ":01"; }, 2000)) << got_;

    watch_->SetEnabled(false);
    EXPECT_FALSE(watch_->IsEnabled());
    Send("0302");
    const Quiet off = Within(60);
    EXPECT_EQ(off.calls, 0);
    EXPECT_LT(off.wakes, 10) << "input waiting for a switched-off watch kept waking the event loop";
    EXPECT_EQ(got_, ":01");

    // Switched on and off again while the input waits, as a reply's first look does.
    watch_->SetEnabled(true);
    watch_->SetEnabled(false);
    watch_->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return got_ == ":010302"; }, 2000)) << got_;
    EXPECT_EQ(Within(60).calls, 0) << "input all read: nothing more to tell";
}

TEST_F(ReadWatchPty, InputLeftUnreadIsToldAgainOnTheNextPass) {
    Watch(false);
    Send("x");
    ASSERT_TRUE(WaitUntil([&] { return calls_ >= 2; }, 2000)) << calls_;
    watch_->SetEnabled(false);
    QCoreApplication::processEvents();
    const Quiet off = Within(60);
    EXPECT_EQ(off.calls, 0);
    EXPECT_LT(off.wakes, 10);
}

TEST_F(ReadWatchPty, AHangUpIsToldOnlyOnceSwitchedOn) {
    Watch(true);
    watch_->SetEnabled(false);
    ::close(master_);  // the far end goes away: the terminal hangs up
    master_ = -1;
    const Quiet off = Within(80);
    EXPECT_EQ(off.calls, 0);
    EXPECT_LT(off.wakes, 10) << "a switched-off watch woke the event loop for the hang-up";
    watch_->SetEnabled(true);
    EXPECT_TRUE(WaitUntil([&] { return calls_ > 0; }, 2000));
}

}  // namespace
}  // namespace krv::test
