// The poll schedule driven request by request against scripted replies.
#include "link/poll_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/pattern_words.h"
#include "support/link_fixture.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

std::vector<int> Expected(std::initializer_list<std::pair<int, int>> ranges) {
    // Registers of the step table for the given step ranges, main pass, eight channels.
    static const int kRegs[] = {0x4700, 0x4708, 0x4770, 0x4778, 0x4630, 0x481E, 0x4644, 0x4640, 0x4641,
                                0x4642, 0x4643, 0x4645, 0x47D8, 0x47B8, 0x47A8, 0x47B0, 0x47A0, 0x4710,
                                0x4718, 0x4720, 0x4728, 0x4730, 0x4738, 0x4740, 0x4748, 0x47C8, 0x47D0,
                                0x4880, 0x4888, 0x4758, 0x4750, 0x4760, 0x4768, 0x4620, 0x4628, 0x47C0,
                                0x4780, 0x4788, 0x4890, 0x4770, 0x4778, 0x47E0, 0x4708, 0x4790, 0x4798,
                                0x47E8, 0x1998, 0x47F6, 0x4811, 0x4812, 0x4814, 0x4815, 0x480A, 0x480B,
                                0x4817, 0x4818, 0x4819, 0x481A, 0x4821, 0x4824, 0x4808};
    std::vector<int> out;
    for (auto [from, to] : ranges)
        for (int s = from; s <= to; ++s)
            out.push_back(kRegs[s]);
    return out;
}

// Answers n requests with zero words (writes with their echo).
void Answer(LinkFixture& f, int n) {
    for (int i = 0; i < n; ++i) {
        if (f.Last().function == 6)
            f.AnswerWrite();
        else
            f.AnswerRead();
    }
}

class ScheduleTest : public ::testing::TestWithParam<bool> {};

TEST_P(ScheduleTest, FirstPassAfterConnectAtLevelZero) {
    LinkFixture f(GetParam());
    f.Connect();
    // The calibration decoder would clear bScanCalib after step 60; without it the flag stays, so stop
    // the comparison where the pass wraps.
    f.state.poll.bScanCalib = true;
    Answer(f, 1 + 7 + 36 + 13);
    auto regs = f.Registers();
    std::vector<int> expected = {0x47F1};
    for (int r : Expected({{0, 6}, {12, 60}}))
        expected.push_back(r);
    expected.push_back(0x4700);
    EXPECT_EQ(regs, expected);
    // Read counts: eight channels for per-channel blocks, eight fixed, one for single words.
    EXPECT_EQ(ParseRequest(f.port.puts[1], f.ascii).value, 8);
    EXPECT_EQ(ParseRequest(f.port.puts[6], f.ascii).value, 1);
}

// The request goes unanswered: the reply timer runs out and, after it, the pause or the quiet.
void Unanswered(LinkFixture& f) {
    f.Silence();
    if (f.ascii)
        f.link.Timer2Timer();
    else
        f.Quiet();
}

// The version is read once a connection, first. When that request goes unanswered (a server still
// opening its port), each pass starts with it until the controller answers it, or refuses it; an
// unanswered retry does not hold the pass back.
TEST_P(ScheduleTest, AnUnansweredVersionReadStartsEachPassUntilAnswered) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "answered");
        LinkFixture f(GetParam());
        f.Connect();
        f.state.poll.bScanParams = false;
        f.state.poll.bScanCalib = false;
        ASSERT_EQ(f.Last().reg, 0x47F1);
        Unanswered(f);
        EXPECT_EQ(f.Last().reg, 0x4700) << "the first pass goes on without it";
        Answer(f, 7);  // live steps 0..6
        ASSERT_EQ(f.Last().reg, 0x47F1) << "the next pass starts with the version";
        Unanswered(f);
        EXPECT_EQ(f.Last().reg, 0x4700);
        Answer(f, 7);
        ASSERT_EQ(f.Last().reg, 0x47F1);
        const auto from = f.port.puts.size();
        if (refused)
            f.AnswerException(2);
        else
            f.AnswerRead({0x0190});
        EXPECT_EQ(f.main.Text("Version"), refused ? "" : "1.90");
        Answer(f, 3 * 7 - 1);
        EXPECT_EQ(f.Registers(from), Expected({{0, 6}, {0, 6}, {0, 6}})) << "not asked again";
    }
}

INSTANTIATE_TEST_SUITE_P(BothFramings, ScheduleTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ascii" : "Rtu"; });

TEST(PollSchedule, WithAllFlagsClearTheCycleIsTheLiveBlock) {
    LinkFixture f;
    f.Connect();
    f.state.poll.bScanParams = false;
    f.state.poll.bScanCalib = false;
    f.AnswerRead();  // version -> step 0
    const auto from = f.port.puts.size();
    Answer(f, 14);
    EXPECT_EQ(f.Registers(from), Expected({{1, 6}, {0, 6}, {0, 0}}));
}

TEST(PollSchedule, AccessLevelsShortenTheParameterPass) {
    struct Case {
        int level;
        std::vector<int> afterLive;
    };
    const Case cases[] = {{3, {0x4708, 0x4700}}, {2, {0x47D8, 0x47E0, 0x4708, 0x4700}}};
    for (const auto& c : cases) {
        LinkFixture f;
        f.Connect();
        f.state.poll.iAccessLevel = c.level;
        f.AnswerRead();  // version
        const auto from = f.port.puts.size();
        Answer(f, 6 + static_cast<int>(c.afterLive.size()));
        std::vector<int> expected = Expected({{1, 6}});
        expected.insert(expected.end(), c.afterLive.begin(), c.afterLive.end());
        EXPECT_EQ(f.Registers(from), expected) << "level " << c.level;
        EXPECT_FALSE(f.state.poll.bScanParams);
        EXPECT_FALSE(f.state.poll.bScanCalib);
    }
}

TEST(PollSchedule, PlainWriteGoesOutRightAfterTheReplyThenTheReadsResume) {
    LinkFixture f;
    f.Connect();
    f.state.poll.bScanParams = false;
    f.state.poll.bScanCalib = false;
    Answer(f, 4);  // version, steps 0, 1, 2 -> step 3 outstanding
    ASSERT_EQ(f.Last().reg, 0x4778);
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1008, 250));
    f.AnswerRead();
    EXPECT_EQ(f.Last().function, 6);
    EXPECT_EQ(f.Last().reg, 0x1008);
    EXPECT_EQ(f.Last().value, 250);
    EXPECT_EQ(f.main.Text("ErrMessage"), "Write iScanStep = 3");
    f.AnswerWrite();
    EXPECT_FALSE(f.state.writes.Pending());
    EXPECT_EQ(f.Last().reg, 0x4630) << "step 4 follows";
    Answer(f, 3);  // steps 4, 5, 6
    EXPECT_EQ(f.Last().reg, 0x47D8) << "the parameter block is read again";
}

TEST(PollSchedule, OnlyTheLastOfTwoQueuedWritesIsSent) {
    LinkFixture f;
    f.Connect();
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1030, 200));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x1030);
    EXPECT_EQ(f.Last().value, 200);
    f.AnswerWrite();
    EXPECT_EQ(f.Last().function, 3);
}

TEST(PollSchedule, LostWriteIsSentAgainAndReadsWait) {
    LinkFixture f(false);
    f.Connect();
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
    f.AnswerRead();
    f.Silence();
    f.Quiet();  // nothing came: a moment's quiet for a reply just later than the time-out
    EXPECT_EQ(f.Last().reg, 0x1028);
    f.port.Deliver(RtuFrame({1, 6, 0x10, 0x28, 0, 99}).substr(0, 7));  // broken echo
    f.Silence();  // ended by silence: the line is quiet already, the write goes again at once
    EXPECT_FALSE(f.state.link.bResync);
    EXPECT_EQ(f.Last().reg, 0x1028);
    EXPECT_EQ(f.port.puts.size(), 4u);
}

TEST(PollSchedule, ExceptionToAPlainWriteDropsItAndRestartsWithTheParameters) {
    LinkFixture f;
    f.Connect();
    f.state.poll.bScanParams = false;
    f.state.poll.bScanCalib = false;
    Answer(f, 3);
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1028, 100));
    f.AnswerRead();
    f.AnswerException(3);
    EXPECT_FALSE(f.state.writes.Pending());
    EXPECT_EQ(f.Last().reg, 0x4700) << "the next read is step 0";
    Answer(f, 7);
    EXPECT_EQ(f.Last().reg, 0x47D8);
}

// A calibration write refused at its unlock code or at its value: the pass restarts with the parameter
// block and the calibration block after it, so the dialog shows what the controller holds.
TEST(PollSchedule, ACalibrationWriteRefusedAtEitherWordBringsTheCalibrationBlock) {
    for (const bool atUnlock : {true, false}) {
        SCOPED_TRACE(atUnlock ? "unlock code refused" : "value refused");
        LinkFixture f;
        f.Connect();
        f.state.poll.bScanParams = false;
        f.state.poll.bScanCalib = false;
        f.state.writes.bTuneWrite = true;
        f.state.writes.QueueWrite(WriteRequest::Calibration(0x4811, 12));
        f.AnswerRead();  // version
        ASSERT_EQ(f.Last().reg, 0x47F1);
        if (!atUnlock) {
            f.AnswerWrite();
            ASSERT_EQ(f.Last().reg, 0x4811);
        }
        f.AnswerException(3);
        EXPECT_FALSE(f.state.writes.Pending());
        EXPECT_EQ(f.Last().reg, 0x4700) << "the pass starts again";
        EXPECT_TRUE(f.state.poll.bScanCalib);
        const auto from = f.port.puts.size();
        ASSERT_TRUE(f.RunUntil(0x4811, 60));
        const auto regs = f.Registers(from);
        EXPECT_EQ(std::count(regs.begin(), regs.end(), 0x47F1), 0) << "nothing written again";
    }
}

TEST(PollSchedule, PasswordPairGoesOutAsTwoWritesThenThePasswordBlockIsRead) {
    LinkFixture f;
    f.Connect();
    f.state.poll.bScanParams = false;
    f.state.poll.bScanCalib = false;
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::PasswordPair(0x4642, 2, 1234));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x4642);
    EXPECT_EQ(f.Last().value, 2);
    f.AnswerWrite();
    EXPECT_EQ(f.Last().reg, 0x4643);
    EXPECT_EQ(f.Last().value, 1234);
    f.AnswerWrite();
    EXPECT_TRUE(f.state.poll.bScanPassword);
    EXPECT_FALSE(test::PasswordWrite(slot));
    Answer(f, 7);  // steps 1..6 and on
    EXPECT_EQ(f.Last().reg, 0x4640);
}

// The second word of a pair goes out and its reply is lost or broken. The controller takes a new code
// sent a second time as its confirmation, so that word is not sent again: the pair ends and the password
// block is read. The unlock pair's password word is harmless to repeat and goes again.
TEST(PollSchedule, ALostReplyToANewCodeEndsThePairAnUnlockWordGoesAgain) {
    struct Case {
        const char* name;
        uint16_t pairReg;
        bool broken;  // a broken echo instead of none
        bool sentAgain;
    };
    const Case cases[] = {
        {"new code, lost", 0x4640, false, false},
        {"new code, broken", 0x4640, true, false},
        {"unlock, lost", 0x4642, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f(false);
        f.Connect();
        f.state.poll.bScanParams = false;
        f.state.poll.bScanCalib = false;
        f.state.writes.QueueWrite(WriteRequest::PasswordPair(c.pairReg, 1, 2468));
        f.AnswerRead();  // version
        ASSERT_EQ(f.Last().reg, c.pairReg);
        f.AnswerWrite();
        ASSERT_EQ(f.Last().reg, c.pairReg + 1);
        if (c.broken) f.port.Deliver(RtuFrame({1, 6, c.pairReg >> 8, (c.pairReg + 1) & 0xFF, 0x09}));
        f.Silence();
        f.Quiet();
        if (c.sentAgain) {
            EXPECT_EQ(f.Last().function, 6);
            EXPECT_EQ(f.Last().reg, c.pairReg + 1);
            EXPECT_EQ(f.Last().value, 2468);
            EXPECT_TRUE(f.state.writes.Pending());
            continue;
        }
        EXPECT_EQ(f.Last().function, 3) << "the code is not sent a second time";
        EXPECT_FALSE(f.state.writes.Pending());
        EXPECT_TRUE(f.state.poll.bScanPassword);
        ASSERT_TRUE(f.RunUntil(0x4641));
        EXPECT_EQ(f.Last().function, 3) << "the controller's change state is read";
    }
}

// After an unlock the change state (step 8) and the lock state (step 10) decide what the password dialog
// shows. One of them lost on the line: the block is read once more. One the controller never answers:
// the block is read again three times at most, then the poll goes on without it.
TEST(PollSchedule, ThePasswordReadsEndOnceTheChangeAndLockStatesWereRead) {
    struct Case {
        const char* name;
        int reg;
        int times;  // of its reads spoiled
        bool refused;
        int passes;  // with the password block
    };
    const Case cases[] = {
        {"all read", 0x4643, 0, false, 1},
        {"lock state lost once", 0x4643, 1, false, 2},
        {"change state lost once", 0x4641, 1, false, 2},
        {"lock state refused always", 0x4643, 1000, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f(false);
        f.Connect();
        f.state.poll.bScanParams = false;
        f.state.poll.bScanCalib = false;
        f.state.writes.QueueWrite(WriteRequest::PasswordPair(0x4642, 1, 1111));
        f.AnswerRead();  // version
        f.AnswerWrite();
        f.AnswerWrite();
        ASSERT_TRUE(f.state.poll.bScanPassword);
        int passes = 0;
        int spoiled = 0;
        for (int i = 0; i < 200; ++i) {
            const Request r = f.Last();
            if (r.reg == 0x4645) {
                ++passes;
                f.state.poll.bScanPassword = false;  // as the level codes' decoder does
            }
            if (r.reg == c.reg && spoiled < c.times) {
                ++spoiled;
                if (c.refused) {
                    f.AnswerException(2);
                } else {
                    f.Silence();
                    f.Quiet();
                }
                continue;
            }
            f.AnswerRead();
        }
        EXPECT_EQ(passes, c.passes);
        EXPECT_FALSE(f.state.poll.bScanPassword);
    }
}

TEST(PollSchedule, CalibrationPathWritesTheUnlockCodeFirst) {
    LinkFixture f;
    f.state.codes.UnlockCode = 0x5A5A;
    f.Connect();
    auto& slot = f.state.writes;
    slot.bTuneWrite = true;
    slot.QueueWrite(WriteRequest::Calibration(0x4812, 0xFFF1));
    f.state.poll.bScanCalib = false;
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x47F1);
    EXPECT_EQ(f.Last().value, 0x5A5A);
    f.AnswerWrite();
    EXPECT_EQ(f.Last().reg, 0x4812);
    EXPECT_EQ(f.Last().value, 0xFFF1);
    f.AnswerWrite();
    EXPECT_TRUE(f.state.poll.bScanCalib);
    EXPECT_FALSE(slot.Pending());
    // A main-window entry after the dialog was once shown: no unlock, and the calibration block follows.
    f.state.poll.bScanCalib = false;
    slot.QueueWrite(WriteRequest::Plain(0x1008, 5));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x1008);
    f.AnswerWrite();
    EXPECT_TRUE(f.state.poll.bScanCalib);
}

TEST(PollSchedule, PowerResetFactoryRestoreAndPasswordResetCloseTheLinkOnlyTheRestoreResetsSettings) {
    LinkFixture f;
    f.state.codes.RestoreCode = 0x1234;
    f.state.codes.PasswordResetCode = 0x0ACE;
    auto& slot = f.state.writes;
    // Both commands go to one register; the value tells them apart.
    for (const auto& [code, hook] : {std::pair{0x0ACE, "passwordreset"}, std::pair{0x1234, "factory"}}) {
        SCOPED_TRACE(hook);
        f.hooks.calls.clear();
        f.Connect();
        slot.bTuneWrite = true;
        slot.QueueWrite(WriteRequest::Calibration(0x47F2, static_cast<uint16_t>(code)));
        Answer(f, 3);
        EXPECT_EQ(f.hooks.calls.back(), hook);
        EXPECT_EQ(std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "factory"),
                  hook == std::string("factory"));
        EXPECT_FALSE(f.state.link.bConnected);
        EXPECT_EQ(f.main.Text("StartBt"), "通讯连接") << "reset by the port-closed event";
    }
    f.Connect();
    slot.bTuneWrite = true;
    slot.QueueWrite(WriteRequest::Calibration(0x481F, 1));
    Answer(f, 3);
    EXPECT_EQ(f.hooks.calls.back(), "powerreset");
    EXPECT_FALSE(f.state.link.bConnected);
    EXPECT_EQ(f.main.Text("StartBt"), "通讯连接") << "reset by the port-closed event";
    // After reconnecting, upload words neither close the link nor rewrite the settings.
    f.hooks.calls.clear();
    f.Connect();
    slot.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152)));
    Answer(f, 1 + 152);
    EXPECT_TRUE(f.state.link.bConnected);
    EXPECT_EQ(std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "factory"), 0);
    EXPECT_EQ(std::count(f.hooks.calls.begin(), f.hooks.calls.end(), "powerreset"), 0);
    ASSERT_EQ(f.hooks.ends.size(), 1u);
    EXPECT_EQ(f.hooks.ends[0], UploadEnd::Complete);
}

TEST(PollSchedule, UploadWritesAll152WordsInOrderWithProgress) {
    LinkFixture f;
    f.Connect();
    f.state.patterns.ProgSV[0][0] = -10;
    f.state.patterns.ProgTime[7][7] = 90;
    auto& slot = f.state.writes;
    const auto uploadWords = TakeUploadWords(f.state.patterns);
    slot.QueueWrite(WriteRequest::Upload(0x4668, {uploadWords.begin(), uploadWords.end()}));
    const auto from = f.port.puts.size();
    Answer(f, 1 + 20);
    // Tables changed under a running upload (a file loaded) do not reach the words still to go.
    f.state.patterns.ProgSV[0][0] = 55;
    f.state.patterns.ProgTime[7][7] = 1;
    Answer(f, 152 - 20);
    std::vector<Request> words;
    for (std::size_t i = from; i < from + 152; ++i)
        words.push_back(ParseRequest(f.port.puts[i], true));
    for (int i = 0; i < 152; ++i)
        EXPECT_EQ(words[static_cast<std::size_t>(i)].reg, 0x4668 + i);
    EXPECT_EQ(words[24].value, 0xFFF6);
    EXPECT_EQ(words[151].value, 90);
    EXPECT_EQ(f.hooks.progress.front(), 0);
    EXPECT_EQ(f.hooks.progress[75], 50);
    EXPECT_EQ(f.hooks.progress.back(), 100);
    EXPECT_FALSE(test::ProgramUpload(slot));
    EXPECT_FALSE(slot.Pending());
    EXPECT_EQ(f.Last().function, 3) << "reads resume";
}

// A lost word is sent again rather than skipped; a word that never gets through ends the upload.
TEST(PollSchedule, UploadRetriesALostWordAndGivesUpAfterFourSends) {
    LinkFixture f(false);
    f.Connect();
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152)));
    f.AnswerRead();
    ASSERT_EQ(f.Last().reg, 0x4668);
    f.AnswerWrite();
    ASSERT_EQ(f.Last().reg, 0x4669);
    const auto lost = [&f] {
        f.Silence();
        f.Quiet();
    };
    lost();
    EXPECT_EQ(f.Last().reg, 0x4669) << "sent again";
    f.AnswerWrite();
    EXPECT_EQ(f.Last().reg, 0x466A);
    lost();
    lost();
    lost();
    EXPECT_EQ(f.Last().reg, 0x466A);
    lost();  // fourth send lost too
    EXPECT_EQ(f.Last().function, 3);
    ASSERT_EQ(f.hooks.ends.size(), 1u);
    EXPECT_EQ(f.hooks.ends[0], UploadEnd::Failed);
    EXPECT_FALSE(test::ProgramUpload(slot));
}

TEST(PollSchedule, ExceptionEndsTheWriteProtocolItBelongsTo) {
    // An exception to the first write of a password pair must not leave a stale first write behind.
    LinkFixture f;
    f.Connect();
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::PasswordPair(0x4642, 2, 1234));
    f.AnswerRead();
    f.AnswerException(3);
    EXPECT_FALSE(test::PasswordWrite(slot));
    EXPECT_FALSE(test::PreWrite(slot));
    slot.QueueWrite(WriteRequest::Plain(0x1008, 7));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x1008) << "a later plain write goes out as itself";

    // An exception during an upload ends it, so a later write is not replaced by upload words.
    slot.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152)));
    f.AnswerWrite();
    ASSERT_EQ(f.Last().reg, 0x4668);
    f.AnswerException(3);
    ASSERT_EQ(f.hooks.ends.size(), 1u);
    EXPECT_EQ(f.hooks.ends[0], UploadEnd::Refused);
    slot.QueueWrite(WriteRequest::Plain(0x1010, 9));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x1010);
}

TEST(PollSchedule, CommunicationSettingsWriteAcknowledgedClosesTheLink) {
    LinkFixture f;
    f.Connect();
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::CommSettings(0x4820, 4384, -1));
    f.AnswerRead();
    EXPECT_EQ(f.Last().reg, 0x4820);
    EXPECT_EQ(f.Last().value, 4384);
    f.AnswerWrite();
    EXPECT_EQ(f.hooks.calls.back(), "copycomm4384");
    EXPECT_FALSE(f.state.link.bConnected);
    EXPECT_FALSE(f.port.IsOpen());
    EXPECT_EQ(f.main.Text("StartBt"), "通讯连接");
}

// A refused settings write is dropped like any other, instead of being repeated forever, and the
// settings file gets its old word back.
TEST(PollSchedule, CommunicationSettingsWriteRefusedIsDroppedAndTheOldWordRestored) {
    LinkFixture f;
    f.Connect();
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::CommSettings(0x4820, 4384, 453));
    f.AnswerRead();
    f.AnswerException(3);
    EXPECT_FALSE(test::CommSetWrite(slot));
    EXPECT_FALSE(slot.Pending());
    EXPECT_EQ(f.hooks.calls.back(), "commrefused453");
    EXPECT_EQ(f.Last().reg, 0x4700);
    EXPECT_TRUE(f.state.link.bConnected);
}

// A late echo of an earlier write, arriving while a read is awaited, must not count as the
// acknowledgement of a write queued since: that write would be lost, or a settings word taken over
// that the controller never received.
TEST(PollSchedule, StrayEchoDuringAReadAcknowledgesNothing) {
    LinkFixture f;
    f.Connect();
    ASSERT_EQ(f.Last().function, 3);
    auto& slot = f.state.writes;
    slot.QueueWrite(WriteRequest::CommSettings(0x4820, 4384, -1));
    f.port.Deliver(Frame({1, 6, 0x10, 0x08, 0, 5}, true));  // echo of some earlier write
    EXPECT_TRUE(slot.Pending());
    EXPECT_TRUE(test::CommSetWrite(slot));
    EXPECT_TRUE(f.state.link.bConnected);
    f.Quiet();
    EXPECT_EQ(f.Last().reg, 0x4820) << "the queued write still goes out";
}

TEST(PollSchedule, ExceptionToTheFunctionOptionsRereadsTheCalibrationBlock) {
    LinkFixture f;
    f.Connect();
    auto& slot = f.state.writes;
    slot.bTuneWrite = true;
    slot.QueueWrite(WriteRequest::Calibration(0x4824, 6));
    f.state.poll.bScanCalib = false;
    f.AnswerRead();
    f.AnswerWrite();  // unlock acknowledged
    f.AnswerException(3);
    EXPECT_FALSE(slot.Pending());
    EXPECT_TRUE(f.state.poll.bScanCalib);
}

// Each block is read twice in a row and taken when both reads agree: a late reply to another block of
// the same shape cannot then pass for it.
TEST(PollSchedule, ProgramReadTakesEachBlockWhenTwoReadsAgree) {
    LinkFixture f;
    f.Connect();
    f.state.poll.bScanParams = false;
    f.state.poll.bScanCalib = false;
    Answer(f, 3);
    f.state.poll.bProgramRead = true;
    f.state.poll.bProgramReadStart = true;
    f.AnswerRead();  // the reply under way is decoded for its own step
    EXPECT_EQ(f.Last().reg, 0x4668);
    const auto from = f.port.puts.size() - 1;
    f.hooks.calls.clear();
    // Block 0x4670 first brings another block's words, then its own twice.
    f.AnswerRead();
    f.AnswerRead();
    f.AnswerRead({5});
    f.AnswerRead({7});
    f.AnswerRead({7});
    Answer(f, 2 * 17);
    std::vector<int> expected = {0x4668, 0x4668, 0x4670, 0x4670, 0x4670, 0x4678, 0x4678};
    for (int p = 0; p < 8; ++p)
        expected.insert(expected.end(), 2, 0x2000 + 8 * p);
    for (int p = 0; p < 8; ++p)
        expected.insert(expected.end(), 2, 0x2080 + 8 * p);
    expected.push_back(0x4700);  // the decoder is absent here, so the read flag stays and wraps to 0
    EXPECT_EQ(f.Registers(from), expected);
    EXPECT_EQ(f.hooks.calls.size(), 19u) << "each block decoded once";
    EXPECT_EQ(f.hooks.calls.front(), "prog61");
    EXPECT_EQ(f.hooks.calls.back(), "prog79");
}

TEST(PollSchedule, AccessLevelFourAtStepSixEndsThePass) {
    LinkFixture f;
    f.Connect();
    f.AnswerRead();
    Answer(f, 6);
    ASSERT_EQ(f.Last().reg, 0x4644);
    f.state.poll.iScanStep = PollSchedule::iScanLast;  // as the live decoder does at level 4
    f.AnswerRead({4});
    EXPECT_EQ(f.Last().reg, 0x4700);
}

TEST(PollSchedule, WriteSentInsideTheParameterBlockBringsTheWholeBlockInTheNextPass) {
    // The read whose reply the write follows: the block's steps before it are not read again in this
    // pass, so the window would keep the typed text instead of what the controller took.
    struct Case {
        int level;
        int writeAfter;
    };
    const Case cases[] = {{0, 0x4750}, {0, 0x1998}, {2, 0x47D8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writeAfter);
        LinkFixture f;
        f.Connect();
        f.state.poll.bScanCalib = false;
        f.state.poll.iAccessLevel = c.level;
        ASSERT_TRUE(f.RunUntil(c.writeAfter));
        f.state.writes.QueueWrite(WriteRequest::Plain(0x1008, 250));
        f.AnswerRead();
        ASSERT_EQ(f.Last().function, 6);
        f.AnswerWrite();
        // The rest of this pass; the parameter decoder ends the block at step 47.
        for (int i = 0; i < 60 && f.Last().reg != 0x4700; ++i) {
            if (f.Last().reg == 0x47F6) f.state.poll.bScanParams = false;
            f.AnswerRead();
        }
        ASSERT_EQ(f.Last().reg, 0x4700);
        Answer(f, 7);
        EXPECT_EQ(f.Last().reg, 0x47D8) << "the next pass reads the parameter block";
    }
}

}  // namespace
}  // namespace krv::test

namespace krv::test {
namespace {

// A password pair or calibration write acknowledged partway through its own block: the steps of the
// block before that point would not be read again, so the dialog would keep showing the old state.
TEST(PollSchedule, WriteAcknowledgedInsideItsOwnBlockBringsTheWholeBlockNextPass) {
    struct Case {
        const char* name;
        int writeAfter;  // the read whose reply the write follows
        int blockFirst;  // first register of the block
        int blockLast;   // the read whose decoder ends the block
        bool calib;
    };
    const Case cases[] = {{"password", 0x4642, 0x4640, 0x4645, false},
                          {"calibration", 0x4814, 0x4811, 0x4808, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f;
        f.Connect();
        auto& poll = f.state.poll;
        poll.bScanParams = false;
        poll.bScanCalib = c.calib;
        poll.bScanPassword = !c.calib;
        auto& slot = f.state.writes;
        ASSERT_TRUE(f.RunUntil(c.writeAfter));
        if (c.calib) {
            slot.bTuneWrite = true;
            slot.QueueWrite(WriteRequest::Calibration(0x4811, 12));
        } else {
            slot.QueueWrite(WriteRequest::PasswordPair(0x4642, 2, 1234));
        }
        f.AnswerRead();
        f.AnswerWrite();
        f.AnswerWrite();
        ASSERT_EQ(f.Last().function, 3);
        // The rest of the pass; the block's own decoder ends it at its last read.
        for (int i = 0; i < 80 && f.Last().reg != 0x4700; ++i) {
            // As the decoder does while it handles the block's last reply.
            if (f.Last().reg == c.blockLast) (c.calib ? poll.bScanCalib : poll.bScanPassword) = false;
            f.AnswerRead();
        }
        ASSERT_EQ(f.Last().reg, 0x4700);
        const auto from = f.port.puts.size();
        for (int i = 0; i < 60; ++i)
            f.AnswerRead();  // a pass through the calibration block is 56 reads
        const auto regs = f.Registers(from);
        EXPECT_NE(std::find(regs.begin(), regs.end(), c.blockFirst), regs.end());
    }
}

}  // namespace
}  // namespace krv::test

namespace krv::test {
namespace {

// An entry made while another write is under way on the line goes out after that write's protocol has
// ended, as itself: it is neither lost nor sent as the rest of the other one.
TEST(PollSchedule, AWriteQueuedWhileAnotherIsUnderWayFollowsItWhole) {
    struct Case {
        const char* what;
        WriteRequest first;
        int answeredBefore;                       // writes of the first acknowledged when the entry is made
        std::vector<std::pair<int, int>> writes;  // (register, value) of every write on the line, in order
    };
    const Case cases[] = {
        {"entry on the line", WriteRequest::Plain(0x1028, 100), 0, {{0x1028, 100}, {0x1008, 250}}},
        {"unlock pair before its second word",
         WriteRequest::PasswordPair(0x4642, 2, 1234),
         1,
         {{0x4642, 2}, {0x4643, 1234}, {0x1008, 250}}},
        {"calibration write after its unlock code",
         WriteRequest::Calibration(0x4812, 0xFFF1),
         1,
         {{0x47F1, 0x5A5A}, {0x4812, 0xFFF1}, {0x1008, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        f.state.codes.UnlockCode = 0x5A5A;
        f.Connect();
        f.state.writes.QueueWrite(c.first);
        f.AnswerRead();
        for (int i = 0; i < c.answeredBefore; ++i)
            f.AnswerWrite();
        f.state.writes.QueueWrite(WriteRequest::Plain(0x1008, 250));
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < 10 && f.Last().function == 6; ++i) {
            seen.emplace_back(f.Last().reg, f.Last().value);
            f.AnswerWrite();
        }
        // The words of the first that went out before the entry are not in seen.
        std::vector<std::pair<int, int>> expected(c.writes.begin() + c.answeredBefore, c.writes.end());
        EXPECT_EQ(seen, expected);
        EXPECT_FALSE(f.state.writes.Pending());
    }
}

TEST(PollSchedule, AnEntryDuringAnUploadGoesOutAfterTheLastWord) {
    LinkFixture f;
    f.Connect();
    f.state.writes.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152, 3)));
    f.AnswerRead();
    Answer(f, 10);
    f.state.writes.QueueWrite(WriteRequest::Plain(0x1008, 250));
    Answer(f, 142);
    ASSERT_EQ(f.hooks.ends.size(), 1u);
    EXPECT_EQ(f.hooks.ends[0], UploadEnd::Complete);
    EXPECT_EQ(f.Last().function, 6);
    EXPECT_EQ(f.Last().reg, 0x1008);
    EXPECT_EQ(f.Last().value, 250);
    f.AnswerWrite();
    EXPECT_FALSE(f.state.writes.Pending());
    EXPECT_EQ(f.Last().function, 3);
}

}  // namespace
}  // namespace krv::test
