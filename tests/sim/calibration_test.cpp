// Calibration and factory registers: the unlock code, adjustments, restore and resets.
#include <gtest/gtest.h>

#include "sim/comm_settings.h"
#include "sim_bench.h"

namespace {

using simtest::Bench;

// Has to equal the unlock code the bench's controller holds: 0x47F1 answers this value with 0 and
// kUnlock + 1 with 3.
constexpr uint16_t kUnlock = 0x5A5A;

// Sends the unlock code and the write back to back, since a request between them would close the
// lock again. Returns the second write's result, 0 when taken and 3 when refused. The unlock is
// checked with EXPECT_EQ because the ASSERT macros work only in functions returning void.
int Unlocked(Bench& bench, uint16_t reg, uint16_t value) {
    const int unlock = bench.Write(0x47F1, kUnlock);
    EXPECT_EQ(unlock, 0);
    return bench.Write(reg, value);
}

TEST(Calibration, WritesNeedTheUnlockCodeRightBefore) {
    const uint16_t registers[] = {0x4811, 0x4812, 0x4814, 0x4815, 0x480A, 0x480B, 0x4817,
                                  0x4818, 0x4819, 0x481A, 0x4821, 0x4824, 0x4808};
    for (uint16_t reg : registers) {
        Bench bench;
        // 0x4824 holds option bits, and 7 contains 0x6, a combination it refuses even when
        // unlocked. 0x4808 takes command numbers, of which 9 is a valid one.
        const uint16_t value = reg == 0x4808 ? 9 : reg == 0x4824 ? 1 : 7;
        EXPECT_EQ(bench.Write(reg, value), 3) << std::hex << reg;
        EXPECT_EQ(Unlocked(bench, reg, value), 0) << std::hex << reg;
        EXPECT_EQ(bench.Read1(reg), value) << std::hex << reg;
        EXPECT_EQ(bench.Write(reg, value), 3) << "the unlock opened one write only, " << std::hex << reg;
    }
}

TEST(Calibration, UnlockCodeMustBeRightAndComeImmediatelyBefore) {
    Bench bench;
    // A wrong code is refused and opens nothing, so the write after it fails too.
    EXPECT_EQ(bench.Write(0x47F1, kUnlock + 1), 3);
    EXPECT_EQ(bench.Write(0x4811, 5), 3);
    ASSERT_EQ(bench.Write(0x47F1, kUnlock), 0);
    bench.Read1(0x4700);  // any other request in between closes it again
    EXPECT_EQ(bench.Write(0x4811, 5), 3);
    // Ordinary writes after the unlock code go through as well.
    EXPECT_EQ(Unlocked(bench, 0x1008, 600), 0);
    EXPECT_EQ(bench.Read1(0x4708), 600);
}

TEST(Calibration, AdjustmentCommandReportsDoneAbove16) {
    krvsim::Options options = simtest::TestOptions();
    options.adjustMs = 3000;
    Bench bench(options);
    ASSERT_EQ(Unlocked(bench, 0x4808, 9), 0);  // TC_A offset adjustment
    EXPECT_EQ(bench.Read1(0x4808), 9);         // one second after the command
    bench.Run(1.0);
    // 25 is the command 9 plus 16, the mark that adjustMs has passed. Requests take time as well:
    // by the times noted here, the two reads account for one second each and Run for the third.
    EXPECT_EQ(bench.Read1(0x4808), 25);  // three seconds after
    EXPECT_EQ(bench.Read1(0x4811), 3);
    EXPECT_EQ(Unlocked(bench, 0x4808, 11), 3);  // not an adjustment command
}

TEST(Calibration, FunctionOptionsRefuseEventInputWithHeaterCurrent) {
    Bench bench;
    // The unlock was accepted, so the 3 is about the value: 0x6 sets bits 1 and 2 together and
    // 0x10 sets bit 4, while 0x9, with bits 0 and 3, is taken.
    EXPECT_EQ(Unlocked(bench, 0x4824, 0x6), 3);
    EXPECT_EQ(Unlocked(bench, 0x4824, 0x10), 3);
    EXPECT_EQ(Unlocked(bench, 0x4824, 0x9), 0);
    EXPECT_EQ(bench.Read1(0x4824), 0x9);
}

TEST(Calibration, ClearAdjustCodeResetsTheAdjustments) {
    Bench bench;
    ASSERT_EQ(Unlocked(bench, 0x4812, 0xFFF1), 0);
    ASSERT_EQ(Unlocked(bench, 0x4821, 0x1A00), 0);
    EXPECT_EQ(Unlocked(bench, 0x4809, 0x1111), 3);
    ASSERT_EQ(Unlocked(bench, 0x4809, 0x4321), 0);
    EXPECT_EQ(bench.Read1(0x4812), 0);
    EXPECT_EQ(bench.Read1(0x4821), 0x1A00);  // the output inversion is no adjustment
}

TEST(Calibration, FactoryRestoreAcknowledgesThenReturnsToFactorySettings) {
    krvsim::Options options = simtest::TestOptions();
    options.settingsWord = krvsim::CommSettings::Compose(3, 8, 9600, krvsim::Parity::None, true, 1);
    Bench bench(options);
    // Both registers are moved off their factory values, 300 and 0, so that the restore has
    // something to undo.
    ASSERT_EQ(bench.Write(0x1028, 150), 0);
    ASSERT_EQ(bench.Write(0x4669, 5), 0);
    ASSERT_EQ(bench.Write(0x47F1, kUnlock), 0);
    EXPECT_EQ(bench.Write(0x47F2, 0x3333), 3);  // an unknown code
    // The refused code used up the place right after the unlock, so the lock must be opened again.
    ASSERT_EQ(bench.Write(0x47F1, kUnlock), 0);
    EXPECT_EQ(bench.Write(0x47F2, 0x1234), 0);  // acknowledged at address 3 in RTU
    EXPECT_EQ(bench.sim.Settings().Word(), 453);
    EXPECT_EQ(bench.Read1(0x4728), 300);
    EXPECT_EQ(bench.Read1(0x4669), 0);
    EXPECT_EQ(bench.Read1(0x481E), 1);
}

TEST(Calibration, PasswordResetCodeRestoresTheLevelCodes) {
    Bench bench;
    ASSERT_EQ(bench.Write(0x4642, 1), 0);
    ASSERT_EQ(bench.Write(0x4643, 1111), 0);
    // The new code 4242 goes in twice, with 0x4640 set to 0 before each entry.
    ASSERT_EQ(bench.Write(0x4640, 0), 0);
    ASSERT_EQ(bench.Write(0x4641, 4242), 0);
    ASSERT_EQ(bench.Write(0x4640, 0), 0);
    ASSERT_EQ(bench.Write(0x4641, 4242), 0);
    EXPECT_EQ(bench.Read1(0x4645), 4242);
    ASSERT_EQ(Unlocked(bench, 0x47F2, 0x5678), 0);
    EXPECT_EQ(bench.Read1(0x4643), 0);  // the lock is shut
    ASSERT_EQ(bench.Write(0x4642, 1), 0);
    ASSERT_EQ(bench.Write(0x4643, 1111), 0);
    EXPECT_EQ(bench.Read1(0x4645), 1111);
}

TEST(Calibration, PowerResetGoesSilentThenComesBackShut) {
    krvsim::Options options = simtest::TestOptions();
    options.powerResetMs = 2500;
    options.startAccessLevel = 3;
    Bench bench(options);
    ASSERT_EQ(bench.Write(0x4642, 1), 0);
    ASSERT_EQ(bench.Write(0x4643, 1111), 0);
    // 0x4644 reads 0 while the level is open, so the 3 found after the reset comes from
    // startAccessLevel.
    ASSERT_EQ(bench.Read1(0x4644), 0);
    EXPECT_EQ(Unlocked(bench, 0x481F, 2), 3);
    EXPECT_EQ(Unlocked(bench, 0x481F, 1), 0);  // acknowledged before it goes
    // At one second a request, these two fall inside the 2500 ms of silence and the next read
    // after it. Another request here would upset the count of 2.
    EXPECT_FALSE(bench.Ask(simtest::ReadAdu(1, 0x47F1, 1)));
    EXPECT_FALSE(bench.Ask(simtest::ReadAdu(1, 0x47F1, 1)));
    EXPECT_EQ(bench.sim.Stats().whileResetting, 2u);
    EXPECT_EQ(bench.Read1(0x47F1), 0x0190);
    EXPECT_EQ(bench.Read1(0x4643), 0);
    EXPECT_EQ(bench.Read1(0x4644), 3);
    EXPECT_EQ(bench.Read1(0x4728), 300);  // parameters survive
}

}  // namespace
