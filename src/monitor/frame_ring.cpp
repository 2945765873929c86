/*
 * Gives each frame the next number and overwrites the oldest when full.
 */
#include "monitor/frame_ring.h"

#include <utility>

namespace krv {

uint64_t FrameRing::Push(FrameRecord record) {
    if (slots_.empty()) return end_++;
    // With capacity 3, frame 3 reuses slot 0, so First() becomes 1.
    if (Size() == slots_.size()) ++first_;
    slots_[end_ % slots_.size()] = std::move(record);
    return end_++;
}

}  // namespace krv
