/*
 * Plays the serial line for a test: sent frames are recorded, received bytes queue up, and events_
 * is told inside the call that causes the event. State changes before that callback, so a handler
 * finds the port already closed or the timer already disarmed.
 */
#include "support/fake_serial_port.h"

namespace krv::test {

bool FakeSerialPort::Open() {
    if (failOpen) return false;
    open_ = true;
    ++opens;
    return true;
}

void FakeSerialPort::Close() {
    const bool wasOpen = open_;
    open_ = false;
    timerArmed = false;
    ++closes;
    if (wasOpen && events_) events_->OnPortClose();
}

void FakeSerialPort::SetTimerTrigger(int handle, int ticks, bool activate) {
    // 7 is the handle AddTimerTrigger gives, so the 0 of a failed add arms nothing.
    if (handle != 7) return;
    timerArmed = activate && open_;
    timerTicks = ticks;
}

bool FakeSerialPort::PutString(const std::string& bytes) {
    if (!open_ || failPut) return false;
    puts.push_back(bytes);
    if (farEnd) farEnd(bytes);
    return true;
}

int FakeSerialPort::GetChar() {
    if (in_.empty()) return -1;
    // Made unsigned first, so that a 0xFF byte reads as 255 and not as the -1 of an empty queue.
    const int c = static_cast<unsigned char>(in_.front());
    in_.pop_front();
    return c;
}

void FakeSerialPort::Deliver(const std::string& bytes) {
    Arrive(bytes);
    if (events_ && open_) events_->OnTrigger(TriggerKind::Data, 0, static_cast<int>(in_.size()));
}

void FakeSerialPort::DeliverInParts(const std::string& bytes, const std::vector<int>& sizes) {
    std::size_t at = 0;
    for (int n : sizes) {
        Deliver(bytes.substr(at, static_cast<std::size_t>(n)));
        at += static_cast<std::size_t>(n);
    }
    // Eight bytes with sizes {3, 2} give three events, of 3, 2 and 3 bytes.
    if (at < bytes.size()) Deliver(bytes.substr(at));
}

void FakeSerialPort::FireTimer() {
    if (!timerArmed) return;
    timerArmed = false;
    if (events_) events_->OnTrigger(TriggerKind::Timer, 7, 0);
}

void FakeSerialPort::Fail(const QString& reason) {
    open_ = false;
    timerArmed = false;
    if (events_) events_->OnPortFailure(reason);
}

}  // namespace krv::test
