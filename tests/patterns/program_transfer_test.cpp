// Reading the pattern set from the controller block by block, and starting the upload of it.
#include <gtest/gtest.h>

#include "model/pattern_words.h"
#include "patterns/pattern_grid.h"
#include "patterns/program_transfer.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// Every table value tells where it came from.
PatternState DistinctSet() {
    PatternState ps;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = 1 + p;
        ps.ProgExecCount[p] = 10 + p;
        ps.ProgLink[p] = 20 + p;
        for (int s = 0; s < 8; ++s) {
            ps.ProgSV[p][s] = 1000 + 10 * p + s;
            ps.ProgTime[p][s] = 2000 + 10 * p + s;
        }
    }
    return ps;
}

TEST(UploadWords, OrderAndValues) {
    PatternState ps = DistinctSet();
    ps.ProgSV[0][0] = -10;
    ps.ProgTime[7][7] = 90;
    struct Case {
        int pos;
        uint16_t reg;
        uint16_t word;
    };
    const Case cases[] = {
        {0, 0x4668, 1},        // last step of pattern 0 first
        {7, 0x466F, 8},        //
        {8, 0x4670, 10},       // execution counts
        {16, 0x4678, 20},      // links
        {23, 0x467F, 27},      //
        {24, 0x4680, 0xFFF6},  // set value of pattern 0 step 0, two's complement
        {25, 0x4681, 2000},    // its time
        {26, 0x4682, 1001},    // set value of step 1
        {39, 0x468F, 2007},    // time of step 7
        {40, 0x4690, 1010},    // pattern 1 step 0
        {151, 0x46FF, 90},     // time of pattern 7 step 7 last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(UploadRegister(c.pos), c.reg);
        EXPECT_EQ(UploadWord(ps, c.pos), c.word);
    }
}

class TransferTest : public ::testing::Test {
protected:
    TransferTest() : transfer(state, prog, prompts) { state.link.bConnected = true; }

    // The reply of one pattern block: word i of step s is 100 * s + i, set values as given.
    void Reply(int step, std::array<uint16_t, 8> words) {
        std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
        transfer.DecodeProgReply(step);
    }
    void Reply(int step) {
        std::array<uint16_t, 8> words{};
        for (int i = 0; i < 8; ++i)
            words[i] = static_cast<uint16_t>(step * 100 + i);
        Reply(step, words);
    }

    AppState state;
    RecordFields prog;
    RecordPrompts prompts;
    ProgramTransfer transfer;
};

TEST_F(TransferTest, ReadStoresEveryBlockAndFillsTheGridAtTheEnd) {
    transfer.ReadSBtClick();
    EXPECT_TRUE(state.poll.bProgramRead);
    EXPECT_TRUE(state.poll.bProgramReadStart);
    EXPECT_FALSE(prog["SaveFBt"].enabled);
    EXPECT_FALSE(prog["ReadFBt"].enabled);
    EXPECT_FALSE(prog["WrBt"].enabled);
    EXPECT_EQ(prog["UpLoadLabelP"].text, QStringLiteral("读中"));
    EXPECT_TRUE(prog["UpLoadLabelP"].visible);
    EXPECT_TRUE(prog["UpLoadBarP"].visible);

    for (int step = 61; step <= 79; ++step) {
        if (step == 64)
            Reply(step, {0xFFF6, 0x7FFF, 0x8000, 5, 0, 0, 0, 0});
        else
            Reply(step);
        if (step < 79) {
            EXPECT_TRUE(state.poll.bProgramRead) << step;
            EXPECT_TRUE(prog["UpLoadBarP"].visible);
        }
    }
    const PatternState& ps = state.patterns;
    EXPECT_EQ(ps.ProgMaxStep[0], 6100);
    EXPECT_EQ(ps.ProgExecCount[7], 6207);
    EXPECT_EQ(ps.ProgLink[3], 6303);
    EXPECT_EQ(ps.ProgSV[0][0], -10);
    EXPECT_EQ(ps.ProgSV[0][1], 32767);
    EXPECT_EQ(ps.ProgSV[0][2], -32768);
    EXPECT_EQ(ps.ProgSV[7][7], 7107);
    EXPECT_EQ(ps.ProgTime[0][0], 7200);
    EXPECT_EQ(ps.ProgTime[7][7], 7907);

    EXPECT_FALSE(state.poll.bProgramRead);
    EXPECT_EQ(prog.CellText("ProgTable", 1, 2), QStringLiteral("-1.0"));
    EXPECT_EQ(prog.CellText("ProgTable", 1, 4), QStringLiteral("3276.7"));
    EXPECT_EQ(prog.CellText("ProgTable", 1, 6), QStringLiteral("-3276.8"));
    EXPECT_EQ(prog.CellText("ProgTable", 1, 3), QStringLiteral("120:00"));  // 7200 minutes, full hours
    EXPECT_EQ(prog.CellText("ProgTable", 1, 1), QStringLiteral("6100"));
    EXPECT_EQ(prog.CellText("ProgTable", 4, 19), QStringLiteral("程序 6303"));
    EXPECT_EQ(prog.CellText("ProgTable", 8, 18), QStringLiteral("6207"));
    EXPECT_FALSE(prog["UpLoadBarP"].visible);
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);
    EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
    for (const char* b : {"WrBt", "SaveFBt", "ReadFBt", "EditPBt"})
        EXPECT_TRUE(prog[b].enabled) << b;
}

TEST_F(TransferTest, BarCountsTheBlocksReceived) {
    transfer.ReadSBtClick();
    EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
    Reply(61);
    EXPECT_EQ(prog["UpLoadBarP"].bar, 100 / 19);
    for (int step = 62; step <= 70; ++step)
        Reply(step);
    EXPECT_EQ(prog["UpLoadBarP"].bar, 10 * 100 / 19);
}

TEST_F(TransferTest, MissedBlockIsReadAgainBeforeTheReadEnds) {
    for (int p = 0; p < 8; ++p)
        state.patterns.ProgSV[2][p] = 42;
    transfer.ReadSBtClick();
    for (int step = 61; step <= 79; ++step)
        if (step != 66) Reply(step);  // the reply of pattern 2's set values was lost

    // The pass through step 79 does not end the read: the grid still shows nothing read.
    EXPECT_TRUE(state.poll.bProgramRead);
    EXPECT_TRUE(prog.CellText("ProgTable", 1, 1).isEmpty());
    EXPECT_FALSE(prog["WrBt"].enabled);
    EXPECT_TRUE(prog["UpLoadLabelP"].visible);
    EXPECT_EQ(state.patterns.ProgSV[2][0], 42);

    // The schedule's next pass runs through the pattern steps again.
    Reply(61);
    Reply(62);
    Reply(63);
    Reply(64);
    Reply(65);
    EXPECT_TRUE(state.poll.bProgramRead);
    Reply(66);
    EXPECT_FALSE(state.poll.bProgramRead);
    EXPECT_EQ(state.patterns.ProgSV[2][0], 6600);
    EXPECT_EQ(prog.CellText("ProgTable", 3, 2), QStringLiteral("660.0"));
    EXPECT_EQ(prog.CellText("ProgTable", 1, 1), QStringLiteral("6100"));
    EXPECT_TRUE(prog["WrBt"].enabled);
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);
}

TEST_F(TransferTest, PressingReadAgainRestartsTheRead) {
    transfer.ReadSBtClick();
    for (int step = 61; step <= 70; ++step)
        Reply(step);
    transfer.ReadSBtClick();
    EXPECT_TRUE(state.poll.bProgramReadStart);
    EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
    for (int step = 71; step <= 79; ++step)
        Reply(step);
    EXPECT_TRUE(state.poll.bProgramRead);  // blocks 61..70 of this read are still missing
    for (int step = 61; step <= 70; ++step)
        Reply(step);
    EXPECT_FALSE(state.poll.bProgramRead);
}

TEST_F(TransferTest, BlocksOutsideARunningReadChangeNothing) {
    const PatternState before = state.patterns;
    Reply(61);
    Reply(79);
    EXPECT_EQ(state.patterns.ProgMaxStep, before.ProgMaxStep);
    EXPECT_EQ(state.patterns.ProgTime, before.ProgTime);
    EXPECT_TRUE(prog.CellText("ProgTable", 1, 1).isEmpty());
}

TEST_F(TransferTest, NewConnectionDropsTheReadAndReturnsToIdle) {
    transfer.ReadSBtClick();
    Reply(61);
    state.poll.bProgramRead = false;  // the link clears it when it connects
    transfer.ConnectionStarting();
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);
    EXPECT_FALSE(prog["UpLoadBarP"].visible);
    EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
    EXPECT_TRUE(prog["ReadFBt"].enabled);
    EXPECT_FALSE(prog["WrBt"].enabled);  // nothing whole was ever read or loaded
}

// A read that never gets all its blocks (the connection ended under it) leaves the set on screen in the
// tables as well: upload, save, the editor group and the curves all work from the tables.
TEST_F(TransferTest, ACutOffReadLeavesTheTablesAsTheGridShowsThemAndIsTold) {
    state.patterns = DistinctSet();
    prog::FillProgTable(state.patterns, prog);  // as a file load or an earlier read shows it
    const PatternState shown = state.patterns;
    const QString cell = prog.CellText("ProgTable", 1, 1);
    transfer.ReadSBtClick();
    for (int step : {61, 62, 63, 64, 72, 79})
        Reply(step);
    EXPECT_EQ(state.patterns.ProgMaxStep, shown.ProgMaxStep) << "the grid is not rewritten yet";
    EXPECT_EQ(state.patterns.ProgSV, shown.ProgSV);

    state.poll.bProgramRead = false;  // the link clears it when it connects again
    transfer.ConnectionStarting();
    EXPECT_EQ(state.patterns.ProgMaxStep, shown.ProgMaxStep);
    EXPECT_EQ(state.patterns.ProgExecCount, shown.ProgExecCount);
    EXPECT_EQ(state.patterns.ProgLink, shown.ProgLink);
    EXPECT_EQ(state.patterns.ProgSV, shown.ProgSV);
    EXPECT_EQ(state.patterns.ProgTime, shown.ProgTime);
    EXPECT_EQ(prog.CellText("ProgTable", 1, 1), cell);
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);
    for (const char* b : {"WrBt", "SaveFBt", "ReadFBt", "EditPBt"})
        EXPECT_TRUE(prog[b].enabled) << b;
    ASSERT_EQ(prompts.log.size(), 1u);
    EXPECT_EQ(prompts.log[0].text, QStringLiteral("读取设定失败 !"));
    EXPECT_EQ(prompts.log[0].caption, QStringLiteral("信息"));

    // A later read that completes takes all its blocks, those of the cut-off read's pass included.
    prompts.log.clear();
    transfer.ReadSBtClick();
    for (int step = 61; step <= 79; ++step)
        Reply(step);
    EXPECT_EQ(state.patterns.ProgMaxStep[0], 6100);
    EXPECT_EQ(state.patterns.ProgTime[7][7], 7907);
    EXPECT_EQ(prog.CellText("ProgTable", 1, 1), QStringLiteral("6100"));
    transfer.ConnectionStarting();
    EXPECT_TRUE(prompts.log.empty()) << "nothing was cut off";
}

TEST_F(TransferTest, UploadStartsAtPositionZero) {
    state.writes.UploadWordSent(77, 1);  // an earlier upload cut off at word 77
    state.writes.Clear();
    transfer.WrBtClick();
    EXPECT_TRUE(test::ProgramUpload(state.writes));
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(state.writes.UploadWordsSent(), 0);
    EXPECT_EQ(prog["UpLoadLabelP"].text, QStringLiteral("写中"));
    EXPECT_TRUE(prog["UpLoadLabelP"].visible);
    EXPECT_TRUE(prog["UpLoadBarP"].visible);
    EXPECT_TRUE(prompts.log.empty());
}

// Every cell is checked against the editor's own ranges before the first word: a value the controller
// would refuse part-way (a link of 12, a time of 16:40) stops the upload before it starts.
TEST_F(TransferTest, ValueOutsideTheEditorsRangeStopsTheUpload) {
    struct Case {
        const char* what;
        void (*setUp)(PatternState&);
        QString cell;
    };
    const Case cases[] = {
        {"set value above", [](PatternState& p) { p.ProgSV[2][3] = 32768; },
         QStringLiteral("程序 2 目标设定 3")},
        {"set value below", [](PatternState& p) { p.ProgSV[7][7] = -32769; },
         QStringLiteral("程序 7 目标设定 7")},
        {"negative count", [](PatternState& p) { p.ProgExecCount[4] = -1; }, QStringLiteral("程序 4 执行回")},
        {"time", [](PatternState& p) { p.ProgTime[1][0] = 65536; }, QStringLiteral("程序 1 设定时间 0")},
        {"link", [](PatternState& p) { p.ProgLink[0] = -2; }, QStringLiteral("程序 0 连接程序")},
        {"last step", [](PatternState& p) { p.ProgMaxStep[5] = 70000; }, QStringLiteral("程序 5 有效步骤")},
        {"link 12", [](PatternState& p) { p.ProgLink[3] = 12; },
         QStringLiteral("程序 3 连接程序 的数值超出范围 (0 .. 9)")},
        {"time 16:40", [](PatternState& p) { p.ProgTime[6][2] = 1000; },
         QStringLiteral("程序 6 设定时间 2 的数值超出范围 (00:00 .. 15:59)")},
        {"count 100", [](PatternState& p) { p.ProgExecCount[1] = 100; },
         QStringLiteral("程序 1 执行回 的数值超出范围 (0 .. 99)")},
        {"last step 8", [](PatternState& p) { p.ProgMaxStep[2] = 8; },
         QStringLiteral("程序 2 有效步骤 的数值超出范围 (0 .. 7)")},
        {"first bad cell named",
         [](PatternState& p) {
             p.ProgTime[7][7] = 960;
             p.ProgLink[7] = 10;
         },
         QStringLiteral("程序 7 连接程序")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState s;
        RecordFields fields;
        RecordPrompts asked;
        ProgramTransfer t(s, fields, asked);
        s.link.bConnected = true;
        c.setUp(s.patterns);
        s.writes.UploadWordSent(33, 0);  // an earlier upload's words
        t.WrBtClick();
        EXPECT_FALSE(test::ProgramUpload(s.writes));
        EXPECT_FALSE(s.writes.Pending());
        EXPECT_EQ(s.writes.UploadWordsSent(), 33);
        EXPECT_NE(fields.Text("UpLoadLabelP"), QStringLiteral("写中"));
        ASSERT_EQ(asked.log.size(), 1u);
        EXPECT_TRUE(asked.log[0].text.contains(c.cell)) << asked.log[0].text.toStdString();
        EXPECT_EQ(asked.log[0].caption, QStringLiteral("信息"));
    }
    // The extremes that do fit go out.
    state.patterns.ProgSV[0][0] = -32768;
    state.patterns.ProgSV[0][1] = 32767;
    state.patterns.ProgTime[0][0] = 959;
    state.patterns.ProgLink[0] = 9;
    state.patterns.ProgExecCount[0] = 99;
    state.patterns.ProgMaxStep[0] = 7;
    transfer.WrBtClick();
    EXPECT_TRUE(test::ProgramUpload(state.writes));
}

TEST_F(TransferTest, UploadProgressAndEnd) {
    struct Case {
        UploadEnd how;
        int wordsSent;  // when the end came
        bool told;
    };
    const Case cases[] = {
        {UploadEnd::Complete, 152, false}, {UploadEnd::Refused, 10, true}, {UploadEnd::Failed, 10, true},
        {UploadEnd::Dropped, 0, false},  // asked for while disconnected: never started
        {UploadEnd::Dropped, 40, true},  // the connection ended under it: the controller holds a mixed set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        prompts.log.clear();
        transfer.WrBtClick();
        state.writes.UploadWordSent(c.wordsSent, 0);
        transfer.UploadProgress(50);
        EXPECT_EQ(prog["UpLoadBarP"].bar, 50);
        transfer.UploadEnded(c.how);
        EXPECT_FALSE(prog["UpLoadBarP"].visible);
        EXPECT_FALSE(prog["UpLoadLabelP"].visible);
        EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
        if (c.told) {
            ASSERT_EQ(prompts.log.size(), 1u);
            EXPECT_EQ(prompts.log[0].text, QStringLiteral("写入设定失败 !"));
            EXPECT_EQ(prompts.log[0].caption, QStringLiteral("信息"));
        } else {
            EXPECT_TRUE(prompts.log.empty());
        }
    }
}

}  // namespace
}  // namespace krv
