#include "record/recorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <memory>
#include <mutex>
#include <vector>

#include "record/record_texts.h"

namespace krv {

namespace {

// A lock whose file is another krvset's now stays held until the process ends, since a QLockFile lets go
// by removing the file of its name: one descriptor each, to a file already removed.
void LeaveHeld(std::unique_ptr<QLockFile> lock) {
    static std::mutex mutex;
    static auto* const held = new std::vector<QLockFile*>;  // never destroyed, so nothing in it lets go
    const std::lock_guard guard(mutex);
    held->push_back(lock.release());
}

}  // namespace

// The writer thread's side: the one writing connection to the database.
class SampleWriter : public QObject {
    Q_OBJECT

public:
    SampleWriter(QString path, RecorderSettings settings) : path_(std::move(path)), settings_(settings) {
        NewLock();
    }

    void Open() {
        // One process writes a log: the passes of a second krvset (another controller) would go under the
        // same channels as these, and both be drawn and exported as one line. Where no lock can be made
        // beside the log (the folder cannot be written, the disk is full), opening and writing the store
        // tell why, as they did before there was a lock.
        QDir().mkpath(QFileInfo(path_).absolutePath());
        if (!lock_->isLocked() && !lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, application;
            lock_->getLockInfo(&pid, &host, &application);
            failed_ = true;
            emit InUse(pid);
            return;
        }
        if (StoreError e = store_.Open(path_, settings_.store)) {
            Fail(e);
            return;
        }
        ScheduleOpen();
    }
    void Begin(const ConnectionInfo& info, qint64 startedMs) {
        info_ = info;
        startedMs_ = startedMs;
        if (!Ready()) return;
        if (StoreError e = store_.BeginConnection(info, startedMs, &connection_)) Fail(e);
    }
    void Firmware(int word) {
        info_.firmware = word;
        if (!Ready() || connection_ < 0) return;
        if (StoreError e = store_.SetFirmware(connection_, word)) Fail(e);
    }
    void Write(const std::vector<LiveSample>& batch) {
        Store(batch);
        emit BatchDone();
    }
    // The recorder's end: passes held back by another program's lock get one more try.
    void Finish() {
        if (!held_.empty()) Store({});
        Stop();
    }
    void Stop() {
        failed_ = true;
        held_.clear();
        store_.Close();
        lock_->unlock();
    }

signals:
    void Failed(int fault, const QString& detail);
    void InUse(qint64 pid);
    void Written(qint64 lastMs);
    void BatchDone();
    // The log was removed or moved away while recording, and a new one started at its path.
    void Restarted();

private:
    bool Ready() const { return !failed_ && store_.IsOpen(); }
    void ScheduleOpen() { lastPruneMs_ = INT64_MIN / 2; }
    void Fail(const StoreError& e) {
        failed_ = true;  // batches already queued behind this one are not tried
        emit Failed(int(e.fault), e.detail);
    }
    void Store(const std::vector<LiveSample>& batch) {
        if (!Ready() || connection_ < 0) return;
        if (store_.Moved() && !Reopen()) return;
        held_.insert(held_.end(), batch.begin(), batch.end());
        if (held_.empty()) return;
        if (StoreError e = store_.Append(connection_, held_)) {
            // Another program holding the log's write lock (the sqlite3 tool in a transaction) is waited
            // out: the passes are kept and go with the next batch, for a while.
            if (e.fault != StoreFault::Busy || ++busyTries_ >= Recorder::kBusyTries) Fail(e);
            return;
        }
        busyTries_ = 0;
        emit Written(held_.back().utcMs);
        held_.clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (settings_.keepDays > 0 && now - lastPruneMs_ >= Recorder::kPruneEveryMs) Prune(now);
    }
    // The log (or its folder) was removed, or renamed away, while recording: SQLite would go on writing
    // the open file, which no one sees again and which is gone when the program ends. A new log is
    // started at the path, with this connection's row again; what is held goes into it.
    bool Reopen() {
        store_.Close();
        connection_ = -1;
        LetGoOfLockIfGone();
        Open();
        if (!Ready()) return false;
        if (StoreError e = store_.BeginConnection(info_, startedMs_, &connection_)) {
            Fail(e);
            return false;
        }
        emit Restarted();
        return true;
    }
    // A lock beside the log that is still this recorder's is kept. One gone with the log is let go, to be
    // taken again: a QLockFile lets go by removing the file of its name, so an empty one stands in for
    // it. A lock file of another krvset there (one started since) must stay: the old lock is then left
    // held, a descriptor to a file already removed, and the new log is that krvset's.
    void LetGoOfLockIfGone() {
        qint64 pid = 0;
        QString host, application;
        if (lock_->getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid() &&
            host == QSysInfo::machineHostName())
            return;
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile standIn(lock_->fileName());
        if (standIn.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            standIn.close();
            lock_->unlock();
        } else {
            LeaveHeld(std::move(lock_));
        }
        NewLock();
    }
    void NewLock() {
        lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
        // A recorder holds its log for as long as it runs: the lock is stale only when the process that
        // took it is gone, never for its age (where the file system has no native locks to say so).
        lock_->setStaleLockTime(0);
    }
    void Prune(qint64 now) {
        const qint64 last = lastPruneMs_;
        lastPruneMs_ = now;
        if (StoreError e = store_.Prune(now - int64_t(settings_.keepDays) * 86400000)) {
            // Old rows can wait: a log another program holds is pruned after a later batch.
            if (e.fault == StoreFault::Busy)
                lastPruneMs_ = last;
            else
                Fail(e);
        }
    }

    QString path_;
    RecorderSettings settings_;
    std::unique_ptr<QLockFile> lock_;
    SampleStore store_;
    int64_t connection_ = -1;
    ConnectionInfo info_;  // of the connection recorded, for its row in a log started again
    qint64 startedMs_ = 0;
    qint64 lastPruneMs_ = 0;
    bool failed_ = false;
    std::vector<LiveSample> held_;  // refused as busy, to go with the next batch
    int busyTries_ = 0;             // refusals in a row of what is held
};

QString RecordingStoppedText(const StoreError& error, const QString& path) {
    const QFileInfo log(path);
    const QString folder = log.absolutePath();
    switch (error.fault) {
        case StoreFault::Full:
            return RecordText("StoppedFull").arg(folder);
        case StoreFault::Unwritable:
            // What stands at the log's path and cannot be written (a read-only file, a folder) is named,
            // not the folder it is in, which may be writable.
            return RecordText("StoppedUnwritable")
                .arg(log.exists() && (!log.isFile() || !log.isWritable()) ? log.absoluteFilePath() : folder);
        default:
            // The log named: a file that is no log (damaged, or another program's) must be found to be moved.
            return RecordText("StoppedOther").arg(log.absoluteFilePath(), error.detail);
    }
}

Recorder::Recorder(const RecorderSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      path_(settings.databasePath.isEmpty() ? DefaultDatabasePath() : settings.databasePath) {
    recording_ = settings_.enabled;
    thread_.setObjectName(QStringLiteral("krv-recorder"));
    thread_.start(QThread::LowPriority);
    NewWriter(recording_);
    flushTimer_.setInterval(kFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &Recorder::Flush);
}

Recorder::~Recorder() {
    Flush();
    // The writer goes on its own thread, after every batch handed to it; this waits for that.
    QMetaObject::invokeMethod(
        writer_,
        [w = writer_] {
            w->Finish();
            delete w;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void Recorder::NewWriter(bool open) {
    writer_ = new SampleWriter(path_, settings_);
    writer_->moveToThread(&thread_);
    connect(writer_, &SampleWriter::Failed, this, [this](int fault, const QString& detail) {
        Stop(RecordingStoppedText({StoreFault(fault), detail}, path_));
    });
    connect(writer_, &SampleWriter::InUse, this,
            [this](qint64 pid) { Stop(RecordText("StoppedInUse").arg(pid)); });
    connect(writer_, &SampleWriter::Restarted, this, [this] {
        if (problemSink_) problemSink_(RecordText("Restarted").arg(path_));
    });
    connect(writer_, &SampleWriter::Written, this, &Recorder::Written);
    connect(writer_, &SampleWriter::BatchDone, this, [this] { ++batchesDone_; });
    if (open)
        QMetaObject::invokeMethod(
            writer_, [w = writer_] { w->Open(); }, Qt::QueuedConnection);
}

void Recorder::Stop(const QString& message) {
    if (!recording_) return;
    recording_ = false;
    pending_.clear();
    flushTimer_.stop();
    problem_ = message;
    QMetaObject::invokeMethod(
        writer_, [w = writer_] { w->Stop(); }, Qt::QueuedConnection);
    if (problemSink_) problemSink_(problem_);
    emit Stopped(problem_);
}

void Recorder::Restart() {
    // A new connection tries the log again: the operator may have freed the disk since, or closed the
    // other krvset.
    if (recording_ || !settings_.enabled) return;
    recording_ = true;
    problem_.clear();
    SampleWriter* old = writer_;
    QMetaObject::invokeMethod(
        old,
        [old] {
            old->Stop();
            delete old;
        },
        Qt::QueuedConnection);
    NewWriter(true);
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
