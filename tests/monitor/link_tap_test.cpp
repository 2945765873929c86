// The monitor on the link: bytes the link lets go unasked for (a reply after its time-out, noise ahead
// of a frame) are shown where they came, as received rows of their own, masked like any reply, and
// leave the outcome of the request they came under as it was.
#include "monitor/link_tap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "monitor/frame_describer.h"
#include "support/link_fixture.h"

namespace krv::test {
namespace {

std::string RowText(const FrameRecord& r) {
    return (DirectionText(r.direction) + QStringLiteral(" | ") + FrameBytesText(r) + QStringLiteral(" | ") +
            DescribeFrame(r) + QStringLiteral(" | ") + OutcomeText(r.outcome))
        .toStdString();
}

struct Case {
    const char* what;
    bool ascii;
    // Run with the poll going and the monitor watching; the rows from the last request out before it
    // are compared.
    std::function<void(LinkFixture&, int64_t& now)> run;
    std::vector<std::string> rows;
    int failures = 1;  // the time-out they came after
};

TEST(LinkTap, BytesTheLinkLetsGoAreShownAsLateOrUnrequested) {
    const Case cases[] = {
        {"an ASCII reply in the pause after its time-out",
         true,
         [](LinkFixture& f, int64_t& now) {
             f.Silence();
             now += 500;
             f.port.Deliver(Frame({1, 3, 2, 0, 9}, true));
             now += 500;
             f.link.Timer2Timer();
         },
         {"发送 | :010347000008AD | 读 0x4700 共 8 个 | 超时", "接收 |  | 无回复 | 超时",
          "接收 | :0103020009F1 | 回复数值 9 | 迟到或未请求",
          "发送 | :010347080008A5 | 读 0x4708 共 8 个 | 等待回复"}},
        {"an RTU reply after the silence, in pieces while the link waits for quiet",
         false,
         [](LinkFixture& f, int64_t& now) {
             f.Silence();
             now += 500;
             f.port.DeliverInParts(Frame({1, 3, 2, 0, 9}, false), {3});
             now += 500;
             f.Quiet();
         },
         {"发送 | 01 03 47 00 00 08 50 B8 | 读 0x4700 共 8 个 | 超时", "接收 |  | 无回复 | 超时",
          "接收 | 01 03 02 00 09 78 42 | 回复数值 9 | 迟到或未请求",
          "发送 | 01 03 47 08 00 08 D1 7A | 读 0x4708 共 8 个 | 等待回复"}},
        {"the late echo of an unlock code, while the link waits for quiet after a read",
         false,
         [](LinkFixture& f, int64_t& now) {
             f.Silence();
             now += 500;
             f.port.Deliver(Frame({1, 6, 0x46, 0x43, 0x04, 0xD2}, false));  // 1234
             now += 500;
             f.Quiet();
         },
         {"发送 | 01 03 47 00 00 08 50 B8 | 读 0x4700 共 8 个 | 超时", "接收 |  | 无回复 | 超时",
          "接收 | 01 06 46 43 ** ** ** ** | 写确认 0x4643 := **** | 迟到或未请求",
          "发送 | 01 03 47 08 00 08 D1 7A | 读 0x4708 共 8 个 | 等待回复"}},
        {"noise ahead of an ASCII reply",
         true,
         [](LinkFixture& f, int64_t&) {
             f.port.DeliverInParts(
                 "\x7F" + Frame({1, 3, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, true), {3});
         },
         {"发送 | :010347000008AD | 读 0x4700 共 8 个 | 接受",
          "接收 | <7F> | 无法解读 (1 字节) | 迟到或未请求",
          "接收 | :01031000010002000300040005000600070008C8 | 回复数值 1 2 3 4 5 6 7 8 | 接受",
          "发送 | :010347080008A5 | 读 0x4708 共 8 个 | 等待回复"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f(c.ascii);
        int64_t now = 1000;
        f.link.SetClock([&now] { return now; });
        TrafficMonitor monitor;
        monitor.SetCapturing(true);
        LinkTap tap(monitor, f.state);
        f.link.AddListener(&tap);
        f.Connect();
        f.AnswerRead({0x0190});
        ASSERT_EQ(f.Last().reg, 0x4700);
        const uint64_t from = monitor.Ring().End() - 1;
        const long transactions = monitor.Statistics().Transactions();
        const long failures = monitor.Statistics().Failures();
        c.run(f, now);
        std::vector<std::string> rows;
        for (uint64_t n = from; n < monitor.Ring().End(); ++n)
            rows.push_back(RowText(monitor.Ring().At(n)));
        EXPECT_EQ(rows, c.rows);
        // No transaction of their own, and no failure: the one they came under is counted already.
        EXPECT_EQ(monitor.Statistics().Count(FrameOutcome::Unrequested), 1);
        EXPECT_LE(monitor.Statistics().Transactions() - transactions, 1);
        EXPECT_EQ(monitor.Statistics().Failures() - failures, c.failures);
        f.link.RemoveListener(&tap);
    }
}

// A reply in the pause after a time-out is told at the pause's end; its row keeps the time it came.
TEST(LinkTap, ALateRowStandsWhenTheBytesCame) {
    LinkFixture f(true);
    int64_t now = 1000;
    f.link.SetClock([&now] { return now; });
    TrafficMonitor monitor;
    monitor.SetCapturing(true);
    LinkTap tap(monitor, f.state);
    f.link.AddListener(&tap);
    f.Connect();
    f.Silence();
    now = 1400;
    f.port.Deliver(Frame({1, 3, 2, 1, 0x90}, true));
    now = 2000;  // 600 ms later the pause ends
    f.link.Timer2Timer();
    const FrameRing& ring = monitor.Ring();
    ASSERT_EQ(ring.Size(), 4u);
    const FrameRecord& late = ring.At(ring.End() - 2);
    const FrameRecord& next = ring.At(ring.End() - 1);
    ASSERT_EQ(late.outcome, FrameOutcome::Unrequested);
    ASSERT_EQ(next.direction, FrameDirection::Sent);
    EXPECT_GE(next.elapsedMs - late.elapsedMs, 600);
    EXPECT_LT(next.elapsedMs - late.elapsedMs, 700);
    EXPECT_GE(next.wallMs - late.wallMs, 600);
    EXPECT_LT(next.wallMs - late.wallMs, 700);
    f.link.RemoveListener(&tap);
}

}  // namespace
}  // namespace krv::test
