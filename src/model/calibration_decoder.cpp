#include "model/calibration_decoder.h"

#include "model/register_map.h"

namespace krv {

void DecodeCalibrationWord(const PollBlock& block, uint16_t word, AppState& state) {
    if (block.decoder != BlockDecoder::Calibration) return;
    CalibrationValues& cal = state.model.calibration;
    const Stamp at = state.model.BeginBlock(block);
    if (block.index >= 0 && block.index < static_cast<int>(cal.words.size()))
        cal.words[static_cast<std::size_t>(block.index)] = {word, at};
    if (block.reg == reg::kFunctionOptions) {
        cal.functionOptions = {word, at};
        state.tune.iFuncOptions = word;
    } else if (block.reg == reg::kCalibCommand) {
        cal.commandState = {word, at};
        if (!state.tune.bTuneCmdPending)
            state.poll.bScanCalib = false;
        else if (word > reg::kCalibCommandDone)
            state.tune.bTuneCmdPending = false;  // one more pass follows, then the block leaves the poll
    }
}

}  // namespace krv
