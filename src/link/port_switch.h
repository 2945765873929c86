// The one port the link talks to, standing for whichever kind the chosen COM number's entry names: a
// serial device (QSerialPort), a raw TCP serial server or an RFC 2217 server. The kind is chosen anew at
// each open, so the drop-down may mix them.
#pragma once

#include <functional>
#include <memory>

#include "link/port_list.h"
#include "link/qt_serial_port.h"
#include "link/rfc2217_serial_port.h"
#include "link/serial_port.h"
#include "link/tcp_serial_port.h"

namespace krv {

class PortSwitch : public SerialPort {
public:
    explicit PortSwitch(PortAssignment ports);

    void SetEvents(SerialPortEvents* events) override;
    void SetLine(const LineSettings& line) override { line_ = line; }
    LineSettings Line() const override { return line_; }
    bool Open() override;
    void Close() override { current_->Close(); }
    bool IsOpen() const override { return current_->IsOpen(); }
    int AddTimerTrigger() override { return current_->AddTimerTrigger(); }
    void SetTimerTrigger(int handle, int ticks, bool activate) override {
        current_->SetTimerTrigger(handle, ticks, activate);
    }
    bool PutString(const std::string& bytes) override { return current_->PutString(bytes); }
    int InBufferCount() const override { return current_->InBufferCount(); }
    int GetChar() override { return current_->GetChar(); }
    void FlushInBuffer() override { current_->FlushInBuffer(); }
    void AwaitReply(int chars) override { current_->AwaitReply(chars); }
    int ReplyAllowanceTicks() const override { return current_->ReplyAllowanceTicks(); }

    // Why the last open failed, in the words of the port that tried.
    QString LastError() const override;
    // Why the last open failed or the port was lost, whichever kind it was; also told to onProblem.
    PortProblem LastProblem() const;
    // After an open: other programs that have the device open too (a local device only), else none.
    PortProblem Sharing() const { return kind_ == PortKind::Device ? device_.Sharing() : PortProblem(); }
    std::function<void(const PortProblem&)> onProblem;
    // A server's connection is ready (a device is ready when Open returns true).
    std::function<void()> onReady;
    // What the COM number stands for: a device path or a server's address.
    QString DevicePath(int number) const;
    PortKind Kind() const { return kind_; }
    QtSerialPortAdapter& Device() { return device_; }
    TcpSerialPort& Tcp() { return tcp_; }
    Rfc2217SerialPort& Rfc2217() { return rfc2217_; }

private:
    PortAssignment ports_;
    LineSettings line_;
    QtSerialPortAdapter device_;
    TcpSerialPort tcp_;
    Rfc2217SerialPort rfc2217_;
    SerialPort* current_ = &device_;
    PortKind kind_ = PortKind::Device;
    QString error_;
};

}  // namespace krv
