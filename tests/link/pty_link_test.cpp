// The link over a real pseudo-terminal with QSerialPort; the test answers from the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "link/poll_schedule.h"
#include "link/qt_serial_port.h"
#include "link/qt_window_timer.h"
#include "link/serial_link.h"
#include "support/link_fixture.h"
#include "support/qt_warnings.h"

namespace krv::test {
namespace {

class PtyLink : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // Keep the slave open ourselves only until the program has it, like a controller that stays put.
        PortAssignment ports;
        ports.present[1] = true;
        ports.paths[1] = QString::fromLatin1(name);
        adapter_ = std::make_unique<QtSerialPortAdapter>(ports);
        timer1_ = std::make_unique<QtWindowTimer>(500, true);
        timer2_ = std::make_unique<QtWindowTimer>(1000, false);
        link_ = std::make_unique<SerialLink>(state_, *adapter_, main_, prompts_, *timer1_, *timer2_);
        schedule_ = std::make_unique<PollSchedule>(state_, *link_, main_, hooks_);
        link_->SetSchedule(schedule_.get());
        timer1_->onTimeout = [this] { link_->Timer1Timer(); };
        timer2_->onTimeout = [this] { link_->Timer2Timer(); };
        main_["ComBaudrate"].selected = 4;
        main_["ComDataLen"].selected = 1;
        main_["ComParity"].selected = 0;
        main_["ComStopBit"].selected = 0;
        main_["ComProtocol"].checked = true;
        main_["ComAddr"].spin = 1;
        std::array<bool, 21> present{};
        present[1] = true;
        link_->FillPortList(present);
    }
    void TearDown() override {
        link_.reset();
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    // Runs the event loop until the master has read a whole ASCII request (or the time is up).
    std::string ReadRequest(int timeoutMs) {
        std::string got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            if (!got.empty() && got.back() == '\n') break;
        }
        return got;
    }
    void RunFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    int master_ = -1, slave_ = -1;
    AppState state_;
    RecordFields main_;
    RecordPrompts prompts_;
    RecordHooks hooks_;
    std::unique_ptr<QtSerialPortAdapter> adapter_;
    std::unique_ptr<QtWindowTimer> timer1_, timer2_;
    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<PollSchedule> schedule_;
};

TEST_F(PtyLink, FirstRequestIsTheVersionReadAbout200msAfterConnect) {
    QElapsedTimer t;
    t.start();
    link_->StartBtClick();
    ASSERT_TRUE(state_.link.bConnected) << prompts_.Messages().join(",").toStdString();
    const std::string request = ReadRequest(3000);
    const auto elapsed = t.elapsed();
    EXPECT_EQ(request, ":010347F10001C3\r\n");
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 1500);
    const std::string reply = AsciiFrame({1, 3, 2, 0x01, 0x90});
    ASSERT_EQ(::write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    const std::string next = ReadRequest(3000);
    EXPECT_EQ(main_.Text("Version"), "1.90");
    EXPECT_EQ(ParseRequest(next, true).reg, 0x4700);
}

TEST_F(PtyLink, FarEndClosingWhileConnectedEndsTheConnectionWithTheMessage) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the far end went away
    link_->StartBtClick();
    ASSERT_TRUE(state_.link.bConnected);
    ::close(slave_);
    slave_ = -1;
    ASSERT_FALSE(ReadRequest(3000).empty());
    ::close(master_);
    master_ = -1;
    RunFor(1500);
    EXPECT_FALSE(state_.link.bConnected);
    EXPECT_EQ(prompts_.Messages(), QStringList{"通讯埠不存在"});
    EXPECT_EQ(main_.Text("StartBt"), "通讯连接");
    EXPECT_FALSE(adapter_->IsOpen());
}

TEST_F(PtyLink, AsciiReplyInPiecesWithPausesIsOneReply) {
    link_->StartBtClick();
    ASSERT_TRUE(state_.link.bConnected);
    ASSERT_EQ(ReadRequest(3000), ":010347F10001C3\r\n");
    const std::string reply = AsciiFrame({1, 3, 2, 0x01, 0x90});
    for (const std::string& piece : {reply.substr(0, 3), reply.substr(3, 6), reply.substr(9)}) {
        ASSERT_EQ(::write(master_, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        RunFor(300);
    }
    const std::string next = ReadRequest(3000);
    EXPECT_EQ(main_.Text("Version"), "1.90");
    EXPECT_EQ(state_.link.iRepliesAccepted, 1);
    EXPECT_EQ(state_.link.iRepliesRefused, 0);
    EXPECT_EQ(ParseRequest(next, true).reg, 0x4700);
}

TEST_F(PtyLink, RtuReplyCutShortEndsByTheSilenceAfterItsLastByte) {
    main_["ComProtocol"].checked = false;
    link_->StartBtClick();
    ASSERT_TRUE(state_.link.bConnected);
    const auto readFrame = [this](std::size_t size) {
        std::string got;
        QElapsedTimer t;
        t.start();
        while (got.size() < size && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    };
    ASSERT_EQ(readFrame(8).size(), 8u);
    // Two pieces of a reply that never ends; the time-out (one tick) counts from the last one.
    const std::string reply = RtuFrame({1, 3, 2, 0x01, 0x90});
    ASSERT_EQ(::write(master_, reply.data(), 2), 2);
    RunFor(30);
    QElapsedTimer sinceLast;
    ASSERT_EQ(::write(master_, reply.data() + 2, 2), 2);
    sinceLast.start();
    const std::string next = readFrame(8);
    const auto quiet = sinceLast.elapsed();
    ASSERT_EQ(next.size(), 8u);
    EXPECT_GE(quiet, kTickMs - 5);
    EXPECT_EQ(state_.link.iRepliesAccepted, 0);
    EXPECT_EQ(state_.link.iRepliesRefused, 1);
    EXPECT_TRUE(main_.Text("Version").isEmpty());
}

// Replies that are not the one asked for end as they always did, although the port waits for the
// reply's whole length before it looks: a broken one on its LF, an exception on its own length.
struct ShortReply {
    const char* what;
    bool ascii;
    std::string reply;
    modbus::ReplyOutcome outcome;
};
void PrintTo(const ShortReply& c, std::ostream* os) {
    *os << c.what;
}
class PtyLinkShortReply : public PtyLink, public ::testing::WithParamInterface<ShortReply> {};

TEST_P(PtyLinkShortReply, EndsOnItsOwnEndNotAtTheTimeOut) {
    const ShortReply& c = GetParam();
    main_["ComProtocol"].checked = c.ascii;
    link_->StartBtClick();
    ASSERT_TRUE(state_.link.bConnected);
    const auto readFrame = [this, &c] {
        std::string got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000 && (c.ascii ? (got.empty() || got.back() != '\n') : got.size() < 8)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    };
    ASSERT_EQ(ParseRequest(readFrame(), c.ascii).reg, 0x47F1);
    // In ASCII the reply comes after the port's first look has found nothing; the RTU time-out (55 ms)
    // leaves no room for that here.
    if (c.ascii) RunFor(50);
    QElapsedTimer sinceReply;
    ASSERT_EQ(::write(master_, c.reply.data(), c.reply.size()), static_cast<ssize_t>(c.reply.size()));
    sinceReply.start();
    ASSERT_FALSE(readFrame().empty());
    // An ASCII reply that ended at the time-out would take 2 s, and count as one.
    EXPECT_LT(sinceReply.elapsed(), 1000);
    EXPECT_EQ(state_.link.iTimeouts, 0);
    const long ofKind = state_.link.iRefusedByKind[static_cast<std::size_t>(c.outcome)];
    EXPECT_EQ(c.outcome == modbus::ReplyOutcome::Exception ? state_.link.iRepliesAccepted : ofKind, 1);
    EXPECT_TRUE(main_.Text("Version").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PtyLinkShortReply,
    ::testing::Values(
        ShortReply{"AsciiBroken", true, ":0103\r\n", modbus::ReplyOutcome::Checksum},
        ShortReply{"AsciiException", true, AsciiFrame({1, 0x83, 2}), modbus::ReplyOutcome::Exception},
        ShortReply{"RtuException", false, RtuFrame({1, 0x83, 2}), modbus::ReplyOutcome::Exception}),
    [](const ::testing::TestParamInfo<ShortReply>& info) { return std::string(info.param.what); });

// The adapter alone on a pseudo-terminal: what the link relies on from it.
class PtyAdapter : public ::testing::Test, public SerialPortEvents {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        PortAssignment ports;
        ports.present[1] = true;
        ports.paths[1] = QString::fromLatin1(name);
        adapter_ = std::make_unique<QtSerialPortAdapter>(ports);
        adapter_->SetEvents(this);
        LineSettings line;
        line.portNumber = 1;
        adapter_->SetLine(line);
        ASSERT_TRUE(adapter_->Open());
    }
    void TearDown() override {
        adapter_.reset();
        ::close(master_);
        ::close(slave_);
    }
    void OnTrigger(TriggerKind kind, int, int count) override {
        if (kind == TriggerKind::Timer) {
            expiries_.push_back(clock_.elapsed());
            events_.push_back("timer");
            return;
        }
        std::string got;
        for (int i = 0; i < count; ++i)
            got += static_cast<char>(adapter_->GetChar());
        events_.push_back("data " + got);
        if (rearmOnData_) adapter_->SetTimerTrigger(1, rearmOnData_, true);  // as the link does
    }
    void OnPortClose() override {}
    void OnPortFailure(const QString&) override {}

    void RunFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Runs the event loop until the timer trigger has expired once (or the time is up).
    void WaitExpiry(int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (expiries_.empty() && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    int master_ = -1, slave_ = -1;
    std::unique_ptr<QtSerialPortAdapter> adapter_;
    QElapsedTimer clock_;
    std::vector<qint64> expiries_;
    std::vector<std::string> events_;
    int rearmOnData_ = 0;
};

TEST_F(PtyAdapter, RequestIsOnTheLineWhenPutStringReturnsWithoutAPassOfTheEventLoop) {
    const std::string request = ":010347000008AD\r\n";
    ASSERT_TRUE(adapter_->PutString(request));
    // No event processing here: the far end must already have every byte.
    char buf[64] = {};
    const ssize_t n = ::read(master_, buf, sizeof buf);
    ASSERT_GT(n, 0) << "the request waited for the event loop";
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), request);
}

// While a long reply is awaited the terminal holds its pieces back; a reply that stops short is still
// told before the time-out is, so that silence never ends a frame whose bytes sit in the terminal.
TEST_F(PtyAdapter, BytesHeldBackForAnAwaitedReplyAreToldBeforeTheTimeOut) {
    LineSettings slow;
    slow.portNumber = 1;
    slow.baud = 2400;  // 40 characters take 167 ms: the port waits long before it looks
    adapter_->Close();
    adapter_->SetLine(slow);
    ASSERT_TRUE(adapter_->Open());
    ASSERT_TRUE(adapter_->ReadsItself());
    rearmOnData_ = 1;
    clock_.start();
    ASSERT_TRUE(adapter_->PutString(":010347000008AD\r\n"));
    adapter_->SetTimerTrigger(1, 1, true);
    adapter_->AwaitReply(40);
    char request[64];
    ASSERT_GT(::read(master_, request, sizeof request), 0);
    ASSERT_EQ(::write(master_, ":0103", 5), 5);
    WaitExpiry(5000);
    ASSERT_EQ(events_, (std::vector<std::string>{"data :0103", "timer"}));
    // And when nothing more is awaited, every byte is told as it comes.
    events_.clear();
    expiries_.clear();
    rearmOnData_ = 0;
    ASSERT_EQ(::write(master_, "x", 1), 1);
    RunFor(100);
    EXPECT_EQ(events_, (std::vector<std::string>{"data x"}));
}

// Times this thread went to sleep and was woken since it started.
long VoluntarySwitches() {
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = "voluntary_ctxt_switches:";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().toLong();
    return -1;
}

// A controller that does not answer (switched off, the cable pulled) is not looked for again and
// again while the port waits: the thread sleeps until something comes, and what comes late is told.
TEST_F(PtyAdapter, AReplyThatDoesNotComeIsNotLookedForAgainAndAgain) {
    ASSERT_TRUE(adapter_->ReadsItself());
    ASSERT_TRUE(adapter_->PutString(":010347000008AD\r\n"));
    adapter_->SetTimerTrigger(1, 36, true);  // about 2 s
    adapter_->AwaitReply(43);                // due some 16 ms after the request at 38400 7E1
    char request[64];
    ASSERT_GT(::read(master_, request, sizeof request), 0);
    const long before = VoluntarySwitches();
    ASSERT_GE(before, 0);
    QEventLoop wait;
    QTimer::singleShot(400, &wait, &QEventLoop::quit);
    wait.exec();
    // Looked for until the time-out, the reply would wake the thread every reply's length (13 ms).
    EXPECT_LT(VoluntarySwitches() - before, 10);
    EXPECT_TRUE(events_.empty());
    const std::string reply = ":0103020190";
    ASSERT_EQ(::write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    QElapsedTimer t;
    t.start();
    while (events_.empty() && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(events_, (std::vector<std::string>{"data " + reply}));
}

TEST_F(PtyAdapter, TimerTriggerReArmedByEachDataEventExpiresOnceAfterTheLast) {
    clock_.start();
    adapter_->SetTimerTrigger(1, 4, true);  // 220 ms
    RunFor(100);
    adapter_->SetTimerTrigger(1, 4, true);
    RunFor(100);
    const qint64 lastArm = clock_.elapsed();
    adapter_->SetTimerTrigger(1, 4, true);
    WaitExpiry(5000);
    ASSERT_FALSE(expiries_.empty());
    EXPECT_GE(expiries_.front(), lastArm + 4 * kTickMs);
    RunFor(50);
    EXPECT_EQ(expiries_.size(), 1u);
}

TEST_F(PtyAdapter, ShorterReArmTakesOverAndAStoppedTriggerStaysQuiet) {
    clock_.start();
    adapter_->SetTimerTrigger(1, 36, true);  // about 2 s
    const qint64 shortArm = clock_.elapsed();
    adapter_->SetTimerTrigger(1, 2, true);
    WaitExpiry(5000);
    ASSERT_FALSE(expiries_.empty());
    EXPECT_GE(expiries_.front(), shortArm + 2 * kTickMs);
    EXPECT_LT(expiries_.front(), shortArm + 36 * kTickMs);

    expiries_.clear();
    adapter_->SetTimerTrigger(1, 1, true);
    adapter_->SetTimerTrigger(1, 1, false);
    adapter_->SetTimerTrigger(1, 3, true);  // after a stop, armed anew from now
    const qint64 rearm = clock_.elapsed();
    WaitExpiry(5000);
    ASSERT_EQ(expiries_.size(), 1u);
    EXPECT_GE(expiries_.front(), rearm + 3 * kTickMs);
}

}  // namespace
}  // namespace krv::test

namespace krv::test {
namespace {

// Input discarded between the moment the terminal said it had some and the moment the port reads it
// (the input is discarded before every request) leaves the port nothing to read: that is no lost port,
// and the next reply is still received.
TEST(PtyAdapterDiscard, InputDiscardedBeforeThePortReadsItIsNoFailure) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Watched before the port opens, so that it is told first when input comes, and discards it.
    bool discarded = false;
    QSocketNotifier first(slave, QSocketNotifier::Read);
    QObject::connect(&first, &QSocketNotifier::activated, [&] {
        first.setEnabled(false);
        ::tcflush(slave, TCIFLUSH);
        discarded = true;
    });
    struct Events : SerialPortEvents {
        void OnTrigger(TriggerKind kind, int, int count) override {
            if (kind == TriggerKind::Data) received = count;
        }
        void OnPortClose() override {}
        void OnPortFailure(const QString& reason) override { failures << reason; }
        int received = 0;
        QStringList failures;
    } events;
    PortAssignment ports;
    ports.present[1] = true;
    ports.paths[1] = QString::fromLatin1(name);
    QtSerialPortAdapter adapter(ports);
    adapter.SetEvents(&events);
    LineSettings line;
    line.portNumber = 1;
    adapter.SetLine(line);
    ASSERT_TRUE(adapter.Open());

    ASSERT_EQ(::write(master, "x", 1), 1);
    QElapsedTimer t;
    t.start();
    while (!discarded && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(discarded);
    // Whatever the port made of the emptied terminal, it is still there and still reading.
    ASSERT_EQ(::write(master, ":01", 3), 3);
    t.restart();
    while (events.received < 3 && events.failures.isEmpty() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(events.failures.isEmpty()) << events.failures.join("; ").toStdString();
    EXPECT_EQ(events.received, 3);
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace krv::test
