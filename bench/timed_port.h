// A serial port that passes everything through to the real one and notes, on a monotonic clock, when
// the link takes each reply byte and when it puts each request. The gap from the last byte taken to
// the next request put is the master's own share of a transaction: decoding, choosing the next step and
// building its frame. It also counts the characters each way, for the wire time they stand for.
#pragma once

#include <cstdint>
#include <vector>

#include "link/serial_port.h"

namespace krv::bench {

struct Transaction {
    int64_t putNs = 0;       // request handed to the port
    int64_t lastByteNs = 0;  // last reply byte taken, 0 when none came
    int requestChars = 0;
    int replyChars = 0;
};

class TimedPort : public SerialPort {
public:
    explicit TimedPort(SerialPort& inner) : inner_(inner) {}

    void SetEvents(SerialPortEvents* events) override { inner_.SetEvents(events); }
    void SetLine(const LineSettings& line) override { inner_.SetLine(line); }
    LineSettings Line() const override { return inner_.Line(); }
    bool Open() override { return inner_.Open(); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int AddTimerTrigger() override { return inner_.AddTimerTrigger(); }
    void SetTimerTrigger(int handle, int ticks, bool activate) override {
        inner_.SetTimerTrigger(handle, ticks, activate);
    }
    bool PutString(const std::string& bytes) override;
    int InBufferCount() const override { return inner_.InBufferCount(); }
    int GetChar() override;
    void FlushInBuffer() override { inner_.FlushInBuffer(); }
    void AwaitReply(int chars) override { inner_.AwaitReply(chars); }
    QString LastError() const override { return inner_.LastError(); }

    // One entry per request put, in order; the reply fields belong to that request.
    const std::vector<Transaction>& Transactions() const { return log_; }
    void Reserve(std::size_t n) { log_.reserve(n); }

    static int64_t NowNs();

private:
    SerialPort& inner_;
    std::vector<Transaction> log_;
};

}  // namespace krv::bench
