// The trend recorder: takes every completed live pass (or one per [log] Interval) on the user-interface
// thread, and hands them once a second to a writer thread that stores them in the data log. Nothing of
// the database runs on the poll's path; when the log cannot be written (folder, full disk, another
// krvset writing it) recording stops with one message and the poll goes on. A log removed or moved away
// while recording is started again at its path, with one message.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "record/live_sample.h"
#include "record/recorder_settings.h"
#include "record/sample_store.h"

namespace krv {

class SampleWriter;

class Recorder : public QObject {
    Q_OBJECT

public:
    static constexpr int kFlushMs = 500;  // longest a pass waits before it is handed to the writer
    static constexpr int64_t kPruneEveryMs = 3600000;  // pruning runs at start and then hourly
    // A pass this much before the last one kept means the wall clock was set back, not that it stood still.
    static constexpr int64_t kClockStepMs = 1000;
    // Another program holding the log's write lock (the sqlite3 tool in a transaction) is waited out: a
    // batch refused as busy is kept and tried again with each following one, until this many tries in a
    // row were refused (each after the store's busy timeout of 5 s: about a minute); then recording stops.
    static constexpr int kBusyTries = 12;

    explicit Recorder(const RecorderSettings& settings, QObject* parent = nullptr);
    ~Recorder() override;  // writes what is pending, then stops the writer

    // The operator's words for why recording stopped, or that it went on in a new log when the log was
    // removed or moved away; the status line shows them.
    void SetProblemSink(std::function<void(const QString&)> sink) { problemSink_ = std::move(sink); }

    void ConnectionStarted(const ConnectionInfo& info, int64_t utcMs);
    void FirmwareKnown(int versionWord);
    void ConnectionEnded();
    // One completed live pass; kept when the interval says so.
    void OnLivePass(const LiveSample& sample);

    void Flush();  // hands what is pending to the writer now
    // Runs the event loop until the writer has stored (or refused, or held back for a busy log)
    // everything handed to it.
    bool WaitWritten(int timeoutMs);

    bool Recording() const { return recording_; }
    QString Problem() const { return problem_; }
    const RecorderSettings& Settings() const { return settings_; }
    QString DatabasePath() const { return path_; }
    // The last pass seen (recorded or not), for the live end of the trend window.
    const std::optional<LiveSample>& LastPass() const { return last_; }
    long PassesSeen() const { return passesSeen_; }
    long PassesKept() const { return passesKept_; }

signals:
    // Passes up to lastMs are in the database.
    void Written(qint64 lastMs);
    void Stopped(const QString& message);

private:
    // A writer on the writer thread, wired to this; opening the log when open.
    void NewWriter(bool open);
    void Stop(const QString& message);
    void Restart();

    RecorderSettings settings_;
    QString path_;
    std::function<void(const QString&)> problemSink_;
    QThread thread_;
    SampleWriter* writer_ = nullptr;  // lives on thread_
    QTimer flushTimer_;
    std::vector<LiveSample> pending_;
    bool connected_ = false;
    bool recording_ = true;
    QString problem_;
    int64_t nextDueMs_ = 0;
    int64_t lastKeptMs_ = INT64_MIN;
    std::optional<LiveSample> last_;
    long passesSeen_ = 0;
    long passesKept_ = 0;
    long batchesSent_ = 0;
    long batchesDone_ = 0;
};

// The message shown when recording stopped.
QString RecordingStoppedText(const StoreError& error, const QString& path);

}  // namespace krv
