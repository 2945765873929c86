// The serial port seam on QSerialPort, with a precise single-shot QTimer as the port's timer trigger.
// QSerialPort opens, sets the line and closes; on Linux the adapter reads the terminal itself. Received
// bytes are taken into our own buffer and announced as one data event each time; the link takes them
// with GetChar. While a reply of known length is awaited, the terminal is not watched until shortly
// before the reply can be whole (when it is long enough on the line to come in several pieces), and
// then its minimum count (VMIN) holds the rest back until it is all there, so a reply costs a wake-up
// or two, not one per piece; a look timer still tells whatever came short, and bytes held back are
// told before the timer trigger's expiry is. A look that finds nothing new leaves the terminal telling
// every byte at once, with no more looks: a silent line is not polled.
// The timer trigger is re-armed per data event by moving its deadline; the QTimer is started again
// only when it expires before that deadline. The first real error while open closes the port at once
// (a closed pseudo-terminal otherwise raises errors without pause) and is reported as a port failure.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>

#ifdef __linux__
#include <termios.h>
#endif

namespace krv {
#ifdef __linux__
// The terminal settings as the kernel's TCGETS and TCSETS take them (C library's termios is another
// layout, which its tcsetattr converts, and reads back, at every call).
struct KernelTermios {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
};
static_assert(VMIN < 19 && VTIME < 19);
#endif
}  // namespace krv

#include "link/input_buffer.h"
#include "link/port_list.h"
#include "link/port_reason.h"
#include "link/reply_pacing.h"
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
    void AwaitReply(int chars) override;

    // The terminal is read by the adapter itself (and a reply's pieces may be held back), not by
    // QSerialPort: true on Linux while open.
    bool ReadsItself() const { return readWatch_ != nullptr; }
    QString DevicePath(int number) const;
    QString LastError() const override { return lastError_; }
    // Why the last open failed or the port was lost, with the system's facts; also told to onProblem.
    PortProblem LastProblem() const { return problem_; }
    // While open: the other programs that have the device open too (kind Shared), else none. Looked up
    // when asked (a pass over /proc), so only by those that tell it, once after the open.
    PortProblem Sharing() const;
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
    void TakeOverReading();
    void StopReading();
    void OnReadable();
    void OnLookTimer();
    // Reads everything the terminal holds into the buffer: the count, or -1 when the port failed.
    int Drain();
    // Tells the link; afterwards every byte is told at once again unless it awaited a reply meanwhile.
    void Deliver(TriggerKind kind, int handle, int count);
    void WatchFor(int chars);
    void LookAt(std::chrono::steady_clock::time_point when);
    // Hands on the `got` characters just read (at the reply's first look or otherwise) as a data event.
    void HandOn(int got, bool atFirstLook);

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
    // Reading the terminal ourselves: QSerialPort's own read watch is kept off.
    QSocketNotifier* readWatch_ = nullptr;
    QPointer<QSocketNotifier> qtReadWatch_;
    QTimer lookTimer_;
    ReplyPacing pacing_;
    int minimum_ = 1;  // the terminal's VMIN as last set
#ifdef __linux__
    KernelTermios tio_{};  // the terminal's settings as applied, for changing VMIN with one call
#endif
    std::chrono::steady_clock::time_point sentAt_{};
    int sentChars_ = 0;
    bool justSent_ = false;   // a request went out and its reply is not awaited yet
    bool firstLook_ = false;  // the next look is the first for this reply
    bool unseen_ = false;     // nothing of the reply seen yet: its first characters teach the pacing
    int replyChars_ = 0;      // the whole reply, as awaited after the request
    unsigned awaits_ = 0;     // AwaitReply calls, to tell whether one came during a delivery
    SerialPortEvents* events_ = nullptr;
    QString lastError_;
    PortProblem problem_;
    bool configuring_ = false;  // line settings being applied: a refused one is reported there
};

}  // namespace krv
