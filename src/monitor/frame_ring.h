// The monitor's memory of the line: the last frames up to a fixed number, oldest dropped first.
// Frames are numbered from the start of the run, so a view can tell which of its rows are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/frame_record.h"

namespace krv {

class FrameRing {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    explicit FrameRing(std::size_t capacity = kDefaultCapacity) : slots_(capacity) {}

    // Returns the new frame's number.
    uint64_t Push(FrameRecord record);
    void Clear() { first_ = end_; }

    uint64_t First() const { return first_; }  // oldest frame kept
    uint64_t End() const { return end_; }      // number the next frame gets
    std::size_t Size() const { return static_cast<std::size_t>(end_ - first_); }
    std::size_t Capacity() const { return slots_.size(); }
    bool Holds(uint64_t number) const { return number >= first_ && number < end_; }
    // Only for a number Holds() accepts.
    const FrameRecord& At(uint64_t number) const { return slots_[number % slots_.size()]; }
    FrameRecord& At(uint64_t number) { return slots_[number % slots_.size()]; }

private:
    std::vector<FrameRecord> slots_;
    uint64_t first_ = 0;
    uint64_t end_ = 0;
};

}  // namespace krv
