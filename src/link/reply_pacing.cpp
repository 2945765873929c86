#include "link/reply_pacing.h"

#include <algorithm>

namespace krv {

namespace {
using std::chrono::nanoseconds;
// Room for the terminal handing bytes on in pieces (a USB adapter: every millisecond) and for the
// learnt turnaround being a little off.
constexpr nanoseconds kPieceTime = std::chrono::milliseconds(1);
// The longest turnaround worth waiting for before looking: a controller slower than this is looked at
// early and then waited for by the terminal. A far end faster than the line (no line at all) is
// bounded likewise.
constexpr nanoseconds kLongestTurnaround = std::chrono::milliseconds(100);
}  // namespace

nanoseconds ReplyPacing::CharTime(const LineSettings& line) {
    return nanoseconds(1'000'000'000LL * BitsPerChar(line) / std::max(line.baud, 1));
}

nanoseconds ReplyPacing::Margin() const {
    return kPieceTime + 2 * charTime_;
}

bool ReplyPacing::LookFirst(int replyChars, Clock::time_point look, Clock::time_point now) const {
    return charTime_ * replyChars > 3 * kPieceTime && look - now > kPieceTime;
}

nanoseconds ReplyPacing::Turnaround() const {
    if (count_ == 0) return nanoseconds(0);
    return *std::min_element(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(count_));
}

ReplyPacing::Clock::time_point ReplyPacing::FirstLook(Clock::time_point sent, int requestChars,
                                                      int replyChars) const {
    const nanoseconds carried = charTime_ * (requestChars + replyChars) + Turnaround();
    return sent + std::max(nanoseconds(0), carried - Margin());
}

ReplyPacing::Clock::time_point ReplyPacing::LookAgain(Clock::time_point now, int due) const {
    return now + charTime_ * due + Margin();
}

void ReplyPacing::ReplySeen(Clock::time_point sent, int requestChars, Clock::time_point now, int have,
                            int replyChars, bool atFirstLook) {
    if (have <= 0) return;
    const Clock::time_point requestCarried = sent + charTime_ * requestChars;
    nanoseconds turnaround = now - charTime_ * have - requestCarried;
    // All there at the first look: it came late by an unknown amount; look a margin earlier next time.
    if (atFirstLook && have >= replyChars) turnaround -= Margin();
    turnaround = std::clamp(turnaround, -kLongestTurnaround, kLongestTurnaround);
    seen_[next_] = turnaround;
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
}

void ReplyPacing::Reset() {
    count_ = 0;
    next_ = 0;
}

}  // namespace krv
