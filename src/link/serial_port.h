// The serial port as the link sees it: the operations of the serial component it was designed around
// (line settings, open, close, a re-armable timer trigger counted in 55 ms ticks, put string, get char,
// flush input, data-available and timer trigger events, port-closed event). Real: QSerialPort + QTimer
// (QtSerialPortAdapter). Tests: a scripted fake that records what is put and delivers bytes and timer
// expiries when the test says so.
#pragma once

#include <QString>
#include <string>

namespace krv {

constexpr int kTickMs = 55;

enum class TriggerKind { Data, Timer };
enum class Parity { None, Even, Odd };

struct LineSettings {
    int portNumber = 0;  // COM number 1..20
    int baud = 38400;
    Parity parity = Parity::Even;
    int dataBits = 7;
    int stopBits = 1;

    bool operator==(const LineSettings&) const = default;
};

// Bits one character takes on the line: start bit, data, parity, stop bits.
inline int BitsPerChar(const LineSettings& line) {
    return 1 + line.dataBits + (line.parity == Parity::None ? 0 : 1) + line.stopBits;
}

class SerialPortEvents {
public:
    virtual ~SerialPortEvents() = default;
    // Data available (handle 0, count = bytes waiting) or timer trigger expired (its handle).
    virtual void OnTrigger(TriggerKind kind, int handle, int count) = 0;
    // Delivered after Close().
    virtual void OnPortClose() = 0;
    // The port failed while open (adapter pulled, far end of a pseudo-terminal closed, write refused);
    // the port has already been closed.
    virtual void OnPortFailure(const QString& reason) = 0;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void SetEvents(SerialPortEvents* events) = 0;
    virtual void SetLine(const LineSettings& line) = 0;
    virtual LineSettings Line() const = 0;  // read back as applied
    virtual bool Open() = 0;                // false when the port cannot be opened
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A one-shot timer that belongs to the port; 0 on failure.
    virtual int AddTimerTrigger() = 0;
    // activate: restart the countdown of ticks x 55 ms from now; otherwise stop it.
    virtual void SetTimerTrigger(int handle, int ticks, bool activate) = 0;
    // Queues every byte, zero bytes included, in order; false when the port refused them.
    virtual bool PutString(const std::string& bytes) = 0;
    virtual int InBufferCount() const = 0;
    // Next received byte in arrival order, -1 when none is waiting.
    virtual int GetChar() = 0;
    virtual void FlushInBuffer() = 0;
    // The reply to the request just put, or what is left of one, is whole after `chars` more
    // characters. The port may hold data events back until then, as long as whatever comes (a reply
    // cut short, a broken one) is still told soon after those characters were due, and always before
    // the timer trigger expires. After any event the port tells every byte at once again unless this is
    // said anew. Ports that cannot wait so ignore it.
    virtual void AwaitReply(int chars) { (void)chars; }
    // Why the last open failed or the port failed, for the diagnostics; empty when unknown.
    virtual QString LastError() const { return {}; }
    // Ticks a reply may take beyond the line's own time-out to reach the program (a network between).
    virtual int ReplyAllowanceTicks() const { return 0; }
};

}  // namespace krv
