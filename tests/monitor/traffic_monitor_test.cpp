// The monitor's memory and counts: the ring keeps the newest frames, the statistics count every
// outcome and response time, and the table follows the ring in batches without losing its place.
#include <gtest/gtest.h>

#include <string>

#include "link/modbus_frame.h"
#include "monitor/traffic_model.h"
#include "monitor/traffic_monitor.h"

namespace krv {
namespace {

FrameRecord Sent(double atMs, int step = 3, int reg = 0x4700) {
    FrameRecord r;
    r.direction = FrameDirection::Sent;
    r.elapsedMs = atMs;
    r.step = step;
    r.bytes = modbus::BuildRead(1, reg, 8, true);
    return r;
}

FrameRecord Received(FrameOutcome outcome, double responseMs = 5, int reg = 0x4700, int code = 0) {
    FrameRecord r;
    r.direction = FrameDirection::Received;
    r.outcome = outcome;
    r.responseMs = responseMs;
    r.exceptionCode = code;
    r.request = modbus::BuildRead(1, reg, 8, true);
    return r;
}

TEST(FrameRing, KeepsTheNewestFramesNumberedFromTheStart) {
    FrameRing ring(3);
    for (int i = 0; i < 5; ++i) {
        FrameRecord r;
        r.step = i;
        EXPECT_EQ(ring.Push(r), static_cast<uint64_t>(i));
    }
    EXPECT_EQ(ring.Size(), 3u);
    EXPECT_EQ(ring.First(), 2u);
    EXPECT_FALSE(ring.Holds(1));
    EXPECT_EQ(ring.At(2).step, 2);
    EXPECT_EQ(ring.At(4).step, 4);
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_EQ(ring.Push(FrameRecord{}), 5u);
}

TEST(ResponseTimes, QuantilesExactToTheirStep) {
    ResponseTimes t;
    EXPECT_EQ(t.Quantile(0.5), -1);
    for (int ms = 100; ms >= 1; --ms)
        t.Add(ms);
    EXPECT_EQ(t.Min(), 1);
    EXPECT_EQ(t.Max(), 100);
    EXPECT_NEAR(t.Quantile(0.5), 50, 0.11);
    EXPECT_NEAR(t.Quantile(0.99), 99, 0.11);
    EXPECT_EQ(t.Quantile(1.0), 100);
    // One slow reply among fast ones moves the maximum and not the median.
    ResponseTimes u;
    for (int i = 0; i < 99; ++i)
        u.Add(4.2);
    u.Add(2500);
    EXPECT_NEAR(u.Quantile(0.5), 4.2, 0.11);
    EXPECT_NEAR(u.Quantile(0.99), 4.2, 0.11);
    EXPECT_EQ(u.Max(), 2500);
    u.Add(20000);  // beyond the histogram: still the exact maximum
    EXPECT_EQ(u.Quantile(1.0), 20000);
}

TEST(LinkStatistics, CountsOutcomesRefusedRegistersAndPasses) {
    LinkStatistics s;
    const FrameOutcome outcomes[] = {
        FrameOutcome::Accepted,     FrameOutcome::Accepted, FrameOutcome::Timeout,   FrameOutcome::Checksum,
        FrameOutcome::WrongAddress, FrameOutcome::Mismatch, FrameOutcome::Exception, FrameOutcome::Exception};
    double t = 0;
    for (FrameOutcome o : outcomes) {
        s.Add(Sent(t, 0));
        s.Add(Received(o, 10, o == FrameOutcome::Exception ? 0x4826 : 0x4700, 2));
        t += 250;  // four passes a second
    }
    EXPECT_EQ(s.Transactions(), 8);
    EXPECT_EQ(s.Accepted(), 2);
    EXPECT_EQ(s.Count(FrameOutcome::Timeout), 1);
    EXPECT_EQ(s.Count(FrameOutcome::Checksum), 1);
    EXPECT_EQ(s.Count(FrameOutcome::WrongAddress), 1);
    EXPECT_EQ(s.Count(FrameOutcome::Mismatch), 1);
    EXPECT_EQ(s.Count(FrameOutcome::Exception), 2);
    EXPECT_EQ(s.Failures(), 6);
    // Only accepted replies time the controller.
    EXPECT_EQ(s.Responses().Count(), 2);
    ASSERT_EQ(s.Refused().size(), 1u);
    EXPECT_EQ(s.Refused().begin()->first, 0x4826);
    EXPECT_EQ(s.Refused().begin()->second.count, 2);
    EXPECT_NEAR(s.PassesPerSecond(t), 4.0, 0.01);
    // A poll that stalls reads no passes, not its old rate.
    EXPECT_EQ(s.PassesPerSecond(t + 10000), 0);
    EXPECT_TRUE(s.LongText(t).contains(QStringLiteral("0x4826 (02 非法数据地址, 2 次)")));
    s.Reset();
    EXPECT_EQ(s.Transactions(), 0);
    EXPECT_TRUE(s.Refused().empty());
}

TEST(TrafficMonitor, FramesKeptOnlyWhileCapturingStatisticsAlways) {
    TrafficMonitor m(100);
    m.Add(Sent(0));
    m.Add(Received(FrameOutcome::Accepted));
    EXPECT_EQ(m.Ring().Size(), 0u);
    EXPECT_EQ(m.Statistics().Transactions(), 1);
    m.SetCapturing(true);
    m.Add(Sent(1));
    m.Add(Received(FrameOutcome::Checksum));
    ASSERT_EQ(m.Ring().Size(), 2u);
    // The request carries the outcome of its transaction once the reply is in.
    EXPECT_EQ(m.Ring().At(m.Ring().First()).outcome, FrameOutcome::Checksum);
    m.ConnectionOpened(QStringLiteral("COM1"));
    EXPECT_EQ(m.Statistics().Transactions(), 0);
    EXPECT_EQ(m.Ring().At(m.Ring().End() - 1).direction, FrameDirection::Port);
    m.PortProblem(QStringLiteral("COM1 不存在"));
    EXPECT_EQ(m.LastPortProblem(), QStringLiteral("COM1 不存在"));
}

TEST(TrafficModel, FollowsTheRingAcrossWrapsAndOutcomeChanges) {
    TrafficMonitor m(10);
    m.SetCapturing(true);
    TrafficModel model(m);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    for (int i = 0; i < 4; ++i)
        m.Add(Sent(i));
    model.Sync();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(3, TrafficModel::OutcomeColumn).data().toString(), QStringLiteral("等待回复"));
    m.Add(Received(FrameOutcome::Exception, 5, 0x4700, 3));
    model.Sync();
    EXPECT_GE(changed, 1);
    EXPECT_EQ(model.index(3, TrafficModel::OutcomeColumn).data().toString(),
              QStringLiteral("异常 03 非法数据值"));
    EXPECT_EQ(model.index(4, TrafficModel::MeaningColumn).data().toString(), QStringLiteral("无回复"));

    // Twelve more: the ring went round; the table holds what the ring holds, in order.
    for (int i = 0; i < 12; ++i) {
        FrameRecord r = Sent(100 + i);
        r.bytes = modbus::BuildRead(1, 0x4000 + i, 1, true);
        m.Add(r);
    }
    model.Sync();
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.index(0, TrafficModel::MeaningColumn).data().toString(),
              QStringLiteral("读 0x4002 共 1 个"));
    EXPECT_EQ(model.index(9, TrafficModel::MeaningColumn).data().toString(),
              QStringLiteral("读 0x400B 共 1 个"));

    // Frames that left the ring before the table caught up show nothing rather than another frame.
    for (int i = 0; i < 5; ++i)
        m.Add(Sent(200 + i));
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_FALSE(model.index(0, TrafficModel::MeaningColumn).data().isValid());
    model.Sync();
    EXPECT_EQ(model.rowCount(), 10);

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    m.Add(Sent(300));
    model.Sync();
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace krv
