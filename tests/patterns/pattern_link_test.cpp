// The pattern transfers riding on the real link and poll schedule, over the fake port, against a
// small controller memory kept here: uploaded words land where the controller's read blocks find them.
#include <gtest/gtest.h>

#include <map>

#include "link/poll_schedule.h"
#include "link/schedule_hooks.h"
#include "link/serial_link.h"
#include "patterns/pattern_grid.h"
#include "patterns/program_transfer.h"
#include "support/fake_serial_port.h"
#include "support/fake_timer.h"
#include "support/link_fixture.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv {
namespace {

using test::Frame;
using test::ParseRequest;
using test::Request;

// What the schedule hands to the pattern side.
class PatternHooks : public ScheduleHooks {
public:
    explicit PatternHooks(ProgramTransfer& transfer) : transfer_(transfer) {}
    void DecodeProgReply(int step) override { transfer_.DecodeProgReply(step); }
    void ProgramBlockRefused(int step) override { transfer_.ProgramBlockRefused(step); }
    void ProgramPassEnded() override { transfer_.ProgramPassEnded(); }
    void UploadProgress(int percent) override { transfer_.UploadProgress(percent); }
    void UploadEnded(UploadEnd how) override { transfer_.UploadEnded(how); }
    void ConnectionStarting() override { transfer_.ConnectionStarting(); }

private:
    ProgramTransfer& transfer_;
};

// The controller's pattern registers: last steps, counts and links are read where they are written;
// a pattern's written block (set value, time, set value, time, ...) is read from two blocks.
class PatternMemory {
public:
    void Write(int reg, uint16_t value) {
        if (reg >= 0x4668 && reg < 0x4680) {
            words_[reg] = value;
        } else if (reg >= 0x4680 && reg <= 0x46FF) {
            const int k = reg - 0x4680;
            const int p = k / 16;
            const int s = (k % 16) / 2;
            words_[(k % 2 == 0 ? 0x2000 : 0x2080) + 8 * p + s] = value;
        }
    }
    uint16_t Read(int reg) const {
        const auto it = words_.find(reg);
        return it == words_.end() ? 0 : it->second;
    }

private:
    std::map<int, uint16_t> words_;
};

class PatternLinkTest : public ::testing::Test {
protected:
    PatternLinkTest()
        : transfer(state, prog, prompts),
          hooks(transfer),
          link(state, port, main, prompts, timer1, timer2),
          schedule(state, link, main, hooks) {
        link.SetSchedule(&schedule);
        link.SetHooks(&hooks);
        main["ComBaudrate"].selected = 4;
        main["ComDataLen"].selected = 0;
        main["ComParity"].selected = 1;
        main["ComStopBit"].selected = 0;
        main["ComProtocol"].checked = false;  // RTU: a lost reply ends with the reply timer
        main["ComAddr"].spin = 1;
        std::array<bool, 21> present{};
        present[3] = true;
        link.FillPortList(present);
        link.StartBtClick();
        link.Timer1Timer();
    }

    Request Last() const { return ParseRequest(port.puts.back(), false); }
    // Answers the request on the line from the controller memory.
    void Answer() {
        const Request r = Last();
        if (r.function == 6) {
            memory.Write(r.reg, static_cast<uint16_t>(r.value));
            port.Deliver(
                Frame({r.address, 6, r.reg >> 8, r.reg & 0xFF, r.value >> 8, r.value & 0xFF}, false));
            return;
        }
        std::vector<int> bytes = {r.address, 3, r.value * 2};
        for (int i = 0; i < r.value; ++i) {
            const uint16_t w = memory.Read(r.reg + i);
            bytes.push_back(w >> 8);
            bytes.push_back(w & 0xFF);
        }
        port.Deliver(Frame(bytes, false));
    }
    int CountReads(int reg) const {
        int n = 0;
        for (const auto& put : port.puts) {
            const Request r = ParseRequest(put, false);
            if (r.function == 3 && r.reg == reg) ++n;
        }
        return n;
    }

    AppState state;
    test::RecordFields prog;
    test::RecordFields main;
    test::RecordPrompts prompts;
    ProgramTransfer transfer;
    PatternHooks hooks;
    test::FakeSerialPort port;
    test::FakeTimer timer1, timer2;
    SerialLink link;
    PollSchedule schedule;
    PatternMemory memory;
};

TEST_F(PatternLinkTest, UploadThenReadBackWithALostReply) {
    PatternState& ps = state.patterns;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = 7 - p;
        ps.ProgExecCount[p] = p * 3;
        ps.ProgLink[p] = (p + 3) % 10;
        for (int s = 0; s < 8; ++s) {
            ps.ProgSV[p][s] = (p - 4) * 250 + s;  // negative for the first patterns
            ps.ProgTime[p][s] = 60 * p + s;
        }
    }
    const PatternState sent = ps;

    transfer.WrBtClick();
    std::vector<int> registers;
    for (int i = 0; i < 400 && test::ProgramUpload(state.writes); ++i) {
        if (Last().function == 6) registers.push_back(Last().reg);
        Answer();
    }
    ASSERT_FALSE(test::ProgramUpload(state.writes));
    ASSERT_EQ(registers.size(), 152u);
    EXPECT_EQ(registers.front(), 0x4668);
    EXPECT_EQ(registers.back(), 0x46FF);
    EXPECT_FALSE(prog["UpLoadBarP"].visible);
    EXPECT_TRUE(prompts.log.empty());

    ps = PatternState{};
    transfer.ReadSBtClick();
    bool lost = false;
    for (int i = 0; i < 400 && state.poll.bProgramRead; ++i) {
        if (!lost && Last().function == 3 && Last().reg == 0x2010) {
            lost = true;
            port.FireTimer();  // pattern 2's set values: the reply never comes
            ASSERT_TRUE(state.link.bResync);
            port.FireTimer();  // and the line stays quiet after the time-out
            EXPECT_TRUE(prog.CellText("ProgTable", 1, 1).isEmpty());
            continue;
        }
        Answer();
    }
    ASSERT_TRUE(lost);
    ASSERT_FALSE(state.poll.bProgramRead);
    // Lost once; in the next pass read twice, the second read confirming the first.
    EXPECT_EQ(CountReads(0x2010), 3);
    EXPECT_EQ(ps.ProgMaxStep, sent.ProgMaxStep);
    EXPECT_EQ(ps.ProgExecCount, sent.ProgExecCount);
    EXPECT_EQ(ps.ProgLink, sent.ProgLink);
    EXPECT_EQ(ps.ProgSV, sent.ProgSV);
    EXPECT_EQ(ps.ProgTime, sent.ProgTime);
    EXPECT_EQ(prog.CellText("ProgTable", 1, 2), QStringLiteral("-100.0"));
    EXPECT_EQ(prog.CellText("ProgTable", 3, 3), QStringLiteral("02:00"));
    EXPECT_TRUE(prog["WrBt"].enabled);
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);
}

// A read that cannot complete: the controller refuses one pattern block, or never answers it. The read
// ends (a refusal at once, silence after five passes through the pattern steps that bring no missing
// block), the tables and the grid keep the set shown before, and the operator is told what was not read.
TEST_F(PatternLinkTest, AReadThatCannotCompleteEndsAndKeepsTheSetShown) {
    struct Case {
        const char* what;
        int reg;
        bool refused;  // else never answered
        int reads;     // of that block, until the read ends
        QString told;
    };
    const Case cases[] = {
        {"pattern 2's set values refused", 0x2010, true, 1,
         QStringLiteral("读取设定失败 ! 控制器拒绝: 程序 2 目标设定")},
        {"the links refused", 0x4678, true, 1, QStringLiteral("读取设定失败 ! 控制器拒绝: 连接程序")},
        {"pattern 1's times never answered", 0x2088, false, 1 + ProgramTransfer::kFruitlessPasses,
         QStringLiteral("读取设定失败 ! 未读到: 程序 1 设定时间")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int reg = 0x4668; reg < 0x4680; ++reg)
            memory.Write(reg, 1);
        for (int reg = 0x4680; reg <= 0x46FF; ++reg)
            memory.Write(reg, static_cast<uint16_t>(reg));
        PatternState& ps = state.patterns;
        for (int p = 0; p < 8; ++p)
            ps.ProgMaxStep[p] = ps.ProgExecCount[p] = ps.ProgLink[p] = 5;
        prog::FillProgTable(ps, prog);  // the set on screen, as a file load leaves it
        const PatternState shown = ps;
        prompts.log.clear();

        transfer.ReadSBtClick();
        int reads = 0;
        for (int i = 0; i < 2000 && state.poll.bProgramRead; ++i) {
            const Request r = Last();
            if (r.function == 3 && r.reg == c.reg) {
                ++reads;
                if (c.refused) {
                    port.Deliver(Frame({r.address, 0x83, 2}, false));
                } else {
                    port.FireTimer();  // no reply
                    port.FireTimer();  // and the line stays quiet after the time-out
                }
                continue;
            }
            Answer();
        }
        ASSERT_FALSE(state.poll.bProgramRead);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(prompts.Messages(), QStringList{c.told});
        EXPECT_EQ(ps.ProgMaxStep, shown.ProgMaxStep);
        EXPECT_EQ(ps.ProgLink, shown.ProgLink);
        EXPECT_EQ(ps.ProgSV, shown.ProgSV);
        EXPECT_EQ(ps.ProgTime, shown.ProgTime);
        EXPECT_EQ(prog.CellText("ProgTable", 1, 1), QStringLiteral("5"));
        EXPECT_EQ(prog.CellText("ProgTable", 1, 2), QStringLiteral("0.0"));
        EXPECT_FALSE(prog["UpLoadLabelP"].visible);
        EXPECT_FALSE(prog["UpLoadBarP"].visible);
        for (const char* b : {"ReadSBt", "ReadFBt", "WrBt", "SaveFBt", "EditPBt"})
            EXPECT_TRUE(prog[b].enabled) << b;
        // The passes leave the pattern steps out again.
        const int patternReads = CountReads(0x4668);
        for (int i = 0; i < 300; ++i)
            Answer();
        EXPECT_EQ(CountReads(0x4668), patternReads);
    }
}

}  // namespace
}  // namespace krv
