// The passes the recorder is handed, from a model fed as the poll feeds it: a reply lost on a faulty line
// leaves last pass's measured values or outputs in the model, and the pass does not bring them fresh.
#include "record/model_feed.h"

#include <gtest/gtest.h>

#include "model/app_state.h"
#include "model/status_decoder.h"

namespace krv {
namespace {

class ModelFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.model.SetClock(
            {.monotonicMs = [this] { return monoMs; }, .utcMs = [this] { return utcBase + monoMs; }});
        s.model.AddListener(&feed);
        s.model.ConnectionOpened();
    }
    void TearDown() override { s.model.RemoveListener(&feed); }

    // One live pass, 10 ms a block; the steps in lost go unanswered. Measured values base + c, outputs
    // 10 base + c.
    void Pass(int base, std::initializer_list<int> lost = {}) {
        for (int step = 0; step <= 6; ++step) {
            monoMs += 10;
            const PollBlock& block =
                PollBlockAt(step, {s.poll.bAltPass, s.poll.iAltIndex, s.poll.iAccessLevel});
            s.model.BlockRequested(block);
            if (std::find(lost.begin(), lost.end(), step) != lost.end()) continue;
            s.model.ReplyAccepted();
            s.poll.RegValues.fill(0);
            for (int c = 0; c < 8; ++c) {
                if (step == 0) s.poll.RegValues[size_t(c)] = uint16_t(base + c);
                if (step == 1) s.poll.RegValues[size_t(c)] = 500;
                if (step == 2 || step == 3) s.poll.RegValues[size_t(c)] = uint16_t(10 * base + c);
            }
            s.model.BeginBlock(block);
            DecodeLiveBlock(block, s);
            s.model.BlockDecoded(block, s.poll.RegValues.data(), RequestCount(block, s.poll.iChannelCount));
        }
    }

    const int64_t utcBase = 1'798'000'000'000;
    int64_t monoMs = 1000;
    AppState s;
    std::vector<LiveSample> passes;
    ModelFeed feed{[this] {
        ModelFeed::Sinks sinks;
        sinks.pass = [this](const LiveSample& p) { passes.push_back(p); };
        return sinks;
    }()};
};

TEST_F(ModelFeedTest, ValuesALostReplyLeftAreNotFreshAndThePassKeepsItsOwnTime) {
    Pass(200);
    Pass(210, {0});     // the measured values' reply lost
    Pass(220, {2, 3});  // both outputs' replies lost
    Pass(230);
    ASSERT_EQ(passes.size(), 4u);
    struct Expect {
        bool pv, out;
        int64_t utcMs;  // where the measured values came, their time; else the pass's end
    };
    const Expect expected[] = {{true, true, utcBase + 1010},
                               {false, true, utcBase + 1140},
                               {true, false, utcBase + 1150},
                               {true, true, utcBase + 1220}};
    for (size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(passes[i].utcMs, expected[i].utcMs);
        for (int c = 1; c <= 8; ++c) {
            const ChannelSample& ch = passes[i].channels[size_t(c - 1)];
            ASSERT_TRUE(ch.present);
            EXPECT_EQ(bool(ch.fresh & kFreshPv), expected[i].pv) << "channel " << c;
            EXPECT_EQ(bool(ch.fresh & kFreshOut1), expected[i].out) << "channel " << c;
            EXPECT_EQ(bool(ch.fresh & kFreshOut2), expected[i].out) << "channel " << c;
            // The set value, read in every other pass, stands while the controller answers.
            EXPECT_TRUE(ch.fresh & kFreshSv) << "channel " << c;
        }
    }
    // What a pass did read is its own reading.
    EXPECT_EQ(passes[1].channels[0].out1, 2100);
    EXPECT_EQ(passes[2].channels[0].pv, 220);
}

}  // namespace
}  // namespace krv
