// The backup job's patience: it gives up only when the controller stops answering, not while it answers
// but a wanted block is slow to come in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>

#include "backup/backup_session.h"
#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv::backup {
namespace {

// Runs the event loop until done() holds or ms have passed.
bool RunUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(BackupSessionPatience, AnswersThatBringNothingNewStillCountAsAnswers) {
    AppState state;
    state.model.ConnectionOpened();
    BackupSession session(state, [] { return 1; });
    session.stallMs = 600;
    std::optional<Outcome> outcome;
    session.onFinished = [&](const Outcome& o) { outcome = o; };
    session.StartBackup(false);
    ASSERT_TRUE(session.Busy());

    // The live measured values keep coming in, each well inside the wait, none of them a block the
    // backup still needs: three waits' worth of time pass without the job giving up.
    const PollBlock& live = RowOf(BlockId::MeasuredValues);
    const uint16_t words[8] = {200, 201, 202, 203, 204, 205, 206, 207};
    int answers = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        state.model.BeginBlock(live);
        state.model.BlockDecoded(live, words, 8);
        ++answers;
    });
    feed.start(150);
    RunUntil([&] { return answers >= 12; }, 10000);
    EXPECT_FALSE(outcome.has_value()) << outcome->summary.toStdString();
    EXPECT_TRUE(session.Busy());

    // Then the controller falls silent: the job ends, saying that nothing more was answered.
    feed.stop();
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }, 5000));
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(session.Busy());
}

}  // namespace
}  // namespace krv::backup
