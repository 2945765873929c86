/*
 * Stores the replies of the password block, one block per call, in the model's password values
 * with that block's stamp. Blocks of another decoder return before anything is changed.
 */
#include "model/password_decoder.h"

namespace krv {

void DecodePasswordBlock(const PollBlock& block, AppState& state) {
    if (block.decoder != BlockDecoder::Password) return;
    const auto& w = state.poll.RegValues;
    PasswordValues& p = state.model.password;
    const Stamp at = state.model.BeginBlock(block);
    switch (block.id) {
        case BlockId::PasswordLevelSelect:
            p.levelSelect = {w[0], at};
            break;
        case BlockId::PasswordCode:
            p.changeState = {w[0], at};
            break;
        case BlockId::UnlockLevel:
            p.unlockLevel = {w[0], at};
            break;
        case BlockId::UnlockPassword:
            p.unlocked = {w[0], at};
            break;
        case BlockId::LevelCodes:
            // Each code goes to the model with its stamp and to the plain copy in state.password.
            // The loop runs to the size of the model's array, which must not exceed the eight
            // words requested.
            for (std::size_t i = 0; i < p.levelCodes.size(); ++i) {
                p.levelCodes[i] = {w[i], at};
                state.password.LevelCodes[i] = w[i];
            }
            // The block's last step: the password pass is over.
            state.poll.bScanPassword = false;
            break;
        default:
            break;
    }
}

}  // namespace krv
