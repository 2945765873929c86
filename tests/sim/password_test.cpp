// The lock, the access level and the eight password levels.
#include <gtest/gtest.h>

#include "sim_bench.h"

namespace {

using simtest::Bench;

krvsim::Options StartingAt(int level) {
    krvsim::Options options = simtest::TestOptions();
    options.startAccessLevel = level;
    return options;
}

// The level goes first, since the code is judged against the level last written. ASSERT in a
// helper leaves just the helper, so a failed write here marks the test as failed but lets it run
// on.
void Unlock(Bench& bench, uint16_t level, uint16_t code) {
    ASSERT_EQ(bench.Write(0x4642, level), 0);
    ASSERT_EQ(bench.Write(0x4643, code), 0);  // a wrong code is acknowledged too: the lock tells
}

TEST(Password, RightCodeOpensTheLockAndGrantsItsLevel) {
    Bench bench(StartingAt(4));
    EXPECT_EQ(bench.Read1(0x4644), 4);
    EXPECT_EQ(bench.Read1(0x4643), 0);
    EXPECT_EQ(bench.Read(0x4645, 8), std::vector<uint16_t>(8, 0));  // hidden while shut

    // The access level becomes one less than the password level: level 3 with its code 3333 gives
    // 2 in 0x4644. Reading 0x4643 gives the state of the lock, 1 open and 0 shut, not the code
    // written there.
    Unlock(bench, 3, 3333);
    EXPECT_EQ(bench.Read1(0x4643), 1);
    EXPECT_EQ(bench.Read1(0x4644), 2);
    EXPECT_EQ(bench.Read1(0x4642), 3);
    EXPECT_EQ(bench.Read(0x4645, 8), (std::vector<uint16_t>{1111, 2222, 3333, 4444, 5555, 6666, 7777, 8888}));

    Unlock(bench, 1, 1112);  // a wrong code shuts it and leaves the level
    EXPECT_EQ(bench.Read1(0x4643), 0);
    EXPECT_EQ(bench.Read1(0x4644), 2);
    EXPECT_EQ(bench.Write(0x4642, 9), 3);
    EXPECT_EQ(bench.Write(0x4643, 10000), 3);
}

TEST(Password, LevelWithoutCodeCannotBeUnlocked) {
    krvsim::Options options = StartingAt(4);
    // The array counts from 0, so index 4 is level 5. Code 0 stands for no code: entering 0 equals
    // the stored number, yet the lock must stay shut.
    options.codes.levelCodes[4] = 0;
    Bench bench(options);
    Unlock(bench, 5, 0);
    EXPECT_EQ(bench.Read1(0x4643), 0);
}

TEST(Password, ChangeOfACodeAsksForConfirmation) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> entries;  // (level index, code)
        std::vector<uint16_t> states;                        // 0x4641 after each entry
        uint16_t level3Code;
    };
    // State 2 asks for the code again, 3 means changed, 4 rejected. After a rejection the next
    // entry counts as a first one, so 55 must come twice. Index 2 is level 3, whose code is read
    // at 0x4645 + 2 = 0x4647.
    const Case cases[] = {
        {"confirmed", {{2, 4321}, {2, 4321}}, {2, 3}, 4321},
        {"other code", {{2, 4321}, {2, 4322}}, {2, 4}, 3333},
        {"other level", {{2, 4321}, {0, 4321}}, {2, 4}, 3333},
        {"again after a rejection", {{2, 4321}, {2, 1}, {2, 55}, {2, 55}}, {2, 4, 2, 3}, 55},
    };
    for (const auto& c : cases) {
        Bench bench;
        Unlock(bench, 1, 1111);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            ASSERT_EQ(bench.Write(0x4640, c.entries[i].first), 0) << c.name;
            ASSERT_EQ(bench.Write(0x4641, c.entries[i].second), 0) << c.name;
            EXPECT_EQ(bench.Read1(0x4641), c.states[i]) << c.name << " entry " << i;
        }
        EXPECT_EQ(bench.Read1(0x4647), c.level3Code) << c.name;
    }
}

TEST(Password, CodesCannotBeChangedWhileShut) {
    Bench bench;
    EXPECT_EQ(bench.Write(0x4640, 0), 3);
    EXPECT_EQ(bench.Write(0x4641, 1234), 3);
    Unlock(bench, 1, 1111);
    EXPECT_EQ(bench.Write(0x4640, 8), 3);
    EXPECT_EQ(bench.Write(0x4641, 10000), 3);
}

}  // namespace
