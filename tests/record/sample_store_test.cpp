// The data log: what goes in comes out, summaries agree with the rows, old rows go, and a full disk or
// an unwritable folder is told as such.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "record_fixture.h"
#include "support/file_size_limit.h"

namespace krv {
namespace {

using test::Count;
using test::Pass;

class SampleStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("sub/log.sqlite"));
        ASSERT_FALSE(store_.Open(path_));
        ConnectionInfo info{.port = "/dev/ttyUSB0",
                            .address = 7,
                            .firmware = 0x190,
                            .baud = 38400,
                            .dataBits = 7,
                            .parity = "E",
                            .stopBits = 1,
                            .framing = "ASCII"};
        ASSERT_FALSE(store_.BeginConnection(info, 1000, &conn_));
    }

    QTemporaryDir dir_;
    QString path_;
    SampleStore store_;
    int64_t conn_ = -1;
};

TEST_F(SampleStoreTest, PassesComeBackAsStoredAndOnlyPresentChannelsAreRows) {
    std::vector<LiveSample> batch = {Pass(10000, 200, 4), Pass(11000, 210, 4)};
    // A channel that reports a status instead of its value, and one whose set value this pass did not
    // bring.
    batch[1].channels[1].pv.reset();
    batch[1].channels[1].pvStatus = 0x8005;
    batch[1].channels[2].fresh &= ~kFreshSv;
    ASSERT_FALSE(store_.Append(conn_, batch));

    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample"), 8);
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample WHERE channel > 4"), 0);
    QSqlQuery mode(store_.Database());
    ASSERT_TRUE(mode.exec("PRAGMA journal_mode") && mode.next());
    EXPECT_EQ(mode.value(0).toString(), "wal");
    QSqlQuery conn(store_.Database());
    ASSERT_TRUE(conn.exec(
        "SELECT address, firmware, baud, data_bits, parity, stop_bits, framing, port FROM connection"));
    ASSERT_TRUE(conn.next());
    EXPECT_EQ(conn.value(0).toInt(), 7);
    EXPECT_EQ(conn.value(1).toInt(), 0x190);
    EXPECT_EQ(conn.value(2).toInt(), 38400);
    EXPECT_EQ(conn.value(3).toInt(), 7);
    EXPECT_EQ(conn.value(4).toString(), "E");
    EXPECT_EQ(conn.value(5).toInt(), 1);
    EXPECT_EQ(conn.value(6).toString(), "ASCII");
    EXPECT_EQ(conn.value(7).toString(), "/dev/ttyUSB0");

    std::vector<PassRow> rows;
    ASSERT_TRUE(store_.ForEachPass(0, 20000, 0xFF, [&](const PassRow& r) {
        rows.push_back(r);
        return true;
    }));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tMs, 10000);
    EXPECT_EQ(rows[1].tMs, 11000);
    const PassRow::Values& c1 = rows[0].channels[0];
    EXPECT_TRUE(c1.recorded);
    EXPECT_EQ(c1.v[0], 210);
    EXPECT_EQ(c1.v[1], 205);
    EXPECT_EQ(c1.v[2], 10);
    EXPECT_EQ(c1.v[3], 999);
    EXPECT_FALSE(rows[0].channels[4].recorded);
    EXPECT_FALSE(rows[1].channels[1].v[0].has_value());
    EXPECT_EQ(rows[1].channels[1].pvStatus, 0x8005);
    EXPECT_FALSE(rows[1].channels[2].v[1].has_value()) << "a set value the pass did not bring is no reading";
    EXPECT_EQ(rows[1].channels[2].v[0], 240);

    // The mask picks channels; the range is half open.
    rows.clear();
    ASSERT_TRUE(store_.ForEachPass(10000, 11000, 0b0100, [&](const PassRow& r) {
        rows.push_back(r);
        return true;
    }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].channels[0].recorded);
    EXPECT_TRUE(rows[0].channels[2].recorded);

    int64_t first = 0, last = 0;
    ASSERT_TRUE(store_.Extent(&first, &last));
    EXPECT_EQ(first, 10000);
    EXPECT_EQ(last, 11000);
}

// A day of a sawtooth at 1 s: whichever level a chart's columns read, every column's min and max are
// readings of that column's time (give or take one summary slot), the extremes of the whole range are
// found, and there are no more columns than asked for.
TEST_F(SampleStoreTest, EnvelopesAtEveryLevelHoldTheReadingsOfTheirColumns) {
    const int64_t t0 = 1'800'000'000'000;  // 2027
    auto value = [](int64_t i) { return int((i * 7) % 1000) - 200 + (i == 40000 ? 5000 : 0); };
    std::vector<LiveSample> batch;
    const int64_t n = 86400;
    for (int64_t i = 0; i < n; ++i) {
        LiveSample s = Pass(t0 + i * 1000, 0, 1);
        s.channels[0].pv = value(i);
        batch.push_back(s);
        if (batch.size() == 3600) {
            ASSERT_FALSE(store_.Append(conn_, batch));
            batch.clear();
        }
    }
    struct Case {
        int64_t from, to;
        int columns;
    };
    const Case cases[] = {
        {t0 + 100'000, t0 + 160'000, 1000},     // a minute: the rows themselves
        {t0, t0 + 3'600'000, 1000},             // an hour: 3.6 s a column, rows
        {t0, t0 + 8 * 3'600'000, 1000},         // 28.8 s a column: 10 s summaries
        {t0, t0 + n * 1000, 1000},              // a day: 86 s a column: 1 min summaries
        {t0 - 86'400'000, t0 + n * 1000, 200},  // two days, half empty: 10 min summaries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << (c.to - c.from) << " ms, " << c.columns << " columns");
        const std::vector<Envelope> env = store_.Envelopes(1, RecordedValue::Pv, c.from, c.to, c.columns);
        ASSERT_FALSE(env.empty());
        EXPECT_LE(env.size(), size_t(c.columns) + 1);
        const int64_t bucket = (c.to - c.from + c.columns - 1) / c.columns;
        int lo = INT32_MAX, hi = INT32_MIN, expectLo = INT32_MAX, expectHi = INT32_MIN;
        for (int64_t i = std::max<int64_t>(0, (c.from - t0) / 1000); i < n && t0 + i * 1000 < c.to; ++i) {
            expectLo = std::min(expectLo, value(i));
            expectHi = std::max(expectHi, value(i));
        }
        for (size_t j = 0; j < env.size(); ++j) {
            const Envelope& e = env[j];
            lo = std::min(lo, e.minValue);
            hi = std::max(hi, e.maxValue);
            if (j > 0) {
                EXPECT_GT(e.tMs, env[j - 1].tMs);
            }
            // The readings in reach of this column.
            const int64_t slack = 600'000;
            int reachLo = INT32_MAX, reachHi = INT32_MIN;
            for (int64_t t = std::max(e.tMs - slack, t0); t <= e.tMs + bucket + slack && t < t0 + n * 1000;
                 t += 1000) {
                reachLo = std::min(reachLo, value((t - t0) / 1000));
                reachHi = std::max(reachHi, value((t - t0) / 1000));
            }
            EXPECT_GE(e.minValue, reachLo);
            EXPECT_LE(e.maxValue, reachHi);
            EXPECT_LE(e.minValue, e.maxValue);
        }
        EXPECT_EQ(lo, expectLo);
        EXPECT_EQ(hi, expectHi);
    }
    // In a range read row by row every column is exact.
    const std::vector<Envelope> fine = store_.Envelopes(1, RecordedValue::Pv, t0, t0 + 20'000, 10);
    ASSERT_EQ(fine.size(), 10u);
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(fine[j].tMs, t0 + j * 2000);
        EXPECT_EQ(fine[j].minValue, std::min(value(2 * j), value(2 * j + 1)));
        EXPECT_EQ(fine[j].maxValue, std::max(value(2 * j), value(2 * j + 1)));
    }
}

TEST_F(SampleStoreTest, ValuesThePassDidNotBringAreNotCharted) {
    std::vector<LiveSample> batch;
    for (int i = 0; i < 120; ++i) {
        LiveSample s =
            Pass(600'000 + i * 1000, 100, 1, i % 2 ? test::kAllFresh : uint16_t(test::kAllFresh & ~kFreshPv));
        s.channels[0].pv = i % 2 ? 100 : 9999;  // the stale value must never show
        batch.push_back(s);
    }
    ASSERT_FALSE(store_.Append(conn_, batch));
    for (int columns : {120, 4}) {  // rows, then 30 s columns from the 10 s summaries
        for (const Envelope& e : store_.Envelopes(1, RecordedValue::Pv, 600'000, 720'000, columns)) {
            EXPECT_EQ(e.minValue, 100);
            EXPECT_EQ(e.maxValue, 100);
        }
    }
}

// The log's first and last pass over all channels: each channel's own first and last rows count, a
// channel with no rows counts for nothing, and an empty log has none.
TEST_F(SampleStoreTest, ExtentSpansTheFirstAndLastPassOfAnyChannel) {
    int64_t first = -1, last = -1;
    EXPECT_FALSE(store_.Extent(&first, &last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);

    // Channel 1 throughout the middle, channel 3 alone at the start, channel 6 alone at the end; no
    // other channel has a row.
    std::vector<LiveSample> batch;
    for (int i = 10; i < 20; ++i)
        batch.push_back(Pass(int64_t(i) * 1000, i, 1));
    auto only = [](int64_t t, int channel) {
        LiveSample s = Pass(t, 0, 8);
        for (int c = 1; c <= 8; ++c)
            s.channels[c - 1].present = c == channel;
        return s;
    };
    batch.push_back(only(25'000, 6));
    batch.insert(batch.begin(), only(3'000, 3));
    ASSERT_FALSE(store_.Append(conn_, batch));
    ASSERT_TRUE(store_.Extent(&first, &last));
    EXPECT_EQ(first, 3'000);
    EXPECT_EQ(last, 25'000);

    // The channels that bound it gone: the others' rows bound it.
    QSqlQuery drop(store_.Database());
    ASSERT_TRUE(drop.exec("DELETE FROM sample WHERE channel IN (3, 6)"));
    ASSERT_TRUE(store_.Extent(&first, &last));
    EXPECT_EQ(first, 10'000);
    EXPECT_EQ(last, 19'000);
}

TEST_F(SampleStoreTest, PruneDropsOldRowsAndTheirSummariesOnly) {
    std::vector<LiveSample> batch;
    for (int i = 0; i < 500; ++i)
        batch.push_back(Pass(int64_t(i) * 60'000, i, 2));
    ASSERT_FALSE(store_.Append(conn_, batch));
    const int64_t cut = 300LL * 60'000;
    ASSERT_FALSE(store_.Prune(cut, 37));  // small slices: the loop over slices is what is exercised
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample"), 2 * 200);
    EXPECT_EQ(Count(store_, QStringLiteral("SELECT count(*) FROM sample WHERE t_ms < %1").arg(cut)), 0);
    EXPECT_EQ(Count(store_, QStringLiteral("SELECT count(*) FROM summary WHERE t_ms < %1").arg(cut)), 0);
    EXPECT_GT(Count(store_, "SELECT count(*) FROM summary"), 0);
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM connection"), 1) << "the connection of kept rows stays";
}

TEST_F(SampleStoreTest, BatchesGoToTheFileOpenNowAndGoOnAfterAFailedOne) {
    ASSERT_FALSE(store_.Append(conn_, {Pass(1000, 10, 2), Pass(2000, 11, 2)}));
    // Another file: the batches that follow land there, none in the first.
    const QString other = dir_.filePath(QStringLiteral("other.sqlite"));
    ASSERT_FALSE(store_.Open(other));
    int64_t conn = 0;
    ASSERT_FALSE(store_.BeginConnection({}, 0, &conn));
    ASSERT_FALSE(store_.Append(conn, {Pass(3000, 12, 2)}));
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample WHERE t_ms = 3000"), 2);
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample WHERE t_ms < 3000"), 0);
    ASSERT_FALSE(store_.Open(path_));
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample"), 4);

    // A batch refused part-way (here by a trigger, which also changes the schema under the kept
    // statements) leaves nothing behind, and the next one is written.
    QSqlQuery refuse(store_.Database());
    ASSERT_TRUE(
        refuse.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sample WHEN NEW.channel = 2"
                                   " AND NEW.t_ms = 4000 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_TRUE(store_.Append(conn_, {Pass(4000, 13, 2)}));
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample WHERE t_ms = 4000"), 0);
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM summary WHERE t_ms = 4000"), 0);
    ASSERT_FALSE(store_.Append(conn_, {Pass(5000, 14, 2)}));
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample WHERE t_ms = 5000"), 2);
}

// Passes at times the file already holds (the clock set back, here in a later run of the program) are
// kept apart from those there: each goes to the next millisecond no channel's row holds, so none is
// replaced and none is read back as one pass with another, whatever channels each has.
TEST_F(SampleStoreTest, PassesAtTimesAlreadyStoredReplaceNone) {
    std::vector<LiveSample> first;
    for (int i = 1; i <= 5; ++i)
        first.push_back(Pass(i * 1000, i, 2));
    ASSERT_FALSE(store_.Append(conn_, first));
    ASSERT_FALSE(store_.Open(path_));
    LiveSample third = Pass(4000, 22, 3);
    third.channels[0].present = third.channels[1].present = false;
    ASSERT_FALSE(store_.Append(conn_, {Pass(3000, 20, 2), Pass(3001, 21, 2), third, Pass(2500, 23, 2)}));

    std::vector<std::pair<int64_t, int>> passes;  // time and the first recorded channel's pv
    ASSERT_TRUE(store_.ForEachPass(0, INT64_MAX, 0xFF, [&](const PassRow& r) {
        for (const PassRow::Values& v : r.channels)
            if (v.recorded) {
                passes.emplace_back(r.tMs, *v.v[0]);
                break;
            }
        return true;
    }));
    const std::vector<std::pair<int64_t, int>> expected = {
        {1000, 11}, {2000, 12}, {2500, 33}, {3000, 13}, {3001, 30},
        {3002, 31}, {4000, 14}, {4001, 52}, {5000, 15},
    };
    EXPECT_EQ(passes, expected);
    EXPECT_EQ(Count(store_, "SELECT count(*) FROM sample"), 2 * 5 + 2 * 3 + 1);
}

// A run at 1 s whose unit is switched twice: passes 0..14 in Celsius, 15..24 in Fahrenheit, 25..29 in
// Celsius again, written in two batches split at the first switch (so its 10 s slot is merged from
// both, and the second switch's is one batch's). Every pass reads back in its unit, and no chart column of a
// measured value holds readings of both: a column over a switch is split there, a summary slot over one is
// Mixed.
TEST_F(SampleStoreTest, AUnitSwitchedMidRunIsKeptPerPassAndNoColumnSpansBoth) {
    auto unitAt = [](int i) { return i >= 15 && i < 25 ? TempUnit::Fahrenheit : TempUnit::Celsius; };
    std::vector<LiveSample> first, second;
    for (int i = 0; i < 30; ++i) {
        LiveSample s = Pass(600'000 + i * 1000, 0, 1);
        s.unit = unitAt(i);
        s.channels[0].pv = s.unit == TempUnit::Celsius ? 200 : 680;
        (i < 15 ? first : second).push_back(s);
    }
    ASSERT_FALSE(store_.Append(conn_, first));
    ASSERT_FALSE(store_.Append(conn_, second));

    std::vector<std::pair<int64_t, TempUnit>> units;
    ASSERT_TRUE(store_.ForEachPass(0, INT64_MAX, 1, [&](const PassRow& r) {
        units.emplace_back(r.tMs, r.unit);
        return true;
    }));
    ASSERT_EQ(units.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(units[i], std::make_pair(int64_t(600'000 + i * 1000), unitAt(i))) << i;

    struct Column {
        int64_t tMs;
        int lo, hi;
        TempUnit unit;
        bool operator==(const Column&) const = default;
    };
    auto columns = [&](RecordedValue value, int count) {
        std::vector<Column> out;
        for (const Envelope& e : store_.Envelopes(1, value, 600'000, 630'000, count))
            out.push_back({e.tMs, e.minValue, e.maxValue, e.unit});
        return out;
    };
    const TempUnit C = TempUnit::Celsius, F = TempUnit::Fahrenheit, M = TempUnit::Mixed;
    // 7.5 s columns from the rows: the switch at pass 25 falls inside the last column.
    const std::vector<Column> rows = {
        {600'000, 200, 200, C}, {608'000, 200, 200, C}, {615'000, 680, 680, F},
        {623'000, 680, 680, F}, {625'000, 200, 200, C},
    };
    EXPECT_EQ(columns(RecordedValue::Pv, 4), rows);
    EXPECT_EQ(columns(RecordedValue::Out1, 4).size(), 4u) << "outputs are percent in either unit";
    // 10 s columns from the summaries: the slots over a switch are of both units.
    const std::vector<Column> summaries = {
        {600'000, 200, 200, C}, {610'000, 200, 680, M}, {620'000, 200, 680, M}};
    EXPECT_EQ(columns(RecordedValue::Pv, 3), summaries);
}

// A log an earlier build made (no unit kept) opens and reads, its passes unit unknown; a reader that
// opened it before this build's writer did sees the units of the passes written after; and the earlier
// build's own statements still read and write the file this build changed.
TEST(SampleStoreUnits, AnEarlierBuildsLogReadsAsUnitUnknownAndStaysItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.sqlite");
    const QStringList oldSchema = {
        "CREATE TABLE connection(id INTEGER PRIMARY KEY, started_ms INTEGER NOT NULL, port TEXT,"
        " address INTEGER, firmware INTEGER, baud INTEGER, data_bits INTEGER, parity TEXT,"
        " stop_bits INTEGER, framing TEXT)",
        "CREATE TABLE sample(channel INTEGER NOT NULL, t_ms INTEGER NOT NULL, conn INTEGER NOT NULL,"
        " pv INTEGER, pv_status INTEGER, sv INTEGER, out1 INTEGER, out2 INTEGER, lamps INTEGER,"
        " run_state INTEGER, method INTEGER, pattern INTEGER, step INTEGER, remain_s INTEGER,"
        " fresh INTEGER NOT NULL, PRIMARY KEY(channel, t_ms)) WITHOUT ROWID",
        "CREATE TABLE summary(level INTEGER NOT NULL, channel INTEGER NOT NULL, slot INTEGER NOT NULL,"
        " t_ms INTEGER NOT NULL, pv_lo INTEGER, pv_hi INTEGER, sv_lo INTEGER, sv_hi INTEGER,"
        " out1_lo INTEGER, out1_hi INTEGER, out2_lo INTEGER, out2_hi INTEGER,"
        " PRIMARY KEY(level, channel, slot)) WITHOUT ROWID",
        "INSERT INTO connection(id, started_ms) VALUES(1, 0)",
    };
    // The earlier build's writes, as it words them.
    const QString oldInsert = QStringLiteral(
        "INSERT OR REPLACE INTO sample(channel, t_ms, conn, pv, pv_status, sv, out1, out2, lamps, run_state,"
        " method, pattern, step, remain_s, fresh) VALUES(1, %1, 1, %2, NULL, 500, 0, 0, 0, 0, 0, NULL, NULL,"
        " NULL, 255)");
    const QString oldMerge = QStringLiteral(
        "INSERT INTO summary(level, channel, slot, t_ms, pv_lo, pv_hi, sv_lo, sv_hi, out1_lo, out1_hi,"
        " out2_lo, out2_hi) VALUES(10, 1, %1, %2, %3, %3, 500, 500, 0, 0, 0, 0) ON CONFLICT(level, channel,"
        " slot) DO UPDATE SET t_ms = min(t_ms, excluded.t_ms), pv_lo = min(pv_lo, excluded.pv_lo),"
        " pv_hi = max(pv_hi, excluded.pv_hi)");
    auto earlierBuild = [&](const QStringList& statements) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier-build");
        db.setDatabaseName(path);
        bool ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
                ok = false;
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("earlier-build");
        return ok;
    };
    ASSERT_TRUE(earlierBuild(oldSchema +
                             QStringList{oldInsert.arg(1000).arg(200), oldMerge.arg(0).arg(1000).arg(200),
                                         oldInsert.arg(2000).arg(210), oldMerge.arg(0).arg(2000).arg(210)}));

    auto read = [](SampleStore& store) {
        std::vector<std::tuple<int64_t, int, TempUnit>> out;
        StoreError error;
        EXPECT_TRUE(store.ForEachPass(
            0, INT64_MAX, 1,
            [&](const PassRow& r) {
                out.emplace_back(r.tMs, r.channels[0].v[0].value_or(-1), r.unit);
                return true;
            },
            &error))
            << error.detail.toStdString();
        return out;
    };
    const TempUnit U = TempUnit::Unknown, C = TempUnit::Celsius;
    SampleStore reader;
    ASSERT_FALSE(reader.Open(path, {.readOnly = true}));
    using Passes = std::vector<std::tuple<int64_t, int, TempUnit>>;
    EXPECT_EQ(read(reader), (Passes{{1000, 200, U}, {2000, 210, U}}));
    for (int columns : {10, 1}) {  // the rows, then the summary
        const std::vector<Envelope> env = reader.Envelopes(1, RecordedValue::Pv, 0, 10'000, columns);
        ASSERT_FALSE(env.empty()) << columns;
        EXPECT_EQ(env.front().minValue, 200);
        EXPECT_EQ(env.front().unit, U);
    }

    // This build writes to it.
    {
        SampleStore writer;
        ASSERT_FALSE(writer.Open(path));
        LiveSample s = Pass(3000, 300, 1);
        s.unit = C;
        ASSERT_FALSE(writer.Append(1, {s}));
    }
    EXPECT_EQ(read(reader), (Passes{{1000, 200, U}, {2000, 210, U}, {3000, 310, C}}));
    EXPECT_EQ(reader.Envelopes(1, RecordedValue::Pv, 0, 10'000, 1).front().unit, C)
        << "a slot of passes of unknown unit and in Celsius is in Celsius";

    // The earlier build again: it reads what it knows and writes passes of unit unknown.
    ASSERT_TRUE(
        earlierBuild({"SELECT t_ms, pv, sv, out1, out2, pv_status, fresh FROM sample WHERE channel = 1",
                      oldInsert.arg(4000).arg(220), oldMerge.arg(0).arg(4000).arg(220)}));
    EXPECT_EQ(read(reader), (Passes{{1000, 200, U}, {2000, 210, U}, {3000, 310, C}, {4000, 220, U}}));
}

sqlite3* HandleOf(SampleStore& store) {
    const QVariant handle = store.Database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Another connection writes while a store's first batch after opening is under way (there, the store
// looks up the newest pass the file holds). The batch must not write on what it read before the other
// commit, which SQLite refuses at once whatever the busy timeout: the other connection's write waits
// for the whole batch instead, and both get in.
TEST(SampleStoreWriters, AnotherWriterDuringABatchWaitsForItAndNeitherIsLost) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.sqlite");
    SampleStore a, b;
    ASSERT_FALSE(a.Open(path));
    ASSERT_FALSE(b.Open(path));
    int64_t connA = 0, connB = 0;
    ASSERT_FALSE(a.BeginConnection({}, 0, &connA));
    ASSERT_FALSE(b.BeginConnection({}, 0, &connB));
    ASSERT_FALSE(b.Append(connB, {Pass(1000, 1, 2)}));
    ASSERT_FALSE(a.Open(path));  // afresh: the newest pass is not known yet
    // B tries to write the moment A's batch starts writing its rows; it does not wait for the lock here,
    // since A cannot go on meanwhile (one thread).
    sqlite3_busy_timeout(HandleOf(b), 0);
    struct Hook {
        SampleStore* b;
        int64_t conn;
        bool done = false;
        StoreError during;
    } hook{&b, connB, false, {}};
    sqlite3_trace_v2(
        HandleOf(a), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) -> int {
            auto* h = static_cast<Hook*>(ctx);
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (!h->done && sql && QByteArray(sql).startsWith("INSERT OR REPLACE INTO sample")) {
                h->done = true;
                h->during = h->b->Append(h->conn, {Pass(2000, 2, 2)});
            }
            return 0;
        },
        &hook);
    const StoreError batch = a.Append(connA, {Pass(3000, 3, 2), Pass(4000, 4, 2)});
    sqlite3_trace_v2(HandleOf(a), 0, nullptr, nullptr);
    ASSERT_TRUE(hook.done);
    EXPECT_FALSE(batch) << batch.detail.toStdString();
    EXPECT_EQ(hook.during.fault, StoreFault::Busy) << "the other connection wrote inside the batch";
    // Refused as busy, B's batch goes in afterwards.
    if (hook.during) {
        EXPECT_FALSE(b.Append(connB, {Pass(2000, 2, 2)}));
    }
    // Every pass at its own time, with its own values.
    std::vector<std::pair<int64_t, int>> passes;
    ASSERT_TRUE(a.ForEachPass(0, INT64_MAX, 0b11, [&](const PassRow& r) {
        passes.emplace_back(r.tMs, *r.channels[0].v[0]);
        return true;
    }));
    const std::vector<std::pair<int64_t, int>> expected = {{1000, 11}, {2000, 12}, {3000, 13}, {4000, 14}};
    EXPECT_EQ(passes, expected);
}

TEST(SampleStoreFaults, FullDiskAndUnwritableFolderAreToldApart) {
    QTemporaryDir dir;
    // The file's own page limit stands in for a full disk: SQLite gives the same answer.
    SampleStore full;
    StoreOptions small;
    small.maxPageCount = 12;
    ASSERT_FALSE(full.Open(dir.filePath("full.sqlite"), small));
    int64_t conn = 0;
    ASSERT_FALSE(full.BeginConnection({}, 0, &conn));
    StoreError error;
    for (int i = 0; i < 200 && !error; ++i) {
        std::vector<LiveSample> batch;
        for (int j = 0; j < 50; ++j)
            batch.push_back(Pass(int64_t(i) * 50'000 + j * 1000, j));
        error = full.Append(conn, batch);
    }
    EXPECT_EQ(error.fault, StoreFault::Full) << error.detail.toStdString();
    // What was committed before stays readable.
    EXPECT_GT(Count(full, "SELECT count(*) FROM sample"), 0);

    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SampleStore nowhere;
    const StoreError e = nowhere.Open(dir.filePath("blocker/krvset/log.sqlite"));
    EXPECT_EQ(e.fault, StoreFault::Unwritable);
    EXPECT_FALSE(nowhere.IsOpen());
}

// In WAL a batch's rows reach the disk at its commit, so that is where a disk that fills refuses them:
// the refusal is told by its cause there too, not as a failure of no kind ("Unable to commit
// transaction"). A file-size limit stands in for the disk; SQLite calls the write it refuses an I/O
// error. Once the disk has room again, the next batch goes in.
TEST(SampleStoreFaults, AWriteRefusedAtTheCommitIsToldByItsCause) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.sqlite");
    SampleStore store;
    ASSERT_FALSE(store.Open(path));
    int64_t conn = 0;
    ASSERT_FALSE(store.BeginConnection({}, 0, &conn));
    ASSERT_FALSE(store.Append(conn, {Pass(0, 1)}));
    StoreError error;
    int refusedAt = 0;
    {
        const test::FileSizeLimit limit(QFileInfo(path + "-wal").size() + 4096);
        for (int i = 1; i < 200 && !error; ++i) {
            error = store.Append(conn, {Pass(i * 1000, i)});
            refusedAt = i;
        }
    }
    EXPECT_EQ(error.fault, StoreFault::Unwritable) << error.detail.toStdString();
    ASSERT_FALSE(store.Append(conn, {Pass(500'000, 9)}));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM sample WHERE channel = 1"), refusedAt + 1)
        << "the refused batch is not in the log, those before and after it are";
}

// What stands at the log's path and is no file is refused at once, named, by the recorder's store and by
// the trend window's: SQLite took a FIFO as the file and waited on it for ever (the recorder's thread,
// and with it the program's end, held); a folder it reported as a disk I/O error.
TEST(SampleStoreFaults, WhatIsNoFileAtTheLogsPathIsRefusedAtOnce) {
    for (const bool fifo : {true, false}) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(fifo ? "a FIFO" : "a folder") + (readOnly ? ", read-only" : ""));
            QTemporaryDir dir;
            const QString path = dir.filePath("log.sqlite");
            if (fifo)
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else
                ASSERT_TRUE(QDir().mkpath(path));
            // Opened on a thread of its own, so that a wait on the FIFO can be ended by filling it.
            auto opened = std::async(std::launch::async, [&] {
                SampleStore store;
                StoreOptions options;
                options.readOnly = readOnly;
                return store.Open(path, options);
            });
            const bool returned = opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            if (!returned) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                const QByteArray junk(65536, 'x');
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t n = ::write(fd, junk.constData(), size_t(junk.size()));
                    ::close(fd);
                }
            }
            const StoreError e = opened.get();
            EXPECT_TRUE(returned) << "the open waited on what stands at the path";
            EXPECT_EQ(e.fault, StoreFault::Unwritable);
            EXPECT_EQ(e.detail.toStdString(), (path + " is not a regular file").toStdString());
        }
    }
}

// A log's name is a file name, whatever it holds: a folder named "file:..." in the working directory
// (a relative Folder= of the collector) was taken by SQLite as a URI, its "?mode=ro" as an option, and
// recording stopped as if the folder could not be written.
TEST(SampleStoreNames, ANameLikeAUriIsAFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const char* name :
         {"file:plant/a-1.sqlite", "file:plant?mode=ro/a-1.sqlite", "log 'x\" #1 %20.sqlite"}) {
        SCOPED_TRACE(name);
        SampleStore store;
        const StoreError e = store.Open(QString::fromUtf8(name));
        EXPECT_FALSE(e) << e.detail.toStdString();
        int64_t conn = 0;
        EXPECT_FALSE(store.BeginConnection({}, 0, &conn));
        EXPECT_FALSE(store.Append(conn, {Pass(1000, 1)}));
        store.Close();
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(name))));
    }
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace krv
