// The program's link, poll schedule, decoders and operator handlers wired as the application wires them,
// but on record fields and a fake serial port whose far end is the controller simulator, driven by a
// discrete-event loop on a virtual clock: the simulator's reply pieces are delivered when due, the port's
// reply timer fires ticks x 55 ms after it was armed, Timer1 and Timer2 at their intervals. Nothing waits
// for real time, so hours of polling take seconds and a seed replays the same run.
//
// Every request put on the line is a transaction. Each byte delivered to the port remembers which
// transaction the simulator sent it for, so when the link ends a transaction the rig knows whose reply
// it took: a reply decoded for a request the simulator did not answer with it is seen, with the faults
// the simulator played on that reply.
#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/link_listener.h"
#include "link/poll_schedule.h"
#include "link/schedule_hooks.h"
#include "link/serial_link.h"
#include "link/timer_seam.h"
#include "model/app_state.h"
#include "sim/controller.h"
#include "support/fake_serial_port.h"
#include "support/link_fixture.h"
#include "support/record_fields.h"
#include "support/record_notes.h"
#include "support/record_prompts.h"

namespace krv {
class AccessView;
class StatusDecoder;
class ParamDecoder;
class TSECRET;
class TTUNE;
class TMZQ1;
class ProgramTransfer;
class ParameterEntry;
class PasswordLock;
class AppHooks;
}  // namespace krv

namespace krv::test {

class VirtualClock {
public:
    int64_t Now() const { return now_; }
    void Set(int64_t ms) { now_ = ms; }

private:
    int64_t now_ = 0;
};

// A window timer on the virtual clock: enabling it, or changing its interval, restarts its count.
class VirtualTimer : public TimerSeam {
public:
    explicit VirtualTimer(const VirtualClock& clock, int intervalMs, bool enabled);
    void SetInterval(int ms) override;
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return enabled_; }
    int64_t DueMs() const { return due_; }
    // The rig calls this when the timer is due; the next expiry follows one interval later unless the
    // handler restarted the count.
    void Expired();

private:
    const VirtualClock& clock_;
    int interval_;
    bool enabled_;
    int64_t due_ = 0;
    bool restarted_ = false;
};

// Faults the simulator played on the reply to one request.
struct PlayedFaults {
    bool dropped = false;
    bool corrupted = false;
    bool late = false;
    bool wrongAddress = false;
    bool noise = false;
    bool split = false;
    bool exception = false;
    bool Any() const { return dropped || corrupted || late || wrongAddress || noise || split || exception; }
};

enum class TxnEnd {
    Open,       // still outstanding
    Accepted,   // the link took the reply as the answer to the request (an exception included)
    Refused,    // the link refused the reply (RTU silence included)
    TimedOut,   // ASCII: nothing complete came; the pause followed
    Abandoned,  // the connection ended with the request outstanding
};

struct Transaction {
    int id = 0;
    int64_t sentMs = 0;
    int64_t endedMs = 0;
    Request request;
    int scanStep = 0;       // iScanStep when sent
    bool simHeard = false;  // the simulator took a complete frame addressed to it and queued an answer
    int simFunction = 0;    // function code of the simulator's answer (0x83/0x86: an exception)
    PlayedFaults faults;
    TxnEnd end = TxnEnd::Open;
    int function = 0;                                               // of the accepted reply
    modbus::ReplyOutcome outcome = modbus::ReplyOutcome::TimedOut;  // as the link reported it
    std::set<int> from;    // the transactions whose answer bytes the link processed for this one
    std::string cause;     // ended on another request's bytes: the fault that put them out of step
    bool chained = false;  // that other request had itself ended on bytes not its own
    bool Mismatched() const { return end == TxnEnd::Accepted && from != std::set<int>{id}; }
};

// The port: a fake serial port that tags every byte with the transaction it answers and tells the rig
// about puts, reads, flushes, opens and closes.
class RigPort : public FakeSerialPort {
public:
    struct Listener {
        std::function<void(const std::string&)> put;  // before the far end hears it
        std::function<void()> flushed;
        std::function<void()> opened;
        std::function<void()> closed;
    };
    explicit RigPort(const VirtualClock& clock) : clock_(clock) {}

    bool Open() override;
    void Close() override;
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    bool PutString(const std::string& bytes) override;
    int GetChar() override;
    void FlushInBuffer() override;

    // One data event with bytes that answer transaction source; dropped while the port is closed.
    void DeliverFrom(const std::string& bytes, int source);
    int64_t TimerDueMs() const { return armedAt_ + static_cast<int64_t>(timerTicks) * kTickMs; }
    // Taken since the last put, with the transaction each byte answers.
    const std::string& Collected() const { return collected_; }
    const std::vector<int>& CollectedFrom() const { return collectedFrom_; }

    Listener listener;
    long droppedWhileClosed = 0;

private:
    const VirtualClock& clock_;
    int64_t armedAt_ = 0;
    std::deque<int> waitingFrom_;  // transaction of each byte waiting in the input buffer
    std::string collected_;
    std::vector<int> collectedFrom_;
};

// Forwards every hook to the application's and keeps what the tests check: upload ends, settings
// acknowledgements.
class RigHooks : public ScheduleHooks {
public:
    explicit RigHooks(ScheduleHooks& inner) : inner_(inner) {}
    void DecodeLiveStatus() override { inner_.DecodeLiveStatus(); }
    void DecodePasswordStep() override { inner_.DecodePasswordStep(); }
    void DecodeParameters() override { inner_.DecodeParameters(); }
    void RefreshTune(int step, uint16_t value) override { inner_.RefreshTune(step, value); }
    void DecodeProgReply(int step) override { inner_.DecodeProgReply(step); }
    void UploadProgress(int percent) override { inner_.UploadProgress(percent); }
    void UploadEnded(UploadEnd how) override {
        uploadEnds.push_back(how);
        inner_.UploadEnded(how);
    }
    void CopyCommSettings(int word) override {
        ++settingsAcknowledged;
        inner_.CopyCommSettings(word);
    }
    void LaterCommSettingsDropped(int word) override { inner_.LaterCommSettingsDropped(word); }
    void CommSettingsRefused(int previousWord) override { inner_.CommSettingsRefused(previousWord); }
    void CommSettingsUnconfirmed(int sentWord, int previousWord) override {
        inner_.CommSettingsUnconfirmed(sentWord, previousWord);
    }
    void PowerResetDone() override { inner_.PowerResetDone(); }
    void FactoryRestoreDone() override { inner_.FactoryRestoreDone(); }
    void PasswordResetDone() override { inner_.PasswordResetDone(); }
    void WriteRefused(uint16_t reg, uint16_t value, int code) override {
        inner_.WriteRefused(reg, value, code);
    }
    void TransfersCleared() override { inner_.TransfersCleared(); }
    void ConnectionStarting() override { inner_.ConnectionStarting(); }

    std::vector<UploadEnd> uploadEnds;
    int settingsAcknowledged = 0;

private:
    ScheduleHooks& inner_;
};

struct RigOptions {
    int settingsWord = 453;  // the controller's, and the link bar's at start
    krvsim::FaultOptions faults;
    uint64_t seed = 1;
    int turnaroundMs = 2;  // the controller's pause before it answers
};

// What the link and the line did, counted as the rig saw it.
struct LineFigures {
    long transactions = 0;
    long accepted = 0;
    long refused = 0;
    long timedOut = 0;
    long abandoned = 0;
    long putsWhileAwaiting = 0;    // a request put while another one's reply was still awaited
    long putsOutsideTheCycle = 0;  // a request put by an operator action or a second one in one event
    long stalls = 0;               // events after which, connected, nothing was outstanding or pending
    int64_t longestQuietMs = 0;    // longest time between two requests while connected
    // Replies taken for a request the simulator did not answer with them, by the first fault played on
    // the reply that was taken ("late", "none", ...), and separately those of function 06.
    std::map<std::string, long> mismatchedBy;
    long mismatchedWrites = 0;
    long mismatchedInAChain = 0;  // taken because the request it answered had itself taken an earlier reply
    // Taken for a request identical to the one it answered (the same registers: the fields get their
    // own values, a moment old).
    long mismatchedSameRequest = 0;
};

class SoakRig : private LinkListener {
public:
    explicit SoakRig(const RigOptions& options);
    ~SoakRig();

    // Runs the event loop until done() holds (checked after every event) or the clock reaches untilMs;
    // returns done() (false without a predicate).
    bool RunUntil(int64_t untilMs, const std::function<bool()>& done = {});
    bool RunFor(int64_t ms, const std::function<bool()>& done = {}) {
        return RunUntil(clock.Now() + ms, done);
    }
    int64_t Now() const { return clock.Now(); }

    // Operator actions, as the forms raise them.
    void PressConnect();  // StartBt
    void EnterParameter(const QString& edit, int tag, const QString& text);
    void ClickModePanel(const QString& panel, int tag);
    void ClickChannelSwitch(int channel);   // Ch n EnPL
    void EnterUnlock(const QString& text);  // SecretSetupBt, then the unlock entry and Enter
    // The communication-settings dialog given the settings of word, then OK.
    void ChangeCommSettings(int word);
    // The settings file the rig's program reads and writes (in a folder of its own).
    QString SettingsFilePath() const { return work_.path() + QStringLiteral("/SETHVX.$$$"); }
    // The link bar set by hand to the settings of word.
    void SetLinkBar(int word);
    void ReadPatterns();    // ReadSBt
    void UploadPatterns();  // WrBt

    // Decodes of reg since atMs whose reply was the simulator's answer to that request, in order.
    std::vector<uint16_t> MatchedValuesSince(uint16_t reg, int64_t atMs) const;
    // Whether a request for this write went out since atMs and what became of the last one.
    const Transaction* LastWrite(uint16_t reg, uint16_t value, int64_t sinceMs) const;

    const std::vector<Transaction>& Transactions() const { return txns_; }
    const Transaction* Find(int id) const;
    const LineFigures& Figures() const { return figures_; }

    int64_t traceFromMs = 0;  // transactions sent in this span are printed as they end
    int64_t traceToMs = 0;

    VirtualClock clock;
    AppState state;
    RecordFields main, commDialog, tuneDialog, secretDialog, progDialog;
    RecordPrompts prompts;
    RecordNotes notes;  // what the settings dialog tells the status line
    std::unique_ptr<krvsim::Controller> sim;
    krvsim::Options simOptions;
    RigPort port;
    VirtualTimer timer1, timer2;
    std::unique_ptr<RigHooks> hooks;

    std::unique_ptr<AccessView> access;
    std::unique_ptr<StatusDecoder> live;
    std::unique_ptr<ParamDecoder> params;
    std::unique_ptr<TSECRET> secret;
    std::unique_ptr<TTUNE> tune;
    std::unique_ptr<TMZQ1> comm;
    std::unique_ptr<ProgramTransfer> transfer;
    std::unique_ptr<ParameterEntry> entry;
    std::unique_ptr<PasswordLock> lock;
    std::unique_ptr<AppHooks> appHooks;
    std::unique_ptr<SerialLink> link;
    std::unique_ptr<PollSchedule> schedule;

private:
    enum class Dispatch { None, Data, ReplyTimer, Timer1, Timer2, SimTimer, Operator };
    struct Piece {
        std::string bytes;
        int source;
    };
    struct Decode {
        int64_t atMs;
        uint16_t value;
        bool matched;
    };

    void OnPut(const std::string& frame);
    void TransactionEnded(const EndedTransaction& ended) override;
    void HearFarEnd(const std::string& frame, Transaction& txn);
    void TakeEmissions(int source);
    void EndCurrent(TxnEnd end);
    void Record(Transaction& txn);
    void Trace(const Transaction& txn) const;
    void CheckCycle();
    template <typename F>
    void Dispatching(Dispatch kind, F&& f);

    QTemporaryDir work_;
    std::multimap<int64_t, Piece> pieces_;
    std::vector<Transaction> txns_;
    Dispatch dispatch_ = Dispatch::None;
    int putsThisDispatch_ = 0;
    int64_t lastPutMs_ = -1;
    std::map<uint16_t, std::vector<Decode>> decodes_;
    LineFigures figures_;
};

// Fault names in the order the figures print them.
std::string FirstFault(const PlayedFaults& f);

}  // namespace krv::test
