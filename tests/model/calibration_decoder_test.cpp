// The calibration decoder: each one-word reply into the model, and when the block leaves the poll.
#include "model/calibration_decoder.h"

#include <gtest/gtest.h>

#include "model/register_map.h"

namespace krv {
namespace {

const PollBlock& CalibrationRow(uint16_t reg) {
    // Calibration registers have one poll row each, from the block's first step up to kProgFirst,
    // so a row is found by its register and the tests need no step numbers.
    for (int step = StepOf(BlockId::Calibration); step < steps::kProgFirst; ++step)
        if (PollBlockAt(step, {}).reg == reg) return PollBlockAt(step, {});
    // ADD_FAILURE marks the test failed but goes on, which a function returning a value needs: the
    // ASSERT macros return without one. The first calibration row is then handed back so that the
    // caller still has a valid reference.
    ADD_FAILURE() << "no calibration row for register " << reg;
    return RowOf(BlockId::Calibration);
}

TEST(CalibrationDecoder, EachRegisterIntoItsRowOptionsAndCommandByName) {
    AppState state;
    DecodeCalibrationWord(CalibrationRow(0x4812), 0xFFF1, state);
    DecodeCalibrationWord(CalibrationRow(reg::kFunctionOptions), 5, state);
    const CalibrationValues& cal = state.model.calibration;
    // The row's index, not the register address, gives the place in words. 0xFFF1 must come back
    // unchanged as an unsigned word.
    EXPECT_EQ(cal.words[static_cast<std::size_t>(CalibrationRow(0x4812).index)].value, 0xFFF1);
    EXPECT_TRUE(cal.words[static_cast<std::size_t>(CalibrationRow(0x4812).index)].at.Known());
    EXPECT_EQ(cal.functionOptions.value, 5);
    EXPECT_EQ(state.tune.iFuncOptions, 5) << "the next box click starts from the controller's bits";
    // Decoding other registers must leave the command state unknown, so that it is not taken for a
    // state that was read.
    EXPECT_FALSE(cal.commandState.at.Known());
}

TEST(CalibrationDecoder, TheCommandRegisterEndsThePassUnlessACommandRuns) {
    struct Case {
        bool commandPending;
        uint16_t state;
        bool scanAfter;     // the calibration block stays in the poll
        bool pendingAfter;  // still waiting for the command's end
    };
    // With no command pending, any state ends the pass, as 0 and 99 show. With one pending, done +
    // 1 clears the flag but keeps the scan on, so the next read of this register finds nothing
    // pending and ends it.
    const Case cases[] = {
        {false, 0, false, false},
        {false, 99, false, false},
        {true, reg::kCalibCommandDone, true, true},       // not finished yet
        {true, reg::kCalibCommandDone + 1, true, false},  // finished: one more pass, then it leaves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.commandPending << " " << c.state);
        AppState state;
        state.poll.bScanCalib = true;
        state.tune.bTuneCmdPending = c.commandPending;
        DecodeCalibrationWord(CalibrationRow(reg::kCalibCommand), c.state, state);
        EXPECT_EQ(state.poll.bScanCalib, c.scanAfter);
        EXPECT_EQ(state.tune.bTuneCmdPending, c.pendingAfter);
        // The state is stored in the model in every case, whatever becomes of the two flags.
        EXPECT_EQ(state.model.calibration.commandState.value, c.state);
    }
    AppState state;
    state.poll.bScanCalib = true;
    DecodeCalibrationWord(CalibrationRow(0x4811), 1, state);
    EXPECT_TRUE(state.poll.bScanCalib) << "only the command register ends the pass";

    AppState other;
    other.poll.bScanCalib = true;
    // A row of another block must leave both the words and the scan flag alone, even though its
    // reply is also a single word.
    DecodeCalibrationWord(RowOf(BlockId::LevelCodes), 1, other);
    for (const auto& word : other.model.calibration.words)
        EXPECT_FALSE(word.at.Known()) << "a block of another decoder is not taken";
    EXPECT_TRUE(other.poll.bScanCalib);
}

}  // namespace
}  // namespace krv
