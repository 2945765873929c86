// When the port looks for a reply, so that it is not woken for every piece of it: a reply of known
// length cannot be whole before the request has been carried, the controller has turned round and the
// reply has been carried, so the port first looks a little before that moment and then lets the
// terminal hold the rest back until it is all there. The controller's turnaround is learnt from what
// the first looks find: the smallest of the last few, so that a slow answer or a dead line never makes
// the port look late. Pure: times in, times out.
#pragma once

#include <array>
#include <chrono>

#include "link/serial_port.h"

namespace krv {

class ReplyPacing {
public:
    using Clock = std::chrono::steady_clock;

    // The time one character takes on the line at these settings.
    static std::chrono::nanoseconds CharTime(const LineSettings& line);

    void SetCharTime(std::chrono::nanoseconds charTime) { charTime_ = charTime; }
    // How long after the request was carried the reply begins; below zero for a far end that answers
    // sooner than the line could carry the request.
    std::chrono::nanoseconds Turnaround() const;
    // Whether a first look at `look` is worth its wake-up: only when the reply takes long enough on the
    // line to come in several pieces, and the look is not due at once anyway (a far end faster than
    // the line, such as a program behind a pseudo-terminal). Otherwise the reply is waited for whole.
    bool LookFirst(int replyChars, Clock::time_point look, Clock::time_point now) const;
    // The first look for a reply of replyChars to a request of requestChars written at `sent`.
    Clock::time_point FirstLook(Clock::time_point sent, int requestChars, int replyChars) const;
    // The latest time to look again when `due` more characters are awaited from `now`: the terminal
    // may hand them on in one piece, but a reply that comes short must still be seen soon after.
    Clock::time_point LookAgain(Clock::time_point now, int due) const;
    // The first characters of a reply were seen at `now`: `have` of replyChars, at the first look or
    // later. They tell when the reply began: `have` characters before (or, handed on in one piece once
    // whole, the turnaround exactly). All of it at the first look means that look came late.
    void ReplySeen(Clock::time_point sent, int requestChars, Clock::time_point now, int have, int replyChars,
                   bool atFirstLook);
    // A new connection: its controller may answer at another pace.
    void Reset();

private:
    std::chrono::nanoseconds Margin() const;

    std::chrono::nanoseconds charTime_{std::chrono::microseconds(260)};
    static constexpr std::size_t kWindow = 8;
    std::array<std::chrono::nanoseconds, kWindow> seen_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace krv
