// The transaction cycle driven event by event on the fake port.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include "link/modbus_frame.h"
#include "support/link_fixture.h"
#include "support/qt_warnings.h"

namespace krv::test {
namespace {

TEST(SerialLink, ConnectWithNoPortListedFailsAndStaysDisconnected) {
    LinkFixture f;
    f.link.FillPortList({});
    f.link.StartBtClick();
    EXPECT_FALSE(f.state.link.bConnected);
    ASSERT_EQ(f.prompts.Messages(), QStringList{"通讯埠不存在"});
    EXPECT_EQ(f.prompts.log.back().caption, "警告");
    EXPECT_EQ(f.main.Text("StartBt"), "通讯连接");
    EXPECT_EQ(f.main["ConnectStatus"].background, colour::kGray);
    EXPECT_FALSE(f.timer1.enabled);
    EXPECT_FALSE(f.main.IsVisible("CH1Out1"));
    EXPECT_EQ(f.port.opens, 0);
}

TEST(SerialLink, PortThatCannotBeOpenedOrGivesNoTimerIsAFailedConnect) {
    for (int which = 0; which < 2; ++which) {
        LinkFixture f;
        (which == 0 ? f.port.failOpen : f.port.failTimer) = true;
        f.link.StartBtClick();
        EXPECT_FALSE(f.state.link.bConnected) << which;
        EXPECT_EQ(f.prompts.Messages(), QStringList{"通讯埠不存在"}) << which;
        EXPECT_FALSE(f.port.IsOpen()) << which;
    }
}

TEST(SerialLink, FirstTickAfterConnectReadsTheFirmwareVersion) {
    LinkFixture f;
    f.link.StartBtClick();
    EXPECT_TRUE(f.state.link.bConnected);
    EXPECT_EQ(f.main.Text("StartBt"), "通讯不连接");
    EXPECT_EQ(f.timer1.interval, 200);
    EXPECT_TRUE(f.port.puts.empty()) << "nothing is sent before the first tick";
    EXPECT_EQ(f.port.Line().portNumber, 3);
    EXPECT_EQ(f.port.Line().baud, 38400);
    EXPECT_EQ(f.port.Line().parity, Parity::Even);
    EXPECT_EQ(f.port.Line().dataBits, 7);
    EXPECT_EQ(f.main.Text("ErrMessage"), "COM No. = 3 Baud = 38400 Data Len = 7 Stopbit = 1");
    f.link.Timer1Timer();
    EXPECT_EQ(f.timer1.interval, 500);
    ASSERT_EQ(f.port.puts.size(), 1u);
    EXPECT_EQ(f.port.puts[0], ":010347F10001C3\r\n");
    EXPECT_EQ(f.port.timerTicks, 36);
    EXPECT_TRUE(f.port.timerArmed);
    f.AnswerRead({0x0190});
    EXPECT_EQ(f.main.Text("Version"), "1.90");
    EXPECT_TRUE(f.main["Version"].readOnly);
    EXPECT_EQ(f.Last().reg, 0x4700);
}

TEST(SerialLink, FirmwareVersionTexts) {
    EXPECT_EQ(FirmwareVersionText(0x0190), "1.90");
    EXPECT_EQ(FirmwareVersionText(0x0045), "0.45");
    EXPECT_EQ(FirmwareVersionText(0x0A05), "10.05");
}

TEST(SerialLink, AsciiTimeoutShowsTheRequestPausesOneSecondAndTurnsTheLampRed) {
    LinkFixture f;
    f.Connect();
    f.AnswerRead({0x0190});
    const std::string sent = f.port.puts.back();
    f.port.Arrive(":01");  // a stray start that never ends with LF
    f.Silence();
    EXPECT_EQ(f.main.Text("ErrMessage").toStdString(), "Timeout error" + sent + " ");
    EXPECT_EQ(f.port.InBufferCount(), 0) << "input flushed";
    EXPECT_EQ(f.state.link.iLinkHealth, 14);
    EXPECT_TRUE(f.timer2.enabled);
    EXPECT_EQ(f.timer2.interval, 1000);
    const auto before = f.port.puts.size();
    f.link.Timer2Timer();
    EXPECT_FALSE(f.timer2.enabled);
    ASSERT_EQ(f.port.puts.size(), before + 1);
    EXPECT_EQ(f.Last().reg, 0x4708) << "the timed-out read is skipped";
    // Lamp: red on the odd ticks, gray on the even ones.
    f.link.Timer1Timer();
    const Colour a = f.main["ConnectStatus"].background;
    f.link.Timer1Timer();
    const Colour b = f.main["ConnectStatus"].background;
    EXPECT_TRUE((a == colour::kRed && b == colour::kGray) || (a == colour::kGray && b == colour::kRed));
}

TEST(SerialLink, AsciiReplyEndsOnlyWhenAnEventEndsWithLf) {
    LinkFixture f;
    f.Connect();
    const auto before = f.port.puts.size();
    f.port.Deliver(":010302019045\r\n:0");  // LF followed by more bytes in the same event
    EXPECT_EQ(f.port.puts.size(), before) << "not complete";
    EXPECT_TRUE(f.state.link.bAwaitingReply);
}

TEST(SerialLink, RtuReplyCompletesAtThePredictedLength) {
    LinkFixture f(false, 2);  // RTU at 9600
    f.Connect();
    f.AnswerRead({0x0190});
    ASSERT_EQ(f.Last().reg, 0x4700);
    // 8 registers: 21 bytes, in three events; complete exactly at the 21st byte.
    std::vector<int> bytes = {1, 3, 16};
    for (int i = 0; i < 16; ++i)
        bytes.push_back(i);
    const std::string reply = RtuFrame(bytes);
    ASSERT_EQ(reply.size(), 21u);
    const auto before = f.port.puts.size();
    f.port.Deliver(reply.substr(0, 2));
    f.port.Deliver(reply.substr(2, 10));
    EXPECT_EQ(f.port.puts.size(), before);
    EXPECT_EQ(f.state.link.iRxExpected, 21);
    f.port.Deliver(reply.substr(12));
    EXPECT_EQ(f.port.puts.size(), before + 1);
    EXPECT_EQ(f.hooks.calls.back(), "live");
    EXPECT_EQ(f.state.poll.RegValues[7], 0x0E0F);
}

TEST(SerialLink, RtuExceptionCompletesAtTheFifthByte) {
    LinkFixture f(false);
    f.Connect();
    const auto before = f.port.puts.size();
    const std::string ex = RtuFrame({1, 0x83, 2});
    f.port.Deliver(ex.substr(0, 4));
    EXPECT_EQ(f.port.puts.size(), before);
    f.port.Deliver(ex.substr(4));
    EXPECT_EQ(f.port.puts.size(), before + 1);
}

TEST(SerialLink, RtuTimeoutTicksFollowTheBaudRate) {
    for (int index : {0, 1, 2, 6}) {
        LinkFixture f(false, index);
        f.Connect();
        EXPECT_EQ(f.port.timerTicks, 36) << "how soon this controller answers is not known yet";
        f.AnswerRead({0x0190});  // at once
        EXPECT_EQ(f.port.timerTicks, index <= 1 ? 2 : 1) << index;
        f.Silence();  // a read unanswered: the time-out of the line, and the quiet after it
        EXPECT_TRUE(f.state.link.bResync);
        EXPECT_EQ(f.port.timerTicks, index <= 1 ? 2 : 1) << index;
    }
}

// A read reply names no register: a reply later than the wait would be taken for the next request's
// answer. The wait for a reply's first byte therefore covers how soon this controller answers, as its
// first answer shows, and the network in front of a serial server; the line's time-out still ends a
// frame once bytes come.
TEST(SerialLink, RtuWaitForTheFirstByteCoversHowSoonTheControllerAnswers) {
    struct Case {
        const char* name;
        int firstAnswerMs;   // request out -> first byte of the connection's first answer
        int allowanceTicks;  // the port's allowance for a network
        int wait;            // ticks each later request is given for its first byte
    };
    const Case cases[] = {
        {"prompt controller", 5, 0, 1},
        {"slow controller", 130, 0, 5},  // twice 130 ms
        {"serial server", 5, 9, 10},
        {"slow controller behind a serial server", 300, 9, 11},
        {"very slow: at most 2 s", 3000, 0, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f(false, 4);  // RTU at 38400: a one-tick time-out
        int64_t now = 1000;
        f.link.SetClock([&] { return now; });
        f.port.allowanceTicks = c.allowanceTicks;
        f.Connect();
        EXPECT_EQ(f.port.timerTicks, 36) << "not known yet how soon it answers";
        now += c.firstAnswerMs;
        f.AnswerRead({0x0190});
        EXPECT_EQ(f.port.timerTicks, c.wait);
        f.Silence();  // a reply lost: the next request gets the same wait after the quiet
        f.Quiet();
        EXPECT_EQ(f.port.timerTicks, c.wait);
        const auto sent = f.port.puts.size();
        f.port.Deliver(RtuFrame({1, 3}));
        EXPECT_EQ(f.port.timerTicks, 1) << "once bytes come, silence of the line's time-out ends a frame";
        EXPECT_EQ(f.port.puts.size(), sent);
    }
}

TEST(SerialLink, RtuSilenceProcessesWhatCameAndGoesOnAtOnce) {
    LinkFixture f(false);
    f.Connect();
    f.AnswerRead({0x0190});
    // A corrupted reply: dropped after the silence and the next request follows at once.
    std::string reply = RtuFrame({1, 3, 2, 0, 5});
    reply[3] ^= 0x40;
    f.port.Deliver(reply.substr(0, 6));
    const auto before = f.port.puts.size();
    f.Silence();
    EXPECT_EQ(f.port.puts.size(), before + 1);
    EXPECT_EQ(f.Last().reg, 0x4708);
    EXPECT_EQ(std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "live"), 0) << "nothing decoded";
}

// A dead line or garbage must not show a green lamp, in RTU as in ASCII.
TEST(SerialLink, LampShowsFailureForSilenceAndGarbageInRtu) {
    LinkFixture f(false);
    f.Connect();
    f.Silence();  // nothing at all
    EXPECT_EQ(f.state.link.iLinkHealth, 14);
    f.port.Deliver(std::string("\x01\x03\x02\x00", 4));
    f.Silence();
    EXPECT_EQ(f.state.link.iLinkHealth, 14) << "a reply that does not check out";
    f.AnswerRead();
    EXPECT_EQ(f.state.link.iLinkHealth, 0);
    LinkFixture a(true);
    a.Connect();
    a.port.Deliver(":0103020190FF\r\n");  // bad LRC
    EXPECT_EQ(a.state.link.iLinkHealth, 14);
}

// A reply that comes during the pause answers the request that timed out; the next request's answer
// must not be read behind it.
TEST(SerialLink, BytesArrivingWhileNoReplyIsAwaitedAreDiscarded) {
    for (bool ascii : {true, false}) {
        LinkFixture f(ascii);
        f.Connect();
        f.AnswerRead({0x0190});
        if (ascii) {
            f.Silence();  // time-out, then a late reply comes in during the pause
            f.port.Arrive(Frame({1, 3, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, true));
            f.link.Timer2Timer();
        } else {
            // RTU: nothing within the time-out; the reply comes just after it, while the link waits
            // for the line to fall quiet, and is let pass.
            f.Silence();
            ASSERT_TRUE(f.state.link.bResync);
            const auto sent = f.port.puts.size();
            f.AnswerRead({200});
            EXPECT_TRUE(f.state.link.bResync) << "still waiting for quiet";
            EXPECT_EQ(f.port.puts.size(), sent);
            f.Quiet();
        }
        f.hooks.calls.clear();
        f.AnswerRead({250});
        EXPECT_EQ(f.state.poll.RegValues[0], 250) << (ascii ? "ASCII" : "RTU");
        EXPECT_EQ(f.hooks.calls, std::vector<std::string>{"live"}) << (ascii ? "ASCII" : "RTU");
    }
}

TEST(SerialLink, DisconnectClosesThePortAndResetsButtonAndLamp) {
    LinkFixture f;
    f.Connect();
    f.link.Timer1Timer();
    f.link.StartBtClick();
    EXPECT_FALSE(f.state.link.bConnected);
    EXPECT_FALSE(f.port.IsOpen());
    EXPECT_EQ(f.main.Text("StartBt"), "通讯连接");
    EXPECT_EQ(f.main["ConnectStatus"].background, colour::kGray);
    EXPECT_FALSE(f.timer1.enabled);
}

TEST(SerialLink, PulledCableEndsTheConnectionWithTheMessage) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    LinkFixture f;
    f.Connect();
    f.port.Fail("read error");
    EXPECT_FALSE(f.state.link.bConnected);
    EXPECT_EQ(f.prompts.Messages(), QStringList{"通讯埠不存在"});
    EXPECT_EQ(f.main.Text("StartBt"), "通讯连接");
    f.port.Fail("again");  // a second report changes nothing
    EXPECT_EQ(f.prompts.Messages().size(), 1);
    // Reconnecting works.
    f.Connect();
    EXPECT_TRUE(f.state.link.bConnected);
    EXPECT_EQ(f.Last().reg, 0x47F1);
}

TEST(SerialLink, AtLampsBlinkForTuningChannels) {
    LinkFixture f;
    f.Connect();
    f.state.link.AtFlags[2] = 1;
    f.link.Timer1Timer();
    const bool first = f.main.IsVisible("ATLED2");
    f.link.Timer1Timer();
    EXPECT_NE(first, f.main.IsVisible("ATLED2"));
    EXPECT_FALSE(f.main.IsVisible("ATLED1"));
}

TEST(SerialLink, PasswordsNeverAppearInTheDiagnosticLine) {
    LinkFixture f;
    f.Connect();
    f.AnswerRead({0x0190});
    f.state.writes.QueueWrite(WriteRequest::PasswordPair(0x4642, 2, 4321));
    f.AnswerRead();
    ASSERT_EQ(f.Last().reg, 0x4642);
    f.AnswerWrite();
    ASSERT_EQ(f.Last().reg, 0x4643);
    ASSERT_EQ(f.Last().value, 4321);
    f.port.Arrive(":01064643");  // half an echo, then silence
    f.Silence();
    const QString text = f.main.Text("ErrMessage");
    EXPECT_TRUE(text.startsWith("Timeout error:01064643******\r\n ")) << text.toStdString();
    EXPECT_FALSE(text.contains("10E1")) << "value digits (4321 = 0x10E1) hidden";

    // The first write's echo comes late, under the read after the retry's: hidden too.
    f.link.Timer2Timer();
    ASSERT_EQ(f.Last().reg, 0x4643);
    f.AnswerWrite();
    ASSERT_EQ(f.Last().function, 3);
    f.AnswerRaw(":0106464310E1");  // and the time-out cuts it short
    f.Silence();
    const QString late = f.main.Text("ErrMessage");
    EXPECT_TRUE(late.endsWith(" :01064643****")) << late.toStdString();
}

}  // namespace
}  // namespace krv::test
