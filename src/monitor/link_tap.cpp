#include "monitor/link_tap.h"

#include <QDateTime>

namespace krv {

FrameOutcome OutcomeOf(modbus::ReplyOutcome outcome) {
    switch (outcome) {
        case modbus::ReplyOutcome::Accepted:
            return FrameOutcome::Accepted;
        case modbus::ReplyOutcome::Exception:
            return FrameOutcome::Exception;
        case modbus::ReplyOutcome::TimedOut:
            return FrameOutcome::Timeout;
        case modbus::ReplyOutcome::Checksum:
            return FrameOutcome::Checksum;
        case modbus::ReplyOutcome::WrongAddress:
            return FrameOutcome::WrongAddress;
        case modbus::ReplyOutcome::Mismatch:
            return FrameOutcome::Mismatch;
        case modbus::ReplyOutcome::Cancelled:
            return FrameOutcome::Cancelled;
    }
    return FrameOutcome::Checksum;
}

void LinkTap::FrameSent(const SentFrame& frame) {
    FrameRecord r;
    r.elapsedMs = monitor_.NowMs();
    sentAtMs_ = r.elapsedMs;
    r.direction = FrameDirection::Sent;
    r.ascii = frame.ascii;
    // A read is the step the schedule stands on; a write belongs to no step.
    r.step = frame.request.function == 3 ? state_.poll.iScanStep : -1;
    if (monitor_.Capturing()) {
        r.wallMs = QDateTime::currentMSecsSinceEpoch();
        r.bytes = frame.bytes;
    }
    monitor_.Add(std::move(r));
}

void LinkTap::TransactionEnded(const EndedTransaction& txn) {
    FrameRecord r;
    r.elapsedMs = monitor_.NowMs();
    r.direction = FrameDirection::Received;
    r.ascii = txn.ascii;
    r.outcome = OutcomeOf(txn.outcome);
    r.exceptionCode = txn.exceptionCode;
    if (sentAtMs_ >= 0) r.responseMs = r.elapsedMs - sentAtMs_;
    sentAtMs_ = -1;
    // The statistics name the register an exception refused; everything else is for the window.
    if (monitor_.Capturing() || r.outcome == FrameOutcome::Exception) r.request = txn.request;
    if (monitor_.Capturing()) {
        r.wallMs = QDateTime::currentMSecsSinceEpoch();
        r.bytes = txn.collected;
        r.why = txn.why;
    }
    monitor_.Add(std::move(r));
}

void LinkTap::BytesDropped(const DroppedBytes& dropped) {
    FrameRecord r;
    // The row stands when the bytes came, not when the link let them go (up to the pause's end).
    const int64_t ageMs = dropped.atMs - dropped.cameAtMs;
    r.elapsedMs = monitor_.NowMs() - static_cast<double>(ageMs);
    r.direction = FrameDirection::Received;
    r.ascii = dropped.ascii;
    r.outcome = FrameOutcome::Unrequested;
    if (monitor_.Capturing()) {
        r.wallMs = QDateTime::currentMSecsSinceEpoch() - ageMs;
        r.bytes = dropped.bytes;
        // The last request masks them: a late echo of a secret write is shown as masked as its own.
        r.request = dropped.request;
    }
    monitor_.Add(std::move(r));
}

}  // namespace krv
