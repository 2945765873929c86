#include "record/recorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <memory>

#include "record/record_texts.h"

namespace krv {

// The writer thread's side: the one writing connection to the database.
class SampleWriter : public QObject {
    Q_OBJECT

public:
    SampleWriter(QString path, RecorderSettings settings) : path_(std::move(path)), settings_(settings) {}

    void Open() {
        if (StoreError e = store_.Open(path_, settings_.store)) {
            emit Failed(int(e.fault), e.detail);
            return;
        }
        ScheduleOpen();
    }
    void Begin(const ConnectionInfo& info, qint64 startedMs) {
        if (!Ready()) return;
        if (StoreError e = store_.BeginConnection(info, startedMs, &connection_))
            emit Failed(int(e.fault), e.detail);
    }
    void Firmware(int word) {
        if (!Ready() || connection_ < 0) return;
        if (StoreError e = store_.SetFirmware(connection_, word)) emit Failed(int(e.fault), e.detail);
    }
    void Write(const std::vector<LiveSample>& batch) {
        if (Ready() && connection_ >= 0) {
            if (StoreError e = store_.Append(connection_, batch)) {
                emit Failed(int(e.fault), e.detail);
            } else if (!batch.empty()) {
                emit Written(batch.back().utcMs);
            }
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (settings_.keepDays > 0 && now - lastPruneMs_ >= Recorder::kPruneEveryMs) Prune(now);
        }
        emit BatchDone();
    }
    void Stop() {
        failed_ = true;
        store_.Close();
    }

signals:
    void Failed(int fault, const QString& detail);
    void Written(qint64 lastMs);
    void BatchDone();

private:
    bool Ready() const { return !failed_ && store_.IsOpen(); }
    void ScheduleOpen() { lastPruneMs_ = INT64_MIN / 2; }
    void Prune(qint64 now) {
        lastPruneMs_ = now;
        if (StoreError e = store_.Prune(now - int64_t(settings_.keepDays) * 86400000))
            emit Failed(int(e.fault), e.detail);
    }

    QString path_;
    RecorderSettings settings_;
    SampleStore store_;
    int64_t connection_ = -1;
    qint64 lastPruneMs_ = 0;
    bool failed_ = false;
};

QString RecordingStoppedText(const StoreError& error, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (error.fault) {
        case StoreFault::Full:
            return RecordText("StoppedFull").arg(folder);
        case StoreFault::Unwritable:
            return RecordText("StoppedUnwritable").arg(folder);
        default:
            return RecordText("StoppedOther").arg(error.detail);
    }
}

Recorder::Recorder(const RecorderSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      path_(settings.databasePath.isEmpty() ? DefaultDatabasePath() : settings.databasePath) {
    recording_ = settings_.enabled;
    writer_ = new SampleWriter(path_, settings_);
    writer_->moveToThread(&thread_);
    connect(writer_, &SampleWriter::Failed, this, [this](int fault, const QString& detail) {
        Fail({StoreFault(fault), detail});
    });
    connect(writer_, &SampleWriter::Written, this, &Recorder::Written);
    connect(writer_, &SampleWriter::BatchDone, this, [this] { ++batchesDone_; });
    thread_.setObjectName(QStringLiteral("krv-recorder"));
    thread_.start(QThread::LowPriority);
    if (recording_)
        QMetaObject::invokeMethod(
            writer_, [w = writer_] { w->Open(); }, Qt::QueuedConnection);
    flushTimer_.setInterval(kFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &Recorder::Flush);
}

Recorder::~Recorder() {
    Flush();
    // The writer goes on its own thread, after every batch handed to it; this waits for that.
    QMetaObject::invokeMethod(
        writer_,
        [w = writer_] {
            w->Stop();
            delete w;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void Recorder::Fail(const StoreError& error) {
    if (!recording_) return;
    recording_ = false;
    pending_.clear();
    flushTimer_.stop();
    problem_ = RecordingStoppedText(error, path_);
    QMetaObject::invokeMethod(
        writer_, [w = writer_] { w->Stop(); }, Qt::QueuedConnection);
    if (problemSink_) problemSink_(problem_);
    emit Stopped(problem_);
}

void Recorder::Restart() {
    // A new connection tries the log again: the operator may have freed the disk since.
    if (recording_ || !settings_.enabled) return;
    recording_ = true;
    problem_.clear();
    QThread* thread = &thread_;
    SampleWriter* old = writer_;
    QMetaObject::invokeMethod(
        old,
        [old] {
            old->Stop();
            delete old;
        },
        Qt::QueuedConnection);
    writer_ = new SampleWriter(path_, settings_);
    writer_->moveToThread(thread);
    connect(writer_, &SampleWriter::Failed, this, [this](int fault, const QString& detail) {
        Fail({StoreFault(fault), detail});
    });
    connect(writer_, &SampleWriter::Written, this, &Recorder::Written);
    connect(writer_, &SampleWriter::BatchDone, this, [this] { ++batchesDone_; });
    QMetaObject::invokeMethod(
        writer_, [w = writer_] { w->Open(); }, Qt::QueuedConnection);
}

void Recorder::ConnectionStarted(const ConnectionInfo& info, int64_t utcMs) {
    Flush();
    Restart();
    connected_ = true;
    nextDueMs_ = INT64_MIN;
    if (!recording_) return;
    QMetaObject::invokeMethod(
        writer_, [w = writer_, info, utcMs] { w->Begin(info, utcMs); }, Qt::QueuedConnection);
    flushTimer_.start();
}

void Recorder::FirmwareKnown(int versionWord) {
    if (!recording_ || !connected_) return;
    QMetaObject::invokeMethod(
        writer_, [w = writer_, versionWord] { w->Firmware(versionWord); }, Qt::QueuedConnection);
}

void Recorder::ConnectionEnded() {
    Flush();
    connected_ = false;
    flushTimer_.stop();
}

void Recorder::OnLivePass(const LiveSample& sample) {
    ++passesSeen_;
    last_ = sample;
    if (!recording_ || !connected_) return;
    int64_t t = sample.utcMs;
    if (lastKeptMs_ != INT64_MIN && t < lastKeptMs_ - kClockStepMs) {
        // The wall clock was set back (a time server's correction, the operator): the passes are kept at
        // the times the clock now gives, on an interval grid that starts again. The store keeps them
        // apart from the rows already at those times.
        nextDueMs_ = INT64_MIN;
    } else if (t <= lastKeptMs_) {
        // The pass is the row's key: a clock that stands still must not merge two passes.
        t = lastKeptMs_ + 1;
    }
    if (settings_.intervalMs > 0) {
        if (nextDueMs_ != INT64_MIN && t < nextDueMs_) return;
        // Due times stay on the interval's grid, so one pass in every interval is kept, without drift.
        nextDueMs_ = nextDueMs_ == INT64_MIN ? t + settings_.intervalMs : nextDueMs_ + settings_.intervalMs;
        if (nextDueMs_ <= t) nextDueMs_ = t + settings_.intervalMs;
    }
    lastKeptMs_ = t;
    pending_.push_back(sample);
    pending_.back().utcMs = t;
    ++passesKept_;
}

void Recorder::Flush() {
    if (pending_.empty() || !recording_) return;
    std::vector<LiveSample> batch;
    batch.swap(pending_);
    ++batchesSent_;
    QMetaObject::invokeMethod(
        writer_, [w = writer_, batch = std::move(batch)] { w->Write(batch); }, Qt::QueuedConnection);
}

bool Recorder::WaitWritten(int timeoutMs) {
    Flush();
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // the wait below returns at least this often, so the deadline is seen
    wake.start(20);
    while (batchesDone_ < batchesSent_ && recording_ && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return batchesDone_ >= batchesSent_ || !recording_;
}

}  // namespace krv

#include "recorder.moc"
