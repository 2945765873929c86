// A scripted serial port for link tests: records every frame put on the line, lets the test deliver
// reply bytes as data events (in as many events as it likes) and fire the timer trigger, with no real
// waiting. A far end (e.g. the in-process controller simulator) can be attached to answer puts.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/serial_port.h"

namespace krv::test {

class FakeSerialPort : public SerialPort {
public:
    void SetEvents(SerialPortEvents* events) override { events_ = events; }
    void SetLine(const LineSettings& line) override { line_ = line; }
    LineSettings Line() const override { return line_; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    int AddTimerTrigger() override { return failTimer ? 0 : 7; }
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    bool PutString(const std::string& bytes) override;
    int InBufferCount() const override { return static_cast<int>(in_.size()); }
    int GetChar() override;
    void FlushInBuffer() override { in_.clear(); }
    int ReplyAllowanceTicks() const override { return allowanceTicks; }

    // Test side.
    void Deliver(const std::string& bytes);  // one data event with these bytes
    void DeliverInParts(const std::string& bytes, const std::vector<int>& sizes);
    void Arrive(const std::string& bytes) { in_.insert(in_.end(), bytes.begin(), bytes.end()); }  // no event
    void FireTimer();                  // the reply timer expires, if armed
    void Fail(const QString& reason);  // the port fails while open

    std::vector<std::string> puts;  // every frame put, in order
    bool failOpen = false;
    bool failTimer = false;
    bool failPut = false;
    bool timerArmed = false;
    int timerTicks = 0;
    int allowanceTicks = 0;
    int opens = 0;
    int closes = 0;
    std::function<void(const std::string&)> farEnd;  // called with every put

private:
    SerialPortEvents* events_ = nullptr;
    LineSettings line_;
    bool open_ = false;
    std::deque<char> in_;
};

}  // namespace krv::test
