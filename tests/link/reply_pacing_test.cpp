#include "link/reply_pacing.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

using namespace std::chrono_literals;
using Clock = ReplyPacing::Clock;

LineSettings Line(int baud, int dataBits, Parity parity, int stopBits) {
    LineSettings line;
    line.baud = baud;
    line.dataBits = dataBits;
    line.parity = parity;
    line.stopBits = stopBits;
    return line;
}

TEST(ReplyPacing, CharTimeCountsStartParityAndStopBits) {
    EXPECT_EQ(ReplyPacing::CharTime(Line(38400, 7, Parity::Even, 1)), 260416ns);  // 10 bits
    EXPECT_EQ(ReplyPacing::CharTime(Line(38400, 8, Parity::Even, 1)), 286458ns);  // 11 bits
    EXPECT_EQ(ReplyPacing::CharTime(Line(115200, 8, Parity::None, 1)), 86805ns);
    EXPECT_EQ(ReplyPacing::CharTime(Line(9600, 8, Parity::None, 2)), 1145833ns);
}

// A controller that turns round in 5 ms; the terminal hands on what came as it comes, or the whole
// reply once it is whole: either way the port learns the turnaround and then looks just before the end.
TEST(ReplyPacing, LearnsTheTurnaroundAndThenLooksJustBeforeTheReplyIsWhole) {
    const auto c = 260us;
    const Clock::time_point sent{};
    const int request = 17, reply = 43;
    const auto began = sent + c * request + 5ms;  // the first character of the reply
    const auto whole = began + c * reply;         // the last one
    for (const bool inOnePiece : {false, true}) {
        SCOPED_TRACE(inOnePiece ? "whole" : "as it comes");
        ReplyPacing pacing;
        pacing.SetCharTime(c);
        // Nothing learnt yet: the first look is at the earliest the reply could be whole, less a margin.
        const auto first = pacing.FirstLook(sent, request, reply);
        EXPECT_LT(first, sent + c * (request + reply));
        EXPECT_GT(first, sent + c * (request + reply) - 3ms);
        // It finds nothing (the reply is 5 ms away); the characters are seen later, when the terminal
        // hands them on.
        const auto seenAt = inOnePiece ? whole + 40us : began + c * 10 + 40us;
        const int have = inOnePiece ? reply : 10;
        pacing.ReplySeen(sent, request, seenAt, have, reply, false);
        const double learntUs = std::chrono::duration<double, std::micro>(pacing.Turnaround()).count();
        EXPECT_NEAR(learntUs, 5000, 100);
        const auto next = pacing.FirstLook(sent, request, reply);
        EXPECT_LT(next, whole);
        EXPECT_GT(next, whole - 2ms);
    }
}

TEST(ReplyPacing, ALateLookMovesTheNextEarlierAndOneSlowAnswerDoesNotMoveItLater) {
    ReplyPacing pacing;
    const auto c = 100us;
    pacing.SetCharTime(c);
    const Clock::time_point sent{};
    // The whole reply was there at the first look at 20 ms: the turnaround is under what that look
    // implies, by at least the margin.
    pacing.ReplySeen(sent, 8, sent + 20ms, 21, 21, true);
    const auto afterLate = pacing.Turnaround();
    EXPECT_LT(afterLate, 20ms - c * 29);
    // Nothing seen teaches nothing.
    pacing.ReplySeen(sent, 8, sent + 2ms, 0, 21, false);
    EXPECT_EQ(pacing.Turnaround(), afterLate);
    // One slow answer does not make the next look late: the smallest of the recent ones counts.
    pacing.ReplySeen(sent, 8, sent + 90ms, 5, 21, false);
    EXPECT_EQ(pacing.Turnaround(), afterLate);
    // A dead slow controller is not waited for beyond a bound before the first look.
    ReplyPacing slow;
    slow.SetCharTime(c);
    slow.ReplySeen(sent, 8, sent + 5s, 3, 21, false);
    EXPECT_LE(slow.Turnaround(), 100ms);
    slow.ReplySeen(sent, 8, sent + 1ms, 3, 21, false);
    EXPECT_GE(slow.Turnaround(), -100ms);
    // A new connection starts afresh.
    pacing.Reset();
    EXPECT_EQ(pacing.Turnaround(), 0ns);
}

TEST(ReplyPacing, OnlyAReplyLongOnTheLineAndNotDueAtOnceIsLookedForBeforeItIsWhole) {
    ReplyPacing pacing;
    const Clock::time_point now{};
    const auto later = now + 5ms;
    pacing.SetCharTime(ReplyPacing::CharTime(Line(38400, 8, Parity::Even, 1)));
    EXPECT_TRUE(pacing.LookFirst(21, later, now));         // 6 ms: several pieces of a USB adapter
    EXPECT_FALSE(pacing.LookFirst(7, later, now));         // 2 ms
    EXPECT_FALSE(pacing.LookFirst(21, now + 500us, now));  // due at once: no look
    pacing.SetCharTime(ReplyPacing::CharTime(Line(38400, 7, Parity::Even, 1)));
    EXPECT_TRUE(pacing.LookFirst(15, later, now));  // an ASCII reply of one register, 3.9 ms
    pacing.SetCharTime(ReplyPacing::CharTime(Line(115200, 8, Parity::None, 1)));
    EXPECT_FALSE(pacing.LookFirst(21, later, now));  // 1.8 ms
}

// A program behind a pseudo-terminal answers long before a line could have carried the reply: the
// port learns that and no longer sleeps for the line's time.
TEST(ReplyPacing, AFarEndFasterThanTheLineIsWaitedForAtOnce) {
    ReplyPacing pacing;
    const auto c = 260us;
    pacing.SetCharTime(c);
    const Clock::time_point sent{};
    const int request = 17, reply = 43;
    EXPECT_GT(pacing.FirstLook(sent, request, reply), sent + 10ms);
    // The whole reply was there 100 us after the request went out.
    pacing.ReplySeen(sent, request, sent + 100us, reply, reply, false);
    EXPECT_LT(pacing.Turnaround(), 0ns);
    const auto look = pacing.FirstLook(sent, request, reply);
    EXPECT_LT(look, sent + 1ms);
    EXPECT_FALSE(pacing.LookFirst(reply, look, sent));
}

TEST(ReplyPacing, LooksAgainSoonAfterTheRestIsDue) {
    ReplyPacing pacing;
    pacing.SetCharTime(1ms);
    const Clock::time_point now{};
    const auto again = pacing.LookAgain(now, 4);
    EXPECT_GE(again, now + 4ms);
    EXPECT_LE(again, now + 8ms);
}

}  // namespace
}  // namespace krv
