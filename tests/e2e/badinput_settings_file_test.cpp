// The settings file "SETHVX.$$$" holding what it should not: nothing, binary bytes, a cut-off word,
// ten megabytes, words that are no decimal integer or lie beyond a register; or not being a file at
// all: a FIFO, a device, a link planted in its place, a sparse file of gigabytes. Only the first line
// counts; a line that is no decimal integer gives the defaults, a decimal integer is used as the word
// and unpacked into choices each list can show.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/comm_settings.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

class BadSettingsFile : public ::testing::Test {
protected:
    QString Path() const { return dir_.filePath(QString::fromLatin1(CommSettingsFile::kFileName)); }

    CommSettingsFileRead ReadBytes(const QByteArray& bytes) {
        QFile file(Path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        return CommSettingsFile(Path()).Read();
    }

    static void ExpectChoicesAListCanShow(const CommSettings& s) {
        EXPECT_GE(s.address, 1);
        EXPECT_LE(s.address, 247);
        EXPECT_TRUE(s.dataBitsIndex == 0 || s.dataBitsIndex == 1);
        EXPECT_GE(s.baudIndex, 0);
        EXPECT_LE(s.baudIndex, 6);
        EXPECT_GE(s.parityIndex, 0);
        EXPECT_LE(s.parityIndex, 2);
        EXPECT_TRUE(s.protocolIndex == 0 || s.protocolIndex == 1);
        EXPECT_TRUE(s.stopBitsIndex == 0 || s.stopBitsIndex == 1);
    }

    QTemporaryDir dir_;
};

TEST_F(BadSettingsFile, AFirstLineThatIsNoDecimalIntegerGivesTheDefaults) {
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>((i * 73 + 11) & 0xFF);
    const std::vector<std::pair<const char*, QByteArray>> contents = {
        {"empty", QByteArray()},
        {"a line end only", QByteArray("\r\n453\r\n")},
        {"binary", binary},
        {"NUL bytes", QByteArray(64, '\0')},
        {"letters", QByteArray("abc\r\n")},
        {"digits then letters", QByteArray("453abc\r\n")},
        {"two numbers", QByteArray("453 63339\r\n")},
        {"a fraction", QByteArray("453.0\r\n")},
        {"hexadecimal", QByteArray("0x1C5\r\n")},
        {"beyond a 32-bit integer", QByteArray("99999999999\r\n")},
        {"ten megabytes of digits", QByteArray(10 * 1024 * 1024, '7')},
        {"UTF-8 full-width digits", QByteArray("\xef\xbc\x94\xef\xbc\x95\xef\xbc\x93\r\n")},
    };
    for (const auto& [name, bytes] : contents) {
        const CommSettingsFileRead read = ReadBytes(bytes);
        EXPECT_FALSE(read.found) << name;
        EXPECT_EQ(read.word, kDefaultCommSettingsWord) << name;
        EXPECT_FALSE(read.diagnostic.isEmpty()) << name << ": the reason is kept for the diagnostic line";
        EXPECT_EQ(CommSettingsFile(Path()).CurrentWord(), -1) << name;
    }
    EXPECT_EQ(UnpackCommSettingsWord(kDefaultCommSettingsWord),
              (CommSettings{1, 0, 4, 1, 0, 0}));  // 7 data bits, 38400, even, ASCII, one stop bit
}

TEST_F(BadSettingsFile, ADecimalIntegerIsTheWordWhateverFollowsOnLaterLines) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int word;
    };
    QByteArray bigTail("63339\r\n");
    bigTail += QByteArray(10 * 1024 * 1024, '\xAA');
    const Case cases[] = {
        {"no line end", QByteArray("453"), 453},
        {"a NUL after the word (the number ends there)", QByteArray("453\0\r\n", 6), 453},
        {"cut off after two digits", QByteArray("45"), 45},
        {"a bare CR", QByteArray("4384\r"), 4384},
        {"blanks around it", QByteArray("  63339  \n"), 63339},
        {"ten megabytes after the first line", bigTail, 63339},
        {"negative", QByteArray("-1\r\n"), -1},
        {"beyond a register word", QByteArray("70000\r\n"), 70000},
        {"the largest 32-bit integer", QByteArray("2147483647\r\n"), 2147483647},
    };
    for (const Case& c : cases) {
        const CommSettingsFileRead read = ReadBytes(c.bytes);
        EXPECT_TRUE(read.found) << c.name;
        EXPECT_EQ(read.word, c.word) << c.name;
        EXPECT_TRUE(read.diagnostic.isEmpty()) << c.name;
        SCOPED_TRACE(c.name);
        ExpectChoicesAListCanShow(UnpackCommSettingsWord(read.word));
    }
}

// Fields beyond their list are taken as the last item, and the address stays within 1..247.
TEST_F(BadSettingsFile, AWordBeyondTheListsSelectsTheLastItems) {
    // 45: address 0, 8 data bits, baud index 2 (9600), parity index 3 (beyond odd), ASCII, one stop bit.
    EXPECT_EQ(UnpackCommSettingsWord(ReadBytes("45").word), (CommSettings{1, 1, 2, 2, 0, 0}));
    // 0xFFFF: address 255, 7 data bits, baud index 7, parity index 3, RTU, one stop bit.
    EXPECT_EQ(UnpackCommSettingsWord(ReadBytes("65535\r\n").word), (CommSettings{247, 0, 6, 2, 1, 0}));
    // 70000 = 273 * 256 + 112: address beyond 247, 8 data bits, baud index 7, no parity, ASCII, two stop
    // bits.
    EXPECT_EQ(UnpackCommSettingsWord(ReadBytes("70000\r\n").word), (CommSettings{247, 1, 6, 0, 0, 1}));
}

TEST_F(BadSettingsFile, AFileThatCannotBeReadOrWrittenIsReportedNotFatal) {
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QString::fromLatin1(CommSettingsFile::kFileName)));
    const CommSettingsFileRead read = CommSettingsFile(Path()).Read();
    EXPECT_FALSE(read.found);
    EXPECT_EQ(read.word, kDefaultCommSettingsWord);
    EXPECT_FALSE(read.diagnostic.isEmpty());

    QString error;
    EXPECT_FALSE(CommSettingsFile(Path()).Write(453, &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(CommSettingsFile::kFileName))) << error.toStdString();

    const QString nowhere = dir_.filePath(QStringLiteral("no-such-folder/SETHVX.$$$"));
    error.clear();
    EXPECT_FALSE(CommSettingsFile(nowhere).Write(453, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CommSettingsFile(nowhere).Read().found);
    EXPECT_TRUE(CommSettingsFile(nowhere).Read().diagnostic.isEmpty()) << "a missing file is no fault";
}

// The window starts with a settings file that is there but cannot be used: the link bar shows the
// defaults, and the status line says which file decided it and why, beside what krvset.ini holds wrong.
TEST(BadSettingsFileAtStart, TheStatusLineSaysWhyTheFileWasNotUsed) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool folder;
        QByteArray ini;  // the user's krvset.ini
        const char* why;
    };
    const Case cases[] = {
        {"empty, as a full disk once left it", QByteArray(), false, QByteArray(), "的第一行不是通讯设定值"},
        {"garbage, and a wrong port line in krvset.ini", QByteArray("hello\r\n"), false,
         QByteArray("[ports]\nCOM99=/dev/null\n"), "的第一行不是通讯设定值"},
        {"a folder", QByteArray(), true, QByteArray(), "无法读取 (it is a folder)"},
    };
    AppFixture f;
    ASSERT_TRUE(f.Start());
    const QString path = f.WorkDir() + QStringLiteral("/SETHVX.$$$");
    const QString ini = f.ConfigDir() + QStringLiteral("/krvset.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QDir(f.WorkDir()).rmdir(QStringLiteral("SETHVX.$$$"));
        QFile::remove(ini);
        if (c.folder) {
            ASSERT_TRUE(QDir(f.WorkDir()).mkdir(QStringLiteral("SETHVX.$$$")));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        if (!c.ini.isEmpty()) {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        f.RestartApp();
        const QString told = f.app->Main().Status().Message();
        EXPECT_TRUE(told.contains(QStringLiteral("通讯设定档 SETHVX.$$$ ") + QString::fromUtf8(c.why)))
            << told;
        EXPECT_TRUE(told.endsWith(QStringLiteral("通讯列改用预设设定 (位址 1, 38400 7E1 ASCII)"))) << told;
        EXPECT_EQ(told.contains(QStringLiteral("COM99=/dev/null")), !c.ini.isEmpty()) << told;
        EXPECT_EQ(f.Main().SpinValue(QStringLiteral("ComAddr")), 1);
        EXPECT_EQ(f.Main().SelectedIndex(QStringLiteral("ComDataLen")), 0);
        EXPECT_TRUE(f.prompts.Messages().isEmpty()) << "no box at start";
    }
    QFile::remove(ini);
    ASSERT_TRUE(QDir(f.WorkDir()).rmdir(QStringLiteral("SETHVX.$$$")));
    f.RestartApp();
    EXPECT_EQ(f.app->Main().Status().Message(), QString()) << "no file is no fault";
}

// Reads the file on a thread of its own, so that a read that waits on a FIFO fails the test instead of
// hanging it: after the grace time a writer is opened on the FIFO, which lets the read go on.
CommSettingsFileRead ReadWithin(const QString& path, bool* waited) {
    auto read = std::async(std::launch::async, [path] { return CommSettingsFile(path).Read(); });
    *waited = read.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (*waited) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return read.get();
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// What is no regular file is never opened for its settings, and nothing is written through it or over
// it: the operator is told, the target of a planted link keeps its contents.
TEST_F(BadSettingsFile, WhatStandsInTheFilesPlaceIsNeitherWaitedOnNorWrittenThrough) {
    const QString target = dir_.filePath(QStringLiteral("elsewhere.txt"));
    struct Case {
        const char* name;
        std::function<void(const QString& path)> plant;
        bool readFound;            // the read gives the word of the link's target
        bool readDiagnostic;       // the read says why the defaults are used
        QString targetAfterWrite;  // what the link's target holds after the refused write
        // A write is tried, except through a link to one of the machine's devices: a faulty write would
        // replace the device itself.
        bool write = true;
    };
    const auto writeTarget = [&] {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("4384\r\n");
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); }, false,
         true, QStringLiteral("(no file)")},
        {"a link to /dev/zero",
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }, false,
         true, QStringLiteral("(no file)"), false},
        {"a link to a regular file",
         [&](const QString& path) {
             writeTarget();
             ASSERT_TRUE(QFile::link(target, path));
         },
         true, false, QStringLiteral("4384\r\n")},
        {"a dangling link", [&](const QString& path) { ASSERT_TRUE(QFile::link(target, path)); }, false,
         false, QStringLiteral("(no file)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path());
        QFile::remove(target);
        c.plant(Path());
        bool waited = false;
        const CommSettingsFileRead read = ReadWithin(Path(), &waited);
        EXPECT_FALSE(waited) << "the read waited on the file";
        EXPECT_EQ(read.found, c.readFound);
        EXPECT_EQ(read.word, c.readFound ? 4384 : kDefaultCommSettingsWord);
        EXPECT_EQ(read.diagnostic.isEmpty(), !c.readDiagnostic) << read.diagnostic.toStdString();

        if (!c.write) continue;
        QString error;
        EXPECT_FALSE(CommSettingsFile(Path()).Write(63339, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(CommSettingsFile::kFileName))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("nothing was written"))) << error.toStdString();
        EXPECT_EQ(QString::fromLatin1(Contents(target)), c.targetAfterWrite);
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(Path()).constData(), &st), 0) << "what was planted stays";
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

// A file of gigabytes costs no more than its first line: sparse files, so that the test itself is
// cheap, of 3 GB with and without a word in front.
TEST_F(BadSettingsFile, AHugeFileIsReadNoFurtherThanItsFirstLine) {
    const qint64 size = 3LL * 1024 * 1024 * 1024;
    for (const QByteArray& head : {QByteArray(), QByteArray("4384\r\n")}) {
        SCOPED_TRACE(head.isEmpty() ? "no line end in front" : "a word in front");
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head);
        ASSERT_TRUE(file.resize(size));
        file.close();
        const CommSettingsFileRead read = CommSettingsFile(Path()).Read();
        EXPECT_EQ(read.found, !head.isEmpty());
        EXPECT_EQ(read.word, head.isEmpty() ? kDefaultCommSettingsWord : 4384);
        EXPECT_EQ(read.diagnostic.isEmpty(), !head.isEmpty()) << read.diagnostic.toStdString();
    }
    // A regular file is replaced as before.
    QString error;
    EXPECT_TRUE(CommSettingsFile(Path()).Write(453, &error)) << error.toStdString();
    EXPECT_EQ(Contents(Path()), "453\r\n");
}

}  // namespace
}  // namespace krv::test
