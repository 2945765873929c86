// The CSV export read back by Python's csv module, as whoever the file is handed to reads it; and a
// failed export leaves an earlier file as it was.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "record/csv_export.h"
#include "record_fixture.h"

namespace krv {
namespace {

using test::Pass;

TEST(CsvExportTest, PythonReadsEveryPassWithItsTimeAndValues) {
    QTemporaryDir dir;
    SampleStore store;
    ASSERT_FALSE(store.Open(dir.filePath("log.sqlite")));
    int64_t conn = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &conn));
    const int64_t t0 = 1'798'675'200'123;  // 2026-12-31 00:00:00.123 UTC
    std::vector<LiveSample> batch;
    for (int i = 0; i < 50; ++i)
        batch.push_back(Pass(t0 + i * 1000, -300 + i, 3));
    batch[7].channels[1].pv.reset();
    batch[7].channels[1].pvStatus = 0x8001;
    batch[8].channels[2].fresh &= ~kFreshOut2;
    ASSERT_FALSE(store.Append(conn, batch));

    const QString csv = dir.filePath("trend.csv");
    // Channels 1 and 3 asked for (and 7, which has no passes: no columns), passes 5..44.
    const CsvResult r = ExportCsv(store, t0 + 5000, t0 + 45000, 0b1000101, csv);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 40);

    const char* script = R"(
import csv, datetime, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
head, body = rows[0], rows[1:]
print('|'.join(head))
print(len(body))
for r in body[1:4]:
    t = datetime.datetime.fromisoformat(r[0])
    assert t.utcoffset() is not None, r[0]
    print(round(t.timestamp() * 1000), '|'.join(r[1:]))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, csv});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "time|CH1 PV|CH1 SV|CH1 OUT1 %|CH1 OUT2 %|CH3 PV|CH3 SV|CH3 OUT1 %|CH3 OUT2 %|unit");
    EXPECT_EQ(lines[1], "40");
    // Pass 6: pv -294 + 10 c, sv -289, outputs 10 c and 1000 - c (tenths); the unit was not read.
    EXPECT_EQ(lines[2], QStringLiteral("%1 -28.4|-28.9|1.0|99.9|-26.4|-28.9|3.0|99.7|").arg(t0 + 6000));
    EXPECT_EQ(lines[3], QStringLiteral("%1 -28.3|-28.8|1.0|99.9|-26.3|-28.8|3.0|99.7|").arg(t0 + 7000));
    EXPECT_EQ(lines[4], QStringLiteral("%1 -28.2|-28.7|1.0|99.9|-26.2|-28.7|3.0||").arg(t0 + 8000))
        << "an output the pass did not bring is an empty cell";
}

// A run whose unit was switched from Celsius to Fahrenheit, with passes of unit unknown before it (an
// earlier build's): a tool that reads the columns by name finds each row's unit beside its values.
TEST(CsvExportTest, EachRowSaysTheUnitOfItsTemperatures) {
    QTemporaryDir dir;
    SampleStore store;
    ASSERT_FALSE(store.Open(dir.filePath("log.sqlite")));
    int64_t conn = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &conn));
    std::vector<LiveSample> batch;
    const TempUnit units[] = {TempUnit::Unknown, TempUnit::Celsius, TempUnit::Celsius, TempUnit::Fahrenheit,
                              TempUnit::Fahrenheit};
    for (int i = 0; i < 5; ++i) {
        batch.push_back(Pass(1'798'675'200'000 + i * 1000, 0, 2));
        batch.back().unit = units[i];
        batch.back().channels[1].pv = units[i] == TempUnit::Fahrenheit ? 770 : 250;
    }
    ASSERT_FALSE(store.Append(conn, batch));
    const QString csv = dir.filePath("trend.csv");
    ASSERT_TRUE(ExportCsv(store, 0, INT64_MAX, 0b10, csv).ok) << "channel 2 only";

    const char* script = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for r in csv.DictReader(f):
        print(r['CH2 PV'], r['unit'] or '-', len(r))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, csv});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"25.0 - 6", "25.0 C 6", "25.0 C 6", "77.0 F 6", "77.0 F 6"}));
}

TEST(CsvExportTest, TimesCarryTheirOffsetInEveryZone) {
    const int64_t t = 1'798'675'200'250;
    const QString text = CsvTime(t);
    // Whatever the local zone: the text names its offset and means the same instant.
    const QDateTime back = QDateTime::fromString(text, Qt::ISODateWithMs);
    ASSERT_TRUE(back.isValid()) << text.toStdString();
    EXPECT_EQ(back.toMSecsSinceEpoch(), t);
    EXPECT_TRUE(text.contains(QRegularExpression("[+-]\\d\\d:\\d\\d$"))) << text.toStdString();
}

TEST(CsvExportTest, FailedExportLeavesTheEarlierFile) {
    QTemporaryDir dir;
    SampleStore store;
    ASSERT_FALSE(store.Open(dir.filePath("log.sqlite")));
    const QString target = dir.filePath("missing-folder/trend.csv");
    CsvResult r = ExportCsv(store, 0, 1000, 1, target);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // Cancelled half-way: the file that was there stays.
    int64_t conn = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &conn));
    std::vector<LiveSample> batch;
    for (int i = 0; i < 5000; ++i)
        batch.push_back(Pass(i * 1000LL, i));
    ASSERT_FALSE(store.Append(conn, batch));
    const QString kept = dir.filePath("kept.csv");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    r = ExportCsv(store, 0, 5'000'000, 0xFF, kept, [](int) { return false; });
    EXPECT_FALSE(r.ok);
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier\n");
    f.close();

    // A range without a pass (a stretch the controller was off) is no export: the earlier file stays, and
    // no file is made where there was none.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (const unsigned mask : {0x01u, 0xFFu}) {
        r = ExportCsv(store, 6'000'000, 7'000'000, mask, kept);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.rows, 0);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier\n");
        f.close();
        EXPECT_TRUE(ExportCsv(store, 6'000'000, 7'000'000, mask, dir.filePath("new.csv")).ok);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    }
}

// The disk fills during the export: the file system's own words are told, and no file is left. The
// file size limit stands in for the full disk; the kernel treats both alike, taking part of a write and
// refusing the next.
TEST(CsvExportTest, DiskFillingDuringTheExportIsToldInItsOwnWords) {
    QTemporaryDir dir;
    SampleStore store;
    ASSERT_FALSE(store.Open(dir.filePath("log.sqlite")));
    int64_t conn = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &conn));
    std::vector<LiveSample> batch;
    for (int i = 0; i < 20000; ++i)
        batch.push_back(Pass(i * 1000LL, i % 500));
    ASSERT_FALSE(store.Append(conn, batch));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);

    const QString csv = dir.filePath("trend.csv");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 300 * 1024;  // not a multiple of the export's writes: the limit falls inside one
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CsvResult r = ExportCsv(store, 0, 20000 * 1000LL, 0xFF, csv);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.logUnreadable);
    EXPECT_EQ(r.error.toStdString(), std::strerror(EFBIG));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "neither the file nor a temporary is left";
}

// A log that cannot be read whole (a file that is no log, pages damaged half-way through) fails the export
// with SQLite's reason; no file is left that holds part of the range, or only the header.
TEST(CsvExportTest, LogThatCannotBeReadFailsTheExport) {
    struct Case {
        const char* what;
        bool header;  // the first page, else 8 pages in the middle of the file
    };
    for (const Case& c : {Case{"no log at all", true}, Case{"damaged half-way", false}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString db = dir.filePath("log.sqlite");
        const int passes = 20000;
        {
            SampleStore writer;
            ASSERT_FALSE(writer.Open(db));
            int64_t conn = 0;
            ASSERT_FALSE(writer.BeginConnection({}, 0, &conn));
            std::vector<LiveSample> batch;
            for (int i = 0; i < passes; ++i)
                batch.push_back(Pass(i * 1000LL, i % 500));
            ASSERT_FALSE(writer.Append(conn, batch));
        }  // closed: everything is in the file itself
        const qint64 size = QFileInfo(db).size();
        test::Damage(db, c.header ? 0 : size / 2 / 4096 * 4096, c.header ? 4096 : 8 * 4096);

        SampleStore store;
        StoreOptions options;
        options.readOnly = true;
        ASSERT_FALSE(store.Open(db, options));
        const QString csv = dir.filePath("trend.csv");
        const CsvResult r = ExportCsv(store, 0, passes * 1000LL, 0xFF, csv);
        EXPECT_FALSE(r.ok) << r.rows << " of " << passes << " rows";
        EXPECT_TRUE(r.logUnreadable);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(csv));
    }
}

}  // namespace
}  // namespace krv
