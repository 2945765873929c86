#include "timed_port.h"

#include <time.h>

namespace krv::bench {

int64_t TimedPort::NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool TimedPort::PutString(const std::string& bytes) {
    // The entry goes in first: with a fast far end the reply may be taken before this returns.
    log_.push_back(Transaction{.putNs = 0, .lastByteNs = 0, .requestChars = static_cast<int>(bytes.size())});
    const std::size_t index = log_.size() - 1;
    const bool ok = inner_.PutString(bytes);
    log_[index].putNs = NowNs();
    return ok;
}

int TimedPort::GetChar() {
    const int c = inner_.GetChar();
    if (c >= 0 && !log_.empty()) {
        Transaction& t = log_.back();
        t.lastByteNs = NowNs();
        ++t.replyChars;
    }
    return c;
}

}  // namespace krv::bench
