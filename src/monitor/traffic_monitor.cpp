/*
 * Counts every added frame in the statistics and keeps it in the ring only while capturing. A
 * reply settles the latest request, whose frame number lastRequest_ holds, with UINT64_MAX for
 * none. revision_ tells the window that something changed, and changedFrom_ the lowest frame
 * altered in place.
 */
#include "monitor/traffic_monitor.h"

#include <QCoreApplication>

#include <QDateTime>
#include <algorithm>

namespace krv {

TrafficMonitor::TrafficMonitor(std::size_t capacity) : ring_(capacity) {
    clock_.start();
}

// Must run before the port event is recorded, at both ends of a connection.
void TrafficMonitor::CancelPending() {
    // The request the connection ended under never got an answer of its own.
    if (ring_.Holds(lastRequest_) && ring_.At(lastRequest_).outcome == FrameOutcome::Pending) {
        ring_.At(lastRequest_).outcome = FrameOutcome::Cancelled;
        changedFrom_ = std::min(changedFrom_, lastRequest_);
    }
    lastRequest_ = UINT64_MAX;
}

void TrafficMonitor::ConnectionOpened(const QString& portText) {
    stats_.Reset();
    portProblem_.clear();
    CancelPending();
    ++revision_;
    FrameRecord r;
    r.wallMs = QDateTime::currentMSecsSinceEpoch();
    r.elapsedMs = NowMs();
    r.direction = FrameDirection::Port;
    r.outcome = FrameOutcome::PortEvent;
    r.bytes = QCoreApplication::translate("Monitor", "连接 %1").arg(portText).toStdString();
    // Record() bypasses Add(), so port events count neither as traffic nor as skipped frames.
    Record(std::move(r));
}

void TrafficMonitor::PortProblem(const QString& reason) {
    portProblem_ = reason;
    CancelPending();
    ++revision_;
    FrameRecord r;
    r.wallMs = QDateTime::currentMSecsSinceEpoch();
    r.elapsedMs = NowMs();
    r.direction = FrameDirection::Port;
    r.outcome = FrameOutcome::PortEvent;
    r.bytes = reason.toStdString();
    Record(std::move(r));
}

void TrafficMonitor::Add(FrameRecord record) {
    stats_.Add(record);
    ++revision_;
    // Bytes that came unasked for settle nothing: a reply after its time-out leaves the request timed
    // out, and noise ahead of a reply leaves the request waiting for it.
    if (record.direction == FrameDirection::Received && record.outcome != FrameOutcome::Unrequested &&
        ring_.Holds(lastRequest_)) {
        // The outcome is written into the request's own row, even while paused.
        FrameRecord& request = ring_.At(lastRequest_);
        request.outcome = record.outcome;
        request.exceptionCode = record.exceptionCode;
        changedFrom_ = std::min(changedFrom_, lastRequest_);
        lastRequest_ = UINT64_MAX;
    }
    const bool sent = record.direction == FrameDirection::Sent;
    if (!capturing_) {
        ++skipped_;
        // This request has no row; keeping an older number would put its reply's outcome on the
        // wrong request.
        if (sent) lastRequest_ = UINT64_MAX;
        return;
    }
    const uint64_t n = ring_.Push(std::move(record));
    if (sent) lastRequest_ = n;
}

void TrafficMonitor::Record(FrameRecord record) {
    if (capturing_) ring_.Push(std::move(record));
}

void TrafficMonitor::ClearFrames() {
    ring_.Clear();
    lastRequest_ = UINT64_MAX;
    changedFrom_ = UINT64_MAX;
    ++revision_;
}

uint64_t TrafficMonitor::TakeChangedFrom() {
    // With nothing changed this gives the ring's end, beyond every row.
    const uint64_t from = std::min(changedFrom_, ring_.End());
    changedFrom_ = UINT64_MAX;
    return from;
}

}  // namespace krv
