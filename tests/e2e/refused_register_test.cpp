// A controller that refuses one register on every read (an option it lacks, such as the CT currents):
// the exception answers that step only. The poll goes on with the next step, every other step is
// still read in every pass that includes it, every pass ends, the parameter block is read after
// connect, and the diagnostics name the refused register.
//
// The program's link, schedule and decoders run on the virtual-time rig against the simulated
// controller, whose only fault is the exception for that register.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "soak_rig_fixture.h"

namespace krv::test {
namespace {

constexpr int64_t kSecond = 1000;

struct Refused {
    uint16_t reg;
    const char* diagnostic;  // what the diagnostic line says of it
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << std::hex << r.reg;
}

// Every read of the schedule at access level 0 with eight channels: the live block with all its
// variants, the parameter block and the calibration block.
const std::set<int> kLive = {0x4700, 0x4708, 0x4610, 0x4600, 0x4770, 0x4778, 0x4630,
                             0x4826, 0x481E, 0x4618, 0x10F0, 0x4608, 0x4644};
const std::set<int> kParameters = {0x47D8, 0x47B8, 0x47A8, 0x47B0, 0x47A0, 0x4710, 0x4718, 0x4720, 0x4728,
                                   0x4730, 0x4738, 0x4740, 0x4748, 0x47C8, 0x47D0, 0x4880, 0x4888, 0x4758,
                                   0x4750, 0x4760, 0x4768, 0x4620, 0x4628, 0x47C0, 0x4780, 0x4788, 0x4890,
                                   0x4770, 0x4778, 0x47E0, 0x4708, 0x4790, 0x4798, 0x47E8, 0x1998, 0x47F6};
const std::set<int> kCalibration = {0x4811, 0x4812, 0x4814, 0x4815, 0x480A, 0x480B, 0x4817,
                                    0x4818, 0x4819, 0x481A, 0x4821, 0x4824, 0x4808};

class RefusedRegister : public ::testing::TestWithParam<Refused> {};

class PassCount : public ModelListener {
public:
    void OnLivePass(const ControllerModel&) override { ++passes; }
    long passes = 0;
};

TEST_P(RefusedRegister, ThePollGoesOnAndEveryOtherStepIsRead) {
    const Refused& r = GetParam();
    for (const int word : {453, 327}) {  // ASCII 7E1 and RTU 8E1, 38400 baud
        SCOPED_TRACE(word == 453 ? "ASCII" : "RTU");
        RigOptions options;
        options.settingsWord = word;
        options.faults.exceptionRegister = r.reg;
        options.faults.exceptionCode = 2;
        SoakRig rig(options);
        PassCount count;
        rig.state.model.AddListener(&count);
        rig.PressConnect();
        ASSERT_TRUE(rig.state.link.bConnected);
        rig.RunFor(20 * kSecond);

        // The first pass reads the parameter and calibration blocks through; the refused step alone
        // goes undecoded.
        std::set<int> read;
        std::map<int, long> sinceFirstPass;
        long measuredValueReads = 0;
        int64_t firstPassEnd = -1;
        for (const Transaction& t : rig.Transactions()) {
            ASSERT_EQ(t.request.function, 3);
            read.insert(t.request.reg);
            if (t.request.reg == 0x4700) ++measuredValueReads;
            if (firstPassEnd < 0 && t.request.reg == 0x4808) firstPassEnd = t.sentMs;
            if (firstPassEnd >= 0 && t.sentMs > firstPassEnd) ++sinceFirstPass[t.request.reg];
            if (t.end == TxnEnd::Open) continue;  // the one still out when the run ended
            const bool refused = t.request.reg <= r.reg && r.reg < t.request.reg + t.request.value;
            EXPECT_EQ(t.end, TxnEnd::Accepted) << std::hex << t.request.reg;
            EXPECT_EQ(t.outcome, refused ? modbus::ReplyOutcome::Exception : modbus::ReplyOutcome::Accepted)
                << std::hex << t.request.reg;
        }
        ASSERT_GT(firstPassEnd, 0) << "the calibration block's end was never read";
        for (const std::set<int>* block : {&kLive, &kParameters, &kCalibration})
            for (int reg : *block)
                EXPECT_TRUE(read.count(reg)) << std::hex << reg << " never read";
        for (uint16_t reg : {0x47D8, 0x4750, 0x47F6, 0x4808}) {
            if (reg == r.reg) continue;
            EXPECT_FALSE(rig.MatchedValuesSince(reg, 0).empty()) << std::hex << reg << " never decoded";
        }
        // Afterwards the passes are the live block, each step in every pass: step 0 as often as the
        // access level (step 6), and the variants of steps 1, 4 and 5 taking their turns. A block
        // that never ends would show here as parameter reads in every pass.
        const long passes = sinceFirstPass[0x4700];
        EXPECT_GT(passes, 50);
        EXPECT_NEAR(sinceFirstPass[0x4644], passes, 1);
        EXPECT_NEAR(sinceFirstPass[0x4826], passes / 2, 2) << "alternate passes";
        for (int variant : {0x4610, 0x4600, 0x4618, 0x10F0, 0x4608})
            EXPECT_NEAR(sinceFirstPass[variant], passes / 6, 2) << std::hex << variant;
        EXPECT_LE(sinceFirstPass[0x47D8], 1) << "the parameter block keeps coming round";
        // Every pass ends, and is recorded, though its last block (the access level) may be refused.
        rig.state.model.RemoveListener(&count);
        EXPECT_NEAR(count.passes, measuredValueReads, 1) << "live passes ended";

        EXPECT_EQ(rig.state.link.LastRefusal, QString::fromLatin1(r.diagnostic));
        EXPECT_EQ(rig.state.link.iLinkHealth, 0) << "an exception is an answer: the lamp stays green";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registers, RefusedRegister,
    ::testing::Values(Refused{0x4826, "Exception 02 to read 4826 x4"},   // CT currents, alternate step 4
                      Refused{0x4730, "Exception 02 to read 4730 x8"},   // TI, parameter step 21
                      Refused{0x4644, "Exception 02 to read 4644 x1"},   // access level, step 6
                      Refused{0x481E, "Exception 02 to read 481E x1"},   // change indicator, main step 5
                      Refused{0x4618, "Exception 02 to read 4618 x8"},   // running step, alternate step 5
                      Refused{0x47F6, "Exception 02 to read 47F6 x1"},   // last parameter step
                      Refused{0x4808, "Exception 02 to read 4808 x1"}),  // last calibration step
    [](const auto& info) { return "Reg" + QString::number(info.param.reg, 16).toUpper().toStdString(); });

}  // namespace
}  // namespace krv::test
