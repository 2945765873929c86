// Pattern decoding: the blocks of a program read (poll steps 61..79, each taken once two reads agreed)
// into the controller model's pattern set. Blocks come in only for a read that was asked for; a stray
// one changes nothing. No window: the program transfer (patterns/program_transfer.h) copies a whole read
// into the editor's tables.
#pragma once

#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv {

// Decodes RegValues as the given pattern block; false when nothing was taken (no read asked for, or not
// a pattern block).
bool DecodePatternBlock(const PollBlock& block, AppState& state);

}  // namespace krv
