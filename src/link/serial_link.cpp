#include "link/serial_link.h"

#include <QCoreApplication>

#include "link/diagnostics.h"
#include "link/modbus_frame.h"
#include "link/poll_schedule.h"
#include "link/schedule_hooks.h"
#include "model/colours.h"

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcLink, "krv.link", QtWarningMsg)

namespace krv {

namespace {

constexpr int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr uint16_t kConnectTimeoutTicks = 18;
constexpr uint16_t kAsciiTimeoutTicks = 36;  // about 2 s: the end of an ASCII reply is its LF
constexpr int kFirstTickMs = 200;
constexpr int kTickIntervalMs = 500;
constexpr int kPauseAfterTimeoutMs = 1000;
constexpr int kLinkFailed = 14;
// After a refused ASCII reply: quiet this long (about 110 ms) before the next request. At 2400 baud
// that is some 26 characters, far more than any gap inside a reply.
constexpr int kAsciiResyncTicks = 2;
// Until the controller has answered once on a connection, an RTU reply is awaited this long (about 2 s,
// as in ASCII): how soon it answers is not known yet, and a reply later than the wait would be taken for
// the next request's answer, since a read reply does not name its registers. Nor is any reply awaited
// longer, however slow the first answer was.
constexpr int kLongestReplyWaitTicks = 36;

int TicksCovering(int64_t ms) {
    return static_cast<int>(std::min<int64_t>(kLongestReplyWaitTicks, (ms + kTickMs - 1) / kTickMs));
}

QString PortMissingText() {
    return QCoreApplication::translate("Link", "通讯埠不存在");
}
QString WarningCaption() {
    return QCoreApplication::translate("Link", "警告");
}
QString ConnectCaption() {
    return QCoreApplication::translate("Link", "通讯连接");
}
QString DisconnectCaption() {
    return QCoreApplication::translate("Link", "通讯不连接");
}
// The connection lamp's state in words: its tip, and what a screen reader says of it.
QString LampText(bool connected, bool answering) {
    if (!connected) return QCoreApplication::translate("Link", "未连接");
    return answering ? QCoreApplication::translate("Link", "已连接, 控制器回复正常")
                     : QCoreApplication::translate("Link", "已连接, 没有正确的回复");
}

}  // namespace

int BaudOfIndex(int index) {
    if (index < 0) index = 0;
    if (index > 6) index = 6;
    return kBauds[index];
}

SerialLink::SerialLink(AppState& state, SerialPort& port, WindowFields& main, OperatorPrompts& prompts,
                       TimerSeam& timer1, TimerSeam& timer2)
    : s_(state), port_(port), main_(main), prompts_(prompts), timer1_(timer1), timer2_(timer2) {
    port_.SetEvents(this);
}

void SerialLink::FillPortList(const std::array<bool, 21>& present) {
    s_.link.PortPresent = present;
    s_.link.PortNumbers.clear();
    QStringList items;
    for (int n = 1; n <= 20; ++n) {
        if (!present[n]) continue;
        items << QStringLiteral("COM%1").arg(n);
        s_.link.PortNumbers.push_back(n);
    }
    main_.SetItems(QStringLiteral("ComPort"), items);
    main_.SelectEntry(QStringLiteral("ComPort"), 0);
    s_.poll.iScanStep = 0;
}

void SerialLink::StartBtClick() {
    // Always first, also when the click disconnects: a new connection finds its layout afresh.
    s_.live.bNoGroupB = false;
    s_.live.bShortLayout = false;
    s_.poll.iChannelCount = 8;
    // Whatever was queued for the last connection is dropped with its protocol: a settings write or an
    // unlock pair cut off by the last connection's end must not go out later in place of the next write
    // the operator makes. A settings write gives the file its old word back.
    const int unconfirmed = SettingsWordOut();
    const std::vector<WriteRequest> dropped = s_.writes.Clear();
    SettingsWritesDropped(dropped, unconfirmed);
    // An upload cut off here is told when the next connection starts.
    for (const WriteRequest& request : dropped)
        if (request.kind == WriteKind::Upload) uploadCutOff_ = true;
    if (s_.link.bConnected) {
        Disconnect();
        return;
    }

    const bool uploadWasAsked = uploadCutOff_;
    uploadCutOff_ = false;
    s_.poll.bScanParams = true;
    s_.poll.bScanPassword = false;
    s_.poll.bScanCalib = true;
    s_.poll.bProgramRead = false;
    s_.poll.bProgramReadStart = false;
    if (hooks_) {
        if (uploadWasAsked) hooks_->UploadEnded(UploadEnd::Dropped);
        hooks_->TransfersCleared();
    }

    const bool ok = Connect();
    s_.poll.iScanStep = steps::kVersion;  // the firmware version first
    if (ok) {
        s_.link.bConnected = true;
        s_.model.ConnectionOpened();
        main_.SetText(QStringLiteral("StartBt"), DisconnectCaption());
        timer1_.SetInterval(kFirstTickMs);
        timer1_.SetEnabled(true);
        ShowLiveDisplay(true);
        if (hooks_) hooks_->ConnectionStarting();
    } else {
        Disconnect();
    }
    s_.link.bStartPoll = true;
}

bool SerialLink::Connect() {
    // The whole connection speaks what the bar says now; later changes of the bar wait for the next one.
    config_ = ReadLinkBar(main_, s_.link.PortNumbers);
    const bool havePort = config_.havePort;
    port_.SetLine(config_.line);
    s_.link.iTimeoutTicks = kConnectTimeoutTicks;
    turnaroundWaitTicks_.reset();
    lineEchoes_ = false;
    dropped_.clear();
    droppedAtMs_ = -1;

    const LineSettings applied = port_.Line();
    main_.SetText(QStringLiteral("ErrMessage"),
                  QStringLiteral("COM No. = %1 Baud = %2 Data Len = %3 Stopbit = %4")
                      .arg(applied.portNumber)
                      .arg(applied.baud)
                      .arg(applied.dataBits)
                      .arg(applied.stopBits));

    bool ok = havePort && port_.Open();
    if (ok) {
        const int handle = port_.AddTimerTrigger();
        ok = handle > 0;
        if (ok) {
            s_.link.hReplyTimer = static_cast<uint16_t>(handle);
            port_.SetTimerTrigger(handle, s_.link.iTimeoutTicks, false);
        }
    }
    if (!ok) {
        const QString reason = port_.LastError();
        port_.Close();
        if (!reason.isEmpty()) main_.SetText(QStringLiteral("ErrMessage"), reason);
        prompts_.Message(PortMissingText(), WarningCaption());
    }
    return ok;
}

void SerialLink::Timer1Timer() {
    if (s_.link.bConnected) {
        if (s_.link.bStartPoll) {
            timer1_.SetInterval(kTickIntervalMs);
            s_.link.bStartPoll = false;
            if (schedule_) schedule_->SendStepRead();
        }
        ++s_.link.iBlinkCount;
    }
    const bool onPhase = s_.link.iBlinkCount % 2 == 1;
    for (int n = 1; n <= s_.poll.iChannelCount && n <= kMaxChannels; ++n)
        main_.SetVisible(QStringLiteral("ATLED%1").arg(n), s_.link.AtFlags[n] != 0 && onPhase);
    const Colour lamp = onPhase ? (s_.link.iLinkHealth == 0 ? colour::kLime : colour::kRed) : colour::kGray;
    main_.SetBackground(QStringLiteral("ConnectStatus"), lamp);
    main_.SetText(QStringLiteral("ConnectStatus"), LampText(s_.link.bConnected, s_.link.iLinkHealth == 0));
}

void SerialLink::Timer2Timer() {
    timer2_.SetEnabled(false);
    // A reply that came during the pause answers the request that timed out, not the next one.
    DropInput();
    if (schedule_) schedule_->NextRequest();
}

void SerialLink::DropSettingsWrite() {
    // The write never reached the controller, or its acknowledgement never came: the settings file
    // goes back to the word the controller was last known to hold.
    const int unconfirmed = SettingsWordOut();
    SettingsWritesDropped(s_.writes.Take(WriteKind::CommSettings), unconfirmed);
}

int SerialLink::SettingsWordOut() const {
    const WriteRequest* active = s_.writes.Active();
    return active && active->kind == WriteKind::CommSettings && s_.writes.Begun() ? active->Value() : -1;
}

void SerialLink::SettingsWritesDropped(const std::vector<WriteRequest>& dropped, int unconfirmedWord) {
    // The earliest settings request dropped holds the word from before all of them.
    for (const WriteRequest& request : dropped) {
        if (request.kind != WriteKind::CommSettings) continue;
        if (!hooks_) return;
        if (unconfirmedWord >= 0)
            hooks_->CommSettingsUnconfirmed(unconfirmedWord, request.restoreWord);
        else
            hooks_->CommSettingsRefused(request.restoreWord);
        return;
    }
}

void SerialLink::Disconnect() {
    s_.link.bConnected = false;
    DropSettingsWrite();
    s_.model.ConnectionClosed();
    if (!s_.link.bResetOnPortClose) ResetButtonAndLamp();
    timer1_.SetEnabled(false);
    // A pause after a time-out must not send into the next connection: one request at a time.
    timer2_.SetEnabled(false);
    if (s_.link.bAwaitingReply && !listeners_.empty()) {
        modbus::ReplyCheck cancelled;
        cancelled.outcome = modbus::ReplyOutcome::Cancelled;
        Ended(s_.link.RxBuffer, cancelled);
    }
    s_.link.bAwaitingReply = false;
    s_.link.bResync = false;
    port_.Close();
}

void SerialLink::ResetButtonAndLamp() {
    main_.SetText(QStringLiteral("StartBt"), ConnectCaption());
    ShowLiveDisplay(false);
    main_.SetBackground(QStringLiteral("ConnectStatus"), colour::kGray);
    main_.SetText(QStringLiteral("ConnectStatus"), LampText(false, false));
}

void SerialLink::OnPortClose() {
    if (!s_.link.bResetOnPortClose) return;
    s_.link.bResetOnPortClose = false;
    ResetButtonAndLamp();
}

void SerialLink::OnPortFailure(const QString& reason) {
    qCWarning(lcLink) << "port failed:" << reason;
    if (!s_.link.bConnected) return;
    s_.link.bResetOnPortClose = false;
    Disconnect();
    main_.SetText(QStringLiteral("ErrMessage"), reason);
    prompts_.Message(PortMissingText(), WarningCaption());
}

void SerialLink::ShowLiveDisplay(bool visible) {
    for (int n = 1; n <= 8; ++n) {
        main_.SetText(QStringLiteral("PV%1").arg(n), QString());
        main_.SetText(QStringLiteral("SV%1").arg(n), QString());
        main_.SetVisible(QStringLiteral("CH%1Out1").arg(n), visible);
        main_.SetVisible(QStringLiteral("CH%1Out2").arg(n), visible);
    }
    for (int n = 1; n <= 4; ++n)
        main_.SetVisible(QStringLiteral("LEDPL%1").arg(n), visible);
    for (const char* name : {"Out1Lb", "Out2Lb", "LEDLb", "StatusPL2"})
        main_.SetVisible(QLatin1String(name), visible);
}

void SerialLink::FormClose() {
    DropSettingsWrite();
    if (port_.IsOpen()) port_.Close();
}

void SerialLink::SendRead(uint16_t reg, int count) {
    if (!s_.link.bConnected) return;
    Transmit(modbus::BuildRead(SlaveAddress(), reg, count, Ascii()), {3, reg, count});
}

void SerialLink::SendWrite(uint16_t reg, uint16_t value) {
    if (!s_.link.bConnected) return;
    Transmit(modbus::BuildWrite(SlaveAddress(), reg, value, Ascii()), {6, reg, value});
}

void SerialLink::AddListener(LinkListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SerialLink::RemoveListener(LinkListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

int64_t SerialLink::Now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SerialLink::Transmit(const std::string& frame, const modbus::ExpectedReply& expected) {
    auto& l = s_.link;
    // Whatever the line brought since the last reply ended is no part of this request's answer.
    DropInput();
    l.iRxCount = 0;
    l.RxBuffer.clear();
    l.TxFrame = frame;
    l.bAwaitingReply = true;
    l.bResync = false;
    expected_ = expected;
    endedBySilence_ = false;
    echoSeen_ = false;
    const bool ascii = Ascii();
    qCDebug(lcLink).noquote() << "tx" << MaskedFrameText(frame, ascii);
    if (!listeners_.empty()) {
        const SentFrame sent{Now(), l.TxFrame, ascii, expected_};
        for (LinkListener* listener : listeners_)
            listener->FrameSent(sent);
    }
    if (!port_.PutString(frame)) {
        OnPortFailure(QStringLiteral("write refused"));
        return;
    }
    const int baudIndex = config_.baudIndex;
    l.iTimeoutTicks = ascii ? kAsciiTimeoutTicks : (baudIndex == 0 || baudIndex == 1 ? 2 : 1);
    // Only the first answer of a connection is timed; later ones cost no clock on the byte path.
    if (!ascii && !turnaroundWaitTicks_) sentAtMs_ = Now();
    port_.SetTimerTrigger(l.hReplyTimer, ascii ? l.iTimeoutTicks : RtuReplyWaitTicks(), true);
    port_.AwaitReply(modbus::ReplyLength(expected_, ascii));
}

modbus::ReplyCheck SerialLink::CheckCollected(std::array<uint16_t, modbus::kMaxRegValues>& regValues) {
    auto& l = s_.link;
    modbus::ReplyCheck check;
    if (l.RxBuffer.empty()) {
        check.outcome = modbus::ReplyOutcome::TimedOut;  // RTU silence with nothing collected
    } else {
        check = modbus::CheckReply(l.RxBuffer, config_.ascii, config_.address, expected_, regValues);
    }
    if (check.accepted && !config_.ascii && !turnaroundWaitTicks_)
        TimeFirstAnswer(firstByteAtMs_ - sentAtMs_);
    // Only a read tells an echo from its answer: whether the line echoes follows the reads.
    if (check.outcome == modbus::ReplyOutcome::Accepted && expected_.function == 3) lineEchoes_ = echoSeen_;
    // The lamp shows whether the controller answers sensibly, not merely whether bytes arrived.
    l.iLinkHealth = check.accepted ? 0 : kLinkFailed;
    ++(check.accepted ? l.iRepliesAccepted : l.iRepliesRefused);
    if (check.outcome != modbus::ReplyOutcome::Accepted) {
        // An echo that differs is quoted with both values: never when one is a secret (the write out,
        // or a late echo of an earlier one).
        if (check.outcome == modbus::ReplyOutcome::Mismatch && expected_.function == 6 &&
            (IsSecretWriteRegister(expected_.reg) || IsSecretEcho(l.RxBuffer, config_.ascii)))
            check.why = "echo differs from the write";
        ++l.iRefusedByKind[static_cast<std::size_t>(check.outcome)];
        l.LastRefusal = RefusalText(expected_, check.outcome, check.exceptionCode, check.why);
        if (check.outcome != modbus::ReplyOutcome::Exception &&
            check.outcome != modbus::ReplyOutcome::TimedOut)
            l.LastWrongReply = l.LastRefusal;
        main_.SetText(QStringLiteral("ErrMessage"), l.LastRefusal);
        qCInfo(lcLink).noquote() << l.LastRefusal;
    }
    Ended(l.RxBuffer, check);
    return check;
}

void SerialLink::DropInput() {
    if (!listeners_.empty()) {
        // Only what the port holds already: with nothing waiting this costs no read and no clock.
        for (int n = port_.InBufferCount(); n > 0; --n) {
            const int ch = port_.GetChar();
            if (ch < 0) break;
            dropped_.push_back(static_cast<char>(ch));
        }
    }
    TellDropped();
    port_.FlushInBuffer();
}

void SerialLink::TellDropped() {
    if (!dropped_.empty() && !listeners_.empty()) {
        const int64_t now = Now();
        const DroppedBytes dropped{now, droppedAtMs_ < 0 ? now : droppedAtMs_, dropped_, Ascii(),
                                   s_.link.TxFrame};
        for (LinkListener* listener : listeners_)
            listener->BytesDropped(dropped);
    }
    dropped_.clear();
    droppedAtMs_ = -1;
}

void SerialLink::Ended(const std::string& collected, const modbus::ReplyCheck& check) {
    if (listeners_.empty()) return;
    const EndedTransaction txn{Now(),     s_.link.TxFrame, collected,           Ascii(),
                               expected_, check.outcome,   check.exceptionCode, check.why};
    for (LinkListener* listener : listeners_)
        listener->TransactionEnded(txn);
}

int SerialLink::RtuReplyWaitTicks() const {
    // The line's time-out counts silence between characters; the wait for the first one also covers
    // how long this controller, or the network in front of it, takes to answer.
    return std::max<int>(s_.link.iTimeoutTicks + port_.ReplyAllowanceTicks(),
                         turnaroundWaitTicks_.value_or(kLongestReplyWaitTicks));
}

void SerialLink::TimeFirstAnswer(int64_t turnaroundMs) {
    // Twice the time seen, so that the controller answering a little slower than that still counts.
    const int ticks = TicksCovering(2 * turnaroundMs);
    turnaroundWaitTicks_ = ticks;
    if (ticks > s_.link.iTimeoutTicks + port_.ReplyAllowanceTicks())
        qCInfo(lcLink).noquote()
            << QStringLiteral(
                   "the controller answered %1 ms after the request: replies are awaited up to %2 ms")
                   .arg(turnaroundMs)
                   .arg(ticks * kTickMs);
}

void SerialLink::NoteEcho() {
    if (!lineEchoes_ && !echoSeen_)
        qCInfo(lcLink).noquote() << "the line hands every request back (an adapter's local echo): the echo "
                                    "is passed over, the controller's reply behind it taken";
    echoSeen_ = true;
}

bool SerialLink::SkipsAsEcho() {
    auto& l = s_.link;
    // A read's answer is never its request; a write's is, byte for byte, so a write's first copy is
    // taken for the echo only where the reads show the line echoing, and the copy after it is the answer.
    if (echoSeen_ || l.RxBuffer != l.TxFrame || (expected_.function != 3 && !lineEchoes_)) return false;
    NoteEcho();
    if (!listeners_.empty()) {
        if (droppedAtMs_ < 0) droppedAtMs_ = Now();
        dropped_ += l.RxBuffer;
        TellDropped();
    }
    l.RxBuffer.clear();
    l.iRxCount = 0;
    // The controller's reply has yet to start: it is waited for as the request's was.
    port_.SetTimerTrigger(l.hReplyTimer, Ascii() ? l.iTimeoutTicks : RtuReplyWaitTicks(), true);
    return true;
}

bool SerialLink::Resync() {
    auto& l = s_.link;
    // A broken reply that ended in silence leaves the line quiet already. Nothing at all may mean a
    // reply just later than the time-out, and any reply ended by its own length or LF may have more
    // behind it: in those cases the line must be quiet for a while first.
    if (!l.bConnected || (endedBySilence_ && !l.RxBuffer.empty())) return false;
    l.bResync = true;
    port_.SetTimerTrigger(l.hReplyTimer, Ascii() ? kAsciiResyncTicks : l.iTimeoutTicks, true);
    return true;
}

void SerialLink::OnTrigger(TriggerKind kind, int handle, int count) {
    auto& l = s_.link;
    if (kind == TriggerKind::Data) {
        if (l.bResync) {
            // The rest of a reply nobody waits for: let it pass (kept for the listeners, who are told
            // once the line is quiet), and wait for quiet again.
            if (listeners_.empty()) {
                for (int i = 0; i < count && port_.GetChar() >= 0; ++i) {
                }
            } else {
                if (droppedAtMs_ < 0) droppedAtMs_ = Now();
                for (int i = 0; i < count; ++i) {
                    const int ch = port_.GetChar();
                    if (ch < 0) break;
                    dropped_.push_back(static_cast<char>(ch));
                }
            }
            port_.SetTimerTrigger(l.hReplyTimer, Ascii() ? kAsciiResyncTicks : l.iTimeoutTicks, true);
            return;
        }
        // Otherwise the bytes stay in the port; the next request discards them before it goes out.
        if (!l.bAwaitingReply) {
            if (!listeners_.empty() && droppedAtMs_ < 0) droppedAtMs_ = Now();
            return;
        }
        port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, true);
        const bool ascii = Ascii();
        int taken = 0;
        for (int i = 0; i < count; ++i) {
            const int ch = port_.GetChar();
            if (ch < 0) break;
            ++taken;
            if (ascii && ch == ':') {
                // Every frame starts with ':': what came before it was noise, a reply cut short, or the
                // request handed back by the line.
                if (!l.RxBuffer.empty()) {
                    if (l.RxBuffer == l.TxFrame && (expected_.function == 3 || lineEchoes_)) NoteEcho();
                    if (!listeners_.empty()) {
                        dropped_ += l.RxBuffer;
                        TellDropped();
                    }
                }
                l.RxBuffer.clear();
                l.iRxCount = 0;
            }
            if (!turnaroundWaitTicks_ && !ascii && l.RxBuffer.empty()) firstByteAtMs_ = Now();
            l.cLastRxChar = static_cast<uint8_t>(ch);
            l.RxBuffer.push_back(static_cast<char>(ch));
            ++l.iRxCount;
            if (ascii) continue;
            // The request handed back by the line is passed over; the reply follows it.
            if (l.iRxCount == 8 && SkipsAsEcho()) continue;
            if (l.iRxCount == 1) l.iRxExpected = 250;
            if (l.iRxCount == 3) {
                // The function code tells the reply's length: no need to wait for silence.
                const int function = static_cast<unsigned char>(l.RxBuffer[1]);
                if (function == 3)
                    l.iRxExpected = static_cast<unsigned char>(l.RxBuffer[2]) + 5;
                else if (function == 6)
                    l.iRxExpected = 8;
                else if (function & 0x80)
                    l.iRxExpected = 5;
            }
        }
        if (taken == 0) return;
        if (ascii) {
            if (l.cLastRxChar == '\n' && !SkipsAsEcho()) {
                l.iLinkHealth = 0;
                port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
                qCDebug(lcLink).noquote() << "rx" << MaskedReplyText(l.TxFrame, l.RxBuffer, true);
                if (schedule_) schedule_->ProcessReply();
                return;
            }
        } else if (l.iRxCount == l.iRxExpected) {
            port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
            qCDebug(lcLink).noquote() << "rx" << MaskedReplyText(l.TxFrame, l.RxBuffer, false);
            if (schedule_) schedule_->ProcessReply();
            return;
        }
        // Not whole yet: the port may wait for the rest of it.
        port_.AwaitReply(modbus::ReplyCharsDue(l.RxBuffer, ascii, expected_));
        return;
    }

    if (handle != l.hReplyTimer) return;
    if (l.bResync) {
        // The line has been quiet: whatever came late has passed, the cycle goes on.
        l.bResync = false;
        port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
        DropInput();
        if (l.bConnected && schedule_) schedule_->NextRequest();
        return;
    }
    if (!l.bAwaitingReply) return;
    l.bAwaitingReply = false;
    port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
    if (Ascii()) {
        l.iLinkHealth = kLinkFailed;
        ++l.iTimeouts;
        port_.FlushInBuffer();
        main_.SetText(QStringLiteral("ErrMessage"),
                      QStringLiteral("Timeout error") + MaskedFrameText(l.TxFrame, true) +
                          QStringLiteral(" ") + MaskedReplyText(l.TxFrame, l.RxBuffer, true));
        if (!listeners_.empty()) {
            modbus::ReplyCheck none;
            none.outcome = modbus::ReplyOutcome::TimedOut;
            Ended(l.RxBuffer, none);
        }
        timer2_.SetInterval(kPauseAfterTimeoutMs);
        timer2_.SetEnabled(true);
        return;
    }
    // RTU: silence ends the frame. Nothing at all is a dead line, not a good one.
    endedBySilence_ = true;
    l.iLinkHealth = l.RxBuffer.empty() ? kLinkFailed : 0;
    qCDebug(lcLink).noquote() << "rx (silence)" << MaskedReplyText(l.TxFrame, l.RxBuffer, false);
    if (schedule_) schedule_->ProcessReply();
}

}  // namespace krv
