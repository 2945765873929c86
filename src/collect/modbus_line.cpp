#include "collect/modbus_line.h"

#include <QMetaObject>
#include <algorithm>

#include "link/port_switch.h"

namespace krv::collect {

namespace {

constexpr int kMaxCollected = 600;  // far beyond any reply we ask for: a babbling line is cut off
constexpr int kPortNumber = 1;      // the line's own port assignment holds just this one

}  // namespace

ModbusLine::ModbusLine(const QString& port, const LineSettings& settings, bool ascii, int timeoutMs,
                       QObject* parent)
    : QObject(parent), settings_(settings), ascii_(ascii), timeoutMs_(timeoutMs) {
    PortAssignment ports;
    ports.paths[kPortNumber] = port;
    ports.present[kPortNumber] = true;
    port_ = std::make_unique<PortSwitch>(ports);
    settings_.portNumber = kPortNumber;
    port_->SetLine(settings_);
    port_->SetEvents(this);
    port_->onReady = [this] {
        if (onOpened) onOpened();
    };
    timeout_.setSingleShot(true);
    timeout_.setTimerType(Qt::PreciseTimer);
    silence_.setSingleShot(true);
    silence_.setTimerType(Qt::PreciseTimer);
    gap_.setSingleShot(true);
    gap_.setTimerType(Qt::PreciseTimer);
    connect(&gap_, &QTimer::timeout, this, [this] {
        if (busy_) Send();
    });
    connect(&timeout_, &QTimer::timeout, this, [this] { Finish(); });
    connect(&silence_, &QTimer::timeout, this, [this] {
        if (busy_ && !resync_) {
            // The line fell silent before the reply was whole: take what came as the reply.
            if (sinceByte_.elapsed() >= SilenceMs())
                Finish();
            else
                silence_.start(std::max<int>(1, SilenceMs() - static_cast<int>(sinceByte_.elapsed())));
            return;
        }
        if (resync_) {
            // Ten times the silence that ends a frame (50 ms at 9600 baud and above): far longer than any gap
            // inside a reply, and short enough that a silent station costs the others little beyond its
            // time-out.
            const int quiet = std::max(20, 10 * SilenceMs());
            if (sinceByte_.isValid() && sinceByte_.elapsed() < quiet) {
                silence_.start(std::max<int>(1, quiet - static_cast<int>(sinceByte_.elapsed())));
                return;
            }
            resync_ = false;
            Send();
        }
    });
}

ModbusLine::~ModbusLine() {
    if (port_) {
        port_->SetEvents(nullptr);
        port_->Close();
    }
}

bool ModbusLine::Open() {
    problem_.clear();
    if (!port_->Open()) {
        problem_ = port_->LastError();
        if (problem_.isEmpty()) problem_ = QStringLiteral("the port cannot be opened");
        return false;
    }
    if (port_->Kind() == PortKind::Device && onOpened) onOpened();
    return true;
}

PortProblem ModbusLine::Sharing() const {
    return port_->Sharing();
}

void ModbusLine::Close() {
    if (busy_) Finish(modbus::ReplyOutcome::Cancelled, true);
    port_->Close();
}

bool ModbusLine::IsOpen() const {
    return port_->IsOpen();
}

int ModbusLine::SilenceMs() const {
    // 3.5 characters ends an RTU frame; a USB adapter or a serial server adds gaps of its own.
    const double charMs = 1000.0 * BitsPerChar(settings_) / settings_.baud;
    return std::max(5, static_cast<int>(3.5 * charMs + 0.999));
}

void ModbusLine::Start(const Transaction& t, std::function<void(const TransactionResult&)> done) {
    if (busy_ || !IsOpen()) {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] {
                TransactionResult r;
                r.outcome = modbus::ReplyOutcome::Cancelled;
                done(r);
            },
            Qt::QueuedConnection);
        return;
    }
    busy_ = true;
    t_ = t;
    done_ = std::move(done);
    if (resync_) {
        silence_.start(0);  // sends once the line has been quiet long enough
        return;
    }
    // RTU: the other stations on the bus know a frame has ended only by 3.5 characters of silence, so
    // a request may not follow the last reply closer than that.
    if (!ascii_ && sinceByte_.isValid()) {
        const qint64 leftNs = FrameGapNs() - sinceByte_.nsecsElapsed();
        if (leftNs > 0) {
            gap_.start(static_cast<int>((leftNs + 999999) / 1000000));
            return;
        }
    }
    Send();
}

qint64 ModbusLine::FrameGapNs() const {
    // Above 19200 baud the silence is a fixed 1.75 ms.
    if (settings_.baud > 19200) return 1750000;
    return static_cast<qint64>(3.5e9 * BitsPerChar(settings_) / settings_.baud);
}

void ModbusLine::Send() {
    const std::string frame = t_.write ? modbus::BuildWrite(t_.address, t_.reg, t_.countOrValue, ascii_)
                                       : modbus::BuildRead(t_.address, t_.reg, t_.countOrValue, ascii_);
    expected_ = {t_.write ? 6 : 3, t_.reg, t_.countOrValue};
    port_->FlushInBuffer();
    collected_.clear();
    sent_ = frame;
    echoSeen_ = false;
    clock_.start();
    if (!port_->PutString(frame)) {
        Finish(modbus::ReplyOutcome::Cancelled, true);
        return;
    }
    // The time-out counts from when the request has left the wire.
    const int wireMs = static_cast<int>(frame.size() * BitsPerChar(settings_) * 1000 / settings_.baud) + 1;
    timeout_.start(timeoutMs_ + wireMs);
}

void ModbusLine::OnTrigger(TriggerKind kind, int /*handle*/, int /*count*/) {
    if (kind != TriggerKind::Data) return;
    Collect();
}

void ModbusLine::Collect() {
    bool any = false;
    for (int c = port_->GetChar(); c >= 0; c = port_->GetChar()) {
        any = true;
        if (!busy_ || resync_) continue;  // nothing is asked: whatever comes belongs to no request
        if (ascii_ && c == ':') {
            // A frame starts afresh at its colon; what came before may have been the request handed back.
            if (collected_ == sent_ && (!t_.write || lineEchoes_)) NoteEcho();
            collected_.clear();
        }
        if (static_cast<int>(collected_.size()) < kMaxCollected) collected_.push_back(static_cast<char>(c));
        // The request handed back whole is passed over: the reply follows it. A read's answer is never
        // its request; a write's first copy is its echo only where the reads show the line echoing.
        if (!echoSeen_ && collected_.size() == sent_.size() && collected_ == sent_ &&
            (!t_.write || lineEchoes_)) {
            NoteEcho();
            collected_.clear();
        }
    }
    if (any) sinceByte_.start();
    if (!busy_ || resync_ || collected_.empty()) return;
    if (Complete()) {
        Finish();
        return;
    }
    // RTU: a reply whose header tells its length is waited for whole (until the time-out): a USB
    // adapter, a serial server or a busy machine can leave gaps of many characters inside a frame.
    // Only a frame of unknown length ends at the line's silence.
    if (!ascii_ && !LengthKnown()) silence_.start(SilenceMs());
}

bool ModbusLine::LengthKnown() const {
    const std::string& b = collected_;
    if (b.size() < 2) return true;  // too short to tell: the rest is awaited
    const auto function = static_cast<uint8_t>(b[1]);
    return (function & 0x80) || function == 3 || function == 6;
}

bool ModbusLine::Complete() const {
    const std::string& b = collected_;
    if (ascii_) return b.size() >= 2 && b.back() == '\n' && b.front() == ':';
    if (b.size() < 2) return false;
    const auto function = static_cast<uint8_t>(b[1]);
    size_t need = 0;
    if (function & 0x80)
        need = 5;
    else if (function == 3 && b.size() >= 3)
        need = 5 + static_cast<uint8_t>(b[2]);
    else if (function == 6)
        need = 8;
    else
        return false;  // the silence will tell
    return b.size() >= need;
}

void ModbusLine::Finish(modbus::ReplyOutcome forced, bool force) {
    if (!busy_) return;
    timeout_.stop();
    silence_.stop();
    gap_.stop();
    TransactionResult r;
    r.elapsedMs = clock_.isValid() ? clock_.elapsed() : 0;
    if (force) {
        r.outcome = forced;
    } else if (collected_.empty()) {
        r.outcome = modbus::ReplyOutcome::TimedOut;
        // Nothing at all may be a reply just later than the time-out, and a read reply does not name
        // its registers: the next request waits for a quiet line, counted from now.
        resync_ = true;
        sinceByte_.start();
    } else {
        const modbus::ReplyCheck check =
            modbus::CheckReply(collected_, ascii_, t_.address, expected_, r.words);
        r.outcome = check.outcome;
        r.exceptionCode = check.exceptionCode;
        r.why = check.why;
        if (check.outcome == modbus::ReplyOutcome::Accepted && !t_.write) {
            r.count = t_.countOrValue;
            lineEchoes_ = echoSeen_;
        }
        // A refused frame may have a tail still on the line.
        if (!check.accepted) resync_ = true;
    }
    busy_ = false;
    collected_.clear();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(r);
}

void ModbusLine::NoteEcho() {
    if (!lineEchoes_ && !echoSeen_ && onEcho) onEcho();
    echoSeen_ = true;
}

void ModbusLine::OnPortFailure(const QString& reason) {
    problem_ = reason;
    if (busy_) Finish(modbus::ReplyOutcome::Cancelled, true);
    if (onLost) onLost(reason);
}

}  // namespace krv::collect
