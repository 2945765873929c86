// The pattern decoder: the blocks of a program read into the model's pattern set.
#include "model/pattern_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace krv {
namespace {

TEST(PatternDecoder, EachBlockIntoItsTableWithSignedSetValues) {
    AppState state;
    state.poll.bProgramRead = true;
    // 0xFFF6 tells signed from unsigned: it is 65526 as a count or time and 65526 - 65536 = -10 as
    // a set value. 0x7FFF reads as 32767 either way.
    const std::array<uint16_t, 8> words = {0xFFF6, 1, 2, 3, 4, 5, 6, 0x7FFF};
    std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
    // The same eight words are decoded at each program step, so one pass fills all the tables and
    // each must report that it took its block.
    for (int step = steps::kProgFirst; step <= steps::kProgLast; ++step)
        EXPECT_TRUE(DecodePatternBlock(PollBlockAt(step, {}), state)) << step;
    const PatternValues& p = state.model.patterns;
    EXPECT_EQ(p.maxSteps.value[0], 0xFFF6) << "counts are not signed";
    EXPECT_EQ(p.execCounts.value[7], 0x7FFF);
    EXPECT_EQ(p.links.value[1], 1);
    for (std::size_t pattern = 0; pattern < 8; ++pattern) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(p.setValues[pattern].value[0], -10);
        EXPECT_EQ(p.setValues[pattern].value[7], 32767);
        EXPECT_EQ(p.times[pattern].value[0], 0xFFF6);
        EXPECT_TRUE(p.setValues[pattern].at.Known());
        EXPECT_TRUE(p.times[pattern].at.Known());
    }
}

TEST(PatternDecoder, TheRightPatternOfEachBlock) {
    AppState state;
    state.poll.bProgramRead = true;
    state.poll.RegValues[3] = 450;
    const PollBlock& pattern0 = RowOf(BlockId::ProgSetValues);  // the first row of set values
    // Adding 5 relies on the set value rows standing in pattern order at consecutive steps. The
    // row found must then carry index 5, and word 3 of the buffer becomes value 3 of that pattern.
    ASSERT_TRUE(DecodePatternBlock(PollBlockAt(pattern0.step + 5, {}), state));
    EXPECT_EQ(state.model.patterns.setValues[5].value[3], 450);
    // Neighbours are checked by their stamps: neither the pattern before nor the times of the same
    // pattern may be touched.
    EXPECT_FALSE(state.model.patterns.setValues[4].at.Known());
    EXPECT_FALSE(state.model.patterns.times[5].at.Known());
}

TEST(PatternDecoder, NothingIsTakenWithoutARead) {
    AppState state;
    state.poll.RegValues[0] = 7;
    // A fresh state has no program read under way, so even a proper program block is refused and
    // leaves no stamp.
    EXPECT_FALSE(DecodePatternBlock(RowOf(BlockId::ProgLinks), state));
    EXPECT_FALSE(state.model.patterns.links.at.Known());
    state.poll.bProgramRead = true;
    // With a read under way, a block that is not part of a program is still refused; the return
    // value tells the caller so.
    EXPECT_FALSE(DecodePatternBlock(RowOf(BlockId::LevelCodes), state));
}

}  // namespace
}  // namespace krv
