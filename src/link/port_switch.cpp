/*
 * Keeps three ports alive side by side and forwards to the one that current_ points at. Open reads
 * the entry for the line's port number, picks the port and passes it the address and line
 * settings. Problems and ready signals from the ports come back through shared callbacks.
 */
#include "link/port_switch.h"

namespace krv {

// ports_ is declared before device_, so it takes its copy before the parameter is moved from.
PortSwitch::PortSwitch(PortAssignment ports) : ports_(ports), device_(std::move(ports)) {
    auto tell = [this](const PortProblem& problem) {
        if (onProblem) onProblem(problem);
    };
    device_.onProblem = tell;
    tcp_.onProblem = tell;
    rfc2217_.onProblem = tell;
    auto ready = [this] {
        if (onReady) onReady();
    };
    tcp_.onReady = ready;
    rfc2217_.onReady = ready;
}

QString PortSwitch::DevicePath(int number) const {
    return number >= 1 && number <= 20 && ports_.present[number] ? ports_.paths[number] : QString();
}

PortProblem PortSwitch::LastProblem() const {
    switch (kind_) {
        case PortKind::Device:
            return device_.LastProblem();
        case PortKind::Tcp:
            return tcp_.LastProblem();
        case PortKind::Rfc2217:
            return rfc2217_.LastProblem();
    }
    return {};
}

void PortSwitch::SetEvents(SerialPortEvents* events) {
    // All three get the receiver, since a later Open may switch ports without setting it again.
    device_.SetEvents(events);
    tcp_.SetEvents(events);
    rfc2217_.SetEvents(events);
}

bool PortSwitch::Open() {
    // Must come before current_ changes, or the old port would stay open out of reach.
    if (current_->IsOpen()) current_->Close();
    error_.clear();
    const int n = line_.portNumber;
    const QString entry = DevicePath(n);
    PortTarget target;
    if (!entry.isEmpty() && !ParsePortTarget(entry, &target, &error_)) {
        if (onProblem) onProblem(PortProblem{PortProblemKind::Other, entry, error_, false});
        return false;
    }
    // An empty entry, such as number 0 or 21, goes to device_, whose Open reports it as
    // unassigned.
    kind_ = entry.isEmpty() ? PortKind::Device : target.kind;
    switch (kind_) {
        case PortKind::Device:
            current_ = &device_;
            break;
        case PortKind::Tcp:
            tcp_.SetAddress(target.host, target.port);
            current_ = &tcp_;
            break;
        case PortKind::Rfc2217:
            rfc2217_.SetAddress(target.host, target.port);
            current_ = &rfc2217_;
            break;
    }
    // SetLine only stores the settings, so a change reaches the port at the next Open.
    current_->SetLine(line_);
    return current_->Open();
}

QString PortSwitch::LastError() const {
    // Set only when the entry could not be parsed, so no port was tried.
    if (!error_.isEmpty()) return error_;
    switch (kind_) {
        case PortKind::Device:
            return device_.LastError();
        case PortKind::Tcp:
            return tcp_.LastError();
        case PortKind::Rfc2217:
            return rfc2217_.LastError();
    }
    return {};
}

}  // namespace krv
