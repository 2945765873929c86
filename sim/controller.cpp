/*
 * Plays the slave end of a Modbus link against a simulated multi-channel controller. Bytes enter
 * through Receive, the assembler cuts them into frames, Handle decides which deserve an answer,
 * Execute reads or writes registers, and the reply waits in queue_ as pieces with due times. regs_
 * is the shared state: plain parameters live there directly, while measured values, set values,
 * outputs and status words live in the channel models, the lock or members and are copied in by
 * Refresh. A change to those is therefore visible to a read only after the next Refresh. New line
 * settings and a power reset are parked while a write is executed and take effect once its reply
 * has been queued.
 */
#include "controller.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "input_types.h"
#include "model/register_map.h"
#include "slave_frame.h"

namespace krvsim {

namespace r = krv::reg;

namespace {
// The thermal model moves in steps of this fixed length, however irregularly the caller's clock
// advances; StepModel carries the remainder over to the next call.
constexpr double kModelStepSeconds = 0.25;
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalAddress = 2;
constexpr uint8_t kIllegalValue = 3;
// Example: command 9 reads back as 9 while it runs and as 25 afterwards.
constexpr uint16_t kDoneOffset = 16;  // 0x4808 reads 16 + the command once an adjustment is done

// What an adjustment command measures at the reference input, and where it stores it.
struct Adjustment {
    uint16_t command;
    uint16_t reg;
    // Signed, but stored as a register word: -2 ends up as 0xFFFE.
    int16_t result;
};
// Used twice: WriteCalibration accepts only commands listed here, and RunTimers looks up the
// result to store when the time is over. A new row is enough to add a command.
constexpr std::array<Adjustment, 4> kAdjustments{{
    {9, r::kTcaOffset, 3},
    {13, r::kTcaGain, 12},
    {10, r::kTcbOffset, -2},
    {14, r::kTcbGain, -8},
}};

// Writes to these need the unlock code in the request just before. The clear command zeroes the
// same list except kOutInvert, which keeps its value.
constexpr std::array<uint16_t, 11> kCalibrationValues{
    r::kTcaOffset,  r::kTcaGain,  r::kTcbOffset,  r::kTcbGain,  r::kTcaCold,  r::kTcbCold,
    r::kRtdaOffset, r::kRtdaGain, r::kRtdbOffset, r::kRtdbGain, r::kOutInvert};

// Registers whose written value is a code: the frame log never shows it.
bool CarriesCode(uint16_t reg) {
    // A register added elsewhere that takes a secret value must be added here too, or LogFrame
    // prints the value in clear.
    return reg == r::kPasswordCode || reg == r::kUnlockPassword || reg == r::kCalibUnlock ||
           reg == r::kFactoryCommand || reg == r::kClearAdjust;
}

// Rounds to the nearest integer, limits it to the signed 16-bit range and returns the two's
// complement word. -12.5 degrees passed as -125 becomes 0xFF83; 40000 becomes 32767 instead of
// wrapping to a negative reading.
uint16_t Word16(double value) {
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
}

// Builds the three-byte Modbus exception without check bytes. Setting the top bit turns function
// 0x03 into 0x83, and Handle tests that same bit to count exceptions.
std::string Exception(uint8_t address, uint8_t function, uint8_t code) {
    std::string reply;
    reply.push_back(static_cast<char>(address));
    reply.push_back(static_cast<char>(function | 0x80));
    reply.push_back(static_cast<char>(code));
    return reply;
}
}  // namespace

// regs_ is a reference into the heap block owned by regsStore_, so regsStore_ must stay declared
// before regs_ in the class: members are initialised in declaration order.
Controller::Controller(const Options& options, int64_t nowMs)
    : options_(options),
      settings_(options.settingsWord),
      faults_(options.faults, options.seed, options.delivery),
      regsStore_(std::make_unique<std::array<uint16_t, 65536>>()),
      regs_(*regsStore_),
      lock_(options.codes, options.startAccessLevel),
      lastAdvanceMs_(nowMs) {
    regs_.fill(0);
    // Any count other than 3, 4 or 6 becomes the full eight-channel layout, so later code needs to
    // consider just four layouts.
    options_.channels =
        options.channels == 6 || options.channels == 4 || options.channels == 3 ? options.channels : 8;
    // Eight models exist in every layout, since Refresh, FactoryRestore and the parameter code
    // index 0..7 without asking how many channels are in use. They must be in place before
    // FactoryRestore, which resets each of them.
    for (int c = 1; c <= 8; ++c)
        channels_.emplace_back(options.model, c);
    assembler_.SetMode(settings_.Rtu(), settings_.CharTimeMs());
    FactoryRestore();
    // FactoryRestore raises the indicator, but a fresh start is not a change to report. Refresh
    // follows so that the computed registers are filled before the first request.
    changeIndicator_ = false;
    Refresh();
}

bool Controller::ChannelExists(int channel) const {
    return channel >= 1 && channel <= options_.channels;
}

bool Controller::SlotExists(int slot) const {
    // Without group B the slots of channels 5..8 hold alarm 2 of channels 1..4.
    if (options_.channels == 4) return slot >= 1 && slot <= 8;
    // With three channels, slots 5..7 are alarm 2 of channels 1..3, and slots 4 and 8 belong to
    // nobody.
    if (options_.channels == 3) return slot >= 1 && slot <= 7 && slot != 4;
    return ChannelExists(slot);
}

// ---- the line -------------------------------------------------------------------------------

void Controller::Receive(std::string_view bytes, double nowMs) {
    // Time is brought up to date before the new bytes are fed in, so a frame that earlier silence
    // has already ended is handled first and the model and timers match the moment of arrival.
    Advance(nowMs);
    for (const auto& frame : assembler_.Feed(bytes, nowMs))
        Handle(frame, nowMs);
    Refresh();
    Deliver(nowMs);
}

// Timers run before the polled frames are handled, so an adjustment that is due by now stores its
// result before a request in the same pass can cancel it. Refresh comes after the frames to pick
// up their writes, and Deliver comes last to send replies that are due at once.
void Controller::Advance(double nowMs) {
    // The model and the timers count whole milliseconds, rounded down; the line keeps the
    // fraction, because character times are shorter than that.
    const auto wholeMs = static_cast<int64_t>(std::floor(nowMs));
    StepModel(wholeMs);
    RunTimers(wholeMs);
    for (const auto& frame : assembler_.Poll(nowMs))
        Handle(frame, nowMs);
    Refresh();
    Deliver(nowMs);
}

// Relies on Queue keeping queue_ sorted by dueAtMs: the due pieces then form a prefix, and the
// first later one ends the search. The 1e-9 margin keeps a piece from being missed through
// floating-point error when the caller wakes exactly on time.
std::vector<Emission> Controller::TakeDue(double nowMs) {
    std::vector<Emission> due;
    auto it = queue_.begin();
    while (it != queue_.end() && it->dueAtMs <= nowMs + 1e-9)
        ++it;
    due.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(it));
    queue_.erase(queue_.begin(), it);
    return due;
}

// Returns the earliest of the first queued piece, the end of RTU silence, a running adjustment and
// a power reset, or nothing when none is pending. Model steps are not counted as events.
std::optional<int64_t> Controller::NextEventMs() const {
    std::optional<int64_t> next;
    auto consider = [&](std::optional<int64_t> t) {
        if (t && (!next || *t < *next)) next = t;
    };
    if (!queue_.empty()) consider(queue_.front().dueMs);
    // Rounding up keeps a sleeping caller from waking too early. The small subtraction stops noise
    // from costing a millisecond: 12.0000000001 gives 12, not 13.
    if (const auto silence = assembler_.SilenceDeadline())
        consider(static_cast<int64_t>(std::ceil(*silence - 1e-9)));
    consider(adjustDoneMs_);
    consider(resetUntilMs_);
    return next;
}

std::optional<double> Controller::NextEventAtMs() const {
    std::optional<double> next;
    auto consider = [&](std::optional<double> t) {
        if (t && (!next || *t < *next)) next = t;
    };
    if (!queue_.empty()) consider(queue_.front().dueAtMs);
    consider(assembler_.SilenceDeadline());
    if (adjustDoneMs_) consider(static_cast<double>(*adjustDoneMs_));
    if (resetUntilMs_) consider(static_cast<double>(*resetUntilMs_));
    return next;
}

// Clears line traffic only. Registers, a running adjustment and the silence after a power reset
// carry on.
void Controller::DropPending() {
    queue_.clear();
    assembler_.Reset();
}

void Controller::Deliver(double nowMs) {
    // Without a sink the pieces stay in queue_ for the caller to collect with TakeDue.
    if (!sink_) return;
    // The due pieces have left queue_ before the first call to the sink, so none of them can be
    // delivered twice.
    for (auto& emission : TakeDue(nowMs))
        sink_(std::move(emission.bytes));
}

void Controller::Queue(std::vector<Emission> emissions) {
    for (auto& emission : emissions)
        queue_.push_back(std::move(emission));
    // TakeDue and both NextEvent methods depend on this order. The sort must be stable: pieces of
    // one reply may share a due time, and swapping them would scramble its bytes.
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const Emission& a, const Emission& b) { return a.dueAtMs < b.dueAtMs; });
}

// Filters in a fixed order: reset silence, line mismatch, check bytes, broadcast, other address. A
// frame dropped by one filter raises that filter's counter and no later one, while the received
// counter includes every frame.
void Controller::Handle(const RequestFrame& frame, double atMs) {
    ++counters_.received;
    const auto nowMs = static_cast<int64_t>(std::floor(atMs));
    if (Resetting(nowMs)) {
        ++counters_.whileResetting;
        return;
    }
    // With no peer line set nothing is compared. A mismatch means silence, not an exception, just
    // as a real slave sees only garbage at the wrong baud rate.
    if (peer_ && (peer_->baud != settings_.Baud() || peer_->stopBits != settings_.StopBits() ||
                  (peer_->framingKnown &&
                   (peer_->dataBits != settings_.DataBits() || peer_->parity != settings_.Parity())))) {
        ++counters_.lineMismatch;
        Log("ignored: the line differs from the controller's settings");
        return;
    }
    // The length test also protects the reads of bytes 0 and 1 below.
    if (!frame.checkOk || frame.adu.size() < 2) {
        ++counters_.badChecksum;
        Log(settings_.Rtu() ? "ignored: bad CRC" : "ignored: bad LRC or frame");
        return;
    }
    const uint8_t address = Byte(frame.adu, 0);
    if (address == 0) {
        ++counters_.broadcasts;
        LogFrame("rx broadcast", frame.adu, 0);
        // The result of a broadcast is discarded, exceptions included; functions other than 06 are
        // only counted and logged.
        if (Byte(frame.adu, 1) == 0x06) Execute(frame.adu, nowMs, true);
        return;
    }
    if (address != settings_.Address()) {
        ++counters_.otherAddress;
        return;
    }
    LogFrame("rx", frame.adu, 0);
    const std::string reply = Execute(frame.adu, nowMs, false);
    // An addressed request always gets at least three bytes from Execute, so byte 1 is there to
    // read.
    if (Byte(reply, 1) & 0x80) ++counters_.exceptions;
    // lastReadStart_ tells LogFrame which registers the reply holds. It is 0 for writes and
    // refused reads.
    LogFrame("tx", reply, lastReadStart_);

    // Taken before any parked settings are applied below, so the reply is timed at the rate the
    // request came in on.
    const double charMs = settings_.CharTimeMs();
    double startMs = atMs;
    if (options_.pace) {
        // The request cannot have arrived before its own last byte was on the line; in RTU the slave
        // knows it has ended only after 3.5 characters of silence, as a real controller does.
        startMs = std::max(startMs, frame.firstByteMs + static_cast<double>(frame.wireBytes) * charMs);
        if (settings_.Rtu()) startMs += 3.5 * charMs;
    }
    // Added with or without pacing. It is the delay between the end of the request and the start
    // of the reply, before any injected fault.
    startMs += options_.turnaroundMs;
    auto emissions =
        faults_.Plan(reply, settings_.Rtu(), startMs, charMs, options_.pace, counters_, LateFor(frame.adu));
    // The moment the last piece of the reply goes out, or now if no piece was planned. The silence
    // of a power reset is counted from here.
    int64_t lastDue = nowMs;
    for (const auto& e : emissions)
        lastDue = std::max(lastDue, e.dueMs);
    // Must be read before the move below, which leaves the vector without its pieces.
    if (!emissions.empty()) ++counters_.answered;
    Queue(std::move(emissions));

    // Changes that the reply was still sent under.
    if (pendingSettings_) {
        ApplySettings(*pendingSettings_);
        pendingSettings_.reset();
    }
    if (pendingPowerReset_) {
        pendingPowerReset_ = false;
        // With the last piece due at 120 and a reset time of 2000, requests go unanswered until
        // 2120. PowerReset does not touch queue_, so the acknowledgement still goes out.
        resetUntilMs_ = lastDue + options_.powerResetMs;
        PowerReset();
    }
}

// Has a side effect: each true answer uses up one of the allowed late replies, so it must be
// called once per reply. A negative register turns the fault off and a lateTimes of 0 sets no
// limit.
bool Controller::LateFor(std::string_view adu) {
    const int late = options_.faults.lateRegister;
    if (late < 0 || adu.size() < 6) return false;
    if (options_.faults.lateTimes > 0 && lateRepliesPlayed_ >= options_.faults.lateTimes) return false;
    const int start = Word(adu, 2);
    const int count = Byte(adu, 1) == 0x03 ? Word(adu, 4) : 1;
    // A read is late if its block includes the register: start 995 with count 10 covers 995..1004,
    // so 1000 matches. Any other function counts as touching one register.
    if (late < start || late >= start + count) return false;
    ++lateRepliesPlayed_;
    return true;
}

// Carries out one request and returns the reply without check bytes. Injected exceptions are
// tested before Write is called, so a write they refuse changes nothing.
std::string Controller::Execute(std::string_view adu, int64_t nowMs, bool broadcast) {
    const uint8_t address = Byte(adu, 0);
    const uint8_t function = Byte(adu, 1);
    // The unlock code opens the very next request only.
    const bool unlocked = unlockArmed_;
    // Cleared by whatever request comes next, even a read or one that is then refused. A master
    // must send the unlock code again before every calibration write.
    unlockArmed_ = false;
    lastReadStart_ = 0;
    if (function == 0x03) {
        if (broadcast) return {};
        return ReadRegisters(adu);
    }
    if (function != 0x06) return Exception(address, function, kIllegalFunction);
    // Address, function, two register bytes and two value bytes; any other length is refused
    // before Word reads past the end.
    if (adu.size() != 6) return Exception(address, function, kIllegalValue);
    const uint16_t reg = Word(adu, 2);
    const uint16_t value = Word(adu, 4);
    if (options_.faults.exceptionRegister == reg) {
        ++counters_.injectedExceptions;
        return Exception(address, function, options_.faults.exceptionCode);
    }
    const auto& refused = options_.faults.refusedWrites;
    if (std::find(refused.begin(), refused.end(), reg) != refused.end()) {
        ++counters_.injectedExceptions;
        return Exception(address, function, kIllegalValue);
    }
    // A successful function 06 echoes the request unchanged, as Modbus prescribes.
    switch (Write(reg, value, unlocked, nowMs)) {
        case WriteResult::Ok:
            return std::string(adu);
        case WriteResult::NoRegister:
            return Exception(address, function, kIllegalAddress);
        case WriteResult::Refused:
            break;
    }
    return Exception(address, function, kIllegalValue);
}

// Answers from regs_ alone, so it returns the state of the last Refresh. A refused read leaves the
// change indicator standing.
std::string Controller::ReadRegisters(std::string_view adu) {
    const uint8_t address = Byte(adu, 0);
    if (adu.size() != 6) return Exception(address, 0x03, kIllegalValue);
    const uint16_t start = Word(adu, 2);
    const uint16_t count = Word(adu, 4);
    // The byte count in the reply is a single byte; 125 registers give 250, which still fits.
    if (count < 1 || count > 125) return Exception(address, 0x03, kIllegalValue);
    // The sum is computed as int and cannot wrap: start 0xFFF0 with count 16 gives exactly 0x10000
    // and is allowed, since the last register read is 0xFFFF.
    if (start + count > 0x10000) return Exception(address, 0x03, kIllegalAddress);
    // One unreadable register refuses the whole block; there are no partial replies.
    for (int reg = start; reg < start + count; ++reg) {
        if (!IsReadable(static_cast<uint16_t>(reg))) return Exception(address, 0x03, kIllegalAddress);
    }
    // True if the block overlaps the eight measured values at all. Refresh must run after the
    // flip, or this read would still return the previous values.
    if (options_.model.flicker && start <= r::kMeasuredValue + 7 && start + count > r::kMeasuredValue) {
        // A display that must repaint at every pass: the values move by a tenth each time they are read.
        flickerUp_ = !flickerUp_;
        Refresh();
    }
    const int faulty = options_.faults.exceptionRegister;
    if (faulty >= start && faulty < start + count) {
        ++counters_.injectedExceptions;
        return Exception(address, 0x03, options_.faults.exceptionCode);
    }
    std::string reply;
    reply.push_back(static_cast<char>(address));
    reply.push_back(0x03);
    reply.push_back(static_cast<char>(count * 2));
    // The words are copied before the change indicator is lowered, so the reader that triggers the
    // lowering still sees 1.
    for (int reg = start; reg < start + count; ++reg)
        AppendWord(reply, regs_[reg]);
    // The change indicator tells one reader, then falls back to 0.
    if (r::kChangeIndicator >= start && r::kChangeIndicator < start + count) changeIndicator_ = false;
    // Set only once the read has succeeded, so that LogFrame can find password codes in the reply.
    lastReadStart_ = start;
    return reply;
}

// ---- writes ---------------------------------------------------------------------------------

Controller::WriteResult Controller::Write(uint16_t reg, uint16_t value, bool unlocked, int64_t nowMs) {
    // Tests the special registers first and the parameter table last. NoRegister becomes exception
    // 02 and Refused exception 03. An unlock code that was never configured refuses every value.
    if (reg == r::kCalibUnlock) {
        if (!options_.codes.unlock || value != *options_.codes.unlock) return WriteResult::Refused;
        unlockArmed_ = true;
        return WriteResult::Ok;
    }
    if (reg == r::kCommSettings) {
        if (!CommSettings(value).IsValid()) return WriteResult::Refused;
        // Only parked: switching now would send the acknowledgement in a format the master is not
        // yet listening for.
        pendingSettings_ = value;
        return WriteResult::Ok;
    }
    if (PasswordLock::Owns(reg)) {
        if (!PasswordLock::Writable(reg)) return WriteResult::NoRegister;
        return lock_.Write(reg, value) ? WriteResult::Ok : WriteResult::Refused;
    }
    const bool calibration =
        std::find(kCalibrationValues.begin(), kCalibrationValues.end(), reg) != kCalibrationValues.end() ||
        reg == r::kFunctionOptions || reg == r::kCalibCommand || reg == r::kClearAdjust ||
        reg == r::kFactoryCommand || reg == r::kPowerReset;
    if (calibration) {
        // unlocked reflects the previous request. It is spent even if WriteCalibration then
        // refuses the value.
        if (!unlocked) return WriteResult::Refused;
        return WriteCalibration(reg, value, nowMs);
    }
    // 0 shows Fahrenheit, 1 Celsius. Only the flag is stored; ParamsFor and SpanShown look at it
    // when they next run.
    if (reg == r::kTempUnit) {
        if (value > 1) return WriteResult::Refused;
        regs_[reg] = value;
        return WriteResult::Ok;
    }
    // One bit per channel, written at one address and read at another: 0x05 switches off channels
    // 1 and 3.
    if (reg == r::kChannelOffWrite) {
        if (value > 0xFF) return WriteResult::Refused;
        regs_[r::kChannelOffRead] = value;
        return WriteResult::Ok;
    }
    if (reg >= r::kUploadFirst && reg <= r::kUploadLast) return WritePattern(reg, value, true);
    int channel = 0;
    if (const ParamRule* rule = RuleForWrite(reg, channel)) return WriteParam(*rule, channel, value, true);
    return WriteResult::NoRegister;
}

// Writes one parameter of one channel, or of one alarm slot if the rule says so. SetHolding passes
// checked as false, which skips the limits and turns a refusal by the model into Ok.
Controller::WriteResult Controller::WriteParam(const ParamRule& rule, int channel, uint16_t value,
                                               bool checked) {
    if (checked && !(rule.alarmSlot ? SlotExists(channel) : ChannelExists(channel)))
        return WriteResult::NoRegister;
    // Register words are signed, so 0xFFFF is compared with the limits as -1.
    const int v = static_cast<int16_t>(value);
    if (checked && (v < rule.low || v > rule.high)) return WriteResult::Refused;
    const int i = channel - 1;
    ChannelModel& model = channels_[i];
    const PatternTables tables = Tables();
    const int startPattern = Signed(r::kStartPattern + i);
    const int startStep = Signed(r::kStartStep + i);
    // Pulls the set value back inside the input range after that range changes, so the new limit
    // must already be in its register. With the upper limit lowered to 100.0, a set value of 150.0
    // becomes 100.0. The inner min covers unchecked writes that put low above high, since
    // std::clamp requires ordered bounds.
    auto clampSv = [&] {
        const double low = Signed(r::kRangeLoRead + i) / 10.0;
        const double high = Signed(r::kRangeHiRead + i) / 10.0;
        model.SetFixedSv(std::clamp(model.FixedSv(), std::min(low, high), high));
    };
    switch (rule.param) {
        case Param::SetValue:
            if (checked && (v < Signed(r::kRangeLoRead + i) || v > Signed(r::kRangeHiRead + i)))
                return WriteResult::Refused;
            // The set value belongs to the model; its register is filled by Refresh from the
            // working set value, which need not be the fixed one.
            model.SetFixedSv(v / 10.0);
            return WriteResult::Ok;
        case Param::RangeHigh:
            // The upper limit must stay strictly above the lower one and within the sensor's span
            // in the unit shown.
            if (checked && (v <= Signed(r::kRangeLoRead + i) || v > SpanShown(i).highTenths))
                return WriteResult::Refused;
            regs_[rule.readBase + i] = value;
            clampSv();
            return WriteResult::Ok;
        case Param::RangeLow:
            if (checked && (v >= Signed(r::kRangeHiRead + i) || v < SpanShown(i).lowTenths))
                return WriteResult::Refused;
            regs_[rule.readBase + i] = value;
            clampSv();
            return WriteResult::Ok;
        case Param::InputType: {
            // A new sensor brings its own span as the input range.
            regs_[rule.readBase + i] = value;
            const SensorSpan span = SpanShown(i);
            regs_[r::kRangeHiRead + i] = static_cast<uint16_t>(span.highTenths);
            regs_[r::kRangeLoRead + i] = static_cast<uint16_t>(span.lowTenths);
            clampSv();
            return WriteResult::Ok;
        }
        case Param::Out1Level:
        case Param::Out2Level:
            model.SetManual(rule.param == Param::Out1Level ? 1 : 2, v / 10.0);
            return WriteResult::Ok;
        case Param::AlarmMode:
            // The heater-current alarm exists only as alarm 1 of channels 1..4.
            if (checked && v == r::kAlarmModeCT && channel > 4) return WriteResult::Refused;
            break;
        case Param::Method:
            // The model call stands left of the ||, so it is made in both modes; !checked merely
            // hides its refusal. The run state and auto-tune cases work the same way.
            return model.SetMethod(v, tables, startPattern, startStep) || !checked ? WriteResult::Ok
                                                                                   : WriteResult::Refused;
        case Param::RunState:
            return model.SetRunState(v, tables, startPattern, startStep) || !checked ? WriteResult::Ok
                                                                                     : WriteResult::Refused;
        case Param::AutoTune:
            if (v == 0) {
                model.StopAutoTune();
                return WriteResult::Ok;
            }
            return model.StartAutoTune() || !checked ? WriteResult::Ok : WriteResult::Refused;
        case Param::OutMax:
            // Equal limits are allowed, but the maximum may not fall below the minimum; OutMin
            // checks the reverse.
            if (checked && v < Signed(r::kCtlMin + i)) return WriteResult::Refused;
            break;
        case Param::OutMin:
            if (checked && v > Signed(r::kCtlMax + i)) return WriteResult::Refused;
            break;
        default:
            break;
    }
    // Reached by parameters that live in regs_ alone. ParamsFor picks the new value up at the next
    // model pass.
    regs_[rule.readBase + i] = value;
    return WriteResult::Ok;
}

Controller::WriteResult Controller::WritePattern(uint16_t reg, uint16_t value, bool checked) {
    const int v = static_cast<int16_t>(value);
    if (reg < r::kProgStepWrite) {
        // Last steps, execution counts and links are read where they are written.
        const int high = reg < r::kProgExecCount ? 7 : reg < r::kProgLink ? 999 : 9;
        if (checked && (v < 0 || v > high)) return WriteResult::Refused;
        regs_[reg] = value;
        return WriteResult::Ok;
    }
    // Set value and time of each step alternate, 16 words per pattern.
    const int k = reg - r::kProgStepWrite;
    const int pattern = k / 16;
    const int step = (k % 16) / 2;
    if (k % 2 == 0) {
        regs_[r::kProgSVRead + 8 * pattern + step] = value;
    } else {
        if (checked && value > 9999) return WriteResult::Refused;
        regs_[r::kProgTimeRead + 8 * pattern + step] = value;
    }
    return WriteResult::Ok;
}

// Expects Write to have checked the unlock already.
Controller::WriteResult Controller::WriteCalibration(uint16_t reg, uint16_t value, int64_t nowMs) {
    switch (reg) {
        case r::kFunctionOptions:
            // Bits 0..3 only (SPEC, EVT, CT, PSAVE); the event input and the heater current share a
            // terminal, so EVT and CT cannot both be on.
            if (value > 0xF || (value & 0x6) == 0x6) return WriteResult::Refused;
            regs_[reg] = value;
            return WriteResult::Ok;
        case r::kCalibCommand: {
            // Cancels a running adjustment: its result is never stored and the status reads 0.
            if (value == 0) {
                calibStatus_ = 0;
                adjustDoneMs_.reset();
                return WriteResult::Ok;
            }
            const bool known = std::any_of(kAdjustments.begin(), kAdjustments.end(),
                                           [value](const Adjustment& a) { return a.command == value; });
            if (!known) return WriteResult::Refused;
            // A second command while one is running replaces it and starts the wait again.
            calibStatus_ = value;
            adjustDoneMs_ = nowMs + options_.adjustMs;
            return WriteResult::Ok;
        }
        case r::kClearAdjust:
            if (!options_.codes.clearAdjust || value != *options_.codes.clearAdjust)
                return WriteResult::Refused;
            for (uint16_t calib : kCalibrationValues) {
                if (calib != r::kOutInvert) regs_[calib] = 0;
            }
            changeIndicator_ = true;
            return WriteResult::Ok;
        case r::kFactoryCommand:
            if (options_.codes.restore && value == *options_.codes.restore) {
                FactoryRestore();
                // FactoryRestore leaves the line settings alone. They are parked here so that the
                // reply to this command still goes out in the old format.
                pendingSettings_ = CommSettings::kFactoryWord;
                return WriteResult::Ok;
            }
            if (options_.codes.passwordReset && value == *options_.codes.passwordReset) {
                lock_.ResetCodes();
                return WriteResult::Ok;
            }
            return WriteResult::Refused;
        case r::kPowerReset:
            if (value != 1) return WriteResult::Refused;
            pendingPowerReset_ = true;
            return WriteResult::Ok;
        // The individual calibration values accept any word.
        default:
            regs_[reg] = value;
            return WriteResult::Ok;
    }
}

// Tries the write address of a parameter first, then its read address, and sends both through
// WriteParam so that values held by the model reach it. Anything unmatched is stored raw, and the
// closing Refresh overwrites it if that register is computed.
void Controller::SetHolding(uint16_t reg, uint16_t value) {
    int channel = 0;
    if (const ParamRule* rule = RuleForWrite(reg, channel)) {
        WriteParam(*rule, channel, value, false);
    } else if ((rule = RuleForRead(reg, channel)) != nullptr) {
        WriteParam(*rule, channel, value, false);
    } else if (reg == r::kChannelOffWrite) {
        regs_[r::kChannelOffRead] = value;
    } else if (reg >= r::kUploadFirst && reg <= r::kUploadLast) {
        WritePattern(reg, value, false);
    } else if (reg == r::kAccessLevel) {
        lock_.SetAccessLevel(value);
    } else if (reg == r::kChangeIndicator) {
        changeIndicator_ = value != 0;
    } else if (reg == r::kCalibCommand) {
        // Sets the status without starting the timer, so no result will follow.
        calibStatus_ = value;
    } else if (reg == r::kCommSettings) {
        // Takes effect at once, unlike the same write arriving over the line.
        ApplySettings(value);
    } else {
        regs_[reg] = value;
    }
    Refresh();
}

// PvWord shows the code ahead of every other status, and ParamsFor disables the channel while it
// is nonzero. Channel numbers outside 1..8 are ignored.
void Controller::InjectStatus(int channel, uint16_t code) {
    if (channel >= 1 && channel <= 8) injected_[channel - 1] = code;
    Refresh();
}

void Controller::SetHeaterAmps(int channel, double amps) {
    if (channel >= 1 && channel <= 8) channels_[channel - 1].SetHeaterAmps(amps);
}

// Always in Celsius, whatever unit the registers show.
void Controller::SetTemperature(int channel, double celsius) {
    if (channel >= 1 && channel <= 8) channels_[channel - 1].Plant().SetTemperature(celsius);
    Refresh();
}

// The channel must be 1..8; it is not checked here.
double Controller::Temperature(int channel) const {
    return channels_[channel - 1].Plant().Temperature();
}

// The assembler must switch together with settings_, because how it finds the end of a frame
// depends on both the mode and the character time.
void Controller::ApplySettings(uint16_t word) {
    settings_ = CommSettings(word);
    assembler_.SetMode(settings_.Rtu(), settings_.CharTimeMs());
}

// Drops what a real device would lose with its supply: the armed unlock, the adjustment in
// progress and a half-received request. Parameters, patterns and the channel models stay as they
// are.
void Controller::PowerReset() {
    lock_.PowerOn();
    unlockArmed_ = false;
    changeIndicator_ = false;
    calibStatus_ = 0;
    adjustDoneMs_.reset();
    assembler_.Reset();
}

// Resets parameters, channel models, unit, channel switches and patterns. The caller deals with
// line settings, and lock_ is not touched.
void Controller::FactoryRestore() {
    for (const auto& rule : ParamRules()) {
        for (int i = 0; i < 8; ++i)
            regs_[rule.readBase + i] = static_cast<uint16_t>(rule.factory);
    }
    // The set value lives in the model, so writing its register would not be enough; the factory
    // value is in tenths.
    const int sv = RuleOf(Param::SetValue).factory;
    for (auto& channel : channels_)
        channel.Restore(sv / 10.0);
    regs_[r::kTempUnit] = 1;
    regs_[r::kChannelOffRead] = 0;
    // Every pattern ends the program; pattern 0 holds a short example: up to 100.0, soak, down to 50.0.
    for (int p = 0; p < 8; ++p) {
        regs_[r::kProgMaxStep + p] = 0;
        regs_[r::kProgExecCount + p] = 0;
        regs_[r::kProgLink + p] = 8;
        for (int s = 0; s < 8; ++s) {
            regs_[r::kProgSVRead + 8 * p + s] = 0;
            regs_[r::kProgTimeRead + 8 * p + s] = 0;
        }
    }
    // The last step is counted from 0, so 2 means three steps. They run at 100.0, 100.0 and 50.0,
    // for 10 minutes each.
    regs_[r::kProgMaxStep] = 2;
    const std::array<uint16_t, 3> exampleSv{1000, 1000, 500};
    for (int s = 0; s < 3; ++s) {
        regs_[r::kProgSVRead + s] = exampleSv[s];
        regs_[r::kProgTimeRead + s] = 10;
    }
    changeIndicator_ = true;
}

// ---- the model ------------------------------------------------------------------------------

ChannelParams Controller::ParamsFor(int channel) const {
    const int i = channel - 1;
    ChannelParams p;
    p.pid.band = Signed(r::kPBRead + i) / 10.0;
    p.pid.integralTime = Signed(r::kTIRead + i);
    p.pid.derivativeTime = Signed(r::kTDRead + i);
    p.pid.integralDefault = Signed(r::kIOFSRead + i) / 10.0;
    p.pid.pdOffset = Signed(r::kPDOFSRead + i) / 10.0;
    p.coolCoefficient = Signed(r::kCoeffRead + i) / 100.0;
    p.deadBand = Signed(r::kDeadRead + i) / 10.0;
    p.hysteresis1 = Signed(r::kHyst1Read + i) / 10.0;
    p.hysteresis2 = Signed(r::kHyst2Read + i) / 10.0;
    p.outHigh = Signed(r::kCtlMax + i) / 10.0;
    p.outLow = Signed(r::kCtlMin + i) / 10.0;
    p.cycle1 = Signed(r::kCycTime1Read + i);
    p.cycle2 = Signed(r::kCycTime2Read + i);
    p.out1Mode = Signed(r::kOut1ModeRead + i);
    p.out2Mode = Signed(r::kOut2ModeRead + i);
    p.inputOffset = Signed(r::kInputOfsRead + i) / 10.0;
    p.fahrenheit = regs_[r::kTempUnit] == 0;
    const bool off = (regs_[r::kChannelOffRead] >> i) & 1;
    // A disabled channel may be missing from the layout, switched off, or showing an injected
    // status.
    p.enabled = ChannelExists(channel) && !off && injected_[i] == 0;
    auto alarm = [&](int slot) {
        const int s = slot - 1;
        return AlarmSetting{Signed(r::kAlarmModeRead + s), Signed(r::kAlarmHiRead + s) / 10.0,
                            Signed(r::kAlarmLoRead + s) / 10.0,
                            static_cast<double>(Signed(r::kAlarmDelayRead + s))};
    };
    p.alarm1 = alarm(channel);
    // In these two layouts alarm 2 of channel c sits in slot c + 4, so channel 2 uses slot 6.
    p.hasAlarm2 = (options_.channels == 4 || options_.channels == 3) && channel <= 4;
    if (p.hasAlarm2) p.alarm2 = alarm(channel + 4);
    return p;
}

// Takes a snapshot of the pattern registers. Set values are read as signed and stay in tenths;
// counts, links and times are read as unsigned.
PatternTables Controller::Tables() const {
    PatternTables t;
    for (int p = 0; p < 8; ++p) {
        t.maxStep[p] = Signed(r::kProgMaxStep + p);
        t.execCount[p] = regs_[r::kProgExecCount + p];
        t.link[p] = regs_[r::kProgLink + p];
        for (int s = 0; s < 8; ++s) {
            t.sv[p][s] = Signed(r::kProgSVRead + 8 * p + s);
            t.minutes[p][s] = regs_[r::kProgTimeRead + 8 * p + s];
        }
    }
    return t;
}

// Converts elapsed time into whole model steps. At speed 1, 600 ms is two steps with 0.1 s
// carried; another 200 ms makes 0.3 s, so one step with 0.05 s left. A clock that stands still or
// runs backwards does nothing.
void Controller::StepModel(int64_t nowMs) {
    if (nowMs <= lastAdvanceMs_) return;
    double seconds = (nowMs - lastAdvanceMs_) / 1000.0 * options_.model.speed + modelCarry_;
    lastAdvanceMs_ = nowMs;
    const long steps = static_cast<long>(seconds / kModelStepSeconds);
    modelCarry_ = seconds - steps * kModelStepSeconds;
    // The clock and the carry are already saved, so very short calls still add up to a step.
    if (steps == 0) return;
    const PatternTables tables = Tables();
    std::array<ChannelParams, 8> params;
    // Read once per call, since only a finished auto-tune changes registers inside the loop.
    for (int c = 1; c <= 8; ++c)
        params[c - 1] = ParamsFor(c);
    for (long n = 0; n < steps; ++n) {
        for (int c = 1; c <= options_.channels; ++c) {
            ChannelModel& channel = channels_[c - 1];
            channel.Step(kModelStepSeconds, params[c - 1], tables);
            if (auto tuned = channel.TakeTuneResult()) {
                const int i = c - 1;
                regs_[r::kPBRead + i] = Word16(tuned->band * 10.0);
                regs_[r::kTIRead + i] = Word16(tuned->integralTime);
                regs_[r::kTDRead + i] = Word16(tuned->derivativeTime);
                // Reloaded so that the remaining steps of this call already use the tuned values.
                params[i] = ParamsFor(c);
                changeIndicator_ = true;
            }
        }
    }
}

void Controller::RunTimers(int64_t nowMs) {
    if (adjustDoneMs_ && nowMs >= *adjustDoneMs_) {
        adjustDoneMs_.reset();
        for (const auto& a : kAdjustments) {
            // Must come before the offset is added, or no command would match the status any more.
            if (a.command == calibStatus_) regs_[a.reg] = static_cast<uint16_t>(a.result);
        }
        calibStatus_ = static_cast<uint16_t>(calibStatus_ + kDoneOffset);
        changeIndicator_ = true;
    }
    if (resetUntilMs_ && nowMs >= *resetUntilMs_) resetUntilMs_.reset();
}

SensorSpan Controller::SpanShown(int index) const {
    SensorSpan span = SpanOf(Signed(r::kInputTypeRead + index));
    if (regs_[r::kTempUnit] == 0) {
        // Works on tenths, hence 320 instead of 32: 1000 (100.0 C) becomes 2120 (212.0 F).
        auto toFahrenheit = [](int tenths) { return static_cast<int>(std::lround(tenths * 1.8 + 320.0)); };
        span = {toFahrenheit(span.lowTenths), toFahrenheit(span.highTenths)};
    }
    return span;
}

// The first reason that applies wins: injected code, channel missing from the layout, channel off,
// sensor out of span, and only then the reading itself.
uint16_t Controller::PvWord(int channel) const {
    const int i = channel - 1;
    if (injected_[i] != 0) return injected_[i];
    // Channels the layout lacks: no group B at all, or the short last group.
    if (options_.channels == 4 && channel >= 5) return r::kStatusNoGroupB;
    if (options_.channels == 3) {
        if (channel >= 5 && channel <= 7) return r::kStatusNoGroupB;
        if (channel == 4 || channel == 8) return r::kStatusShortLayout;
    }
    if (options_.channels == 6 && channel >= 7) return r::kStatusShortLayout;
    if ((regs_[r::kChannelOffRead] >> i) & 1) return r::kStatusChannelOff;
    const ChannelParams params = ParamsFor(channel);
    const double pv = channels_[i].Pv(params);
    // Beyond what the sensor can measure the controller shows an input error.
    const SensorSpan span = SpanOf(Signed(r::kInputTypeRead + i));
    // SpanOf gives Celsius, so a Fahrenheit reading is converted back before comparing. The half
    // tenth of tolerance accepts readings that would round to the limit.
    const double celsius = params.fahrenheit ? (pv - 32.0) / 1.8 : pv;
    if (celsius * 10.0 < span.lowTenths - 0.5 || celsius * 10.0 > span.highTenths + 0.5)
        return r::kStatusInput;
    return Word16(pv * 10.0);
}

// Copies all computed state into regs_. It must follow any change to the models, lock or status
// members that a read should see.
void Controller::Refresh() {
    for (int c = 1; c <= 8; ++c) {
        const int i = c - 1;
        const ChannelModel& channel = channels_[i];
        const bool exists = ChannelExists(c);
        const uint16_t pv = PvWord(c);
        // Words from 0x8000 up are left alone, so a status code never turns into a different one;
        // negative readings stay still for the same reason.
        regs_[r::kMeasuredValue + i] = options_.model.flicker && flickerUp_ && pv < 0x8000 ? pv + 1 : pv;
        regs_[r::kSetValue + i] = Word16(channel.WorkingSv() * 10.0);
        regs_[r::kOutput1Level + i] = Word16(channel.Out1() * 10.0);
        regs_[r::kOutput2Level + i] = Word16(channel.Out2() * 10.0);
        regs_[r::kLampStatus + i] = exists ? channel.Lamps() : 0;
        regs_[r::kRunStateRead + i] = channel.RunStateWord();
        regs_[r::kCtrlMethodRead + i] = static_cast<uint16_t>(channel.Method());
        regs_[r::kAutoTuneRead + i] = channel.AutoTuning() ? 1 : 0;
        const ProgramRunner& program = channel.Program();
        // Capped to fit one register, about 18.2 hours. The minutes come from the capped value and
        // are rounded down: 119 seconds show as 1.
        const int remaining = std::min(program.RemainingSeconds(), 65535);
        regs_[r::kRunPattern + i] = static_cast<uint16_t>(program.Pattern());
        regs_[r::kRunStep + i] = static_cast<uint16_t>(program.Step());
        regs_[r::kRemainSeconds + i] = static_cast<uint16_t>(remaining);
        regs_[r::kRemainMinutes + i] = static_cast<uint16_t>(remaining / 60);
    }
    for (int k = 1; k <= 4; ++k)
        regs_[r::kHeaterCurrent + k - 1] =
            ChannelExists(k) ? Word16(channels_[k - 1].HeaterCurrent() * 10.0) : 0;
    // The lock decides what its registers show, so they are copied again at each pass.
    for (uint16_t reg = 0x4640; reg <= 0x464C; ++reg)
        regs_[reg] = lock_.Read(reg);
    regs_[r::kChangeIndicator] = changeIndicator_ ? 1 : 0;
    regs_[r::kCalibCommand] = calibStatus_;
    regs_[r::kFirmwareVersion] = options_.versionWord;
    // Shows the settings in force; parked ones appear after ApplySettings.
    regs_[r::kCommSettings] = settings_.Word();
}

// ---- the log --------------------------------------------------------------------------------

void Controller::Log(const std::string& line) {
    if (log_) log_(line);
}

// Formats a frame as hex and hides code values. The request and its echo share one layout, so the
// write branch masks both.
void Controller::LogFrame(const char* direction, std::string_view adu, uint16_t readStart) {
    if (!log_) return;
    std::string shown(adu);
    std::string masked = HexBytes(shown);
    const uint8_t function = adu.size() >= 2 ? Byte(adu, 1) : 0;
    // Byte 4 starts at character 12. Positions beyond the frame are ignored, which covers short
    // replies.
    auto mask = [&](size_t byteIndex) {
        // Each byte is three characters wide in the hex text ("01 ").
        if (byteIndex < shown.size()) masked.replace(byteIndex * 3, 2, "**");
    };
    if (function == 0x06 && adu.size() >= 6 && CarriesCode(Word(adu, 2))) {
        mask(4);
        mask(5);
    }
    // A readStart of 0 means the frame is not a read reply; Handle passes 0 for requests, whose
    // byte 2 is not a byte count.
    if (function == 0x03 && readStart != 0 && adu.size() >= 3) {
        // The codes of the password levels in a read reply.
        const size_t words = Byte(adu, 2) / 2;
        for (size_t w = 0; w < words; ++w) {
            const uint32_t reg = readStart + w;
            // Register data begins at byte 3. If the read starts one register before the codes,
            // word 1 is the first code and bytes 5 and 6 are masked.
            if (reg >= r::kLevelCodes && reg < r::kLevelCodes + 8u) {
                mask(3 + 2 * w);
                mask(4 + 2 * w);
            }
        }
    }
    Log(std::string(direction) + (settings_.Rtu() ? " RTU " : " ASCII ") + masked);
}

}  // namespace krvsim
