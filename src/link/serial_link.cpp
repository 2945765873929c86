#include "link/serial_link.h"

#include "link/ScheduleHooks.h"
#include "link/diagnostics.h"
#include "link/modbus_frame.h"
#include "link/poll_schedule.h"
#include "model/Colours.h"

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

const QString kPortMissing = QStringLiteral("通讯埠不存在");
const QString kWarning = QStringLiteral("警告");
const QString kConnectCaption = QStringLiteral("通讯连接");
const QString kDisconnectCaption = QStringLiteral("通讯不连接");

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

bool SerialLink::Ascii() const {
    return main_.IsChecked(QStringLiteral("ComProtocol"));
}
int SerialLink::SlaveAddress() const {
    return main_.SpinValue(QStringLiteral("ComAddr"));
}

void SerialLink::StartBtClick() {
    // Always first, also when the click disconnects: a new connection finds its layout afresh.
    s_.live.bNoGroupB = false;
    s_.live.bShortLayout = false;
    s_.poll.iChannelCount = 8;
    s_.slot.bWritePending = false;
    // The write dropped here takes its protocol with it: a settings write or an unlock pair cut off by
    // the last connection's end must not go out later in place of the next write the operator makes.
    s_.slot.bCommSetWrite = false;
    s_.slot.bPasswordWrite = false;
    s_.slot.bPreWrite = false;
    if (s_.link.bConnected) {
        Disconnect();
        return;
    }

    const bool uploadWasAsked = s_.slot.bProgramUpload;
    s_.poll.bScanParams = true;
    s_.poll.bScanPassword = false;
    s_.poll.bScanCalib = true;
    s_.poll.bProgramRead = false;
    s_.poll.bProgramReadStart = false;
    s_.slot.bProgramUpload = false;
    s_.slot.iUploadTries = 0;
    if (hooks_) {
        if (uploadWasAsked) hooks_->UploadEnded(UploadEnd::Dropped);
        hooks_->TransfersCleared();
    }

    const bool ok = Connect();
    s_.poll.iScanStep = 80;
    if (ok) {
        s_.link.bConnected = true;
        main_.SetText(QStringLiteral("StartBt"), kDisconnectCaption);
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
    LineSettings line;
    const int item = main_.SelectedIndex(QStringLiteral("ComPort"));
    const bool havePort = item >= 0 && item < static_cast<int>(s_.link.PortNumbers.size());
    line.portNumber = havePort ? s_.link.PortNumbers[static_cast<std::size_t>(item)] : 0;
    line.baud = BaudOfIndex(main_.SelectedIndex(QStringLiteral("ComBaudrate")));
    const int parity = main_.SelectedIndex(QStringLiteral("ComParity"));
    line.parity = parity == 1 ? Parity::Even : parity == 2 ? Parity::Odd : Parity::None;
    line.dataBits = main_.SelectedIndex(QStringLiteral("ComDataLen")) == 1 ? 8 : 7;
    line.stopBits = main_.SelectedIndex(QStringLiteral("ComStopBit")) == 1 ? 2 : 1;
    port_.SetLine(line);
    s_.link.iTimeoutTicks = kConnectTimeoutTicks;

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
        prompts_.Message(kPortMissing, kWarning);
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
}

void SerialLink::Timer2Timer() {
    timer2_.SetEnabled(false);
    if (schedule_) schedule_->NextRequest();
}

void SerialLink::Disconnect() {
    s_.link.bConnected = false;
    if (!s_.link.bResetOnPortClose) ResetButtonAndLamp();
    timer1_.SetEnabled(false);
    // A pause after a time-out must not send into the next connection: one request at a time.
    timer2_.SetEnabled(false);
    s_.link.bAwaitingReply = false;
    port_.Close();
}

void SerialLink::ResetButtonAndLamp() {
    main_.SetText(QStringLiteral("StartBt"), kConnectCaption);
    ShowLiveDisplay(false);
    main_.SetBackground(QStringLiteral("ConnectStatus"), colour::kGray);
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
    prompts_.Message(kPortMissing, kWarning);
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
    if (port_.IsOpen()) port_.Close();
}

void SerialLink::SendRead(uint16_t reg, int count) {
    if (!s_.link.bConnected) return;
    Transmit(modbus::BuildRead(SlaveAddress(), reg, count, Ascii()));
}

void SerialLink::SendWrite(uint16_t reg, uint16_t value) {
    if (!s_.link.bConnected) return;
    Transmit(modbus::BuildWrite(SlaveAddress(), reg, value, Ascii()));
}

void SerialLink::Transmit(const std::string& frame) {
    auto& l = s_.link;
    l.iRxCount = 0;
    l.RxBuffer.clear();
    l.TxFrame = frame;
    l.bAwaitingReply = true;
    const bool ascii = Ascii();
    qCDebug(lcLink).noquote() << "tx" << MaskedFrameText(frame, ascii);
    if (!port_.PutString(frame)) {
        OnPortFailure(QStringLiteral("write refused"));
        return;
    }
    const int baudIndex = main_.SelectedIndex(QStringLiteral("ComBaudrate"));
    l.iTimeoutTicks = ascii ? kAsciiTimeoutTicks : (baudIndex == 0 || baudIndex == 1 ? 2 : 1);
    port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, true);
}

void SerialLink::OnTrigger(TriggerKind kind, int handle, int count) {
    auto& l = s_.link;
    if (kind == TriggerKind::Data) {
        if (!l.bAwaitingReply) return;  // the bytes stay in the port until the next request's first event
        port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, true);
        const bool ascii = Ascii();
        int taken = 0;
        for (int i = 0; i < count; ++i) {
            const int ch = port_.GetChar();
            if (ch < 0) break;
            ++taken;
            l.cLastRxChar = static_cast<uint8_t>(ch);
            l.RxBuffer.push_back(static_cast<char>(ch));
            ++l.iRxCount;
            if (ascii) continue;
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
            if (l.cLastRxChar == '\n') {
                l.iLinkHealth = 0;
                port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
                qCDebug(lcLink).noquote() << "rx" << MaskedReplyText(l.TxFrame, l.RxBuffer, true);
                if (schedule_) schedule_->ProcessReply();
            }
        } else if (l.iRxCount == l.iRxExpected) {
            port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
            qCDebug(lcLink).noquote() << "rx" << MaskedReplyText(l.TxFrame, l.RxBuffer, false);
            if (schedule_) schedule_->ProcessReply();
        }
        return;
    }

    if (handle != l.hReplyTimer || !l.bAwaitingReply) return;
    l.bAwaitingReply = false;
    port_.SetTimerTrigger(l.hReplyTimer, l.iTimeoutTicks, false);
    if (Ascii()) {
        l.iLinkHealth = kLinkFailed;
        ++l.iTimeouts;
        port_.FlushInBuffer();
        main_.SetText(QStringLiteral("ErrMessage"),
                      QStringLiteral("Timeout error") + MaskedFrameText(l.TxFrame, true) +
                          QStringLiteral(" ") + MaskedReplyText(l.TxFrame, l.RxBuffer, true));
        timer2_.SetInterval(kPauseAfterTimeoutMs);
        timer2_.SetEnabled(true);
        return;
    }
    // RTU: silence ends the frame. Nothing at all is a dead line, not a good one.
    l.iLinkHealth = l.RxBuffer.empty() ? kLinkFailed : 0;
    qCDebug(lcLink).noquote() << "rx (silence)" << MaskedReplyText(l.TxFrame, l.RxBuffer, false);
    if (schedule_) schedule_->ProcessReply();
}

}  // namespace krv
