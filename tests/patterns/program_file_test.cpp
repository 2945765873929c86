// The program text file: its bytes, reading it back, and saving and loading through the editor.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "patterns/pattern_grid.h"
#include "patterns/program_file.h"
#include "patterns/program_file_commands.h"
#include "support/file_size_limit.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"

namespace krv {
namespace {

using prog::ProgramFileData;
using test::FileSizeLimit;
using test::RecordFields;
using test::RecordPrompts;

// Numbers in both corners of each 8 by 8 table and in the ends of each row, so a shifted or
// transposed table shows up. ProgTime[7][7] holds the longest time the editor takes, 959 minutes
// or 15:59. ProgLink[7] is 12, above the editor's limit of 9: formatting and parsing don't mind,
// but a load through the commands refuses it, so tests that load this set change that link first.
PatternState KnownSet() {
    PatternState ps;
    ps.ProgMaxStep = {7, 1, 0, 0, 0, 0, 0, 2};
    ps.ProgExecCount = {0, 99, 0, 0, 0, 0, 0, 5};
    ps.ProgLink = {1, 8, 9, 0, 0, 0, 0, 12};
    ps.ProgSV[0] = {250, -5, 0, 0, 0, 0, 0, 0};
    ps.ProgSV[7][7] = -32768;
    ps.ProgTime[0] = {30, 65, 0, 0, 0, 0, 0, 0};
    ps.ProgTime[7][7] = 959;
    return ps;
}

TEST(ProgramFileFormat, KnownSetByteForByte) {
    const QByteArray zeros = "0  0  0  0  0  0  0  0  \r\n";
    // 20 lines: the start pattern, one line each for last steps, counts and links, then eight
    // lines of set values and eight of times. Two spaces follow each number, the last of a line
    // included.
    const QByteArray expected =
        "3\r\n"
        "7  1  0  0  0  0  0  2  \r\n"
        "0  99  0  0  0  0  0  5  \r\n"
        "1  8  9  0  0  0  0  12  \r\n"
        "250  -5  0  0  0  0  0  0  \r\n" +
        zeros.repeated(6) +
        "0  0  0  0  0  0  0  -32768  \r\n"
        "30  65  0  0  0  0  0  0  \r\n" +
        zeros.repeated(6) + "0  0  0  0  0  0  0  959  \r\n";
    EXPECT_EQ(prog::FormatProgramFile(KnownSet(), 3), expected);
    // A start of -1, meaning no pattern selected, is written as it stands. The 19 lines after it
    // are 3 single tables plus 8 + 8 rows.
    EXPECT_EQ(prog::FormatProgramFile(PatternState{}, -1), "-1\r\n" + zeros.repeated(19));
}

// 153 numbers 0..152 joined by sep, with tail after the last one.
QByteArray Numbers(int count, const QByteArray& sep, const QByteArray& tail) {
    // Number k stands at position k, so a parsed value tells which position it came from.
    // Numbers(3, " ", "\r\n") gives "0 1 2\r\n".
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        if (k > 0) out += sep;
        out += QByteArray::number(k);
    }
    return out + tail;
}

// What count means depends on the outcome: the total of tokens for None and Length, but for
// BadToken the zero-based position of the offending token, which equals the number of good ones
// before it.
TEST(ProgramFileParse, CountsEveryTokenAndRefusesAnyOtherCount) {
    struct Case {
        const char* what;
        QByteArray bytes;
        ProgramFileData::Error error;
        int count;
        QString badToken;
    };
    const auto None = ProgramFileData::Error::None;
    const auto Length = ProgramFileData::Error::Length;
    const auto Bad = ProgramFileData::Error::BadToken;
    QByteArray withBad = Numbers(153, " ", "\r\n");
    // The spaces around 10 keep the replacement off 100 or 110. Tokens 0 to 9 come before it,
    // hence the expected count of 10.
    withBad.replace(" 10 ", " 1x0 ");
    QByteArray withTab = Numbers(153, " ", "\r\n");
    // The 21 that follows stays in place, so if a tab did separate, the file would hold 154 tokens
    // and fail with Length instead of BadToken.
    withTab.replace(" 20 ", " 20\t21 ");
    // The bad-token rows still hold 153 tokens, so their length can't be what refuses them: 1 +
    // 152 for the oversized number, 5 + 1 + 147 for the lone sign.
    const Case cases[] = {
        {"written form", prog::FormatProgramFile(KnownSet(), 0), None, 153, {}},
        {"no separator after the last number", Numbers(153, "  ", ""), None, 153, {}},
        {"one per line", Numbers(153, "\n", "\n"), None, 153, {}},
        {"all on one line", Numbers(153, " ", ""), None, 153, {}},
        {"runs of mixed separators", "\r\n  \r" + Numbers(153, " \r\r\n\n ", "   \n\n"), None, 153, {}},
        {"152 numbers", Numbers(152, "  ", "\r\n"), Length, 152, {}},
        {"152 numbers, no separator at the end", Numbers(152, "  ", ""), Length, 152, {}},
        {"154 numbers", Numbers(154, "  ", "\r\n"), Length, 154, {}},
        {"empty", "", Length, 0, {}},
        {"separators only", " \r\n \r\n", Length, 0, {}},
        {"a token with a letter", withBad, Bad, 10, QStringLiteral("1x0")},
        {"a tab is no separator", withTab, Bad, 20, QStringLiteral("20\t21")},
        {"beyond a 32-bit number", "99999999999 " + Numbers(152, " ", ""), Bad, 0,
         QStringLiteral("99999999999")},
        {"a lone sign", Numbers(5, " ", " - ") + Numbers(147, " ", ""), Bad, 5, QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFileData data = prog::ParseProgramFile(c.bytes);
        EXPECT_EQ(data.ok, c.error == None);
        EXPECT_EQ(data.error, c.error);
        EXPECT_EQ(data.count, c.count);
        EXPECT_EQ(data.badToken, c.badToken);
    }
    // The cases above compare counts but not values; this checks that each number lands at its own
    // index.
    const ProgramFileData data = prog::ParseProgramFile(Numbers(153, "\n", ""));
    for (int k = 0; k < 153; ++k)
        ASSERT_EQ(data.numbers[k], k);
}

// Position 0 is the start pattern, 1..8 the last steps, 9..16 the counts, 17..24 the links. Set
// value [p][s] sits at 25 + 8p + s and time [p][s] at 89 + 8p + s, so ProgSV[1][0] is 33.
// ApplyProgramFile does no range check: link 24 is stored as it is, and refusing it is left to the
// load command.
TEST(ProgramFileParse, NumbersGoToTheirTables) {
    PatternState ps;
    const int start = prog::ApplyProgramFile(prog::ParseProgramFile(Numbers(153, " ", "")), ps);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(ps.ProgMaxStep[0], 1);
    EXPECT_EQ(ps.ProgMaxStep[7], 8);
    EXPECT_EQ(ps.ProgExecCount[0], 9);
    EXPECT_EQ(ps.ProgLink[7], 24);
    EXPECT_EQ(ps.ProgSV[0][0], 25);
    EXPECT_EQ(ps.ProgSV[1][0], 33);
    EXPECT_EQ(ps.ProgSV[7][7], 88);
    EXPECT_EQ(ps.ProgTime[0][0], 89);
    EXPECT_EQ(ps.ProgTime[0][7], 96);
    EXPECT_EQ(ps.ProgTime[7][7], 152);
}

class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest() : commands(state, prog, prompts) {
        // A whole set on screen already, start pattern 5 chosen.
        PatternState& ps = state.patterns;
        // Values stay within the editor's ranges, so this set can be saved and loaded back. Set
        // values differ from cell to cell (pattern 2 step 3 is 203), and the links form a ring, 7
        // going back to 0.
        for (int p = 0; p < 8; ++p) {
            ps.ProgMaxStep[p] = p;
            ps.ProgExecCount[p] = 3;
            ps.ProgLink[p] = (p + 1) % 8;
            for (int s = 0; s < 8; ++s) {
                ps.ProgSV[p][s] = 100 * p + s;
                ps.ProgTime[p][s] = 10 * s;
            }
        }
        prog::FillProgTable(ps, prog);
        prog.SelectEntry("ProgStart", 5);
    }

    // Builds the path without creating anything, so it also serves for files that must be absent.
    QString PathOf(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Opening for writing truncates, so a loop can reuse one name for its cases. Without the text
    // flag the bytes go out unchanged, line ends included; f closes the file on return.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(PathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A file that can't be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Columns 1..8 are patterns 0..7. Step s has its set value in row 2 + 2s and its time in row 3
    // + 2s; row 18 is the count and row 19 the link.
    QStringList Cells() const {
        QStringList out;
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 20; ++row)
                out << prog.CellText("ProgTable", col, row);
        return out;
    }
    // The state after a command has ended, whether it succeeded or failed. WrBt is left out
    // because it depends on whether a whole set is on screen.
    void ExpectIdle() {
        EXPECT_FALSE(prog["UpLoadLabelP"].visible);
        EXPECT_FALSE(prog["UpLoadBarP"].visible);
        EXPECT_EQ(prog["UpLoadBarP"].bar, 0);
        EXPECT_TRUE(prog["ReadFBt"].enabled);
    }

    // gtest builds a new fixture for each test, so each starts with an empty folder, which is
    // deleted afterwards. The checks for leftover files rely on this.
    QTemporaryDir dir;
    AppState state;
    // Inside the tests prog is this record, while prog:: still finds the namespace, since lookup
    // before :: skips objects.
    RecordFields prog;
    RecordPrompts prompts;
    // Must stay below the three members above: members are built in the order of declaration, and
    // the constructor hands those to it.
    ProgramFileCommands commands;
};

TEST_F(FileCommandsTest, SaveThenLoadGivesTheSameSet) {
    // Edge values: the longest time, a negative set value, and link 9, which the grid shows as the
    // end of the run instead of a pattern.
    state.patterns.ProgTime[2][3] = 959;
    state.patterns.ProgSV[4][1] = -5;
    state.patterns.ProgLink[6] = 9;
    const PatternState saved = state.patterns;
    const QString path = PathOf("set.txt");
    prompts.fileAnswers.push_back(path);
    commands.SaveFBtClick();
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("写入档案成功")});
    EXPECT_EQ(prompts.log.back().caption, QStringLiteral("信息"));
    EXPECT_EQ(prompts.log.front().text, QString());  // the save dialog, no question for a new file
    EXPECT_EQ(prompts.log.front().caption, QStringLiteral("Text files (*.txt)"));
    EXPECT_EQ(Read(path), prog::FormatProgramFile(saved, 5));
    ExpectIdle();

    // Tables and start choice are wiped so that what is compared below has to come from the file.
    state.patterns = PatternState{};
    prog.SelectEntry("ProgStart", -1);
    prompts.log.clear();
    prompts.fileAnswers.push_back(path);
    commands.ReadFBtClick();
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("加载档案资料成功")});
    EXPECT_EQ(prompts.log.back().caption, QStringLiteral("信息"));
    EXPECT_EQ(state.patterns.ProgMaxStep, saved.ProgMaxStep);
    EXPECT_EQ(state.patterns.ProgExecCount, saved.ProgExecCount);
    EXPECT_EQ(state.patterns.ProgLink, saved.ProgLink);
    EXPECT_EQ(state.patterns.ProgSV, saved.ProgSV);
    EXPECT_EQ(state.patterns.ProgTime, saved.ProgTime);
    EXPECT_EQ(prog.SelectedIndex("ProgStart"), 5);
    // The grid was filled before the three edge values were set, so these texts need a rewritten
    // grid. ProgTime[2][3] is column 3, row 3 + 2 * 3 = 9; set values are tenths, so -5 shows as
    // -0.5.
    EXPECT_EQ(prog.CellText("ProgTable", 3, 9), QStringLiteral("15:59"));
    EXPECT_EQ(prog.CellText("ProgTable", 5, 4), QStringLiteral("-0.5"));
    EXPECT_EQ(prog.CellText("ProgTable", 7, 19), QStringLiteral("执行结束"));
    EXPECT_EQ(prog.CellText("ProgTable", 1, 19), QStringLiteral("程序 1"));
    EXPECT_EQ(prog.CellText("ProgTable", 8, 18), QStringLiteral("3"));
    ExpectIdle();
    for (const char* b : {"WrBt", "SaveFBt", "EditPBt"})
        EXPECT_TRUE(prog[b].enabled) << b;
}

TEST_F(FileCommandsTest, LoadWithoutFinalLineEndLoadsEveryNumber) {
    PatternState set = KnownSet();
    set.ProgLink[7] = 7;  // one the editor has
    QByteArray bytes = prog::FormatProgramFile(set, 2);
    // The file now ends right after 959, so the last number is closed by the end of the data
    // alone.
    bytes.chop(4);  // the last two spaces and the line end
    prompts.fileAnswers.push_back(Write("cut.txt", bytes));
    commands.ReadFBtClick();
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("加载档案资料成功")});
    EXPECT_EQ(state.patterns.ProgTime[7][7], 959);
    EXPECT_EQ(prog.CellText("ProgTable", 8, 17), QStringLiteral("15:59"));
}

// KnownSet's link of 12 would fail the range check too, yet the messages speak of length or token:
// the form of the file is judged before its values.
TEST_F(FileCommandsTest, FileThatIsNotAWholeSetChangesNothing) {
    QByteArray bad = prog::FormatProgramFile(KnownSet(), 2);
    bad.replace("99", "9a");
    const QByteArray whole = prog::FormatProgramFile(KnownSet(), 2);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
        QString caption;
    };
    // Cutting at the last 959 removes number 153; adding a 7 makes 154. A bad token is reported
    // under a different caption than a wrong length.
    const Case cases[] = {
        {"152 numbers", whole.left(whole.lastIndexOf("959")), QStringLiteral("资料长度错误 !"),
         QStringLiteral("信息")},
        {"154 numbers", whole + "7\r\n", QStringLiteral("资料长度错误 !"), QStringLiteral("信息")},
        {"empty", "", QStringLiteral("资料长度错误 !"), QStringLiteral("信息")},
        {"bad token", bad, QStringLiteral("'9a' is not a valid integer value."), QStringLiteral("错误")},
    };
    const PatternState before = state.patterns;
    const QStringList cellsBefore = Cells();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.log.clear();
        prompts.fileAnswers.push_back(Write("f.txt", c.bytes));
        commands.ReadFBtClick();
        ASSERT_EQ(prompts.Messages(), QStringList{c.message});
        EXPECT_EQ(prompts.log.back().caption, c.caption);
        EXPECT_EQ(state.patterns.ProgMaxStep, before.ProgMaxStep);
        EXPECT_EQ(state.patterns.ProgExecCount, before.ProgExecCount);
        EXPECT_EQ(state.patterns.ProgLink, before.ProgLink);
        EXPECT_EQ(state.patterns.ProgSV, before.ProgSV);
        EXPECT_EQ(state.patterns.ProgTime, before.ProgTime);
        EXPECT_EQ(Cells(), cellsBefore);
        // The non-empty files here start with 2, so 5 shows that the start choice wasn't taken
        // over either.
        EXPECT_EQ(prog.SelectedIndex("ProgStart"), 5);
        ExpectIdle();
        EXPECT_TRUE(prog["WrBt"].enabled);
    }
}

// A file with a value the editor would not accept is refused whole, naming the first such cell with
// its range: the grid never shows a value other than the one stored and sent.
TEST_F(FileCommandsTest, FileWithAValueTheEditorRefusesChangesNothing) {
    // spoil puts one value out of range in an otherwise acceptable set; message is a part of the
    // expected text, not the whole.
    struct Case {
        const char* what;
        void (*spoil)(PatternState&);
        const char* message;
    };
    // Mostly the first value past a limit: 32768 tenths is 3276.8, one tenth over. 1000 minutes
    // would be 16:40.
    const Case cases[] = {
        {"time of 1000 minutes", [](PatternState& p) { p.ProgTime[2][3] = 1000; },
         "程序 2 设定时间 3 的数值超出范围 (00:00 .. 15:59), 不能加载档案 !"},
        {"link 12", [](PatternState& p) { p.ProgLink[6] = 12; },
         "程序 6 连接程序 的数值超出范围 (0 .. 9), 不能加载档案 !"},
        {"count 100", [](PatternState& p) { p.ProgExecCount[0] = 100; },
         "程序 0 执行回 的数值超出范围 (0 .. 99)"},
        {"last step 8", [](PatternState& p) { p.ProgMaxStep[1] = 8; }, "(0 .. 7)"},
        {"negative time", [](PatternState& p) { p.ProgTime[0][0] = -1; }, "(00:00 .. 15:59)"},
        {"set value beyond a word", [](PatternState& p) { p.ProgSV[5][5] = 32768; }, "(-3276.8 .. 3276.7)"},
    };
    // With link 7 in range, the spoilt value is the sole reason for refusal. The grid is rewritten
    // so that it agrees with the tables before the snapshot is taken.
    state.patterns = KnownSet();
    state.patterns.ProgLink[7] = 7;
    prog::WriteGridCells(state.patterns, prog);
    const PatternState before = state.patterns;
    const QStringList cellsBefore = Cells();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spoiling a copy leaves the live tables alone, so a difference found below comes from the
        // load.
        PatternState spoilt = before;
        c.spoil(spoilt);
        prompts.log.clear();
        prompts.fileAnswers.push_back(Write("f.txt", prog::FormatProgramFile(spoilt, 2)));
        commands.ReadFBtClick();
        ASSERT_EQ(prompts.Messages().size(), 1);
        EXPECT_TRUE(prompts.Messages()[0].contains(QString::fromUtf8(c.message)))
            << prompts.Messages()[0].toStdString();
        EXPECT_EQ(state.patterns.ProgMaxStep, before.ProgMaxStep);
        EXPECT_EQ(state.patterns.ProgExecCount, before.ProgExecCount);
        EXPECT_EQ(state.patterns.ProgLink, before.ProgLink);
        EXPECT_EQ(state.patterns.ProgSV, before.ProgSV);
        EXPECT_EQ(state.patterns.ProgTime, before.ProgTime);
        EXPECT_EQ(Cells(), cellsBefore);
        ExpectIdle();
    }
}

// Needs its own state and fields, because the fixture's screen already holds a set and has these
// buttons enabled. Reading stays possible, so another file can be tried.
TEST_F(FileCommandsTest, FailedFirstLoadKeepsUploadClosed) {
    AppState fresh;
    RecordFields fields;
    ProgramFileCommands first(fresh, fields, prompts);
    prompts.fileAnswers.push_back(Write("short.txt", "1 2 3"));
    first.ReadFBtClick();
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("资料长度错误 !")});
    EXPECT_TRUE(fields["ReadFBt"].enabled);
    for (const char* b : {"WrBt", "SaveFBt", "EditPBt"})
        EXPECT_FALSE(fields[b].enabled) << b;
}

TEST_F(FileCommandsTest, MissingFileOrCancelTouchesNothing) {
    prompts.fileAnswers.push_back(PathOf("absent.txt"));
    commands.ReadFBtClick();
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("档案不存在,不能开档 !")});
    EXPECT_EQ(prompts.log.back().caption, QStringLiteral("信息"));
    EXPECT_TRUE(prog["WrBt"].enabled);
    EXPECT_FALSE(prog["UpLoadLabelP"].visible);

    prompts.log.clear();
    // With no answer queued, the file dialog counts as cancelled.
    commands.ReadFBtClick();  // no file chosen
    commands.SaveFBtClick();
    EXPECT_TRUE(prompts.Messages().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileCommandsTest, OverwriteOnlyWhenTheOperatorAgrees) {
    const QString path = Write("old.txt", "old contents");
    prompts.fileAnswers.push_back(path);
    prompts.confirmAnswers.push_back(false);
    commands.SaveFBtClick();
    // The file dialog is logged first, then the question, which shows the bare file name and not
    // the path.
    ASSERT_EQ(prompts.log.size(), 2u);
    EXPECT_EQ(prompts.log[1].kind, QStringLiteral("confirm"));
    EXPECT_EQ(prompts.log[1].text, QStringLiteral("重新写入 : old.txt"));
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_TRUE(prompts.Messages().isEmpty());

    prompts.fileAnswers.push_back(path);
    prompts.confirmAnswers.push_back(true);
    commands.SaveFBtClick();
    EXPECT_EQ(Read(path), prog::FormatProgramFile(state.patterns, 5));
    // The log wasn't cleared in between, so this also shows that the declined save reported
    // nothing.
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("写入档案成功")});
}

TEST_F(FileCommandsTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    // Written before the limit below applies, as this file is itself longer than 64 bytes. The new
    // one has at least 3 + 19 * 26 = 497 bytes, so its write has to fail part-way.
    const QByteArray old = prog::FormatProgramFile(KnownSet(), 1);
    const QString path = Write("keep.txt", old);
    prompts.fileAnswers.push_back(path);
    prompts.confirmAnswers.push_back(true);
    {
        const FileSizeLimit limit(64);  // the disk fills up while the new file is written
        commands.SaveFBtClick();
    }
    // Holds only if the new bytes don't go straight into the old file.
    EXPECT_EQ(Read(path), old);
    ASSERT_EQ(prompts.Messages().size(), 1);
    // In the device's own words, as a full disk gives them.
    EXPECT_EQ(prompts.Messages()[0],
              QStringLiteral("写入档案失败 : keep.txt\n") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("keep.txt")});  // no leftovers
    ExpectIdle();

    // A folder that does not exist.
    prompts.log.clear();
    // No confirm answer is queued, as there is no file to overwrite. Just the start of the message
    // is checked, leaving the reason after the name open.
    prompts.fileAnswers.push_back(PathOf("missing/new.txt"));
    commands.SaveFBtClick();
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith(QStringLiteral("写入档案失败 : new.txt")));
}

}  // namespace
}  // namespace krv
