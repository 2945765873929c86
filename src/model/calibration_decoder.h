// Calibration decoding: the one-word replies of the calibration block (poll steps 48..60) into the
// controller model (each register's word, the function options, the state of a factory command), and
// the end of the calibration pass: the block leaves the poll after its command register unless a factory
// command is still running, and one more pass follows the command's end. No window: the calibration
// dialog (calibration/calibration_dialog.h) paints what it decoded.
#pragma once

#include <cstdint>

#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv {

void DecodeCalibrationWord(const PollBlock& block, uint16_t word, AppState& state);

}  // namespace krv
