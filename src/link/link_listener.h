// Watching the line: every request put on it, how its transaction ended and the bytes that answered
// none, with the time, for a traffic monitor or a test rig. The link holds no listener by default,
// and with none attached it computes nothing for them (no clock read, no text).
#pragma once

#include <cstdint>
#include <string>

#include "link/modbus_frame.h"

namespace krv {

struct SentFrame {
    int64_t atMs;              // the link's clock (monotonic milliseconds)
    const std::string& bytes;  // as put on the line
    bool ascii;
    const modbus::ExpectedReply& request;  // what a reply must answer
};

struct EndedTransaction {
    int64_t atMs;
    const std::string& request;    // the frame the transaction was for
    const std::string& collected;  // the reply bytes as collected (empty after a time-out)
    bool ascii;
    const modbus::ExpectedReply& expected;
    modbus::ReplyOutcome outcome;
    int exceptionCode;       // with ReplyOutcome::Exception
    const std::string& why;  // what did not match, for a refused reply
};

// Bytes the link let go unread as anyone's answer: a reply that came after its time-out (in the pause
// that follows it, or while the link waited for the line to fall quiet), whatever the line brought
// between a reply and the next request, and in ASCII what came before a frame's ':'.
struct DroppedBytes {
    int64_t atMs;      // when the link let them go
    int64_t cameAtMs;  // when the first of them came in (atMs where the link did not note it)
    const std::string& bytes;
    bool ascii;
    const std::string& request;  // the request last put on the line
};

class LinkListener {
public:
    virtual ~LinkListener() = default;
    virtual void FrameSent(const SentFrame& /*frame*/) {}
    // Exactly one per request sent; ReplyOutcome::Cancelled when the connection ended first.
    virtual void TransactionEnded(const EndedTransaction& /*txn*/) {}
    virtual void BytesDropped(const DroppedBytes& /*dropped*/) {}
};

}  // namespace krv
