#include "link/reply_pacing.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

using namespace std::chrono_literals;
using Clock = ReplyPacing::Clock;

TEST(ReplyPacing, CharTimeCountsStartParityAndStopBits) {
    EXPECT_EQ(ReplyPacing::CharTime(38400, 7, true, 1), 260416ns);  // 10 bits
    EXPECT_EQ(ReplyPacing::CharTime(38400, 8, true, 1), 286458ns);  // 11 bits
    EXPECT_EQ(ReplyPacing::CharTime(115200, 8, false, 1), 86805ns);
    EXPECT_EQ(ReplyPacing::CharTime(9600, 8, false, 2), 1145833ns);
}

// A controller that turns round in 5 ms and a terminal that hands on what came, as it comes.
TEST(ReplyPacing, LearnsTheTurnaroundFromPartRepliesAndLooksJustBeforeTheEnd) {
    ReplyPacing pacing;
    const auto c = 260us;
    pacing.SetCharTime(c);
    const Clock::time_point sent{};
    const int request = 17, reply = 43;
    const auto whole = sent + c * (request + reply) + 5ms;  // when the last character is there

    // Nothing learnt yet: the first look is at the earliest the reply could be whole, less a margin.
    const auto first = pacing.FirstLook(sent, request, reply);
    EXPECT_LT(first, sent + c * (request + reply));
    EXPECT_GT(first, sent + c * (request + reply) - 3ms);
    // That look finds part of it: the first character came 5 ms after the request was carried.
    const auto partAt = first;
    const int have = static_cast<int>((partAt - (sent + c * request + 5ms)) / c);
    pacing.FirstLookFound(sent, request, partAt, have, reply);
    const double learntUs = std::chrono::duration<double, std::micro>(pacing.Turnaround()).count();
    EXPECT_NEAR(learntUs, 5000, 300);

    // From then on it looks shortly before the reply is whole, never after.
    const auto next = pacing.FirstLook(sent, request, reply);
    EXPECT_LT(next, whole);
    EXPECT_GT(next, whole - 2ms);
}

TEST(ReplyPacing, ALateLookMovesTheNextEarlierAndAnEarlyEmptyOneTeachesNothing) {
    ReplyPacing pacing;
    const auto c = 100us;
    pacing.SetCharTime(c);
    const Clock::time_point sent{};
    // The reply came in one piece once whole; the look at 20 ms found it all: the turnaround is under
    // what that look implied, by at least the margin.
    pacing.FirstLookFound(sent, 8, sent + 20ms, 21, 21);
    const auto afterLate = pacing.Turnaround();
    EXPECT_LT(afterLate, 20ms - c * 29);
    // A look that finds nothing says nothing about when the reply begins (it may come in one piece).
    pacing.FirstLookFound(sent, 8, sent + 2ms, 0, 21);
    EXPECT_EQ(pacing.Turnaround(), afterLate);
    // One slow answer does not make the next look late: the smallest of the recent ones counts.
    pacing.FirstLookFound(sent, 8, sent + 90ms, 5, 21);
    EXPECT_EQ(pacing.Turnaround(), afterLate);
    // A dead slow controller is not waited for beyond a bound before the first look.
    ReplyPacing slow;
    slow.SetCharTime(c);
    slow.FirstLookFound(sent, 8, sent + 5s, 3, 21);
    EXPECT_LE(slow.Turnaround(), 100ms);
    // A new connection starts afresh.
    pacing.Reset();
    EXPECT_EQ(pacing.Turnaround(), 0ns);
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
