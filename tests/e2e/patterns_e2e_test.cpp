// Program patterns against the simulator: read, edit in the editor, upload and read back word for word
// in both framings, also with replies lost or broken on the line; then the controller runs the uploaded
// program and the window's program display follows it.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "pattern_sets.h"
#include "patterns/pattern_editor.h"
#include "patterns/profile_curve.h"
#include "patterns/program_file.h"
#include "support/qt_warnings.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

struct Framing {
    const char* name;
    QStringList simOptions;
    bool ascii;
    bool faulty;
};

void PrintTo(const Framing& framing, std::ostream* os) {
    *os << framing.name;
}

void LinkBar(AppFixture& f, bool ascii) {
    f.SetLinkBar(4, 1, 0, 0, ascii, 1);
}

FormHost& Editor(AppFixture& f) {
    return f.app->ProgDialog();
}

bool OpenEditor(AppFixture& f) {
    f.MainWindow().Click("ProgramBt");
    return Editor(f).Fields().IsVisible(Editor(f).Name());
}

int BlocksSeen(AppFixture& f) {
    int seen = 0;
    for (bool b : f.State().patterns.ReadBlocksSeen)
        seen += b;
    return seen;
}

// The operator's read: the button, then the label and bar until the last block is in.
::testing::AssertionResult ReadPatterns(AppFixture& f, int timeoutMs = 20000) {
    const std::size_t told = f.prompts.log.size();
    Operator(Editor(f)).Click("ReadSBt");
    if (!f.State().poll.bProgramRead) return ::testing::AssertionFailure() << "no read started";
    if (WaitFor([&] { return !f.State().poll.bProgramRead; }, timeoutMs)) {
        if (Editor(f).Fields().IsVisible("UpLoadLabelP"))
            return ::testing::AssertionFailure() << "the transfer label stays";
        if (f.prompts.log.size() != told)
            return ::testing::AssertionFailure() << f.prompts.log.back().text.toStdString();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "read unfinished, " << BlocksSeen(f) << " of 19 blocks";
}

::testing::AssertionResult Upload(AppFixture& f, int timeoutMs = 30000) {
    Operator(Editor(f)).Click("WrBt");
    if (!test::ProgramUpload(f.State().writes)) return ::testing::AssertionFailure() << "no upload started";
    if (!WaitFor([&] { return !test::ProgramUpload(f.State().writes); }, timeoutMs))
        return ::testing::AssertionFailure() << "upload stuck at word " << f.State().writes.UploadWordsSent();
    if (!f.prompts.Messages().isEmpty())
        return ::testing::AssertionFailure() << f.prompts.Messages().join(",").toStdString();
    return ::testing::AssertionSuccess();
}

// One cell edited through the editor group: choose the cell, set its editor control, commit.
struct CellEdit {
    int col;  // pattern + 1
    int row;
    const char* text;  // set value or execution count; empty for the lists and times
    int entry;         // last step, link or hours
    int minutes;
};

void Edit(AppFixture& f, const CellEdit& e) {
    Operator op(Editor(f));
    op.ChooseCell("ProgTable", e.col, e.row);
    if (e.row == 1) {
        op.Choose("MaxStep", e.entry);
    } else if (e.row == 19) {
        op.Choose("StepLink", e.entry);
    } else if (e.row == 18 || e.row % 2 == 0) {
        op.Type("SPEdit", QString::fromUtf8(e.text));
    } else {
        op.Choose("TimeHour", e.entry);
        op.SetSpin("TimeMin", e.minutes);
    }
    op.Click("POKBt");
}

// The pattern set as the program holds it: 152 words in upload order.
std::vector<int> Words(const PatternState& p) {
    std::vector<int> w;
    for (int i = 0; i < 8; ++i)
        w.push_back(p.ProgMaxStep[i]);
    for (int i = 0; i < 8; ++i)
        w.push_back(p.ProgExecCount[i]);
    for (int i = 0; i < 8; ++i)
        w.push_back(p.ProgLink[i]);
    for (int pattern = 0; pattern < 8; ++pattern) {
        for (int step = 0; step < 8; ++step) {
            w.push_back(p.ProgSV[pattern][step]);
            w.push_back(p.ProgTime[pattern][step]);
        }
    }
    return w;
}

QStringList GridCells(AppFixture& f) {
    QStringList cells;
    for (int row = 1; row < 20; ++row) {
        for (int col = 1; col <= 8; ++col)
            cells << Editor(f).Fields().CellText("ProgTable", col, row);
    }
    return cells;
}

// Writes the set as a program file in the work directory and queues it as the operator's file choice.
void ChooseSetFile(AppFixture& f, const QString& name, const PatternState& set) {
    const QString path = f.WorkDir() + QLatin1Char('/') + name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(prog::FormatProgramFile(set, 0));
    f.prompts.fileAnswers.push_back(path);
}

class PatternTransfer : public ::testing::TestWithParam<Framing> {};

TEST_P(PatternTransfer, EditedSetIsUploadedAndReadBackWordForWord) {
    const Framing& framing = GetParam();
    AppFixture f;
    ASSERT_TRUE(f.Start(framing.simOptions));
    LinkBar(f, framing.ascii);
    ASSERT_TRUE(framing.faulty ? f.ConnectPolling() : f.Connect());
    ASSERT_TRUE(OpenEditor(f));
    ASSERT_TRUE(ReadPatterns(f));

    // The factory set: pattern 0 up to 100.0 in 10 minutes, soak, down to 50.0; every pattern ends.
    WindowFields& grid = Editor(f).Fields();
    EXPECT_EQ(grid.CellText("ProgTable", 1, 1), "2");
    EXPECT_EQ(grid.CellText("ProgTable", 1, 2), "100.0");
    EXPECT_EQ(grid.CellText("ProgTable", 1, 3), "00:10");
    EXPECT_EQ(grid.CellText("ProgTable", 1, 6), "50.0");
    EXPECT_EQ(grid.CellText("ProgTable", 4, 19), "程序结束");
    EXPECT_TRUE(Editor(f).Find("WrBt")->isEnabled());

    Operator(Editor(f)).Click("EditPBt");
    const CellEdit edits[] = {
        {3, 1, "", 1, 0},    {3, 2, "-12.34", 0, 0}, {3, 3, "", 1, 5},      {3, 4, "80", 0, 0},
        {3, 5, "", 0, 30},   {3, 18, "150", 0, 0},   {3, 19, "", 9, 0},     {8, 16, "3276.7", 0, 0},
        {8, 17, "", 15, 59}, {1, 19, "", 2, 0},      {5, 10, "-0.5", 0, 0},
    };
    for (const CellEdit& e : edits)
        Edit(f, e);
    const PatternState& ps = f.State().patterns;
    EXPECT_EQ(ps.ProgMaxStep[2], 1);
    EXPECT_EQ(ps.ProgSV[2][0], -123);
    EXPECT_EQ(ps.ProgTime[2][0], 65);
    EXPECT_EQ(ps.ProgSV[2][1], 800);
    EXPECT_EQ(ps.ProgTime[2][1], 30);
    EXPECT_EQ(ps.ProgExecCount[2], 99);
    EXPECT_EQ(ps.ProgLink[2], 9);
    EXPECT_EQ(ps.ProgSV[7][7], 32767);
    EXPECT_EQ(ps.ProgTime[7][7], 959);
    EXPECT_EQ(ps.ProgLink[0], 2);
    EXPECT_EQ(ps.ProgSV[4][4], -5);
    const std::vector<int> edited = Words(ps);
    const QStringList editedCells = GridCells(f);

    ASSERT_TRUE(Upload(f));
    EXPECT_TRUE(f.State().link.bConnected);
    EXPECT_FALSE(grid.IsVisible("UpLoadBarP"));
    // Faults met on this connection; the next program counts its own.
    const long faultsBefore = f.State().link.iRepliesRefused + f.State().link.iTimeouts;

    // A program that has never seen a pattern reads the controller's set.
    f.RestartApp();
    LinkBar(f, framing.ascii);
    ASSERT_TRUE(framing.faulty ? f.ConnectPolling() : f.Connect());
    ASSERT_TRUE(OpenEditor(f));
    ASSERT_EQ(Words(f.State().patterns), std::vector<int>(152, 0));
    ASSERT_TRUE(ReadPatterns(f));
    EXPECT_EQ(Words(f.State().patterns), edited);
    // The cells as the reader writes them: the committed texts, with the links in the reader's words.
    QStringList expectedCells = editedCells;
    expectedCells[18 * 8 + 0] = "程序 2";
    expectedCells[18 * 8 + 2] = "执行结束";
    EXPECT_EQ(GridCells(f), expectedCells);
    if (framing.faulty) {
        EXPECT_GT(faultsBefore + f.State().link.iRepliesRefused + f.State().link.iTimeouts, 0);
    }
}

// Lost replies cost an RTU request one tick of silence, an ASCII one two seconds and a pause: ASCII
// meets broken replies instead, which it answers at once.
INSTANTIATE_TEST_SUITE_P(
    Framings, PatternTransfer,
    ::testing::Values(
        Framing{"Ascii", {"--settings", "321"}, true, false},
        Framing{"Rtu", {"--settings", "323"}, false, false},
        Framing{"RtuTenthDropped", {"--settings", "323", "--drop", "0.1", "--seed", "7"}, false, true},
        Framing{"AsciiTenthCorrupted", {"--settings", "321", "--corrupt", "0.1", "--seed", "5"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The upload sends the set as it stood when it began. An edit the operator commits with Enter while the
// words go out is not taken: the editor goes on showing what the controller gets, and says why.
TEST(PatternProgramE2E, AnEditCommittedDuringAnUploadIsNotTakenAndTheEditorShowsWhatWasSent) {
    AppFixture f;
    ASSERT_TRUE(f.Start({"--settings", "321"}));
    LinkBar(f, true);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(OpenEditor(f));
    ASSERT_TRUE(ReadPatterns(f));
    Operator op(Editor(f));
    op.Click("EditPBt");
    op.ChooseCell("ProgTable", 8, 16);  // pattern 7 step 7 set value: word 150 of 152
    const int before = f.State().patterns.ProgSV[7][7];
    const QString cellBefore = Editor(f).Fields().CellText("ProgTable", 8, 16);
    ASSERT_NE(before, 123);

    bool midway = false;
    QString said;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (midway || sent.request.function != 6 || !test::ProgramUpload(f.State().writes) ||
            f.State().writes.UploadWordsSent() != 20)
            return;
        midway = true;
        EXPECT_FALSE(Editor(f).Find("POKBt")->isEnabled());
        op.Enter("SPEdit", "12.3");
        said = Editor(f).Fields().Text("UpLoadLabelP");
    });
    ASSERT_TRUE(Upload(f));
    ASSERT_TRUE(midway);
    EXPECT_EQ(said, QStringLiteral("写中, 不能修改"));
    EXPECT_EQ(f.State().patterns.ProgSV[7][7], before);
    EXPECT_EQ(Editor(f).Fields().CellText("ProgTable", 8, 16), cellBefore);

    // The controller holds what the editor shows.
    ASSERT_TRUE(ReadPatterns(f));
    EXPECT_EQ(f.State().patterns.ProgSV[7][7], before);
}

// The cable is pulled while the controller's set is read over set A, loaded from a file. Once the
// controller is back, the tables hold set A as the grid does, so the editor group, a saved file and an
// upload all carry set A; the operator is told that the read failed.
TEST(PatternProgramE2E, AReadCutOffLeavesTheSetOnScreenAndIsTold) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));
    const QStringList ascii = {"--settings", "325"};
    AppFixture f;
    ASSERT_TRUE(f.Start(ascii + QStringList{"--late", "150"}));  // the read takes some seconds
    LinkBar(f, true);
    ASSERT_TRUE(f.Connect(10000));
    ASSERT_TRUE(OpenEditor(f));
    Operator op(Editor(f));
    const PatternState setA = MadeSet(1);
    ChooseSetFile(f, "a.txt", setA);
    op.Click("ReadFBt");
    ASSERT_EQ(Words(f.State().patterns), Words(setA));
    const QStringList cellsA = GridCells(f);

    op.Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return BlocksSeen(f) >= 5; }, 30000));
    f.sim.Stop();
    ASSERT_TRUE(WaitFor([&] { return !f.State().link.bConnected; }, 5000));
    RunFor(500);
    ASSERT_LT(BlocksSeen(f), 19);
    f.prompts.log.clear();
    ASSERT_TRUE(f.StartSim(ascii));
    ASSERT_TRUE(f.Connect(10000));
    EXPECT_EQ(f.prompts.Messages(), QStringList{QStringLiteral("读取设定失败 !")});
    EXPECT_FALSE(Editor(f).Fields().IsVisible("UpLoadLabelP"));
    for (const char* button : {"ReadSBt", "ReadFBt", "WrBt", "SaveFBt", "EditPBt"})
        EXPECT_TRUE(Editor(f).Find(button)->isEnabled()) << button;
    EXPECT_EQ(GridCells(f), cellsA);
    EXPECT_EQ(Words(f.State().patterns), Words(setA));

    // The editor group shows the cell's value: pattern 0's last step.
    op.Click("EditPBt");
    op.ChooseCell("ProgTable", 1, 1);
    EXPECT_EQ(Editor(f).Fields().SelectedIndex("MaxStep"), setA.ProgMaxStep[0]);

    const QString saved = f.WorkDir() + "/saved.txt";
    f.prompts.fileAnswers.push_back(saved);
    op.Click("SaveFBt");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const prog::ProgramFileData data = prog::ParseProgramFile(file.readAll());
    ASSERT_TRUE(data.ok);
    PatternState fromFile;
    prog::ApplyProgramFile(data, fromFile);
    EXPECT_EQ(Words(fromFile), Words(setA)) << "the saved file";

    f.prompts.log.clear();
    ASSERT_TRUE(Upload(f));
    f.State().patterns = PatternState{};
    ASSERT_TRUE(ReadPatterns(f));
    EXPECT_EQ(Words(f.State().patterns), Words(setA)) << "the controller after the upload";
}

// A controller that refuses one pattern block (exception 02 for pattern 2's set values): the read ends
// and says so, the editor keeps the set it showed and can load, save and write again, and the passes
// leave the pattern steps out.
TEST(PatternProgramE2E, AReadOfARefusedPatternBlockEndsAndIsTold) {
    AppFixture f;
    ASSERT_TRUE(
        f.Start({"--settings", "325", "--exception-reg", QString::number(0x2010), "--exception-code", "2"}));
    LinkBar(f, true);
    ASSERT_TRUE(f.Connect(10000));
    ASSERT_TRUE(OpenEditor(f));
    Operator op(Editor(f));
    const PatternState setA = MadeSet(1);
    ChooseSetFile(f, "a.txt", setA);
    op.Click("ReadFBt");
    const QStringList cellsA = GridCells(f);
    f.prompts.log.clear();

    op.Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 20000))
        << BlocksSeen(f) << " of 19 blocks, still reading";
    EXPECT_EQ(f.prompts.Messages(),
              QStringList{QStringLiteral("读取设定失败 ! 控制器拒绝: 程序 2 目标设定")});
    EXPECT_FALSE(Editor(f).Fields().IsVisible("UpLoadLabelP"));
    EXPECT_FALSE(Editor(f).Fields().IsVisible("UpLoadBarP"));
    for (const char* button : {"ReadSBt", "ReadFBt", "WrBt", "SaveFBt", "EditPBt"})
        EXPECT_TRUE(Editor(f).Find(button)->isEnabled()) << button;
    EXPECT_EQ(Words(f.State().patterns), Words(setA));
    EXPECT_EQ(GridCells(f), cellsA);

    RunFor(1000);  // the pass under way ends (its pattern steps are read, not taken)
    int patternReads = 0;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.request.function == 3 && sent.request.reg >= 0x2000 && sent.request.reg < 0x2100)
            ++patternReads;
    });
    RunFor(1500);
    EXPECT_EQ(patternReads, 0);
    EXPECT_TRUE(f.State().link.bConnected);
}

// The profile curve beside the grid follows a set that a file load or a completed read puts there.
TEST(PatternProgramE2E, TheCurveFollowsAFileLoadAndARead) {
    AppFixture f;
    ASSERT_TRUE(f.Start({"--settings", "325"}));
    LinkBar(f, true);
    ASSERT_TRUE(f.Connect(10000));
    ASSERT_TRUE(OpenEditor(f));
    Operator op(Editor(f));
    ASSERT_TRUE(ReadPatterns(f));
    op.Click("EditPBt");
    op.Choose("ChooseChannel", 0);
    ASSERT_TRUE(WaitFor([&] { return op.Shown("ProgStart"); }, 10000));
    // The lists may be shown from the read the editor asked for when it opened, before the channel
    // choice's own read has begun; that read, and a whole re-read it may ask for at the next pass, must
    // be over before the curve is compared. A re-read begins at step 0.
    const PollState& poll = f.State().poll;
    const auto paramsRead = [&] { return !poll.bParamsFromStart && !poll.bScanParams; };
    ASSERT_TRUE(WaitFor(paramsRead, 10000));
    ASSERT_TRUE(WaitFor([&] { return poll.iScanStep == 0; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return poll.iScanStep != 0; }, 10000));
    ASSERT_TRUE(WaitFor(paramsRead, 10000));
    const auto shown = [&] { return f.app->ProgEditor().Curve().Image(); };
    const auto drawnFromTheTables = [&] {
        ProfileCurve c;
        EXPECT_TRUE(c.DrawCurve(f.State().patterns, Editor(f).Fields().SelectedIndex("ProgStart"),
                                Editor(f).Fields().SelectedIndex("ProgStartStep")));
        return c.Image();
    };
    const QImage factoryCurve = shown();
    ASSERT_EQ(factoryCurve, drawnFromTheTables()) << "after the start lists were read";

    ChooseSetFile(f, "a.txt", MadeSet(1));
    op.Click("ReadFBt");
    ASSERT_EQ(Words(f.State().patterns), Words(MadeSet(1)));
    EXPECT_NE(shown(), factoryCurve);
    EXPECT_EQ(shown(), drawnFromTheTables()) << "after the file load";

    // A committed cell draws set A's curve whatever the load did; then the controller's set is read
    // again. Nothing but the end of the read draws the curve here: the start lists are not read meanwhile.
    op.ChooseCell("ProgTable", 1, 18);
    op.Click("POKBt");
    ASSERT_EQ(shown(), drawnFromTheTables());
    int startReads = 0;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.request.function == 3 && sent.request.reg == 0x4628) ++startReads;
    });
    const QImage curveA = shown();
    ASSERT_TRUE(ReadPatterns(f));
    EXPECT_EQ(startReads, 0);
    EXPECT_NE(shown(), curveA);
    EXPECT_EQ(shown(), drawnFromTheTables()) << "after the read";
}

// The editor opened after the parameters were read, with no channel chosen, shows the controller's
// start pattern and step of the channel it shows, and so the curve; a program file saved then starts
// with that pattern.
TEST(PatternProgramE2E, TheEditorOpenedShowsTheStartListsTheCurveAndSavesTheStartPattern) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(OpenEditor(f));
    // The controller is given a set in which pattern 2 runs from step 3 on, and channel 1 starts there:
    // nothing shown by chance passes.
    {
        Operator op(Editor(f));
        ChooseSetFile(f, "a.txt", MadeSet(1));
        op.Click("ReadFBt");
        f.prompts.log.clear();  // the load's message
        op.Click("EditPBt");
        ASSERT_TRUE(Upload(f));
        op.Choose("ChooseChannel", 0);
        ASSERT_TRUE(WaitFor([&] { return op.Shown("ProgStart"); }, 10000));
        op.Choose("ProgStart", 2);
        ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 3000));
        op.Choose("ProgStartStep", 3);
        ASSERT_TRUE(f.WaitParamsRead());
        ASSERT_EQ(f.Main().Text("StartPatt1"), "2");
        ASSERT_EQ(f.Main().Text("StartStep1"), "3");
    }

    f.RestartApp();
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    ASSERT_TRUE(OpenEditor(f));
    Operator op(Editor(f));
    ASSERT_TRUE(ReadPatterns(f));
    ASSERT_EQ(Words(f.State().patterns), Words(MadeSet(1)));
    op.Click("EditPBt");
    EXPECT_TRUE(WaitFor(
        [&] {
            return Editor(f).Fields().SelectedIndex("ProgStart") == 2 &&
                   Editor(f).Fields().SelectedIndex("ProgStartStep") == 3 && op.Shown("ProgStart") &&
                   op.Shown("ProgStartStep");
        },
        10000))
        << "start pattern " << Editor(f).Fields().SelectedIndex("ProgStart") << ", step "
        << Editor(f).Fields().SelectedIndex("ProgStartStep");
    ProfileCurve expected;
    ASSERT_TRUE(expected.DrawCurve(f.State().patterns, 2, 3));
    EXPECT_TRUE(f.app->ProgEditor().Curve().Image() == expected.Image()) << "the profile curve";

    const QString path = f.WorkDir() + "/set.txt";
    f.prompts.fileAnswers.push_back(path);
    op.Click("SaveFBt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readLine()).trimmed(), "2");
}

TEST(PatternProgramE2E, TheControllerRunsTheUploadedProgramAndTheDisplayFollows) {
    AppFixture f;
    // One model minute a second; RTU at 115200 passes quickly through the rotating live steps.
    ASSERT_TRUE(f.Start({"--settings", "355", "--speed", "60"}));
    f.SetLinkBar(6, 1, 0, 0, false, 1);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    ASSERT_TRUE(OpenEditor(f));
    ASSERT_TRUE(ReadPatterns(f));

    // Pattern 1: to 40.0 in three minutes, three minutes at 40.0, then the program ends.
    Operator(Editor(f)).Click("EditPBt");
    for (const CellEdit& e : {CellEdit{2, 1, "", 1, 0}, CellEdit{2, 2, "40", 0, 0}, CellEdit{2, 3, "", 0, 3},
                              CellEdit{2, 4, "40", 0, 0}, CellEdit{2, 5, "", 0, 3}})
        Edit(f, e);
    ASSERT_TRUE(Upload(f));

    // Channel 1 starts at pattern 1; the list shows the controller's start pattern once it is read.
    Operator editor(Editor(f));
    editor.Choose("ChooseChannel", 0);
    ASSERT_TRUE(WaitFor([&] { return editor.Shown("ProgStart"); }, 5000));
    editor.Choose("ProgStart", 1);
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 3000));
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_EQ(f.Main().Text("StartPatt1"), "1");

    // The program method on a running channel starts the program.
    Operator op = f.MainWindow();
    WindowFields& w = f.Main();
    op.Click("PRG1");
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_TRUE(op.Lit("PRG1", colour::kOlive));
    EXPECT_TRUE(op.Shown("ProgDispSV1"));
    EXPECT_FALSE(op.Shown("InputSV1"));

    // Pattern and step: " 1 - 00" while the ramp runs.
    EXPECT_TRUE(WaitFor([&] { return w.Text("SV1") == " 1 - 00"; }, 3000)) << w.Text("SV1");
    // Remaining time of the step, counting down within each step.
    op.Choose("ProgDispSV1", 2);
    static const QRegularExpression clock(QStringLiteral("^0:0([0-3]):([0-5]\\d)$"));
    // The step number comes with another pass than the time, so the time alone tells the steps apart:
    // it only rises where the next step begins, to about that step's three minutes.
    QList<int> remaining;  // seconds
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto m = clock.match(w.Text("SV1"));
            if (m.hasMatch()) {
                const int now = m.captured(1).toInt() * 60 + m.captured(2).toInt();
                if (remaining.isEmpty() || remaining.last() != now) remaining << now;
            }
            return remaining.size() >= 4;
        },
        3000))
        << w.Text("SV1");
    int stepsBegun = 0;
    for (int i = 1; i < remaining.size(); ++i) {
        if (remaining[i] > remaining[i - 1]) {
            ++stepsBegun;
            EXPECT_GE(remaining[i], 150) << i;
        }
    }
    EXPECT_LE(stepsBegun, 1) << "the time counts down within each step";
    // The set value the program gives, then the soak step.
    op.Choose("ProgDispSV1", 1);
    EXPECT_TRUE(WaitFor([&] { return w.Text("SV1") == "40.0"; }, 5000)) << w.Text("SV1");
    op.Choose("ProgDispSV1", 0);
    EXPECT_TRUE(WaitFor([&] { return w.Text("SV1") == " 1 - 01"; }, 5000)) << w.Text("SV1");
    EXPECT_EQ(f.State().live.RunPattern[1], 1);
    // The other channels show their set values as before.
    EXPECT_EQ(w.Text("SV2"), "100.0");
}

}  // namespace
}  // namespace krv::test
