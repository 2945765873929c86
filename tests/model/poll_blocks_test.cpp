// The rotating steps of the live block: which register each pass reads, and what the row says it holds.
#include "model/poll_blocks.h"

#include <gtest/gtest.h>

namespace krv::test {
namespace {

struct Rotation {
    const char* name;
    // In order: whether this is an alternate pass, which alternate it is, and the access level. At
    // step 5 the level decides: {true, 1, 0} reads the temperature unit, {true, 1, 2} the set
    // values.
    PassKey pass;
    int step;
    uint16_t reg;
    int count;  // with six channels present
    BlockId holds;
};

TEST(PollBlocks, EachPassVariantReadsItsOwnBlock) {
    // The register alone does not tell what the words mean: 0x4708 at step 1 holds set values in
    // the main pass but program set values in alternate 1. The block id makes the difference, so
    // both are checked.
    const Rotation cases[] = {
        {"main set values", {false, 0, 0}, 1, 0x4708, 6, BlockId::SetValues},
        {"alternate 0 pattern", {true, 0, 0}, 1, 0x4610, 6, BlockId::RunPatterns},
        {"alternate 1 program set value", {true, 1, 0}, 1, 0x4708, 6, BlockId::ProgramSetValues},
        {"alternate 2 seconds", {true, 2, 0}, 1, 0x4600, 6, BlockId::RemainSeconds},
        {"main lamps", {false, 0, 0}, 4, 0x4630, 6, BlockId::LampStatus},
        {"alternate heater currents", {true, 1, 3}, 4, 0x4826, 4, BlockId::HeaterCurrents},
        {"main change indicator", {false, 0, 0}, 5, 0x481E, 1, BlockId::ChangeIndicator},
        {"alternate 0 step", {true, 0, 2}, 5, 0x4618, 6, BlockId::RunSteps},
        {"alternate 1 unit at level 0", {true, 1, 0}, 5, 0x10F0, 1, BlockId::TemperatureUnit},
        {"alternate 1 set values above level 0", {true, 1, 2}, 5, 0x4708, 6, BlockId::SetValuesAgain},
        {"alternate 2 minutes", {true, 2, 1}, 5, 0x4608, 6, BlockId::RemainMinutes},
        {"access level in every pass", {true, 2, 1}, 6, 0x4644, 1, BlockId::AccessLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PollBlock& b = PollBlockAt(c.step, c.pass);
        EXPECT_EQ(b.reg, c.reg);
        // The count depends on the row: with six channels a per-channel block asks for 6 and a
        // single register for 1, while heater currents stop at 4.
        EXPECT_EQ(RequestCount(b, 6), c.count);
        EXPECT_EQ(b.id, c.holds);
        EXPECT_EQ(b.decoder, BlockDecoder::Live);
    }
}

TEST(PollBlocks, PatternBlocksCarryTheirPatternAndStepsOutsideTheTableReadTheVersion) {
    // Step 66 is pattern 2, so pattern 0 stands at step 64. Its register fits eight words a
    // pattern: 0x2010 is 2 * 8 = 16 past 0x2000.
    const PollBlock& sv = PollBlockAt(66, {});
    EXPECT_EQ(sv.id, BlockId::ProgSetValues);
    EXPECT_EQ(sv.index, 2);
    EXPECT_EQ(sv.reg, 0x2010);
    const PollBlock& time = PollBlockAt(79, {});
    EXPECT_EQ(time.id, BlockId::ProgTimes);
    EXPECT_EQ(time.index, 7);
    EXPECT_EQ(time.reg, 0x20B8);
    // Steps past the end and below zero both give the version row, so callers get a usable
    // reference for them and not a read outside the table.
    EXPECT_EQ(PollBlockAt(81, {}).id, BlockId::FirmwareVersion);
    EXPECT_EQ(PollBlockAt(-1, {}).reg, 0x47F1);
    // The access-level rules of the schedule jump to these steps.
    EXPECT_EQ(StepOf(BlockId::SetValueEdits), 42);
    EXPECT_EQ(StepOf(BlockId::AutoTuning), 41);
}

}  // namespace
}  // namespace krv::test
