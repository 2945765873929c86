/*
 * Widens the eight words of a pattern reply to ints and stores them as one stamped array in the
 * model's pattern set, so a table row is replaced as a whole.
 */
#include "model/pattern_decoder.h"

namespace krv {

bool DecodePatternBlock(const PollBlock& block, AppState& state) {
    if (block.decoder != BlockDecoder::Program || !state.poll.bProgramRead) return false;
    const auto& w = state.poll.RegValues;
    std::array<int, 8> values{};
    // The word 0xFFF6 becomes -10 in a set-value block but 65526 in a block of counts or minutes.
    for (std::size_t i = 0; i < values.size(); ++i)
        // Set values are signed words; counts, links and minutes are not.
        values[i] = block.id == BlockId::ProgSetValues ? static_cast<int16_t>(w[i]) : w[i];
    const Stamped<std::array<int, 8>> taken{values, state.model.BeginBlock(block)};
    PatternValues& p = state.model.patterns;
    // Chooses the pattern for set values and times; the other three blocks hold one word per
    // pattern and ignore it.
    const auto pattern = static_cast<std::size_t>(block.index);
    switch (block.id) {
        case BlockId::ProgMaxSteps:
            p.maxSteps = taken;
            break;
        case BlockId::ProgExecCounts:
            p.execCounts = taken;
            break;
        case BlockId::ProgLinks:
            p.links = taken;
            break;
        case BlockId::ProgSetValues:
            p.setValues[pattern] = taken;
            break;
        case BlockId::ProgTimes:
            p.times[pattern] = taken;
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace krv
