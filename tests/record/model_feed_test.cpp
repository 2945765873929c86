// The passes the recorder is handed, from a model fed as the poll feeds it: a reply lost on a faulty line
// leaves last pass's measured values or outputs in the model, and the pass does not bring them fresh;
// the words as the log keeps and exports them.
#include "record/model_feed.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "model/app_state.h"
#include "model/status_decoder.h"
#include "record/csv_export.h"
#include "record/sample_store.h"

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
        Pass(
            [base](int step, int c) -> uint16_t {
                if (step == 0) return uint16_t(base + c);
                if (step == 1) return 500;
                if (step == 2 || step == 3) return uint16_t(10 * base + c);
                return 0;
            },
            lost);
    }
    // The same with the words of each step's channel c (0..7) given.
    void Pass(const std::function<uint16_t(int step, int c)>& word, std::initializer_list<int> lost = {}) {
        for (int step = 0; step <= 6; ++step) {
            monoMs += 10;
            const PollBlock& block =
                PollBlockAt(step, {s.poll.bAltPass, s.poll.iAltIndex, s.poll.iAccessLevel});
            s.model.BlockRequested(block);
            if (std::find(lost.begin(), lost.end(), step) != lost.end()) continue;
            s.model.ReplyAccepted();
            s.poll.RegValues.fill(0);
            if (step <= 3 || block.id == BlockId::TemperatureUnit)
                for (int c = 0; c < 8; ++c)
                    s.poll.RegValues[size_t(c)] = word(step, c);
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

// The unit is read once in a while, by the alternate pass: the passes before it on a connection have
// none, not the last connection's (which may be another controller's, or set otherwise since).
TEST_F(ModelFeedTest, EachPassCarriesTheUnitItsConnectionReadAndNoneBefore) {
    auto pass = [&](uint16_t unitWord) {
        Pass([unitWord](int step, int c) -> uint16_t {
            return step == 0 ? uint16_t(250 + c) : step == 5 ? unitWord : 0;
        });
    };
    auto passesUntilKnown = [&](uint16_t unitWord) {
        const size_t before = passes.size();
        for (int i = 0; i < 40 && (passes.size() == before || passes.back().unit == TempUnit::Unknown); ++i)
            pass(unitWord);
        return passes.size() - before;
    };
    passesUntilKnown(1);
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.back().unit, TempUnit::Celsius);
    for (int i = 0; i < 4; ++i)
        pass(1);
    EXPECT_EQ(passes.back().unit, TempUnit::Celsius) << "the unit stands while the controller answers";

    s.model.ConnectionClosed();
    s.model.ConnectionOpened();
    const size_t start = passes.size();
    const size_t second = passesUntilKnown(0);
    EXPECT_EQ(passes.back().unit, TempUnit::Fahrenheit);
    ASSERT_GT(second, 1u) << "passes come before the unit is read again";
    for (size_t i = start; i + 1 < passes.size(); ++i)
        EXPECT_EQ(passes[i].unit, TempUnit::Unknown) << i;
}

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

// The output level is the word the window's manual-output field shows as signed tenths: a controller
// that reports a level below zero is logged and exported as that, not as some 6553 %.
TEST_F(ModelFeedTest, OutputLevelsAreSignedTenthsInTheLogAndItsExport) {
    struct Case {
        uint16_t out1, out2;
        int tenths1, tenths2;
        const char *cell1, *cell2;
    };
    const Case cases[] = {
        {0xFFFF, 0xFFF6, -1, -10, "-0.1", "-1.0"},
        {0x8000, 0x7FFF, -32768, 32767, "-3276.8", "3276.7"},
        {1200, 0, 1200, 0, "120.0", "0.0"},
        {500, 1000, 500, 1000, "50.0", "100.0"},
    };
    const auto word = [&](int step, int c) -> uint16_t {
        const Case& k = cases[size_t(c % 4)];
        return step == 0 ? 250 : step == 1 ? 1000 : step == 2 ? k.out1 : k.out2;
    };
    Pass(word);
    Pass(word);
    ASSERT_FALSE(passes.empty());
    const LiveSample& p = passes.back();
    for (size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(p.channels[c].out1, cases[c].tenths1);
        EXPECT_EQ(p.channels[c].out2, cases[c].tenths2);
    }

    QTemporaryDir dir;
    SampleStore store;
    ASSERT_FALSE(store.Open(dir.filePath(QStringLiteral("log.sqlite"))));
    int64_t connection = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &connection));
    ASSERT_FALSE(store.Append(connection, {p}));
    const QString csv = dir.filePath(QStringLiteral("t.csv"));
    ASSERT_TRUE(ExportCsv(store, 0, p.utcMs + 1, 0b1111, csv).ok);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> cells = lines[1].trimmed().split(',');
    ASSERT_EQ(cells.size(), 18);  // the time, then PV, SV, OUT1 and OUT2 of channels 1..4, the unit
    for (size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(cells[qsizetype(1 + 4 * c + 2)].toStdString(), cases[c].cell1);
        EXPECT_EQ(cells[qsizetype(1 + 4 * c + 3)].toStdString(), cases[c].cell2);
    }
}

}  // namespace
}  // namespace krv
