// One frame on the line as the traffic monitor keeps it: the bytes as sent or collected, the request
// they belong to, and how the transaction ended. Plain data; the link's observer fills it.
#pragma once

#include <cstdint>
#include <string>

namespace krv {

enum class FrameDirection : uint8_t {
    Sent,      // a request put on the line
    Received,  // what was collected for a request (a reply, a broken reply or nothing at all), or
               // bytes that came when no request was out for them (Unrequested)
    Port,      // not a frame: the port opened, would not open or was lost
};

// How a transaction ended, in the terms the operator filters by. A request carries its transaction's
// outcome once it is known (Pending until then).
enum class FrameOutcome : uint8_t {
    Pending,
    Accepted,
    Timeout,
    Checksum,
    WrongAddress,
    Mismatch,  // a well-formed reply that does not answer the request (function, count, echo)
    Exception,
    Cancelled,    // the connection closed before the reply came
    Unrequested,  // bytes no request was waiting for: a reply after its time-out, noise; no transaction
    PortEvent,
};
constexpr int kFrameOutcomeCount = static_cast<int>(FrameOutcome::PortEvent) + 1;

struct FrameRecord {
    int64_t wallMs = 0;    // milliseconds since the epoch, for the time of day shown
    double elapsedMs = 0;  // monotonic milliseconds, for response times
    FrameDirection direction = FrameDirection::Sent;
    bool ascii = true;
    FrameOutcome outcome = FrameOutcome::Pending;
    int exceptionCode = 0;   // with Exception
    double responseMs = -1;  // received: time since the request was put on the line; -1 when unknown
    int step = -1;           // poll step of the request, -1 for a write or when unknown
    std::string bytes;       // as on the line (ASCII text or RTU bytes); Port: the reason text, UTF-8
    std::string request;     // received: the request it answers, to describe and mask it
    std::string why;         // received and refused: what did not match the request
};

}  // namespace krv
