// The serial transaction cycle: opens the port with the operator's line settings, transmits one request
// at a time, collects the reply byte by byte, decides when it is complete (ASCII: LF at the end of a data
// event; RTU: the length predicted from the function code, or line silence), handles the reply time-out
// and hands every finished reply to the poll schedule, which always sends the next request. It also owns
// the connection lamp, the blinking AT lamps and the connect button's caption.
//
// A reply counts only as the answer to the request that is out (CheckCollected). Input is discarded
// right before every request and at the end of the pause after an ASCII time-out, an ASCII ":" starts
// the frame afresh, and after a refused reply that ended on its own length or LF the next request
// waits until the line has been quiet for a moment, so that a late reply cannot be taken for a later
// request's answer. What is discarded so is told to the listeners.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/link_config.h"
#include "link/link_listener.h"
#include "link/modbus_frame.h"
#include "link/serial_port.h"
#include "link/timer_seam.h"
#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/window_fields.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace krv {

class PollSchedule;
class ScheduleHooks;

class SerialLink : public SerialPortEvents {
public:
    SerialLink(AppState& state, SerialPort& port, WindowFields& main, OperatorPrompts& prompts,
               TimerSeam& timer1, TimerSeam& timer2);

    void SetSchedule(PollSchedule* schedule) { schedule_ = schedule; }
    void SetHooks(ScheduleHooks* hooks) { hooks_ = hooks; }

    // Fills ComPort with "COM" + number for each present port 1..20, ascending; selects item 0.
    void FillPortList(const std::array<bool, 21>& present);

    void StartBtClick();
    void Disconnect();
    void Timer1Timer();
    void Timer2Timer();
    void ShowLiveDisplay(bool visible);
    void FormClose();

    void SendRead(uint16_t reg, int count);
    void SendWrite(uint16_t reg, uint16_t value);

    // The framing and address of the connection, as taken from the link bar at connect.
    bool Ascii() const { return config_.ascii; }
    int SlaveAddress() const { return config_.address; }
    const LinkConfig& Config() const { return config_; }

    // Checks the collected reply against the request that is out, stores an accepted read's registers
    // into regValues, and tells the lamp, the diagnostics and the listeners what became of it.
    modbus::ReplyCheck CheckCollected(std::array<uint16_t, modbus::kMaxRegValues>& regValues);
    // After a reply that was not accepted: when it ended on its own length or LF, or nothing came at
    // all (RTU), the line may still carry a reply that came late; the next request then waits until the
    // line has been quiet for a moment (the schedule's NextRequest is called from there) and this
    // returns true. False: send the next request now.
    bool Resync();

    // Listeners see every request and the end of every transaction; none by default.
    void AddListener(LinkListener* listener);
    void RemoveListener(LinkListener* listener);
    // The clock the listeners' times come from; monotonic milliseconds unless a test sets its own.
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

    // SerialPortEvents
    void OnTrigger(TriggerKind kind, int handle, int count) override;
    void OnPortClose() override;
    void OnPortFailure(const QString& reason) override;

private:
    void Transmit(const std::string& frame, const modbus::ExpectedReply& expected);
    void Ended(const std::string& collected, const modbus::ReplyCheck& check);
    // Discards the port's input; the listeners are told what it held and what was let pass before.
    void DropInput();
    void TellDropped();
    int64_t Now() const;
    void DropSettingsWrite();
    // unconfirmedWord: the settings word among them that went out, or -1.
    void SettingsWritesDropped(const std::vector<WriteRequest>& dropped, int unconfirmedWord);
    int SettingsWordOut() const;
    void ResetButtonAndLamp();
    bool Connect();

    AppState& s_;
    SerialPort& port_;
    WindowFields& main_;
    OperatorPrompts& prompts_;
    TimerSeam& timer1_;
    TimerSeam& timer2_;
    PollSchedule* schedule_ = nullptr;
    ScheduleHooks* hooks_ = nullptr;
    LinkConfig config_;
    modbus::ExpectedReply expected_;
    bool endedBySilence_ = false;  // the reply being processed ended with the reply timer (RTU)
    // A line that hands every request back before the reply (an RS-485 adapter's local echo): the
    // request came back as sent during this transaction, and during the last read answered.
    bool SkipsAsEcho();
    void NoteEcho();
    bool echoSeen_ = false;
    bool lineEchoes_ = false;
    // How soon this connection's controller answers (RTU): its first answer is timed (request out,
    // first byte in), and what that calls for is the wait for every later reply's first byte.
    int RtuReplyWaitTicks() const;
    void TimeFirstAnswer(int64_t turnaroundMs);
    int64_t sentAtMs_ = 0;
    int64_t firstByteAtMs_ = 0;
    std::optional<int> turnaroundWaitTicks_;  // none until the connection's first answer
    // An upload was dropped by the connect button; the next connection start tells it ended.
    bool uploadCutOff_ = false;
    std::vector<LinkListener*> listeners_;
    // Bytes let pass outside a transaction, kept for the listeners until the input is discarded, and
    // when the first of them came (-1: none noted).
    std::string dropped_;
    int64_t droppedAtMs_ = -1;
    std::function<int64_t()> clock_;
};

// Baud rate of each ComBaudrate index.
int BaudOfIndex(int index);

}  // namespace krv
