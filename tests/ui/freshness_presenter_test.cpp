// The status line's "no answer since" time, on a model clock the test moves: the wall clock may be set
// back or forward between two connections (a time server's correction, the operator).
#include "ui/screens/freshness_presenter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <vector>

#include "support/record_fields.h"
#include "support/record_notes.h"

namespace krv::test {
namespace {

QString Clock(int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("HH:mm:ss"));
}

class SilenceSince : public ::testing::Test {
protected:
    void SetUp() override {
        state.model.SetClock({.monotonicMs = [this] { return mono; }, .utcMs = [this] { return utc; }});
    }
    void Answered() {
        const PollBlock& b = RowOf(BlockId::MeasuredValues);
        state.model.BlockRequested(b);
        state.model.ReplyAccepted();
        state.model.BeginBlock(b);
        const std::vector<uint16_t> words(8, 250);
        state.model.BlockDecoded(b, words.data(), 8);
    }
    void FallsSilent() {
        for (int i = 0; i < ControllerModel::kStaleMisses; ++i)
            state.model.BlockRequested(RowOf(BlockId::MeasuredValues));
    }

    AppState state;
    RecordFields fields;
    RecordNotes notes;
    FreshnessPresenter presenter{state, fields, &notes};
    int64_t mono = 1000;
    int64_t utc = QDateTime::currentMSecsSinceEpoch();
};

// The last answer of this connection is the time told.
TEST_F(SilenceSince, TheLastAnswerOfThisConnection) {
    state.model.ConnectionOpened();
    mono += 4000;
    utc += 4000;
    Answered();
    const int64_t answeredAt = utc;
    mono += 60000;
    FallsSilent();
    EXPECT_TRUE(notes.Last().contains(QStringLiteral("没有回应"))) << notes.Last().toStdString();
    EXPECT_TRUE(notes.Last().contains(Clock(answeredAt))) << notes.Last().toStdString();
}

// The last connection's answers were stamped by a clock three hours fast, set right before this
// connection, which is never answered: its connect is the time told, not an answer of the last
// connection that seems to come after it.
TEST_F(SilenceSince, AConnectionNeverAnsweredAfterTheClockWasSetBack) {
    const int64_t fast = utc + 3 * 3600000LL;
    utc = fast;
    state.model.ConnectionOpened();
    Answered();
    state.model.ConnectionClosed();
    mono += 10000;
    utc = QDateTime::currentMSecsSinceEpoch();
    const QString before = Clock(QDateTime::currentMSecsSinceEpoch());
    state.model.ConnectionOpened();
    const QString after = Clock(QDateTime::currentMSecsSinceEpoch());
    mono += 3000;
    FallsSilent();
    const QString told = notes.Last();
    EXPECT_TRUE(told.contains(QStringLiteral("没有回应"))) << told.toStdString();
    EXPECT_FALSE(told.contains(Clock(fast))) << told.toStdString();
    EXPECT_TRUE(told.contains(before) || told.contains(after)) << told.toStdString();
}

}  // namespace
}  // namespace krv::test
