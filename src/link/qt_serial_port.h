// The serial port seam on QSerialPort, with a precise single-shot QTimer as the port's timer trigger.
// Received bytes are taken into our own buffer as they arrive and announced as one data event each time;
// the link takes them with GetChar. The timer trigger is re-armed per data event by moving its deadline;
// the QTimer is started again only when it expires before that deadline. The first real error while open
// closes the port at once (a closed pseudo-terminal otherwise raises errors without pause) and is reported as
// a port failure.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <chrono>
#include <functional>

#include "link/input_buffer.h"
#include "link/port_list.h"
#include "link/port_reason.h"
#include "link/serial_port.h"

namespace krv {

class QtSerialPortAdapter : public QObject, public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPortAdapter(PortAssignment ports, QObject* parent = nullptr);

    void SetEvents(SerialPortEvents* events) override { events_ = events; }
    void SetLine(const LineSettings& line) override { line_ = line; }
    LineSettings Line() const override { return line_; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    int AddTimerTrigger() override { return 1; }
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    bool PutString(const std::string& bytes) override;
    int InBufferCount() const override { return buffer_.Count(); }
    int GetChar() override;
    void FlushInBuffer() override;

    QString DevicePath(int number) const;
    QString LastError() const override { return lastError_; }
    // Why the last open failed or the port was lost, with the system's facts; also told to onProblem.
    PortProblem LastProblem() const { return problem_; }
    std::function<void(const PortProblem&)> onProblem;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);
    void Fail(const QString& reason);
    bool StillThere() const;
    bool HungUp() const;
    void RequestLowLatency();
    void Report(PortProblem problem);
    void ArmReplyTimer(std::chrono::steady_clock::time_point now);
    void OnReplyTimer();

    PortAssignment ports_;
    LineSettings line_;
    QSerialPort port_;
    QTimer replyTimer_;
    // The timer trigger runs from the last re-arm (the last reply byte) to replyDeadline_; the QTimer
    // itself is started once and started again only when it comes due before that deadline, so a data
    // event costs a clock read, not a timer restart.
    std::chrono::steady_clock::time_point replyDeadline_{};
    std::chrono::steady_clock::time_point replyTimerDue_{};
    InputBuffer buffer_;
    SerialPortEvents* events_ = nullptr;
    QString lastError_;
    PortProblem problem_;
    bool configuring_ = false;  // line settings being applied: a refused one is reported there
};

}  // namespace krv
