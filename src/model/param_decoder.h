// Parameter decoding: the replies of the parameter block (poll steps 12..47) into the controller model
// (each channel's parameters, run state, control method, output modes and auto-tuning, and the channel
// switch-off mask) and into the per-channel state the handlers act on (run state, auto-tuning,
// switch-off mask, current-transformer alarms). The block's last step ends the parameter pass. No
// window: the parameter presenter (ui/screens/parameter_presenter.h) paints what it decoded.
#pragma once

#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv {

// Decodes RegValues as the given block of the parameter block; words beyond the controller's channels
// are kept too (the alarm blocks carry the second alarms of channels 1..4 in slots 5..8).
void DecodeParameterBlock(const PollBlock& block, AppState& state);

// Decimals of a parameter block's words (0 for a block of choices or a mask).
int ParameterDecimals(BlockId block);

// The word the model holds for a parameter block and channel or alarm slot 1..8, as its decoder last
// stored it (0 before any read); the channel switch-off mask for ChannelSwitches.
uint16_t ParameterWord(const ControllerModel& model, BlockId block, int slot);

}  // namespace krv
