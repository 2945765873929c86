// Password decoding: the replies of the password block (poll steps 7..11) into the controller model
// (level select, state of a password change, unlock level and state, the level codes) and the level
// codes the dialog shows. The block's last step ends the password pass. No window: the password dialog
// (ui/screens/password_dialog.h) paints what it decoded.
#pragma once

#include "model/app_state.h"
#include "model/poll_blocks.h"

namespace krv {

// Decodes RegValues as the given block of the password block.
void DecodePasswordBlock(const PollBlock& block, AppState& state);

}  // namespace krv
