// The model's freshness and publication, on a clock the test moves.
#include "model/controller_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::test {
namespace {

// All callbacks write into one list, so a test can check the order between different kinds of call
// as well as their number.
struct Journal : ModelListener {
    std::vector<std::string> calls;
    void OnBlockDecoded(const PollBlock& block, const ControllerModel&) override {
        calls.push_back("block " + std::to_string(block.step));
    }
    void OnLivePass(const ControllerModel&) override { calls.push_back("pass"); }
    void OnFreshnessChanged(const ControllerModel&) override { calls.push_back("freshness"); }
    void OnConnectionChanged(const ControllerModel& m) override {
        calls.push_back(m.Connected() ? "connected" : "disconnected");
    }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambdas read the fixture's members at each call, so changing mono or utc in a test
        // moves the model's clock at once.
        model.SetClock({.monotonicMs = [this] { return mono; }, .utcMs = [this] { return utc; }});
        model.AddListener(&journal);
    }
    // One answered read of the block.
    void Read(BlockId id, std::vector<uint16_t> words = {0}) {
        const PollBlock& b = RowOf(id);
        // These four calls stand for one answered poll, in the order request, accepted reply,
        // stamp, decoded words. Unanswered makes just the first of them, which is what a lost
        // reply looks like to the model.
        model.BlockRequested(b);
        model.ReplyAccepted();
        model.BeginBlock(b);
        model.BlockDecoded(b, words.data(), static_cast<int>(words.size()));
    }
    void Unanswered(BlockId id, int times) {
        for (int i = 0; i < times; ++i)
            model.BlockRequested(RowOf(id));
    }

    ControllerModel model;
    Journal journal;
    int64_t mono = 1000;
    int64_t utc = 1'700'000'000'000;
};

TEST_F(ModelTest, ValuesAreStaleUntilReadInThisConnectionAndAfterThirdUnansweredRequest) {
    EXPECT_TRUE(model.IsStale(BlockId::MeasuredValues)) << "not connected";
    model.ConnectionOpened();
    EXPECT_TRUE(model.IsStale(BlockId::MeasuredValues)) << "nothing read yet";
    Read(BlockId::MeasuredValues);
    EXPECT_FALSE(model.IsStale(BlockId::MeasuredValues));
    EXPECT_TRUE(model.IsStale(BlockId::Output1Levels)) << "its own block has not come in";

    Unanswered(BlockId::MeasuredValues, ControllerModel::kStaleMisses - 1);
    EXPECT_FALSE(model.IsStale(BlockId::MeasuredValues))
        << "a lost reply or two is the line, not the controller";
    Unanswered(BlockId::MeasuredValues, 1);
    EXPECT_TRUE(model.IsStale(BlockId::MeasuredValues));
    // The misses add up over the two calls above. The earlier Read must have cleared the count, or
    // its own request would make this one higher.
    EXPECT_EQ(model.UnansweredRequests(), ControllerModel::kStaleMisses);
    Read(BlockId::MeasuredValues);
    EXPECT_FALSE(model.IsStale(BlockId::MeasuredValues));

    model.ConnectionClosed();
    EXPECT_TRUE(model.IsStale(BlockId::MeasuredValues));
    EXPECT_TRUE(model.AnyStale());
}

TEST_F(ModelTest, ParametersStandWhileTheLiveValuesAreAnswered) {
    model.ConnectionOpened();
    Read(BlockId::MeasuredValues);
    // Two words arrive, and parameters are numbered from 1: number 2 is the second word, 250, also
    // found under its register address 0x4729. Number 3 gives a null pointer and not a zero, so
    // callers must check before reading.
    Read(BlockId::ProportionalBands, {300, 250});
    // The parameter block is not read again, but the controller answers: the values stand.
    for (int pass = 0; pass < 10; ++pass)
        Read(BlockId::MeasuredValues);
    EXPECT_FALSE(model.IsStale(BlockId::ProportionalBands));
    // The missed requests are for the measured values, yet the parameters go stale with them: the
    // misses count for the controller as a whole, not for one block.
    Unanswered(BlockId::MeasuredValues, ControllerModel::kStaleMisses);
    EXPECT_TRUE(model.IsStale(BlockId::ProportionalBands));
    ASSERT_NE(model.Parameter(BlockId::ProportionalBands, 2), nullptr);
    EXPECT_EQ(model.Parameter(BlockId::ProportionalBands, 2)->value, 250);
    EXPECT_EQ(model.Register(0x4729)->value, 250);
    EXPECT_EQ(model.Parameter(BlockId::ProportionalBands, 3), nullptr) << "never read";
}

TEST_F(ModelTest, ListenersHearEachBlockThePassAndOnlyTheChangesOfFreshness) {
    model.ConnectionOpened();
    // Drops what opening the connection reported, so that the list starts with the first read.
    journal.calls.clear();
    Read(BlockId::MeasuredValues);
    Read(BlockId::MeasuredValues);
    Read(BlockId::AccessLevel);
    Unanswered(BlockId::MeasuredValues, 3);
    Unanswered(BlockId::MeasuredValues, 1);
    model.ConnectionClosed();
    model.ConnectionClosed();
    // The first read of block 0 and the first of block 6 each bring a freshness call, after the
    // block's own; the repeated read of block 0 brings none. The third miss brings the last one.
    // The fourth miss is silent, closing adds just "disconnected", and closing again adds nothing.
    const std::vector<std::string> expected = {"block 0", "freshness", "block 0",   "block 6",
                                               "pass",    "freshness", "freshness", "disconnected"};
    EXPECT_EQ(journal.calls, expected);
}

TEST_F(ModelTest, StampsCarryTheWallClockOfTheirPass) {
    model.ConnectionOpened();
    model.ReplyAccepted();
    const Stamp first = model.BeginBlock(RowOf(BlockId::MeasuredValues));
    mono += 250;
    utc += 999;  // the wall clock is taken once per pass: its own jumps do not reach the next block
    const Stamp second = model.BeginBlock(RowOf(BlockId::SetValues));
    EXPECT_EQ(second.monoMs - first.monoMs, 250);
    // The second block's wall time is the pass's wall time plus the monotonic time gone by, 250
    // ms, and not the 999 ms by which the wall clock moved.
    EXPECT_EQ(second.utcMs - first.utcMs, 250);
    // The measured values start a new pass, so here the wall clock is read again and the 999 ms
    // show up.
    const Stamp nextPass = model.BeginBlock(RowOf(BlockId::MeasuredValues));
    EXPECT_EQ(nextPass.utcMs, utc);
    // The last answer keeps the time of ReplyAccepted, 1000; beginning blocks at 1250 does not
    // move it.
    EXPECT_EQ(model.LastAnswer().monoMs, 1000);
}

}  // namespace
}  // namespace krv::test
