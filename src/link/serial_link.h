// The serial transaction cycle: opens the port with the operator's line settings, transmits one request
// at a time, collects the reply byte by byte, decides when it is complete (ASCII: LF at the end of a data
// event; RTU: the length predicted from the function code, or line silence), handles the reply time-out
// and hands every finished reply to the poll schedule, which always sends the next request. It also owns
// the connection lamp, the blinking AT lamps and the connect button's caption.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <string>

#include "link/SerialPort.h"
#include "link/TimerSeam.h"
#include "model/AppState.h"
#include "model/OperatorPrompts.h"
#include "model/WindowFields.h"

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

    bool Ascii() const;
    int SlaveAddress() const;

    // SerialPortEvents
    void OnTrigger(TriggerKind kind, int handle, int count) override;
    void OnPortClose() override;
    void OnPortFailure(const QString& reason) override;

private:
    void Transmit(const std::string& frame);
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
};

// Baud rate of each ComBaudrate index.
int BaudOfIndex(int index);

}  // namespace krv
