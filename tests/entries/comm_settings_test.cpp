#include "link/comm_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_size_limit.h"

namespace krv {
namespace {

TEST(CommSettingsWord, PacksAndReadsBack) {
    struct Case {
        CommSettings settings;
        int word;
    };
    // address, data bits index, baud index, parity index, protocol index, stop bits index
    for (const Case c : {
             Case{CommSettings{}, 453},                      // the defaults
             Case{CommSettings{247, 1, 6, 2, 1, 0}, 63339},  // 8 data bits, 115200, odd, RTU, 1 stop
             Case{CommSettings{17, 1, 2, 0, 0, 1}, 4384},    // 8 data bits, 9600, none, ASCII, 2 stop
             Case{CommSettings{1, 0, 0, 0, 0, 1}, 384},
         }) {
        EXPECT_EQ(PackCommSettingsWord(c.settings), c.word);
        EXPECT_EQ(UnpackCommSettingsWord(c.word), c.settings) << c.word;
    }
    EXPECT_EQ(kDefaultCommSettingsWord, PackCommSettingsWord(CommSettings{}));
}

TEST(CommSettingsWord, FieldsBeyondTheirListTakeTheLastItem) {
    // Baud field 7 and parity field 3 name no item; address 0 and 255 lie outside the spin edit.
    const CommSettings low = UnpackCommSettingsWord(0 * 256 + 7 * 16 + 3 * 4);
    EXPECT_EQ(low.address, 1);
    EXPECT_EQ(low.baudIndex, 6);
    EXPECT_EQ(low.parityIndex, 2);
    EXPECT_EQ(low.dataBitsIndex, 1);
    EXPECT_EQ(low.stopBitsIndex, 1);
    EXPECT_EQ(UnpackCommSettingsWord(255 * 256 + 0x80).address, 247);
    EXPECT_EQ(UnpackCommSettingsWord(255 * 256 + 0x80).dataBitsIndex, 0);
}

TEST(CommSettingsWord, FrameLengthFixes) {
    struct Case {
        int dataBits, parity, stopBitsChosen, stopBitsSent;
    };
    for (const Case c : {
             Case{1, 1, 1, 0},  // 8E2 -> 8E1
             Case{1, 2, 1, 0},  // 8O2 -> 8O1
             Case{0, 0, 0, 1},  // 7N1 -> 7N2
             Case{1, 0, 1, 1},  // 8N2 stays
             Case{1, 0, 0, 0},  // 8N1 stays
             Case{0, 1, 1, 1},  // 7E2 stays
             Case{0, 2, 0, 0},  // 7O1 stays
         }) {
        CommSettings s{5, c.dataBits, 3, c.parity, 0, c.stopBitsChosen};
        const CommSettings fixed = FixFrameLength(s);
        EXPECT_EQ(fixed.stopBitsIndex, c.stopBitsSent) << c.dataBits << c.parity << c.stopBitsChosen;
        s.stopBitsIndex = c.stopBitsSent;
        EXPECT_EQ(fixed, s);  // nothing else changes
    }
}

// The file is opened by its bare name, so each test works in a directory of its own.
class CommSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static void Put(const QByteArray& bytes) {
        QFile f(QString::fromLatin1(CommSettingsFile::kFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Bytes() {
        QFile f(QString::fromLatin1(CommSettingsFile::kFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString previous;
    CommSettingsFile file;
};

TEST_F(CommSettingsFileTest, WritesOneCrLfLineInTheWorkingDirectory) {
    QString error;
    ASSERT_TRUE(file.Write(453, &error)) << error.toStdString();
    EXPECT_EQ(Bytes(), QByteArray("453\r\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath("SETHVX.$$$")));
    ASSERT_TRUE(file.Write(63339, &error));
    EXPECT_EQ(Bytes(), QByteArray("63339\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SETHVX.$$$"});  // no temporary left
}

TEST_F(CommSettingsFileTest, ReadsOnlyTheFirstLine) {
    Put("4384\r\n453\r\n");
    const CommSettingsFileRead r = file.Read();
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.word, 4384);
    EXPECT_TRUE(r.diagnostic.isEmpty());
    EXPECT_EQ(file.CurrentWord(), 4384);
    Put("453");  // no line end at all
    EXPECT_EQ(file.Read().word, 453);
}

TEST_F(CommSettingsFileTest, MissingFileGivesDefaultsSilently) {
    const CommSettingsFileRead r = file.Read();
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.word, 453);
    EXPECT_TRUE(r.diagnostic.isEmpty());
    EXPECT_EQ(file.CurrentWord(), -1);
}

TEST_F(CommSettingsFileTest, GarbageOrUnreadableFileGivesDefaultsWithADiagnostic) {
    for (const QByteArray& bytes : {QByteArray("abc\r\n453\r\n"), QByteArray(""), QByteArray("\r\n453\r\n"),
                                    QByteArray("45 3\r\n"), QByteArray("0x1C5\r\n")}) {
        Put(bytes);
        const CommSettingsFileRead r = file.Read();
        EXPECT_FALSE(r.found) << bytes.toStdString();
        EXPECT_EQ(r.word, 453);
        EXPECT_TRUE(r.diagnostic.contains("SETHVX.$$$")) << r.diagnostic.toStdString();
        EXPECT_EQ(file.CurrentWord(), -1);
    }
    QFile::remove(QString::fromLatin1(CommSettingsFile::kFileName));
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    const CommSettingsFileRead r = file.Read();
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.diagnostic.isEmpty());
}

TEST_F(CommSettingsFileTest, FailedWriteReportsAndKeepsTheOldFile) {
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    QString error;
    EXPECT_FALSE(file.Write(453, &error));
    EXPECT_TRUE(error.contains("SETHVX.$$$")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("SETHVX.$$$")).isDir());

    // A folder that does not exist cannot take the file either.
    CommSettingsFile elsewhere(dir.filePath("no-such-dir/SETHVX.$$$"));
    EXPECT_FALSE(elsewhere.Write(453, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The disk fills up (here: the file size limit) as the new word is written: the write fails, says why,
// and the file keeps the word it held, with no temporary left beside it.
TEST_F(CommSettingsFileTest, AWriteTheDiskRefusesFailsAndKeepsTheOldWord) {
    QString error;
    ASSERT_TRUE(file.Write(327, &error)) << error.toStdString();
    bool written = true;
    {
        const test::FileSizeLimit full(0);
        written = file.Write(709, &error);
    }
    EXPECT_FALSE(written) << "a write that put nothing on the disk was reported done";
    EXPECT_TRUE(error.contains("SETHVX.$$$")) << error.toStdString();
    EXPECT_EQ(Bytes(), QByteArray("327\r\n"));
    EXPECT_EQ(file.CurrentWord(), 327);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SETHVX.$$$"});
}

TEST_F(CommSettingsFileTest, RemoveTakesTheFileAway) {
    Put("453\r\n");
    QString error;
    EXPECT_TRUE(file.Remove(&error));
    EXPECT_FALSE(QFile::exists(dir.filePath("SETHVX.$$$")));
    EXPECT_TRUE(file.Remove(&error));  // nothing there is no failure
}

}  // namespace
}  // namespace krv
