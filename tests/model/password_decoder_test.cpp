// The password decoder: each register of the password block into the model.
#include "model/password_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace krv {
namespace {

TEST(PasswordDecoder, EachRegisterIntoItsValueAndTheCodesEndThePass) {
    struct Case {
        BlockId id;
        uint16_t word;
        // Names the model field the register must reach, so each row is checked against its own
        // target.
        Stamped<int> PasswordValues::*member;
    };
    const Case cases[] = {
        {BlockId::PasswordLevelSelect, 3, &PasswordValues::levelSelect},
        {BlockId::PasswordCode, 4, &PasswordValues::changeState},
        {BlockId::UnlockLevel, 2, &PasswordValues::unlockLevel},
        {BlockId::UnlockPassword, 1, &PasswordValues::unlocked},
    };
    AppState state;
    // Switched on first so that both outcomes can be seen: the flag must survive the four single
    // registers and be cleared by the level codes.
    state.poll.bScanPassword = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(StepOf(c.id));
        // Each of these blocks is a single register, so the word goes into slot 0 and the rest of
        // the buffer does not matter.
        state.poll.RegValues[0] = c.word;
        DecodePasswordBlock(RowOf(c.id), state);
        const Stamped<int>& value = state.model.password.*(c.member);
        EXPECT_EQ(value.value, c.word);
        EXPECT_TRUE(value.at.Known());
        EXPECT_TRUE(state.poll.bScanPassword) << "only the level codes end the pass";
    }
    // 0 and 0xFFFF are among the codes to show that neither is treated as missing: 0xFFFF must
    // come out as 65535, not as -1.
    const std::vector<uint16_t> codes = {1111, 0, 3333, 0xFFFF, 5555, 6666, 7777, 8888};
    std::copy(codes.begin(), codes.end(), state.poll.RegValues.begin());
    DecodePasswordBlock(RowOf(BlockId::LevelCodes), state);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(state.model.password.levelCodes[i].value, codes[i]) << i;
        // The codes are kept twice, in the model and in the password state, and both count from 0,
        // unlike the per-channel arrays that count from 1.
        EXPECT_EQ(state.password.LevelCodes[i], codes[i]) << i;
    }
    EXPECT_FALSE(state.poll.bScanPassword);
}

TEST(PasswordDecoder, ABlockOfAnotherDecoderChangesNothing) {
    AppState state;
    state.poll.bScanPassword = true;
    // 1 is a word the unlock register would take, so a wrongly matched block would leave a stamp.
    state.poll.RegValues[0] = 1;
    DecodePasswordBlock(RowOf(BlockId::ChannelSwitches), state);
    DecodePasswordBlock(RowOf(BlockId::AccessLevel), state);
    EXPECT_FALSE(state.model.password.unlocked.at.Known());
    EXPECT_TRUE(state.poll.bScanPassword);
}

}  // namespace
}  // namespace krv
