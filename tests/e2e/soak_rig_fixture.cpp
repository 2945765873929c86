/*
 * Runs the link code against a simulated controller: RunUntil picks the earliest pending event,
 * moves the virtual clock to it and calls its handler. A request sent by a handler comes back
 * through the port's put listener into OnPut, which opens a transaction and lets the simulator
 * hear the frame at once; the answer waits in pieces_ for a later turn of the loop.
 * TransactionEnded, or EndCurrent when there is no reply to judge, then closes the transaction,
 * and Record sorts it into the figures. At most the newest entry of txns_ is Open, and ids run
 * without gaps; EndCurrent, TransactionEnded and Find depend on both.
 */
#include "soak_rig_fixture.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/app_hooks.h"
#include "calibration/calibration_dialog.h"
#include "link/comm_settings.h"
#include "link/modbus_frame.h"
#include "patterns/program_transfer.h"
#include "sim/code_file.h"
#include "ui/screens/access_view.h"
#include "ui/screens/comm_settings_dialog.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/parameter_entry.h"
#include "ui/screens/parameter_presenter.h"
#include "ui/screens/password_dialog.h"
#include "ui/screens/password_lock.h"

namespace krv::test {

namespace {

constexpr int kEnter = 13;
// Doubles as "no event pending" in RunUntil and as "hand over everything, however far ahead" in
// TakeEmissions.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Old transactions and decodes are let go of, so a soak of days keeps a bounded memory.
constexpr std::size_t kKeptTransactions = 40000;
// Counted per register: the 257th decode drops the oldest 128 and leaves 129.
constexpr std::size_t kKeptDecodes = 256;

krvsim::Parity SimParity(Parity p) {
    return p == Parity::Even  ? krvsim::Parity::Even
           : p == Parity::Odd ? krvsim::Parity::Odd
                              : krvsim::Parity::None;
}

// A fault is flagged when its counter grew between the two snapshots, so one reply can carry
// several flags. The snapshots must enclose a single request, or faults of another would be mixed
// in.
PlayedFaults Played(const krvsim::Counters& before, const krvsim::Counters& after) {
    PlayedFaults f;
    f.dropped = after.dropped > before.dropped;
    f.corrupted = after.corrupted > before.corrupted;
    f.late = after.late > before.late;
    f.wrongAddress = after.wrongAddress > before.wrongAddress;
    f.noise = after.noise > before.noise;
    f.split = after.split > before.split;
    f.exception = after.injectedExceptions > before.injectedExceptions;
    return f;
}

}  // namespace

// The order of the tests picks the label when several faults were played: late and corrupted
// together give "late". The label becomes a key of mismatchedBy.
std::string FirstFault(const PlayedFaults& f) {
    if (f.late) return "late";
    if (f.dropped) return "drop";
    if (f.corrupted) return "corrupt";
    if (f.wrongAddress) return "wrong-address";
    if (f.noise) return "noise";
    if (f.split) return "split";
    if (f.exception) return "exception";
    return "none";
}

// ---- timers and port ------------------------------------------------------------------------

VirtualTimer::VirtualTimer(const VirtualClock& clock, int intervalMs, bool enabled)
    : clock_(clock), interval_(intervalMs), enabled_(enabled), due_(clock.Now() + intervalMs) {}

// The count restarts even while the timer is disabled, but enabled_ stays as it was; RunUntil
// looks at due_ only for an enabled timer.
void VirtualTimer::SetInterval(int ms) {
    interval_ = ms;
    due_ = clock_.Now() + ms;
    restarted_ = true;
}

// Enabling a timer that already runs pushes its expiry back too: with a 1000 ms interval due at
// 1200, a call at 900 moves it to 1900.
void VirtualTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) {
        due_ = clock_.Now() + interval_;
        restarted_ = true;
    }
}

// Counts from the present clock, not from the old due time, so a timer served late does not fire
// several times to catch up.
void VirtualTimer::Expired() {
    due_ = clock_.Now() + interval_;
    restarted_ = false;
}

// The tags in waitingFrom_ are matched to buffered bytes by position, so both are emptied
// together. The base class's flush is called directly, which keeps listener.flushed quiet on
// opening.
bool RigPort::Open() {
    FakeSerialPort::FlushInBuffer();
    waitingFrom_.clear();
    collected_.clear();
    collectedFrom_.clear();
    const bool ok = FakeSerialPort::Open();
    if (ok && listener.opened) listener.opened();
    return ok;
}

// The listener runs while the port is still open, and closing a port that is not open reports
// nothing.
void RigPort::Close() {
    const bool wasOpen = IsOpen();
    if (wasOpen && listener.closed) listener.closed();
    FakeSerialPort::Close();
}

// Arming again restarts the countdown, since TimerDueMs adds the ticks to the latest armedAt_: 10
// ticks of 55 ms armed at 1000 come due at 1550. Disarming leaves armedAt_ alone.
void RigPort::SetTimerTrigger(int handle, int ticks, bool activate) {
    FakeSerialPort::SetTimerTrigger(handle, ticks, activate);
    if (activate) armedAt_ = clock_.Now();
}

// A put on a closed port, or one set to fail, is not reported and so opens no transaction.
// Clearing what was collected makes CollectedFrom start at the reply to this request.
bool RigPort::PutString(const std::string& bytes) {
    if (IsOpen() && !failPut && listener.put) listener.put(bytes);
    collected_.clear();
    collectedFrom_.clear();
    return FakeSerialPort::PutString(bytes);
}

// Takes one tag for each byte read, which keeps waitingFrom_ level with the input buffer; an empty
// read takes none. A byte without a tag is recorded with source -1.
int RigPort::GetChar() {
    const int c = FakeSerialPort::GetChar();
    if (c < 0) return c;
    const int source = waitingFrom_.empty() ? -1 : waitingFrom_.front();
    if (!waitingFrom_.empty()) waitingFrom_.pop_front();
    collected_.push_back(static_cast<char>(c));
    collectedFrom_.push_back(source);
    return c;
}

// Tags go with the flushed bytes; left behind, they would be given to the next bytes that arrive.
// Bytes already read stay in collected_.
void RigPort::FlushInBuffer() {
    FakeSerialPort::FlushInBuffer();
    waitingFrom_.clear();
    if (listener.flushed) listener.flushed();
}

void RigPort::DeliverFrom(const std::string& bytes, int source) {
    if (!IsOpen()) {
        droppedWhileClosed += static_cast<long>(bytes.size());
        return;
    }
    // The tags go in before Deliver, so that bytes read from within its data event find theirs
    // waiting.
    waitingFrom_.insert(waitingFrom_.end(), bytes.size(), source);
    Deliver(bytes);
}

// ---- the rig --------------------------------------------------------------------------------

SoakRig::SoakRig(const RigOptions& options)
    : port(clock), timer1(clock, 500, true), timer2(clock, 1000, false) {
    simOptions.settingsWord = static_cast<uint16_t>(options.settingsWord);
    simOptions.faults = options.faults;
    simOptions.seed = options.seed;
    simOptions.pace = true;
    simOptions.turnaroundMs = options.turnaroundMs;
    std::string error;
    const std::string codes =
        qEnvironmentVariable("KRV_SOURCE_DIR").toStdString() + "/sim/krvsim-defaults.ini";
    krvsim::LoadCodeFile(codes, simOptions.codes, &error);
    sim = std::make_unique<krvsim::Controller>(simOptions, clock.Now());

    // Construction order matters from here on: later objects take references to earlier ones, such
    // as the status decoder to access and AppHooks to the decoders and dialogs.
    access = std::make_unique<AccessView>(state, main);
    live = std::make_unique<StatusDecoder>(state, main, *access);
    params = std::make_unique<ParamDecoder>(state, main, &progDialog, std::function<void()>());
    secret = std::make_unique<TSECRET>(state, secretDialog, main, prompts);
    tune = std::make_unique<TTUNE>(state, tuneDialog, prompts);
    comm = std::make_unique<TMZQ1>(state, commDialog, main, prompts,
                                   CommSettingsFile(work_.path() + QStringLiteral("/SETHVX.$$$")));
    comm->SetNotes(&notes);
    transfer = std::make_unique<ProgramTransfer>(state, progDialog, prompts);
    // The callback keeps a bare pointer, so params has to outlive entry; it does, because it is
    // declared first and therefore destroyed later.
    ParamDecoder* decoder = params.get();
    entry = std::make_unique<ParameterEntry>(
        state, main, prompts, [decoder](int g, int c, int v) { decoder->UpdateModePanels(g, c, v); });
    lock = std::make_unique<PasswordLock>(state, main, prompts, PasswordLock::Dialogs{});
    appHooks = std::make_unique<AppHooks>(*live, *params, *secret, *tune, *comm, *transfer, main);
    hooks = std::make_unique<RigHooks>(*appHooks);
    // The link and the schedule refer to each other: the schedule is built on the link, and the
    // link is told of the schedule afterwards.
    link = std::make_unique<SerialLink>(state, port, main, prompts, timer1, timer2);
    schedule = std::make_unique<PollSchedule>(state, *link, main, *hooks);
    link->SetSchedule(schedule.get());
    link->SetHooks(hooks.get());
    // The link has to measure time on the clock the loop moves; real time hardly passes during a
    // run.
    link->SetClock([this] { return clock.Now(); });
    link->AddListener(this);

    // KRV_SOAK_TRACE=FROM-TO (virtual seconds) prints every transaction sent in that span.
    const QStringList span = qEnvironmentVariable("KRV_SOAK_TRACE").split(QLatin1Char('-'));
    // "10-12.5" traces the requests sent from 10000 to 12500 ms. Without exactly one dash both
    // bounds stay 0, which Record takes as tracing off.
    if (span.size() == 2) {
        traceFromMs = static_cast<int64_t>(span[0].toDouble() * 1000);
        traceToMs = static_cast<int64_t>(span[1].toDouble() * 1000);
    }
    port.listener.put = [this](const std::string& frame) { OnPut(frame); };
    port.listener.opened = [this] {
        const LineSettings line = port.Line();
        // Tells the simulator at each opening which line settings the port now uses; HearFarEnd
        // treats a frame that raises its lineMismatch counter as unanswered.
        sim->SetPeerLine(
            krvsim::PeerLine{line.baud, line.stopBits, line.dataBits, SimParity(line.parity), true});
        // Makes the first request after opening start a new measurement, so time spent closed does
        // not count into longestQuietMs.
        lastPutMs_ = -1;
    };
    port.listener.closed = [this] {
        // A request still outstanding is abandoned with the connection (an acknowledged settings write
        // closes the link after its transaction ended).
        EndCurrent(TxnEnd::Abandoned);
        sim->DropPending();
        // Bytes still on their way belong to the connection that ended; kept, they would be
        // delivered into the next one.
        pieces_.clear();
    };

    std::array<bool, 21> present{};
    present[1] = true;
    link->FillPortList(present);
    comm->ReadSettingsFile();
    // Comes last, so the link bar ends on the controller's own settings whatever the steps before
    // put there.
    SetLinkBar(options.settingsWord);
}

SoakRig::~SoakRig() {
    // Default destruction would take the schedule first and leave the link holding a pointer to
    // it, so the link goes first, while the schedule, hooks and port still exist.
    link.reset();
    schedule.reset();
}

// Brackets each handler call, so OnPut can tell what raised a request and whether it is the first
// of its event. Calls must not nest: the inner one would reset the kind and the put count of the
// outer one.
template <typename F>
void SoakRig::Dispatching(Dispatch kind, F&& f) {
    dispatch_ = kind;
    putsThisDispatch_ = 0;
    f();
    dispatch_ = Dispatch::None;
    CheckCycle();
}

// A connected link needs something that leads to its next request: an awaited reply, a resync,
// Timer2 running or a poll about to start. With none of them polling has stopped. A stall that
// lasts is counted again after each further event.
void SoakRig::CheckCycle() {
    if (!state.link.bConnected) return;
    if (!state.link.bAwaitingReply && !state.link.bResync && !timer2.IsEnabled() && !state.link.bStartPoll)
        ++figures_.stalls;
}

void SoakRig::OnPut(const std::string& frame) {
    const bool ascii = link->Ascii();
    // One request per line or timer event is the normal cycle. A Timer2 event that puts two adds
    // one here; an operator action that puts two adds two.
    if (dispatch_ == Dispatch::Operator || putsThisDispatch_ > 0) ++figures_.putsOutsideTheCycle;
    ++putsThisDispatch_;
    if (!txns_.empty() && txns_.back().end == TxnEnd::Open) {
        // The link ends every transaction before the next request goes out.
        ++figures_.putsWhileAwaiting;
        EndCurrent(TxnEnd::Abandoned);
    }
    if (lastPutMs_ >= 0)
        figures_.longestQuietMs = std::max(figures_.longestQuietMs, clock.Now() - lastPutMs_);
    lastPutMs_ = clock.Now();

    Transaction txn;
    // Ids continue from the newest entry, so trimming the front leaves them unbroken, as Find
    // requires.
    txn.id = txns_.empty() ? 0 : txns_.back().id + 1;
    txn.sentMs = clock.Now();
    txn.request = ParseRequest(frame, ascii);
    txn.scanStep = state.poll.iScanStep;
    txns_.push_back(txn);
    // The 40001st entry drops the oldest 20000. This has to happen before HearFarEnd is given its
    // reference, which the erase would invalidate; pointers from Find and LastWrite likewise hold
    // only until the next request.
    if (txns_.size() > kKeptTransactions) txns_.erase(txns_.begin(), txns_.begin() + kKeptTransactions / 2);
    ++figures_.transactions;
    HearFarEnd(frame, txns_.back());
}

void SoakRig::HearFarEnd(const std::string& frame, Transaction& txn) {
    // Taken as copies right around Receive, so that any counter that differs was moved by this
    // frame.
    const krvsim::Counters before = sim->Stats();
    sim->Receive(frame, clock.Now());
    const krvsim::Counters after = sim->Stats();
    txn.faults = Played(before, after);
    // Growth in one of these counters means the simulator got the frame but did not treat it as a
    // request to answer; simHeard then stays false and simFunction 0.
    const bool ignored =
        after.badChecksum != before.badChecksum || after.otherAddress != before.otherAddress ||
        after.lineMismatch != before.lineMismatch || after.whileResetting != before.whileResetting;
    txn.simHeard = after.received > before.received && !ignored;
    // Modbus marks an exception by setting the top bit of the function code: 6 | 0x80 is 0x86.
    // Genuine exceptions count here too, while faults.exception covers just the injected ones.
    if (txn.simHeard)
        txn.simFunction =
            after.exceptions > before.exceptions ? (txn.request.function | 0x80) : txn.request.function;
    TakeEmissions(txn.id);
}

// Empties the simulator's queue at once, future pieces included, so each is tagged while its
// request is known: a reply to #7 due at 1500 keeps tag 7 although #8 goes out at 1400. Pieces due
// at the same moment keep their order in the multimap.
void SoakRig::TakeEmissions(int source) {
    for (auto& e : sim->TakeDue(kNever))
        pieces_.emplace(std::max(e.dueMs, clock.Now()), Piece{std::move(e.bytes), source});
}

// Does nothing unless a transaction is open, so the close listener can call it at any time. The
// transaction keeps an empty from, as no reply was judged.
void SoakRig::EndCurrent(TxnEnd end) {
    if (txns_.empty() || txns_.back().end != TxnEnd::Open) return;
    Transaction& txn = txns_.back();
    txn.end = end;
    txn.endedMs = clock.Now();
    Record(txn);
}

void SoakRig::TransactionEnded(const EndedTransaction& ended) {
    // When a closing port or a newer request has already ended the transaction, the link's own
    // report is ignored here, so none is counted twice.
    if (txns_.empty() || txns_.back().end != TxnEnd::Open) return;
    Transaction& txn = txns_.back();
    if (ended.outcome == modbus::ReplyOutcome::Cancelled) {
        EndCurrent(TxnEnd::Abandoned);
        return;
    }
    txn.outcome = ended.outcome;
    // Silence is sorted by protocol: a timeout counts as TimedOut in ASCII but as Refused in RTU.
    // An exception reply is a valid answer and counts as accepted.
    txn.end =
        (ended.outcome == modbus::ReplyOutcome::Accepted || ended.outcome == modbus::ReplyOutcome::Exception)
            ? TxnEnd::Accepted
        : (ended.outcome == modbus::ReplyOutcome::TimedOut && ended.ascii) ? TxnEnd::TimedOut
                                                                           : TxnEnd::Refused;
    txn.endedMs = clock.Now();
    if (txn.end == TxnEnd::Accepted) {
        const std::string& c = ended.collected;
        // An ASCII frame is ':' and then two hex digits each for address and function, so the
        // function is at 3 and 4; in RTU it is the second byte. The cast keeps 0x86 from turning
        // negative.
        txn.function = ended.ascii ? modbus::HexToByte(c[3], c[4]) : static_cast<unsigned char>(c[1]);
    }
    // The link's reply is the tail of what it took since the request (an ASCII ':' starts it afresh):
    // the transactions those bytes were sent for are the ones it answers with.
    const auto& sources = port.CollectedFrom();
    // If the port read 12 bytes since the put and the link kept 8, the last 8 tags are the ones
    // that count. A reply with no bytes leaves from empty.
    const std::size_t n = std::min(ended.collected.size(), sources.size());
    txn.from = std::set<int>(sources.end() - static_cast<std::ptrdiff_t>(n), sources.end());
    // For function 3 request.value is the number of registers: reg 0x10 with value 3 files results
    // under 0x10, 0x11 and 0x12. Mismatched() needs end and from, so both are set before this.
    if (ended.outcome == modbus::ReplyOutcome::Accepted && txn.request.function == 3) {
        const auto& values = state.poll.RegValues;
        for (int i = 0; i < txn.request.value && i < modbus::kMaxRegValues; ++i) {
            auto& list = decodes_[static_cast<uint16_t>(txn.request.reg + i)];
            list.push_back({clock.Now(), values[static_cast<std::size_t>(i)], !txn.Mismatched()});
            if (list.size() > kKeptDecodes) list.erase(list.begin(), list.begin() + kKeptDecodes / 2);
        }
    }
    Record(txn);
}

// Runs once per transaction, as it ends, since both callers first check that it is still open.
void SoakRig::Record(Transaction& txn) {
    switch (txn.end) {
        case TxnEnd::Accepted:
            ++figures_.accepted;
            break;
        case TxnEnd::Refused:
            ++figures_.refused;
            break;
        case TxnEnd::TimedOut:
            ++figures_.timedOut;
            break;
        case TxnEnd::Abandoned:
            ++figures_.abandoned;
            break;
        case TxnEnd::Open:
            break;
    }
    // A transaction that ended on bytes sent for another request is out of step. The cause is the fault
    // played on that other request's reply; or, when that one came on time but its request had itself
    // ended on bytes not its own (so the reply found a later request waiting), the cause it had.
    for (int source : txn.from) {
        // The set is sorted, so the cause is taken from the oldest foreign request; the break
        // below ends the search there.
        if (source == txn.id || source < 0) continue;
        const Transaction* s = Find(source);
        if (!s) {
            // The request has been trimmed from txns_, so its faults can no longer be looked up.
            txn.cause = "unknown";
        } else if (!s->faults.late && !s->cause.empty()) {
            // Say #7's late reply is taken by #8, giving #8 the cause "late". If #8's own punctual
            // reply is then taken by #9, #9 inherits "late" and is marked chained.
            txn.cause = s->cause;
            txn.chained = true;
        } else {
            txn.cause = FirstFault(s->faults);
        }
        break;
    }
    if (traceToMs > 0 && txn.sentMs >= traceFromMs && txn.sentMs <= traceToMs) Trace(txn);
    // Refused transactions have been given their cause by now, because a later one may inherit it,
    // but the mismatch figures below count accepted replies alone.
    if (!txn.Mismatched()) return;
    ++figures_.mismatchedBy[txn.cause];
    // Holds if each request whose bytes were taken can still be found and equals this one in
    // function, register and value, as with two polls of the same registers.
    bool sameRequest = true;
    for (int source : txn.from) {
        const Transaction* s = Find(source);
        sameRequest = sameRequest && s && s->request.function == txn.request.function &&
                      s->request.reg == txn.request.reg && s->request.value == txn.request.value;
    }
    if (sameRequest) ++figures_.mismatchedSameRequest;
    if (txn.chained) ++figures_.mismatchedInAChain;
    // Covers both directions: a write that took some other reply, and another request that took
    // the echo of a write.
    if (txn.function == 6 || txn.request.function == 6) ++figures_.mismatchedWrites;
}

void SoakRig::Trace(const Transaction& txn) const {
    // Indexed by the value of TxnEnd, so the order must follow that enum.
    static const char* const kEnds[] = {"open", "accepted", "refused", "timed out", "abandoned"};
    std::string from;
    for (int id : txn.from)
        from += " " + std::to_string(id);
    std::printf("%9.3f #%d step %d fn %d reg %04X val %d | sim fn %02X faults %s | %s fn %02X from%s%s\n",
                txn.sentMs / 1000.0, txn.id, txn.scanStep, txn.request.function, txn.request.reg,
                txn.request.value, txn.simFunction, FirstFault(txn.faults).c_str(),
                kEnds[static_cast<int>(txn.end)], txn.function, from.c_str(),
                txn.cause.empty() ? "" : (" OUT OF STEP after " + txn.cause).c_str());
}

// Ids are consecutive, so the position is a subtraction: with 20000 at the front, id 20005 is at
// index 5. Trimmed ids, and -1 for untagged bytes, give null.
const Transaction* SoakRig::Find(int id) const {
    if (txns_.empty() || id < txns_.front().id || id > txns_.back().id) return nullptr;
    return &txns_[static_cast<std::size_t>(id - txns_.front().id)];
}

bool SoakRig::RunUntil(int64_t untilMs, const std::function<bool()>& done) {
    int64_t simStuckAt = -1;
    for (;;) {
        if (done && done()) return true;
        int64_t next = kNever;
        Dispatch kind = Dispatch::None;
        auto consider = [&](int64_t at, Dispatch k) {
            // The strict comparison lets the earlier candidate win a tie, so a reply due in the
            // same millisecond as the reply timer is delivered before the timeout fires.
            if (at < next) {
                next = at;
                kind = k;
            }
        };
        if (!pieces_.empty()) consider(pieces_.begin()->first, Dispatch::Data);
        if (port.timerArmed) consider(port.TimerDueMs(), Dispatch::ReplyTimer);
        if (timer2.IsEnabled()) consider(timer2.DueMs(), Dispatch::Timer2);
        if (timer1.IsEnabled()) consider(timer1.DueMs(), Dispatch::Timer1);
        // Without the simStuckAt test, a deadline that stays due now would be picked again and
        // again with the clock standing still.
        if (const auto simNext = sim->NextEventMs(); simNext && clock.Now() != simStuckAt)
            consider(std::max(*simNext, clock.Now()), Dispatch::SimTimer);
        // An event due exactly at untilMs still runs. Past that the clock goes on to untilMs, and
        // done is asked once more because time has moved.
        if (next > untilMs) {
            clock.Set(std::max(clock.Now(), untilMs));
            return done ? done() : false;
        }
        clock.Set(std::max(clock.Now(), next));
        switch (kind) {
            case Dispatch::Data: {
                const auto it = pieces_.begin();
                // Moved out and erased before delivery, because the handler may close the port,
                // which clears pieces_ and would leave the iterator dangling.
                const Piece piece = std::move(it->second);
                pieces_.erase(it);
                Dispatching(Dispatch::Data, [&] { port.DeliverFrom(piece.bytes, piece.source); });
                break;
            }
            case Dispatch::ReplyTimer:
                Dispatching(Dispatch::ReplyTimer, [&] { port.FireTimer(); });
                break;
            case Dispatch::Timer2:
                Dispatching(Dispatch::Timer2, [&] {
                    // The next expiry is set before the handler runs, so a handler that changes
                    // the interval or enables the timer has the last word.
                    timer2.Expired();
                    link->Timer2Timer();
                });
                break;
            case Dispatch::Timer1:
                Dispatching(Dispatch::Timer1, [&] {
                    timer1.Expired();
                    link->Timer1Timer();
                });
                break;
            case Dispatch::SimTimer:
                Dispatching(Dispatch::SimTimer, [&] {
                    sim->Advance(clock.Now());
                    // What the simulator sends of its own accord is put down to the newest
                    // request, or to -1 before the first one.
                    TakeEmissions(txns_.empty() ? -1 : txns_.back().id);
                });
                // A deadline the simulator keeps reporting as due now is not asked for again until time
                // moves.
                if (const auto again = sim->NextEventMs(); again && *again <= clock.Now())
                    simStuckAt = clock.Now();
                break;
            default:
                break;
        }
    }
}

// ---- operator actions -----------------------------------------------------------------------

void SoakRig::PressConnect() {
    // Operator actions run at the present virtual time and return at once; replies to anything
    // they cause arrive when the loop is run again.
    Dispatching(Dispatch::Operator, [&] { link->StartBtClick(); });
}

void SoakRig::EnterParameter(const QString& edit, int tag, const QString& text) {
    Dispatching(Dispatch::Operator, [&] {
        // Set before the key press, so that the handler finds the new text in the field.
        main.SetText(edit, text);
        entry->RangeHi1KeyPress(ControlEvent{edit, tag, kEnter});
    });
}

void SoakRig::ClickModePanel(const QString& panel, int tag) {
    Dispatching(Dispatch::Operator, [&] { entry->RUN1Click(ControlEvent{panel, tag}); });
}

void SoakRig::ClickChannelSwitch(int channel) {
    Dispatching(Dispatch::Operator, [&] {
        // Channels count from 1 but tags from 0: channel 3 is the control Ch3EnPL with tag 2.
        entry->Ch1EnPLClick(ControlEvent{QStringLiteral("Ch%1EnPL").arg(channel), channel - 1});
    });
}

void SoakRig::EnterUnlock(const QString& text) {
    // Button, text and Enter form one event, so no poll or reply can come between them.
    Dispatching(Dispatch::Operator, [&] {
        lock->SecretSetupBtClick();
        main.SetText(QStringLiteral("LockPassword"), text);
        lock->LockPasswordKeyPress(ControlEvent{QStringLiteral("LockPassword"), 0, kEnter});
    });
}

// Fills the dialog and leaves the link bar alone. The control names differ between the two:
// ComBitLen and ComBaudRate here, ComDataLen and ComBaudrate in SetLinkBar.
void SoakRig::ChangeCommSettings(int word) {
    const CommSettings s = UnpackCommSettingsWord(word);
    Dispatching(Dispatch::Operator, [&] {
        commDialog.SetSpinValue(QStringLiteral("ComAddr"), s.address);
        commDialog.SelectEntry(QStringLiteral("ComBitLen"), s.dataBitsIndex);
        commDialog.SelectEntry(QStringLiteral("ComBaudRate"), s.baudIndex);
        commDialog.SelectEntry(QStringLiteral("ComParity"), s.parityIndex);
        commDialog.SelectEntry(QStringLiteral("ModBus"), s.protocolIndex);
        commDialog.SelectEntry(QStringLiteral("ComStopBit"), s.stopBitsIndex);
        comm->OKBt1Click();
    });
}

void SoakRig::SetLinkBar(int word) {
    const CommSettings s = UnpackCommSettingsWord(word);
    main.SelectEntry(QStringLiteral("ComBaudrate"), s.baudIndex);
    main.SelectEntry(QStringLiteral("ComParity"), s.parityIndex);
    main.SelectEntry(QStringLiteral("ComDataLen"), s.dataBitsIndex);
    main.SelectEntry(QStringLiteral("ComStopBit"), s.stopBitsIndex);
    main.SetSpinValue(QStringLiteral("ComAddr"), s.address);
    // On the bar the protocol is a check box, ticked for index 0, where the dialog has a list.
    main.SetChecked(QStringLiteral("ComProtocol"), s.protocolIndex == 0);
}

void SoakRig::ReadPatterns() {
    Dispatching(Dispatch::Operator, [&] { transfer->ReadSBtClick(); });
}

void SoakRig::UploadPatterns() {
    // Raises the click and no more; how the upload ended is appended to hooks->uploadEnds as the
    // loop runs.
    Dispatching(Dispatch::Operator, [&] { transfer->WrBtClick(); });
}

// ---- what the master saw --------------------------------------------------------------------

std::vector<uint16_t> SoakRig::MatchedValuesSince(uint16_t reg, int64_t atMs) const {
    // Reaches back only as far as the decodes kept for the register, so over a long span the
    // oldest values may be absent.
    std::vector<uint16_t> out;
    const auto it = decodes_.find(reg);
    if (it == decodes_.end()) return out;
    for (const Decode& d : it->second)
        if (d.atMs >= atMs && d.matched) out.push_back(d.value);
    return out;
}

const Transaction* SoakRig::LastWrite(uint16_t reg, uint16_t value, int64_t sinceMs) const {
    // Send times do not decrease along txns_, so the walk back from the newest can stop at the
    // first one older than sinceMs. The match may still be Open.
    for (auto it = txns_.rbegin(); it != txns_.rend() && it->sentMs >= sinceMs; ++it)
        if (it->request.function == 6 && it->request.reg == reg && it->request.value == value) return &*it;
    return nullptr;
}

}  // namespace krv::test
