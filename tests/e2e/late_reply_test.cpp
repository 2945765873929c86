// A controller that answers one register late, once or every time: RTU just past the reply time-out,
// ASCII beyond the time-out and the pause after it. The link must stay in step with its requests: no
// reply decoded for a request it does not answer, back in step with the very next request, the window
// showing the controller's values, and an operator action afterwards writing the right word.
//
// The program's link, schedule, decoders and handlers run on the virtual-time rig against the
// simulated controller, which plays the late replies (its late-register fault).
#include <gtest/gtest.h>

#include <algorithm>

#include "model/colours.h"
#include "soak_rig_fixture.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int kRtu38400Even = 327;  // address 1, 8E1, 38400 baud, RTU
constexpr int kAscii38400 = 453;    // address 1, 7E1, 38400 baud, ASCII
// The channel switch-off mask the controller holds: channels 6 and 8 off.
constexpr uint16_t kSwitchMask = 0x00A0;

struct LateCase {
    const char* name;
    int settingsWord;
    uint16_t lateRegister;
    int lateMs;     // added to the controller's reply time
    int lateTimes;  // 0: every time
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

bool SameRequest(const Request& a, const Request& b) {
    return a.function == b.function && a.reg == b.reg && a.value == b.value;
}

// A reply decoded for a request is the controller's answer to it, or to an identical earlier request
// (the same registers, so the same fields): never another block's words.
void ExpectTheAnswerToItsOwnRequest(const SoakRig& rig, const Transaction& t) {
    for (int source : t.from) {
        const Transaction* s = rig.Find(source);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(SameRequest(s->request, t.request)) << "#" << t.id << " for " << std::hex << t.request.reg
                                                        << " decoded the reply to " << s->request.reg;
    }
}

class LateReply : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReply, TheLinkStaysInStepAndTheWindowShowsTheControllersValues) {
    const LateCase& c = GetParam();
    RigOptions options;
    options.settingsWord = c.settingsWord;
    options.faults.lateMs = c.lateMs;
    options.faults.lateRegister = c.lateRegister;
    options.faults.lateTimes = c.lateTimes;
    SoakRig rig(options);
    rig.sim->SetHolding(0x47F6, kSwitchMask);
    rig.PressConnect();
    ASSERT_TRUE(rig.state.link.bConnected);
    rig.RunFor(40 * kSecond);

    const auto& txns = rig.Transactions();
    const uint64_t late = rig.sim->Stats().late;
    if (c.lateTimes > 0)
        ASSERT_EQ(late, static_cast<uint64_t>(c.lateTimes));
    else
        ASSERT_GE(late, 5u) << "the register is read on every pass";
    // Back in step at once: of the requests answered on time, at most the first one after a late reply
    // is lost (the late reply is refused in its place, and the line left to fall quiet).
    int outOfStep = 0;
    int worst = 0;
    for (const Transaction& t : txns) {
        if (t.end == TxnEnd::Accepted) ExpectTheAnswerToItsOwnRequest(rig, t);
        if (t.faults.late || t.end == TxnEnd::Open) continue;
        const bool inStep = t.end == TxnEnd::Accepted && t.from == std::set<int>{t.id};
        outOfStep = inStep ? 0 : outOfStep + 1;
        worst = std::max(worst, outOfStep);
    }
    EXPECT_LE(worst, 1) << "requests answered on time in a row that still lost their reply";

    // Every step of the pass was read and the whole parameter block decoded at least once.
    for (uint16_t reg : {0x4700, 0x4708, 0x4770, 0x4778, 0x4630, 0x4826, 0x4644, 0x47D8, 0x1998, 0x47F6}) {
        // The parameter block is read once after connect: a late register of it stays unread.
        if (reg == c.lateRegister) continue;
        EXPECT_FALSE(rig.MatchedValuesSince(reg, 0).empty()) << std::hex << reg;
    }
    // The switch panels show the controller's mask.
    for (int ch = 1; ch <= 8; ++ch) {
        const bool off = (kSwitchMask >> (ch - 1)) & 1;
        EXPECT_EQ(rig.main.Find(QStringLiteral("Ch%1EnPL").arg(ch))->background,
                  off ? colour::kGray : colour::kGreen)
            << "channel " << ch;
    }

    // The operator switches channel 1 off: the word written is the controller's mask with channel 1's
    // bit added, nothing else.
    const int64_t t0 = rig.Now();
    rig.ClickChannelSwitch(1);
    ASSERT_TRUE(rig.state.writes.Pending());
    EXPECT_EQ(test::WriteReg(rig.state.writes), 0x10F6);
    EXPECT_EQ(test::WriteValue(rig.state.writes), kSwitchMask | 1);
    ASSERT_TRUE(rig.RunFor(20 * kSecond, [&] { return !rig.state.writes.Pending(); }));
    const Transaction* write = rig.LastWrite(0x10F6, kSwitchMask | 1, t0);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->end, TxnEnd::Accepted);
    EXPECT_EQ(rig.sim->Holding(0x47F6), kSwitchMask | 1);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, LateReply,
    ::testing::Values(
        // The event settings (0x1998, eight registers) 35 ms after the RTU time-out of 55 ms.
        LateCase{"RtuOnceJustPastTheTimeOut", kRtu38400Even, 0x1998, 90, 1},
        // The set values (0x4708, read on every pass) each time.
        LateCase{"RtuEveryTimeJustPastTheTimeOut", kRtu38400Even, 0x4708, 90, 0},
        // The access level (0x4644, one register) half a second after the time-out and the pause.
        LateCase{"AsciiOnceBeyondTheTimeOutAndPause", kAscii38400, 0x4644, 3500, 1},
        LateCase{"AsciiEveryTimeBeyondTheTimeOutAndPause", kAscii38400, 0x4644, 3500, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A controller, or a serial server across a slow network, that answers every request later than the
// RTU time-out and the quiet after it. Its replies must never be taken for the next request's answer;
// once its first answer has shown how slow it is, it is read as well as a prompt one.
TEST(SlowController, EveryReplyAnswersItsOwnRequestAndThePollGoesOn) {
    for (int turnaround : {60, 130, 200, 1500}) {
        SCOPED_TRACE(turnaround);
        RigOptions options;
        options.settingsWord = kRtu38400Even;
        options.turnaroundMs = turnaround;
        SoakRig rig(options);
        rig.PressConnect();
        ASSERT_TRUE(rig.state.link.bConnected);
        rig.RunFor(60 * kSecond);
        long accepted = 0;
        long ended = 0;
        for (const Transaction& t : rig.Transactions()) {
            if (t.end == TxnEnd::Open) continue;
            ++ended;
            if (t.end != TxnEnd::Accepted) continue;
            ++accepted;
            ExpectTheAnswerToItsOwnRequest(rig, t);
        }
        EXPECT_EQ(accepted, ended) << "every request answered in time";
        EXPECT_GE(accepted, 60 * kSecond / (turnaround + 20) / 2);
        for (uint16_t reg : {0x4700, 0x4708, 0x4770, 0x4778, 0x4644})
            EXPECT_FALSE(rig.MatchedValuesSince(reg, 0).empty()) << std::hex << reg;
    }
}

// A calibration write whose acknowledgement comes too late: the controller takes the unlock code for
// the very next request only, so the write goes again behind a new unlock code, and is not reported
// refused while the controller holds the value.
TEST(LateCalibrationReply, TheWriteGoesAgainBehindTheUnlockCode) {
    for (int settings : {kAscii38400, kRtu38400Even}) {
        SCOPED_TRACE(settings);
        RigOptions options;
        options.settingsWord = settings;
        options.faults.lateRegister = 0x4811;  // TC_A offset
        options.faults.lateMs = settings == kAscii38400 ? 2500 : 3000;
        options.faults.lateTimes = 2;  // its read in the first pass, then the write's echo
        SoakRig rig(options);
        ASSERT_TRUE(rig.simOptions.codes.unlock.has_value());
        rig.state.codes.UnlockCode = *rig.simOptions.codes.unlock;
        rig.PressConnect();
        rig.RunFor(8 * kSecond);
        ASSERT_EQ(rig.sim->Stats().late, 1u) << "the first pass read the register, late";
        const int64_t t0 = rig.Now();
        rig.state.writes.QueueWrite(WriteRequest::Calibration(0x4811, 12));
        ASSERT_TRUE(rig.RunFor(20 * kSecond, [&] { return !rig.state.writes.Pending(); }));
        ASSERT_EQ(rig.sim->Stats().late, 2u) << "the write's first echo came late";
        EXPECT_EQ(rig.sim->Holding(0x4811), 12);
        std::vector<uint16_t> writes;
        for (const Transaction& t : rig.Transactions()) {
            if (t.sentMs < t0 || t.request.function != 6) continue;
            writes.push_back(t.request.reg);
            EXPECT_NE(t.function, 0x86) << "refused: " << std::hex << t.request.reg;
        }
        EXPECT_EQ(writes, (std::vector<uint16_t>{0x47F1, 0x4811, 0x47F1, 0x4811}));
        const Transaction* last = rig.LastWrite(0x4811, 12, t0);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->end, TxnEnd::Accepted);
    }
}

}  // namespace
}  // namespace krv::test
