// Live status decoding: the replies of the live block (poll steps 0..6) into the controller model
// (measured and set values, output levels, lamps, heater currents, temperature unit, program progress,
// access level) and the poll flags they raise. It finds the controller's channel layout from the
// measured values' status codes, keeps the main/alternate pass rotation going and follows the access
// level. No window: the live presenter (ui/live_presenter.h) paints what it decoded.
#pragma once

#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv {

// Decodes RegValues as the given block of the live block. The block is the one requested, so the
// variant of a rotating step is known without looking at the pass flags.
void DecodeLiveBlock(const PollBlock& block, AppState& state);

// Applies a layout found in an earlier reply to the channel count: the request of the reply being
// decoded already asked for the old number of channels. Returns the number of lamps per channel (5 in
// the four- and three-channel layouts, which have a second alarm lamp).
int ApplyChannelCount(AppState& state);

}  // namespace krv
