// The program-file parser given what an operator may pick by mistake: nothing, a binary file, a file
// cut off anywhere, a huge file and tokens that are no whole number. Nothing crashes, and only a file
// of exactly 153 whole numbers is accepted. And the load itself given a FIFO, a device or a file of
// gigabytes: it neither waits nor runs out of memory, and changes nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "patterns/pattern_grid.h"
#include "patterns/program_file.h"
#include "patterns/program_file_commands.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"

namespace krv::test {
namespace {

using prog::kFileNumbers;
using prog::ParseProgramFile;
using prog::ProgramFileData;
using Error = ProgramFileData::Error;

// A pattern set with many-digit and negative values, as the program writes it.
QByteArray WrittenFile() {
    PatternState ps;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = p;
        ps.ProgExecCount[p] = 9990 + p;
        ps.ProgLink[p] = 12 - p;
        for (int s = 0; s < 8; ++s) {
            ps.ProgSV[p][s] = (s % 2 == 0 ? -1 : 1) * (p * 1000 + s * 111);
            ps.ProgTime[p][s] = 5000 + p * 100 + s;
        }
    }
    return prog::FormatProgramFile(ps, 3);
}

// A set within the editor's ranges, which a load takes.
QByteArray LoadableFile() {
    PatternState ps;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = p;
        ps.ProgExecCount[p] = 90 + p;
        ps.ProgLink[p] = 9 - p;
        for (int s = 0; s < 8; ++s) {
            ps.ProgSV[p][s] = (s % 2 == 0 ? -1 : 1) * (p * 1000 + s * 111);
            ps.ProgTime[p][s] = 900 + p * 7 + s;
        }
    }
    return prog::FormatProgramFile(ps, 3);
}

// The file's tokens, split here on the three separators.
std::vector<QByteArray> Tokens(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    QByteArray current;
    for (const char c : bytes) {
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!current.isEmpty()) out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) out.push_back(current);
    return out;
}

TEST(BadProgramFile, NothingOrNoNumbersIsNoFile) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 151 + 7) & 0xFF);
    struct Case {
        const char* name;
        QByteArray bytes;
        Error error;
        int count;
    };
    const Case cases[] = {
        {"empty", QByteArray(), Error::Length, 0},
        {"separators only", QByteArray(4096, ' ') + "\r\n\r\n", Error::Length, 0},
        {"binary", binary, Error::BadToken, 0},
        {"NUL bytes", QByteArray(153 * 3, '\0'), Error::BadToken, 0},
        {"a NUL inside the third number", "1 2 3" + QByteArray(1, '\0') + "4 5", Error::BadToken, 2},
        {"UTF-16 text", QByteArray("0\0\r\0\n\0", 6), Error::BadToken, 0},
        {"full-width digits", QByteArray("\xef\xbc\x91 2 3"), Error::BadToken, 0},
    };
    for (const Case& c : cases) {
        const ProgramFileData data = ParseProgramFile(c.bytes);
        EXPECT_FALSE(data.ok) << c.name;
        EXPECT_EQ(data.error, c.error) << c.name;
        EXPECT_EQ(data.count, c.count) << c.name;
        if (c.error == Error::BadToken) {
            EXPECT_FALSE(data.badToken.isEmpty()) << c.name;
        }
    }
}

TEST(BadProgramFile, TokensThatAreNoWholeNumberStopTheReadThere) {
    const char* tokens[] = {
        "1.5", "1e3", "0x1F",  "--5", "5-", "12a", "2147483648", "-2147483649", "99999999999999999999",
        "-",   "+",   "1,000", "\t7"};
    for (const char* token : tokens) {
        QByteArray bytes = "10 20 30 ";
        bytes += token;
        bytes += " 40\r\n";
        const ProgramFileData data = ParseProgramFile(bytes);
        EXPECT_EQ(data.error, Error::BadToken) << token;
        EXPECT_EQ(data.count, 3) << token;
        EXPECT_EQ(data.badToken.toStdString(), token);
    }
    // The limits of a 32-bit number and a sign are whole numbers.
    const ProgramFileData edges = ParseProgramFile("2147483647 -2147483648 +5 -0 ");
    EXPECT_EQ(edges.error, Error::Length);
    EXPECT_EQ(edges.count, 4);
}

TEST(BadProgramFile, OnlyExactly153NumbersAreAccepted) {
    for (int n : {0, 1, 152, 153, 154, 1000}) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += QByteArray::number(i - 500) + "  ";
        const ProgramFileData data = ParseProgramFile(bytes);
        EXPECT_EQ(data.ok, n == kFileNumbers) << n << " numbers";
        EXPECT_EQ(data.count, n);
        if (n >= kFileNumbers) {
            EXPECT_EQ(data.numbers[152], 152 - 500) << "the 153rd number is kept";
        }
    }
}

// A written file cut off after any byte: every cut gives exactly as many numbers as it holds tokens,
// and only a cut that leaves 153 of them is accepted, with the numbers that are there. (A cut inside
// the last number leaves 153 tokens, so such a file loads with that number shortened.)
TEST(BadProgramFile, AFileCutOffAnywhere) {
    const QByteArray whole = WrittenFile();
    const ProgramFileData full = ParseProgramFile(whole);
    ASSERT_TRUE(full.ok);
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        const QByteArray part = whole.left(cut);
        const std::vector<QByteArray> tokens = Tokens(part);
        const ProgramFileData data = ParseProgramFile(part);
        if (!tokens.empty() && tokens.back() == "-") {
            // Cut right after a minus sign: a sign alone is no number.
            ASSERT_EQ(data.error, Error::BadToken) << "cut at " << cut;
            ASSERT_EQ(data.count, static_cast<int>(tokens.size()) - 1) << "cut at " << cut;
            continue;
        }
        ASSERT_NE(data.error, Error::BadToken) << "cut at " << cut;
        ASSERT_EQ(data.count, static_cast<int>(tokens.size())) << "cut at " << cut;
        ASSERT_EQ(data.ok, tokens.size() == kFileNumbers) << "cut at " << cut;
        if (!data.ok) continue;
        for (int k = 0; k < kFileNumbers; ++k)
            ASSERT_EQ(data.numbers[k], tokens[k].toInt()) << "cut at " << cut << ", number " << k;
    }
}

// An editor that saved the file with a UTF-8 byte order mark in front leaves it readable.
TEST(BadProgramFile, AByteOrderMarkInFrontIsNoNumberOfItsOwn) {
    const ProgramFileData data = ParseProgramFile("\xEF\xBB\xBF" + WrittenFile());
    EXPECT_TRUE(data.ok);
    EXPECT_EQ(data.numbers, ParseProgramFile(WrittenFile()).numbers);
}

TEST(BadProgramFile, HugeFiles) {
    // A million numbers: counted, the first 153 kept, the file refused.
    QByteArray million;
    million.reserve(2 * 1000 * 1000);
    for (int i = 0; i < 1000 * 1000; ++i)
        million += "7 ";
    const ProgramFileData many = ParseProgramFile(million);
    EXPECT_FALSE(many.ok);
    EXPECT_EQ(many.error, Error::Length);
    EXPECT_EQ(many.count, 1000 * 1000);

    // One ten-megabyte token of digits is no 32-bit number.
    const ProgramFileData longToken = ParseProgramFile("1 2 " + QByteArray(10 * 1024 * 1024, '9') + " 3");
    EXPECT_EQ(longToken.error, Error::BadToken);
    EXPECT_EQ(longToken.count, 2);

    // A whole set after ten megabytes of separators is still the set.
    const QByteArray padded = QByteArray(10 * 1024 * 1024, '\n') + WrittenFile();
    const ProgramFileData late = ParseProgramFile(padded);
    EXPECT_TRUE(late.ok);
    EXPECT_EQ(late.numbers, ParseProgramFile(WrittenFile()).numbers);
}

// Caps the memory the test program may take while it lives, so that a load that reads a device to its
// (never coming) end fails with an exception instead of taking the machine's memory. Not under
// AddressSanitizer, whose shadow memory counts too; the normal build runs first.
class MemoryCap {
public:
    explicit MemoryCap(rlim_t extraBytes) {
#if !defined(__SANITIZE_ADDRESS__)
        getrlimit(RLIMIT_DATA, &old_);
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("VmData:")) continue;
            rlimit cap = old_;
            cap.rlim_cur = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024 + extraBytes;
            applied_ = setrlimit(RLIMIT_DATA, &cap) == 0;
        }
#else
        (void)extraBytes;
#endif
    }
    ~MemoryCap() {
        if (applied_) setrlimit(RLIMIT_DATA, &old_);
    }

private:
    rlimit old_{};
    bool applied_ = false;
};

// The editor's load given what is no program file to read: the operator hears that the file holds no
// set, the tables and cells stay as they were, and the dialog is idle again. A FIFO is not waited on
// (after the grace time a writer is opened on it so that a waiting load goes on and the test fails).
TEST(BadProgramFile, TheLoadReadsOnlyARegularFileOfAPatternSetsSize) {
    QTemporaryDir dir;
    AppState state;
    test::RecordFields prog;
    test::RecordPrompts prompts;
    ProgramFileCommands commands(state, prog, prompts);
    const QByteArray written = LoadableFile();
    const ProgramFileData known = ParseProgramFile(written);
    ASSERT_TRUE(known.ok);
    prog::FillProgTable(state.patterns, prog);

    const auto path = [&](const char* name) { return QDir(dir.path()).filePath(QString::fromLatin1(name)); };
    const auto write = [&](const char* name, const QByteArray& bytes, qint64 size = -1) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        if (size >= 0) {
            EXPECT_TRUE(file.resize(size));
        }
        return file.fileName();
    };
    constexpr qint64 kLimit = 64 * 1024;
    // A whole set padded with blanks up to the limit still loads; one byte more and it does not.
    const QByteArray atLimit = written + QByteArray(kLimit - written.size(), ' ');
    struct Case {
        const char* name;
        std::function<QString()> plant;
        bool loads;
    };
    const Case cases[] = {
        {"a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0600), 0);
             return path("fifo.txt");
         },
         false},
        {"/dev/zero", [] { return QStringLiteral("/dev/zero"); }, false},
        {"a link to /dev/zero",
         [&] {
             EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.txt")));
             return path("zero.txt");
         },
         false},
        {"a sparse file of 1.5 GB", [&] { return write("huge.txt", written, 1536LL * 1024 * 1024); }, false},
        {"a set padded one byte beyond 64 KB", [&] { return write("over.txt", atLimit + ' '); }, false},
        {"a set padded to 64 KB", [&] { return write("limit.txt", atLimit); }, true},
        {"a link to a written set",
         [&] {
             EXPECT_TRUE(QFile::link(write("set.txt", written), path("link.txt")));
             return path("link.txt");
         },
         true},
    };
    const MemoryCap cap(1024LL * 1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PatternState before = state.patterns;
        const QString file = c.plant();
        prompts.log.clear();
        prompts.fileAnswers.push_back(file);
        auto load = std::async(std::launch::async, [&] { commands.ReadFBtClick(); });
        const bool waited = load.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
        if (waited) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        load.get();
        EXPECT_FALSE(waited) << "the load waited on the file";
        ASSERT_EQ(prompts.Messages(), QStringList{c.loads ? QStringLiteral("加载档案资料成功")
                                                          : QStringLiteral("资料长度错误 !")});
        if (c.loads) {
            EXPECT_EQ(state.patterns.ProgSV[7][7], known.numbers[25 + 63]);
            EXPECT_EQ(state.patterns.ProgTime[7][7], known.numbers[89 + 63]);
            state.patterns = before;
        } else {
            EXPECT_EQ(state.patterns.ProgSV, before.ProgSV);
            EXPECT_EQ(state.patterns.ProgTime, before.ProgTime);
            EXPECT_EQ(state.patterns.ProgMaxStep, before.ProgMaxStep);
        }
        EXPECT_FALSE(prog["UpLoadLabelP"].visible);
        EXPECT_TRUE(prog["ReadFBt"].enabled);
    }
}

}  // namespace
}  // namespace krv::test
