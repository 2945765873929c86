// One plant line's transactions against a far end the test plays itself on a pseudo-terminal: an RTU
// reply with a gap inside it is still one reply, another station's reply is never taken for ours, a
// request keeps the bus's silence after the last reply, and a reply later than the time-out is not
// taken for the next request's.
#include "collect/modbus_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/modbus_frame.h"
#include "plant_fixture.h"

namespace krv::collect {
namespace {

class FarEnd {
public:
    FarEnd() {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        slave_ = slave;  // kept open, so the master never reads a hang-up between the test's opens
        path_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~FarEnd() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    QString Path() const { return path_; }
    int Fd() const { return master_; }
    // What the master sent so far.
    std::string Read() {
        std::string out;
        char buf[256];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        return out;
    }
    void Write(const std::string& bytes) {
        [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// The RTU reply of station address to a read of two registers holding a and b.
std::string RtuReply(int address, uint16_t a, uint16_t b) {
    std::string r{static_cast<char>(address),
                  3,
                  4,
                  static_cast<char>(a >> 8),
                  static_cast<char>(a & 0xFF),
                  static_cast<char>(b >> 8),
                  static_cast<char>(b & 0xFF)};
    const auto crc = modbus::RtuCrc(r);
    r.push_back(static_cast<char>(crc[0]));
    r.push_back(static_cast<char>(crc[1]));
    return r;
}

LineSettings Rtu38400() {
    LineSettings s;
    s.baud = 38400;
    s.dataBits = 8;
    s.parity = Parity::Even;
    return s;
}

TransactionResult Transact(ModbusLine& line, const Transaction& t,
                           const std::function<void()>& whileOut = {}) {
    TransactionResult result;
    bool done = false;
    line.Start(t, [&](const TransactionResult& r) {
        result = r;
        done = true;
    });
    if (whileOut) whileOut();
    test::WaitUntil([&] { return done; }, 5000);
    return result;
}

// A frame of station 5 in either framing: ":" pairs LRC CR LF, or the bytes and their CRC.
std::string Frame(std::string bytes, bool ascii) {
    if (!ascii) {
        const auto crc = modbus::RtuCrc(bytes);
        return bytes + static_cast<char>(crc[0]) + static_cast<char>(crc[1]);
    }
    std::string text = ":";
    for (char b : bytes)
        text += modbus::ByteToHex(static_cast<unsigned char>(b));
    return text + modbus::AsciiLrc(text) + "\r\n";
}

// An RS-485 adapter with local echo hands every request back before the station's reply: the echo is
// passed over and the reply taken, apart or in one piece with it. Once a read has shown the echo, a
// write's echo (the very bytes of its acknowledgement) is not taken for it: a refusal behind it is
// told. A line without echo keeps taking a write's acknowledgement at once.
TEST(ModbusLine, ALineThatEchoesTheRequestIsAnsweredByTheReplyBehindTheEcho) {
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ASCII" : "RTU");
        FarEnd far;
        ModbusLine line(far.Path(), Rtu38400(), ascii, 300);
        int told = 0;
        line.onEcho = [&] { ++told; };
        ASSERT_TRUE(line.Open()) << line.Problem();
        const std::size_t requestSize = ascii ? 17 : 8;
        // The far end echoes the request, then (after gapMs, or at once in the same write) answers.
        const auto answer = [&](const Transaction& t, bool echo, const std::string& reply, int gapMs) {
            return Transact(line, t, [&] {
                std::string got;
                ASSERT_TRUE(test::WaitUntil(
                    [&] {
                        got += far.Read();
                        return got.size() == requestSize;
                    },
                    2000));
                if (!echo) {
                    far.Write(reply);
                } else if (gapMs == 0) {
                    far.Write(got + reply);
                } else {
                    far.Write(got);
                    QTimer::singleShot(gapMs, [&far, reply] { far.Write(reply); });
                }
            });
        };
        const Transaction read{5, false, 0x4700, 2};
        TransactionResult r = answer(read, true, Frame({5, 3, 4, 0x01, 0x02, 0x03, 0x04}, ascii), 20);
        ASSERT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
        EXPECT_EQ(r.words[0], 0x0102);
        EXPECT_EQ(r.words[1], 0x0304);
        EXPECT_EQ(told, 1);
        r = answer(read, true, Frame({5, 3, 4, 0, 7, 0, 8}, ascii), 0);
        ASSERT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
        EXPECT_EQ(r.words[0], 7);

        const Transaction write{5, true, 0x1008, 1200};
        r = answer(write, true, Frame({5, static_cast<char>(0x86), 3}, ascii), 20);
        EXPECT_EQ(r.outcome, modbus::ReplyOutcome::Exception) << modbus::OutcomeName(r.outcome);
        EXPECT_EQ(r.exceptionCode, 3);
        const std::string ack = Frame({5, 6, 0x10, 0x08, 0x04, static_cast<char>(0xB0)}, ascii);
        r = answer(write, true, ack, 20);
        EXPECT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
        r = answer(write, true, ack, 0);
        EXPECT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);

        // The echo switched off: the next read shows it, and a write's acknowledgement is its answer.
        r = answer(read, false, Frame({5, 3, 4, 0, 1, 0, 2}, ascii), 0);
        EXPECT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
        r = answer(write, false, ack, 0);
        EXPECT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
        EXPECT_EQ(told, 1);
    }
}

TEST(ModbusLine, AnRtuReplyWithAGapInsideItIsOneReplyAndAnotherStationsReplyIsNotOurs) {
    FarEnd far;
    ASSERT_FALSE(far.Path().isEmpty());
    ModbusLine line(far.Path(), Rtu38400(), false, 300);
    ASSERT_TRUE(line.Open()) << line.Problem();

    // The first half, then 40 ms of silence (far beyond 3.5 characters), then the rest.
    const std::string reply = RtuReply(5, 0x0102, 0x0304);
    TransactionResult r = Transact(line, {5, false, 0x4700, 2}, [&] {
        ASSERT_TRUE(test::WaitUntil([&] { return far.Read().size() == 8; }, 2000));
        far.Write(reply.substr(0, 4));
        QTimer::singleShot(40, [&] { far.Write(reply.substr(4)); });
    });
    ASSERT_EQ(r.outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(r.outcome);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.words[0], 0x0102);
    EXPECT_EQ(r.words[1], 0x0304);

    // A sound reply from station 6 while station 5 is asked: refused, and its words go nowhere.
    r = Transact(line, {5, false, 0x4700, 2}, [&] {
        ASSERT_TRUE(test::WaitUntil([&] { return far.Read().size() == 8; }, 2000));
        far.Write(RtuReply(6, 0x0A0B, 0x0C0D));
    });
    EXPECT_EQ(r.outcome, modbus::ReplyOutcome::WrongAddress);
    EXPECT_EQ(r.count, 0);

    // Nothing at all: a time-out, not a hang.
    r = Transact(line, {5, false, 0x4700, 2});
    EXPECT_EQ(r.outcome, modbus::ReplyOutcome::TimedOut);
}

TEST(ModbusLine, AnRtuRequestLeavesTheBusSilentFor1point75MsAfterTheLastReply) {
    FarEnd far;
    ModbusLine line(far.Path(), Rtu38400(), false, 300);
    ASSERT_TRUE(line.Open()) << line.Problem();
    // The far end answers the next request and then watches, on a thread of its own, for the first
    // byte of the request after it: that must not come within 3.5 characters (1.75 ms above 19200
    // baud) of the reply's last byte, which it wrote before the line could even see it.
    std::atomic<int64_t> gapNs{-1};
    std::thread watcher([&] {
        std::string got;
        while (got.size() < 8) {
            pollfd p{far.Fd(), POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            got += far.Read();
        }
        // Timed from before the write: a watcher held up after it would otherwise see a gap shorter
        // than the line kept.
        const auto replied = std::chrono::steady_clock::now();
        far.Write(RtuReply(5, 1, 2));
        pollfd p{far.Fd(), POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        gapNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - replied)
                .count();
    });
    // The next request is asked for the moment the reply is in, as the poll does.
    // The event loop waits on the port itself here, so the reply is taken the moment it is in.
    TransactionResult answered;
    TransactionResult next;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    line.Start({5, false, 0x4700, 2}, [&](const TransactionResult& r) {
        answered = r;
        line.Start({5, false, 0x4708, 2}, [&](const TransactionResult& r2) {
            next = r2;  // times out: nobody answers it
            loop.quit();
        });
    });
    loop.exec();
    watcher.join();
    EXPECT_EQ(answered.outcome, modbus::ReplyOutcome::Accepted);
    EXPECT_EQ(next.outcome, modbus::ReplyOutcome::TimedOut);
    ASSERT_GT(gapNs.load(), 0) << "the next request never came";
    EXPECT_GE(gapNs.load(), 1750000);
}

// A request nobody answers in time, then the next one asked the moment the time-out comes, as the
// poll does. The first is never answered; the second is, just after its own time-out, with words of
// the same length that any read of two registers would take; the third gets its own reply. A read
// reply does not name its registers, so only a quiet line after a time-out keeps the late one out.
TEST(ModbusLine, AReplyJustLaterThanTheTimeOutIsNotTakenForTheNextRequestsAnswer) {
    constexpr int kTimeoutMs = 500;
    FarEnd far;
    ModbusLine line(far.Path(), Rtu38400(), false, kTimeoutMs);
    ASSERT_TRUE(line.Open()) << line.Problem();
    using Clock = std::chrono::steady_clock;
    std::atomic<int64_t> silentToNextMs{-1};
    std::atomic<bool> thirdAsked{false};
    std::thread farEnd([&] {
        auto request = [&](Clock::time_point* at) {
            std::string got;
            while (got.size() < 8) {
                pollfd p{far.Fd(), POLLIN, 0};
                if (::poll(&p, 1, 3000) <= 0) return false;
                got += far.Read();
            }
            *at = Clock::now();
            return true;
        };
        Clock::time_point first, second, third;
        if (!request(&first) || !request(&second)) return;
        silentToNextMs = std::chrono::duration_cast<std::chrono::milliseconds>(second - first).count();
        std::this_thread::sleep_until(second + std::chrono::milliseconds(kTimeoutMs + 25));
        far.Write(RtuReply(5, 0x0A0A, 0x0B0B));
        if (!request(&third)) return;
        thirdAsked = true;
        // Apart from the late one, which a master that did not wait has taken by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        far.Write(RtuReply(5, 1, 2));
    });
    std::vector<TransactionResult> results;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    std::function<void(int)> ask = [&](int n) {
        line.Start({5, false, static_cast<uint16_t>(0x4700 + 8 * n), 2}, [&, n](const TransactionResult& r) {
            results.push_back(r);
            if (n < 2)
                ask(n + 1);
            else
                loop.quit();
        });
    };
    ask(0);
    loop.exec();
    farEnd.join();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, modbus::ReplyOutcome::TimedOut) << modbus::OutcomeName(results[0].outcome);
    EXPECT_EQ(results[1].outcome, modbus::ReplyOutcome::TimedOut) << modbus::OutcomeName(results[1].outcome);
    ASSERT_TRUE(thirdAsked);
    ASSERT_EQ(results[2].outcome, modbus::ReplyOutcome::Accepted) << modbus::OutcomeName(results[2].outcome);
    EXPECT_EQ(results[2].words[0], 1) << "the late reply was taken for the third request's";
    EXPECT_EQ(results[2].words[1], 2);
    // The quiet after a time-out is short: a silent station does not cost the line a second time-out.
    EXPECT_GE(silentToNextMs.load(), kTimeoutMs);
    EXPECT_LT(silentToNextMs.load(), kTimeoutMs + kTimeoutMs / 2);
}

}  // namespace
}  // namespace krv::collect
