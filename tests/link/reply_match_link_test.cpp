// The link and the schedule take a reply only as the answer to the request that is out, keep the
// framing and address of the connection, tell listeners what became of each transaction, and give the
// settings file its old word back whenever a settings write is dropped.
#include <gtest/gtest.h>

#include "link/link_listener.h"
#include "support/link_fixture.h"
#include "support/qt_warnings.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

using modbus::ReplyOutcome;

bool Decoded(const RecordHooks& hooks) {
    for (const auto& call : hooks.calls)
        if (call == "live" || call == "params" || call == "password" || call.rfind("tune", 0) == 0 ||
            call.rfind("prog", 0) == 0)
            return true;
    return false;
}

// A reply that answers some other request, arriving while a read (or a write) is out: dropped like a
// broken frame (lamp red, nothing decoded or acknowledged), the diagnostic line says what did not
// match, and the next request waits until the line is quiet.
TEST(ReplyMatch, AReplyToAnotherRequestIsRefusedAndTheLinkWaitsForQuiet) {
    struct Case {
        const char* what;
        bool write;              // the request out is a plain write of 0x1028 := 100
        std::vector<int> bytes;  // the reply that comes
        const char* diagnostic;
    };
    const Case cases[] = {
        {"a block of eight for the version read",
         false,
         {1, 3, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8},
         "Reply refused (did not match the request: byte count 16, expected 2) to read 47F1 x1"},
        {"an echo while a read is out",
         false,
         {1, 6, 0x10, 0x28, 0, 100},
         "Reply refused (did not match the request: function 06, expected 03) to read 47F1 x1"},
        {"an exception to a write while a read is out",
         false,
         {1, 0x86, 2},
         "Reply refused (did not match the request: function 86, expected 03) to read 47F1 x1"},
        {"a read reply while a write is out",
         true,
         {1, 3, 2, 0, 100},
         "Reply refused (did not match the request: function 03, expected 06) to write 1028"},
        {"the echo of another write",
         true,
         {1, 6, 0x10, 0x29, 0, 100},
         "Reply refused (did not match the request: echo 1029=0064, sent 1028=0064) to write 1028"},
        {"a late echo of the unlock code (1234) while a write is out",
         true,
         {1, 6, 0x46, 0x43, 0x04, 0xD2},
         "Reply refused (did not match the request: echo differs from the write) to write 1028"},
        {"another station",
         false,
         {2, 3, 2, 1, 0x90},
         "Reply refused (wrong address: from station 2) to read 47F1 x1"},
    };
    for (bool ascii : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ascii ? " (ASCII)" : " (RTU)"));
            LinkFixture f(ascii);
            f.Connect();
            if (c.write) {
                f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
                f.AnswerRead({0x0190});
                ASSERT_EQ(f.Last().function, 6);
            }
            f.hooks.calls.clear();
            const auto sent = f.port.puts.size();
            f.AnswerRaw(Frame(c.bytes, ascii));
            EXPECT_FALSE(Decoded(f.hooks));
            EXPECT_EQ(f.state.link.iLinkHealth, 14);
            EXPECT_EQ(f.state.link.LastRefusal.toStdString(), c.diagnostic);
            EXPECT_EQ(f.main.Text("ErrMessage").toStdString(), c.diagnostic);
            EXPECT_EQ(f.state.writes.Pending(), c.write) << "a write is acknowledged only by its own echo";
            // The rest of a late reply may still be coming: nothing goes out until the line is quiet.
            ASSERT_TRUE(f.state.link.bResync);
            EXPECT_EQ(f.port.puts.size(), sent);
            f.AnswerRaw(Frame({1, 3, 2, 0, 7}, ascii));  // more of it: let pass
            EXPECT_EQ(f.port.puts.size(), sent);
            f.Quiet();
            ASSERT_EQ(f.port.puts.size(), sent + 1);
            EXPECT_FALSE(f.state.link.bResync);
            // The write is sent again, a read moves on to the next step; its own reply is taken.
            EXPECT_EQ(f.Last().reg, c.write ? 0x1028 : 0x4700);
            if (c.write) {
                f.AnswerWrite();
                EXPECT_FALSE(f.state.writes.Pending());
            } else {
                f.AnswerRead({250});
                EXPECT_EQ(f.hooks.calls, std::vector<std::string>{"live"});
                EXPECT_EQ(f.state.poll.RegValues[0], 250);
            }
            EXPECT_EQ(f.state.link.iLinkHealth, 0);
        }
    }
}

// In ASCII every frame starts with ':': noise, or a reply cut short, in front of it is no part of it.
TEST(ReplyMatch, AnAsciiColonStartsTheFrameAfresh) {
    LinkFixture f(true);
    f.Connect();
    const std::string reply = Frame({1, 3, 2, 0x01, 0x90}, true);
    f.port.DeliverInParts("\x7F:0103100001" + reply, {3, 9, 6});
    EXPECT_EQ(f.main.Text("Version"), "1.90");
    EXPECT_EQ(f.state.link.iLinkHealth, 0);
    EXPECT_EQ(f.Last().reg, 0x4700);
}

// An RS-485 adapter with local echo hands every request back before the controller's reply. The
// echo is passed over and the reply taken, whether the two come apart or together; once a read has
// shown that the line echoes, a write's own echo is not taken for the controller's acknowledgement
// (byte for byte the same): a refusal behind it is told as one.
TEST(ReplyMatch, ALineThatEchoesTheRequestIsAnsweredByTheReplyBehindTheEcho) {
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ASCII" : "RTU");
        LinkFixture f(ascii);
        f.Connect();
        const auto echo = [&] { f.port.Deliver(f.port.puts.back()); };
        const int waitTicks = f.port.timerTicks;
        echo();
        EXPECT_EQ(f.port.puts.size(), 1u) << "the echo was taken for the reply";
        EXPECT_FALSE(f.state.link.bResync);
        // The controller's reply is awaited as long as before the echo came.
        EXPECT_TRUE(f.port.timerArmed);
        EXPECT_EQ(f.port.timerTicks, waitTicks);
        f.AnswerRead({0x0190});
        EXPECT_EQ(f.main.Text("Version"), "1.90");
        EXPECT_EQ(f.state.link.iLinkHealth, 0);
        ASSERT_EQ(f.Last().reg, 0x4700);
        // Echo and reply in one delivery.
        std::vector<int> block = {1, 3, 16, 0, 250};
        block.resize(19, 0);
        f.port.Deliver(f.port.puts.back() + Frame(block, ascii));
        EXPECT_EQ(f.state.poll.RegValues[0], 250);
        EXPECT_EQ(f.state.link.iLinkHealth, 0);

        // A write the controller refuses: its echo first, then the exception.
        f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
        echo();
        f.AnswerRead();
        ASSERT_EQ(f.Last().function, 6);
        f.hooks.calls.clear();
        echo();
        EXPECT_TRUE(f.state.writes.Pending()) << "the write's own echo was taken for its acknowledgement";
        f.AnswerException(3);
        EXPECT_EQ(f.hooks.calls, std::vector<std::string>{"refused 4136 100 3"});
        EXPECT_FALSE(f.state.writes.Pending());
        EXPECT_EQ(f.state.link.LastRefusal.toStdString(), "Exception 03 to write 1028");
        // One it takes: the echo, then the acknowledgement.
        f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
        while (f.Last().function != 6) {
            echo();
            f.AnswerRead();
        }
        echo();
        EXPECT_TRUE(f.state.writes.Pending());
        f.AnswerWrite();
        EXPECT_FALSE(f.state.writes.Pending());
        EXPECT_EQ(f.state.link.iLinkHealth, 0);
        // The adapter's echo switched off: a read answered without it shows the line no longer echoes,
        // and a write's acknowledgement, the same bytes as its request, is taken at once.
        f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 101));
        while (f.Last().function != 6)
            f.AnswerRead();
        f.AnswerWrite();
        EXPECT_FALSE(f.state.writes.Pending());
    }
}

// The connection keeps the framing, address and line it was opened with, whatever the link bar says
// meanwhile; the bar's settings take effect at the next connect.
TEST(ReplyMatch, TheLinkBarIsReadOnlyAtConnect) {
    LinkFixture f(true);
    f.Connect();
    f.main["ComProtocol"].checked = false;
    f.main["ComAddr"].spin = 5;
    f.main["ComBaudrate"].selected = 0;
    f.AnswerRead({0x0190});
    EXPECT_EQ(f.port.puts.back(), ":010347000008AD\r\n") << "still ASCII, station 1, count 8";
    EXPECT_EQ(f.port.timerTicks, 36);
    f.AnswerRead();
    EXPECT_EQ(f.state.link.iLinkHealth, 0) << "replies still checked as ASCII from station 1";
    EXPECT_TRUE(f.link.Ascii());
    EXPECT_EQ(f.link.SlaveAddress(), 1);

    f.link.StartBtClick();  // disconnect
    f.link.StartBtClick();  // and connect again: now the bar's settings
    f.link.Timer1Timer();
    EXPECT_FALSE(f.link.Ascii());
    EXPECT_EQ(f.link.SlaveAddress(), 5);
    EXPECT_EQ(f.port.Line().baud, 2400);
    const Request r = ParseRequest(f.port.puts.back(), false);
    EXPECT_EQ(r.address, 5);
    EXPECT_EQ(r.reg, 0x47F1);
    EXPECT_EQ(f.state.link.iTimeoutTicks, 2) << "the RTU time-out of 2400 baud";
}

// Listeners see every request and how each transaction ended, with the link's clock; with none the
// clock is never read.
class Recorder : public LinkListener {
public:
    void FrameSent(const SentFrame& f) override {
        events.push_back("sent " + std::to_string(f.atMs) + " " + std::to_string(f.request.reg));
    }
    void TransactionEnded(const EndedTransaction& t) override {
        std::string e = "ended " + std::to_string(t.atMs) + " " + modbus::OutcomeName(t.outcome);
        if (t.outcome == ReplyOutcome::Exception) e += " " + std::to_string(t.exceptionCode);
        events.push_back(e);
    }
    std::vector<std::string> events;
};

TEST(ReplyMatch, ListenersSeeEveryFrameAndEveryOutcome) {
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ASCII" : "RTU");
        LinkFixture f(ascii);
        int64_t now = 1000;
        int clockReads = 0;
        f.link.SetClock([&] {
            ++clockReads;
            return now;
        });
        f.Connect();
        f.AnswerRead({0x0190});
        // Without a listener the clock is read only to time the controller's first RTU answer.
        EXPECT_EQ(clockReads, ascii ? 0 : 2) << "no listener, no cost";

        Recorder rec;
        f.link.AddListener(&rec);
        now = 2000;
        f.AnswerRead();  // step 0: accepted; step 1 goes out
        now = 2100;
        f.AnswerException(2);  // step 1 refused by the controller; step 2 goes out
        now = 2200;
        f.AnswerRaw(Frame({1, 3, 2, 0, 1}, ascii));  // step 2: a reply of another shape
        f.Quiet();
        now = 2300;
        f.AnswerRaw(
            Frame({7, 3, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, ascii));  // another station
        f.Quiet();
        now = 2400;
        std::string broken = Frame({1, 3, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, ascii);
        broken[ascii ? 10 : 7] ^= 0x01;
        f.AnswerRaw(broken);
        if (!ascii) f.Silence();  // RTU: the broken count asks for more; silence ends it
        f.Quiet();
        now = 2500;
        f.Silence();  // nothing at all
        const std::vector<std::string> expected = {
            "ended 2000 accepted",
            "sent 2000 18184",  // 0x4708
            "ended 2100 exception 2",
            "sent 2100 18288",  // 0x4770
            "ended 2200 did not match the request",
            "sent 2200 18296",  // 0x4778
            "ended 2300 wrong address",
            "sent 2300 17968",  // 0x4630
            "ended 2400 checksum",
            "sent 2400 18462",  // 0x481E
            "ended 2500 time-out",
        };
        EXPECT_EQ(rec.events, expected);
        rec.events.clear();
        if (ascii)
            f.link.Timer2Timer();  // the pause ends
        else
            f.Quiet();
        f.link.StartBtClick();  // disconnect with the request of step 6 out
        EXPECT_EQ(rec.events, (std::vector<std::string>{"sent 2500 17988", "ended 2500 cancelled"}));
        f.link.StartBtClick();
        f.link.Timer1Timer();
        f.link.RemoveListener(&rec);
        f.Quiet();
        f.AnswerRead();  // the new connection's first answer (timed in RTU)
        const long reads = clockReads;
        f.AnswerRead();
        f.AnswerRead();
        EXPECT_EQ(clockReads, reads);
    }
}

// What the link discards unread is told to the listeners (it is still discarded): when it came, when it
// was let go and the request last out. The poll's own path reads no clock for it.
class DropRecorder : public LinkListener {
public:
    void FrameSent(const SentFrame&) override { events.push_back("sent"); }
    void TransactionEnded(const EndedTransaction& t) override {
        events.push_back(std::string("ended ") + modbus::OutcomeName(t.outcome));
    }
    void BytesDropped(const DroppedBytes& d) override {
        events.push_back("dropped " + std::to_string(d.cameAtMs) + "-" + std::to_string(d.atMs) + " " +
                         std::to_string(ParseRequest(d.request, d.ascii).reg) + " " + d.bytes);
    }
    std::vector<std::string> events;
};

TEST(ReplyMatch, ListenersAreToldWhatTheLinkDiscards) {
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ASCII" : "RTU");
        LinkFixture f(ascii);
        int64_t now = 1000;
        int clockReads = 0;
        f.link.SetClock([&] {
            ++clockReads;
            return now;
        });
        DropRecorder rec;
        f.link.AddListener(&rec);
        f.link.StartBtClick();
        // Something on the line before the connection's first request.
        f.port.Deliver("xy");
        now = 1200;
        f.link.Timer1Timer();
        // No request was out for them yet (-1).
        EXPECT_EQ(rec.events, (std::vector<std::string>{"dropped 1000-1200 -1 xy", "sent"}));
        f.AnswerRead({0x0190});
        // The poll's own path: a clock read for the request and one for its end, nothing told dropped.
        clockReads = 0;
        rec.events.clear();
        for (int i = 0; i < 3; ++i)
            f.AnswerRead();
        EXPECT_EQ(clockReads, 6);
        EXPECT_EQ(rec.events, (std::vector<std::string>{"ended accepted", "sent", "ended accepted", "sent",
                                                        "ended accepted", "sent"}));
        rec.events.clear();
        const int timedOut = f.Last().reg;
        const std::string late = Frame({1, 3, 2, 0, 9}, ascii);
        now = 3000;
        f.Silence();  // nothing within the time-out
        now = 3500;
        if (ascii) {
            f.port.Deliver(late);  // in the pause after the time-out
            now = 4000;
            f.link.Timer2Timer();
        } else {
            f.port.DeliverInParts(late, {3});  // while the link waits for the line to fall quiet
            now = 3600;
            f.Quiet();
        }
        const std::string shown =
            "dropped 3500-" + std::string(ascii ? "4000 " : "3600 ") + std::to_string(timedOut) + " " + late;
        EXPECT_EQ(rec.events, (std::vector<std::string>{"ended time-out", shown, "sent"}));
        // Discarded all the same: the next request's reply is its own.
        f.AnswerRead({250});
        EXPECT_EQ(f.state.poll.RegValues[0], 250);
        f.link.RemoveListener(&rec);
        f.link.StartBtClick();
    }
}

// In ASCII what came before a ':' is told dropped as the frame starts afresh; the reply is taken.
TEST(ReplyMatch, AnAsciiColonTellsTheNoiseBeforeIt) {
    LinkFixture f(true);
    f.link.SetClock([] { return int64_t{500}; });
    DropRecorder rec;
    f.link.AddListener(&rec);
    f.Connect();
    const std::string reply = Frame({1, 3, 2, 0x01, 0x90}, true);
    f.port.DeliverInParts("\x7F:0103100001" + reply, {3, 9, 6});
    EXPECT_EQ(f.main.Text("Version"), "1.90");
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"sent", "dropped 500-500 18417 \x7F",
                                        "dropped 500-500 18417 :0103100001", "ended accepted", "sent"}));
}

// The settings file gets its old word back whenever the settings write is dropped before the
// controller acknowledged it: refused, the operator's disconnect, the port lost, the window closed.
TEST(ReplyMatch, ADroppedSettingsWriteGivesTheFileItsOldWordBack) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the lost port
    enum class Drop { Exception, Disconnect, PortLost, Close, Acknowledged };
    const std::pair<Drop, const char*> cases[] = {{Drop::Exception, "exception"},
                                                  {Drop::Disconnect, "disconnect"},
                                                  {Drop::PortLost, "port lost"},
                                                  {Drop::Close, "window closed"},
                                                  {Drop::Acknowledged, "acknowledged"}};
    for (const auto& [drop, what] : cases) {
        SCOPED_TRACE(what);
        LinkFixture f;
        f.Connect();
        auto& slot = f.state.writes;
        slot.QueueWrite(WriteRequest::CommSettings(0x4820, 4384, 453));
        f.AnswerRead();
        ASSERT_EQ(f.Last().reg, 0x4820);
        switch (drop) {
            case Drop::Exception:
                f.AnswerException(3);
                break;
            case Drop::Disconnect:
                f.link.StartBtClick();
                break;
            case Drop::PortLost:
                f.port.Fail(QStringLiteral("gone"));
                break;
            case Drop::Close:
                f.link.FormClose();
                break;
            case Drop::Acknowledged:
                f.AnswerWrite();
                break;
        }
        const auto restored = std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "commrefused453");
        EXPECT_EQ(restored, drop == Drop::Acknowledged ? 0 : 1);
        EXPECT_FALSE(test::CommSetWrite(slot));
        // Whatever follows (a reconnect, a second disconnect) gives it back no second time.
        f.link.StartBtClick();
        f.link.StartBtClick();
        EXPECT_EQ(std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "commrefused453"), restored);
    }
}

}  // namespace
}  // namespace krv::test
