// Backup, restore and compare of a whole controller, riding on the poll schedule like every other
// reader and writer: it raises the cycle flags so the schedule reads the parameter, pattern (and
// calibration) blocks, counts a block only when a reply matched to its request was decoded after the
// job began (a pattern block only when two reads in a row agree), and writes through the write queue
// one register at a time, the next queued when the last is answered. A restore writes what differs, reads
// everything back and writes again what the controller took in another order (a narrower range refused a set
// value), at most a few rounds, and then names every value that was refused, did not verify or had no place.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <set>
#include <vector>

#include "backup/backup_diff.h"
#include "backup/controller_file.h"
#include "link/serial_port.h"
#include "model/app_state.h"
#include "model/controller_model.h"

namespace krv::backup {

// Queues one plain write; false while another plain write waits in the queue (the job tries again at
// the next reply rather than replace it).
bool QueueControllerWrite(AppState& state, uint16_t reg, uint16_t value);

struct Progress {
    int done = 0;
    int total = 0;
    QString what;  // "reading", "writing"
};

struct Outcome {
    bool ok = false;
    QString summary;      // one line
    QStringList details;  // every value refused, not verified, not read or without a place; a compare's
                          // mismatches first
    ControllerImage image;
    std::vector<Difference> differences;  // compare: what differs; restore: what still differs
    QStringList mismatches;  // restore: as shown before writing; compare: also what was not compared
    int written = 0;         // values the controller acknowledged, each once however many rounds wrote it
};

class BackupSession : public ModelListener {
public:
    // address: the station address of the connection, for the file.
    BackupSession(AppState& state, std::function<int()> address);
    ~BackupSession() override;
    BackupSession(const BackupSession&) = delete;
    BackupSession& operator=(const BackupSession&) = delete;

    void StartBackup(bool withCalibration);
    // An empty map puts every channel both have onto itself.
    void StartRestore(const ControllerImage& file, const ChannelMap& map);
    void StartCompare(const ControllerImage& file, const ChannelMap& map);
    void Cancel();
    bool Busy() const { return job_ != Job::None; }
    bool Connected() const { return s_.model.Connected(); }

    // A restore shows the mismatches before it writes anything; false stops it with nothing written.
    // Called outside the reply handling (a dialog may wait for the operator). Unset: go on.
    std::function<bool(const QStringList&)> confirmMismatches;
    std::function<void(const Progress&)> onProgress;
    std::function<void(const Outcome&)> onFinished;
    // With no reply that moves the job on for this long, it ends with what it has done.
    int stallMs = 15000;
    // At most this many rounds of writing and reading back.
    static constexpr int kRounds = 4;
    // Passes alternate between main and alternate, the alternate ones rotating through three variants:
    // in six passes every block the poll reads at this access level has come round. A reading that two
    // such cycles, and at least stallMs, have not moved on while the controller answers (it refuses a
    // block, say) ends, naming what did not come.
    static constexpr int kIdlePasses = 12;
    // A cancel waits for the write on the line to be answered at most as long as the link waits for
    // any reply.
    static constexpr int kCancelWaitMs = 36 * kTickMs;

    // The schedule's write outcomes (forwarded by its hooks).
    void WriteAcknowledged(uint16_t reg, uint16_t value);
    void WriteRefused(uint16_t reg, uint16_t value, int code);
    // A block's read answered with an exception: a block not read names the controller's code.
    void ReadRefused(const PollBlock& block, int code);

    // ModelListener
    void OnBlockDecoded(const PollBlock& block, const ControllerModel& model) override;
    void OnLivePass(const ControllerModel& model) override;
    void OnConnectionChanged(const ControllerModel& model) override;

private:
    enum class Job { None, Backup, Restore, Compare };
    enum class Phase { Idle, Reading, Confirming, Writing };
    struct Planned {
        Difference d;
        enum class State { Pending, Acknowledged, Refused } state = State::Pending;
        int code = 0;
    };

    void Begin(Job job);
    void BeginReading();
    void RaiseFlags();
    bool Complete() const;
    void ReadingDone();
    void AfterFirstReading();
    void StartRound(std::vector<Difference> writes);
    void QueueNext();
    void WriteEnded(uint16_t reg, uint16_t value, bool acknowledged, int code);
    // The write of plan_[next_] has gone out (at least once) and is not yet answered.
    bool OnTheLine() const;
    void FinishRestore();
    void Fail(const QString& why, const QStringList& notRead = {});
    void MovedOn();
    void DropUnreadableUnit(const ControllerModel& model);
    void FailNotRead();
    void Finish(Outcome outcome);
    void Tell(const QString& what);
    void Touch();
    ControllerImage Image() const;

    AppState& s_;
    std::function<int()> address_;
    Job job_ = Job::None;
    Phase phase_ = Phase::Idle;
    bool withCalibration_ = false;
    ControllerImage file_;
    ChannelMap map_;
    QStringList mismatches_;
    ControllerImage lastImage_;
    // Reading: which rows of the poll-block table are asked for and which came.
    std::vector<bool> required_;
    std::vector<bool> seen_;
    std::vector<int> readRefusedCode_;  // by row: the last exception to its read, 0 for none
    std::vector<std::array<uint16_t, 8>> programWords_;
    std::vector<bool> programOnce_;
    int requiredCount_ = 0;
    int seenCount_ = 0;
    // Live passes, and time, since a wanted block last came in.
    int idlePasses_ = 0;
    QElapsedTimer sinceMoved_;
    // Writing.
    std::vector<Planned> plan_;
    std::size_t next_ = 0;
    bool outstanding_ = false;  // the write of plan_[next_] is queued or on the line
    bool cancelling_ = false;   // cancelled while that write was on the line: its answer is awaited
    int round_ = 0;
    std::set<uint16_t> written_;  // the registers acknowledged, over all rounds
    bool roundAcknowledged_ = false;
    // Last outcome of each register written, over all rounds: code 0 acknowledged.
    std::map<uint16_t, int> lastCode_;
    QTimer stall_;
};

}  // namespace krv::backup
