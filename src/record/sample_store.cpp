#include "record/sample_store.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include <sqlite3.h>

namespace krv {

namespace {

// SQLite's primary result codes that mean the disk, or the file's own limit, is full; that another
// connection held the write lock past the busy timeout; and those that mean the file or its folder
// cannot be written.
constexpr int kSqliteFull = 13;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqlitePerm = 3;
constexpr int kSqliteIoErr = 10;

const char* const kValueColumns[kRecordedValueCount] = {"pv", "sv", "out1", "out2"};
constexpr uint16_t kValueFresh[kRecordedValueCount] = {kFreshPv, kFreshSv, kFreshOut1, kFreshOut2};

QVariant Opt(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

std::optional<int> ReadOpt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// The reading of a value when this pass refreshed it, as a summary takes it.
std::optional<int> FreshValue(const ChannelSample& c, int k) {
    if (!(c.fresh & kValueFresh[k])) return std::nullopt;
    switch (k) {
        case 0:
            return c.pv;
        case 1:
            return c.sv;
        case 2:
            return c.out1;
        default:
            return c.out2;
    }
}

// The unit as the file keeps it: 1 Celsius and 0 Fahrenheit (as the controller's word), -1 a summary
// slot of passes in both, NULL unknown (and every row an earlier build wrote).
QVariant UnitValue(TempUnit unit) {
    switch (unit) {
        case TempUnit::Celsius:
            return 1;
        case TempUnit::Fahrenheit:
            return 0;
        case TempUnit::Mixed:
            return -1;
        default:
            return QVariant(QMetaType(QMetaType::Int));
    }
}

TempUnit UnitOf(bool isNull, int value) {
    if (isNull) return TempUnit::Unknown;
    return value > 0 ? TempUnit::Celsius : (value == 0 ? TempUnit::Fahrenheit : TempUnit::Mixed);
}

// The unit of passes taken together: one unknown takes the other's.
TempUnit Joined(TempUnit a, TempUnit b) {
    if (a == TempUnit::Unknown) return b;
    if (b == TempUnit::Unknown || a == b) return a;
    return TempUnit::Mixed;
}

const char* const kInsertSample =
    "INSERT OR REPLACE INTO sample(channel, t_ms, conn, pv, pv_status, sv, out1, out2,"
    " lamps, run_state, method, pattern, step, remain_s, fresh, unit)"
    " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Whether any channel's row is at a time (the key is channel first: one look-up per channel).
const char* const kTimeTaken =
    "SELECT 1 FROM sample WHERE channel IN (1, 2, 3, 4, 5, 6, 7, 8) AND t_ms = ? LIMIT 1";

// A batch's summaries merged into those the file holds.
const char* const kMergeSummary =
    "INSERT INTO summary(level, channel, slot, t_ms, pv_lo, pv_hi, sv_lo, sv_hi, out1_lo, out1_hi, out2_lo,"
    " out2_hi, unit) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(level, channel, slot) DO UPDATE SET"
    " t_ms = min(t_ms, excluded.t_ms),"
    " unit = CASE WHEN unit IS NULL THEN excluded.unit"
    " WHEN excluded.unit IS NULL OR excluded.unit = unit THEN unit ELSE -1 END,"
    " pv_lo = coalesce(min(pv_lo, excluded.pv_lo), pv_lo, excluded.pv_lo),"
    " pv_hi = coalesce(max(pv_hi, excluded.pv_hi), pv_hi, excluded.pv_hi),"
    " sv_lo = coalesce(min(sv_lo, excluded.sv_lo), sv_lo, excluded.sv_lo),"
    " sv_hi = coalesce(max(sv_hi, excluded.sv_hi), sv_hi, excluded.sv_hi),"
    " out1_lo = coalesce(min(out1_lo, excluded.out1_lo), out1_lo, excluded.out1_lo),"
    " out1_hi = coalesce(max(out1_hi, excluded.out1_hi), out1_hi, excluded.out1_hi),"
    " out2_lo = coalesce(min(out2_lo, excluded.out2_lo), out2_lo, excluded.out2_lo),"
    " out2_hi = coalesce(max(out2_hi, excluded.out2_hi), out2_hi, excluded.out2_hi)";

struct Span {
    std::optional<int> lo, hi;
    void Take(std::optional<int> v) {
        if (!v) return;
        lo = lo ? std::min(*lo, *v) : *v;
        hi = hi ? std::max(*hi, *v) : *v;
    }
};

}  // namespace

QString DefaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/krvset-log.sqlite");
}

SampleStore::SampleStore() {
    static QAtomicInt counter;
    connectionName_ = QStringLiteral("krv-record-%1").arg(counter.fetchAndAddRelaxed(1));
}

SampleStore::~SampleStore() {
    Close();
}

bool SampleStore::IsOpen() const {
    return db_.isValid() && db_.isOpen();
}

void SampleStore::Close() {
    insert_.reset();
    merge_.reset();
    taken_.reset();
    newestMs_.reset();
    unitKept_ = false;
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool SampleStore::Moved() {
    if (!IsOpen()) return false;
    const QVariant handle = db_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    int moved = 0;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

namespace {

StoreFault FaultOf(int sqliteCode) {
    const int code = sqliteCode & 0xFF;
    if (code == kSqliteFull) return StoreFault::Full;
    if (code == kSqliteBusy) return StoreFault::Busy;
    if (code == kSqliteReadOnly || code == kSqliteCantOpen || code == kSqlitePerm || code == kSqliteIoErr)
        return StoreFault::Unwritable;
    return StoreFault::Other;
}

}  // namespace

StoreError SampleStore::Fail(const QSqlError& error) const {
    return {FaultOf(error.nativeErrorCode().toInt()), error.text()};
}

StoreError SampleStore::Exec(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql)) return Fail(q.lastError());
    return {};
}

StoreError SampleStore::Open(const QString& path, const StoreOptions& options) {
    Close();
    path_ = path;
    const QFileInfo file(path);
    if (!options.readOnly && !QDir().mkpath(file.absolutePath()))
        return {StoreFault::Unwritable,
                QStringLiteral("cannot create the folder %1").arg(file.absolutePath())};
    // SQLite would open a FIFO or a device as the file and wait on it for ever (the recorder's thread
    // held, and the program's end with it); a folder it cannot open either.
    if (file.exists() && !file.isFile())
        return {StoreFault::Unwritable, QStringLiteral("%1 is not a regular file").arg(path)};
    if (!options.readOnly && file.exists() && !file.isWritable())
        return {StoreFault::Unwritable, QStringLiteral("%1 is not writable").arg(path)};
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // Given whole from the root: SQLite takes a name that starts "file:" (a folder of that name in the
    // working directory) as a URI, its "?mode=ro" and the like as options.
    db_.setDatabaseName(file.absoluteFilePath());
    // A reader waits only a moment for a lock: the trend window reads on the user-interface thread, and
    // in WAL the recorder never holds readers out; a file another program holds is told, not waited for.
    if (options.readOnly)
        db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=50"));
    else
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db_.open()) {
        const StoreError e = Fail(db_.lastError());
        Close();
        return {e.fault == StoreFault::Other ? StoreFault::Unwritable : e.fault, e.detail};
    }
    if (options.readOnly) return {};

    // WAL: readers (the trend window) never wait for the recorder; NORMAL sync keeps every committed
    // transaction through a crash of the program, which is what a killed process needs.
    const QStringList setup = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS connection(id INTEGER PRIMARY KEY, started_ms INTEGER NOT NULL,"
            " port TEXT, address INTEGER, firmware INTEGER, baud INTEGER, data_bits INTEGER,"
            " parity TEXT, stop_bits INTEGER, framing TEXT)"),
        // One row per channel and recorded pass; the pass is its time.
        QStringLiteral("CREATE TABLE IF NOT EXISTS sample(channel INTEGER NOT NULL, t_ms INTEGER NOT NULL,"
                       " conn INTEGER NOT NULL, pv INTEGER, pv_status INTEGER, sv INTEGER, out1 INTEGER,"
                       " out2 INTEGER, lamps INTEGER, run_state INTEGER, method INTEGER, pattern INTEGER,"
                       " step INTEGER, remain_s INTEGER, fresh INTEGER NOT NULL, unit INTEGER,"
                       " PRIMARY KEY(channel, t_ms)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS summary(level INTEGER NOT NULL, channel INTEGER NOT NULL,"
                       " slot INTEGER NOT NULL, t_ms INTEGER NOT NULL, pv_lo INTEGER, pv_hi INTEGER,"
                       " sv_lo INTEGER, sv_hi INTEGER, out1_lo INTEGER, out1_hi INTEGER, out2_lo INTEGER,"
                       " out2_hi INTEGER, unit INTEGER, PRIMARY KEY(level, channel, slot)) WITHOUT ROWID"),
    };
    for (const QString& sql : setup)
        if (StoreError e = Exec(sql)) {
            Close();
            return e;
        }
    // A log an earlier build made gets the unit as a column that may be empty: its rows read as unit
    // unknown, and an earlier build still reads and writes the file (it names the columns it knows).
    // Looked at again inside the write lock: a second writer opening the same old log at the same
    // moment (the window beside a collector) finds the columns the first one added.
    if (!UnitKept()) {
        if (StoreError e = Exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            Close();
            return e;
        }
        QStringList added;
        if (!UnitKept())
            added << QStringLiteral("ALTER TABLE sample ADD COLUMN unit INTEGER")
                  << QStringLiteral("ALTER TABLE summary ADD COLUMN unit INTEGER");
        added << QStringLiteral("COMMIT");
        for (const QString& sql : added)
            if (StoreError e = Exec(sql)) {
                Close();
                return e;
            }
        if (!UnitKept()) {
            Close();
            return {StoreFault::Other, QStringLiteral("the log's tables did not take the unit column")};
        }
    }
    if (options.maxPageCount > 0)
        if (StoreError e = Exec(QStringLiteral("PRAGMA max_page_count=%1").arg(options.maxPageCount)))
            return e;
    return {};
}

StoreError SampleStore::BeginConnection(const ConnectionInfo& info, int64_t startedMs, int64_t* id) {
    QSqlQuery q(db_);
    q.prepare(
        QStringLiteral("INSERT INTO connection(started_ms, port, address, firmware, baud, data_bits, parity,"
                       " stop_bits, framing) VALUES(?,?,?,?,?,?,?,?,?)"));
    q.addBindValue(QVariant::fromValue<qint64>(startedMs));
    q.addBindValue(info.port);
    q.addBindValue(info.address);
    q.addBindValue(Opt(info.firmware));
    q.addBindValue(info.baud);
    q.addBindValue(info.dataBits);
    q.addBindValue(info.parity);
    q.addBindValue(info.stopBits);
    q.addBindValue(info.framing);
    if (!q.exec()) return Fail(q.lastError());
    *id = q.lastInsertId().toLongLong();
    return {};
}

StoreError SampleStore::SetFirmware(int64_t connection, int firmware) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE connection SET firmware = ? WHERE id = ?"));
    q.addBindValue(firmware);
    q.addBindValue(QVariant::fromValue<qint64>(connection));
    if (!q.exec()) return Fail(q.lastError());
    return {};
}

bool SampleStore::UnitKept() {
    // Asked again until it holds: a reader that opened the file before a writer added the column sees
    // the units from then on.
    if (unitKept_) return true;
    QSqlQuery q(db_);
    unitKept_ = q.exec(QStringLiteral(
                    "SELECT (SELECT count(*) FROM pragma_table_info('sample') WHERE name = 'unit') +"
                    " (SELECT count(*) FROM pragma_table_info('summary') WHERE name = 'unit')")) &&
                q.next() && q.value(0).toInt() == 2;
    return unitKept_;
}

QSqlQuery* SampleStore::Kept(std::unique_ptr<QSqlQuery>& slot, const char* sql, QSqlError* error) {
    if (!slot) {
        auto q = std::make_unique<QSqlQuery>(db_);
        if (!q->prepare(QString::fromLatin1(sql))) {
            *error = q->lastError();
            return nullptr;
        }
        slot = std::move(q);
    }
    return slot.get();
}

StoreError SampleStore::Append(int64_t connection, const std::vector<LiveSample>& samples) {
    if (samples.empty()) return {};
    // A pass at or before the newest one the file holds (the wall clock was set back) may fall on the
    // time of a pass already stored: it goes to the next millisecond that no channel's row holds, so
    // that it neither replaces that pass nor is read back as one pass with it. The newest is read before
    // the batch's transaction: a transaction that reads first and writes after is refused at once,
    // without waiting, when another connection wrote in between.
    if (!newestMs_) {
        int64_t first = 0, last = 0;
        newestMs_ = Extent(&first, &last) ? last : INT64_MIN;
    }
    // The write lock first (waiting for it through the busy timeout), so that what the batch reads is
    // never an outdated view of the file.
    if (StoreError e = Exec(QStringLiteral("BEGIN IMMEDIATE"))) return e;
    auto rollback = [this](const QSqlError& e) {
        const StoreError err = Fail(e);
        db_.rollback();
        return err;
    };
    QSqlError prepareError;
    QSqlQuery* insertKept = Kept(insert_, kInsertSample, &prepareError);
    if (!insertKept) return rollback(prepareError);
    QSqlQuery& insert = *insertKept;
    // Summaries of this batch first, then merged into what the file holds.
    using Key = std::tuple<int, int, int64_t>;  // level, channel, slot
    struct Slot {
        int64_t tMs = 0;
        std::array<Span, kRecordedValueCount> values;
        TempUnit unit = TempUnit::Unknown;
    };
    std::map<Key, Slot> spans;
    for (const LiveSample& s : samples) {
        int64_t t = s.utcMs;
        if (t <= *newestMs_) {
            QSqlQuery* taken = Kept(taken_, kTimeTaken, &prepareError);
            if (!taken) return rollback(prepareError);
            for (;; ++t) {
                taken->bindValue(0, QVariant::fromValue<qint64>(t));
                if (!taken->exec()) return rollback(taken->lastError());
                const bool free = !taken->next();
                if (taken->lastError().isValid()) return rollback(taken->lastError());
                taken->finish();
                if (free) break;
            }
        }
        for (int c = 1; c <= kRecordChannels; ++c) {
            const ChannelSample& ch = s.channels[c - 1];
            if (!ch.present) continue;
            insert.bindValue(0, c);
            insert.bindValue(1, QVariant::fromValue<qint64>(t));
            insert.bindValue(2, QVariant::fromValue<qint64>(connection));
            insert.bindValue(3, Opt(ch.pv));
            insert.bindValue(4,
                             ch.pvStatus ? QVariant(int(*ch.pvStatus)) : QVariant(QMetaType(QMetaType::Int)));
            insert.bindValue(5, Opt(ch.sv));
            insert.bindValue(6, Opt(ch.out1));
            insert.bindValue(7, Opt(ch.out2));
            insert.bindValue(8, Opt(ch.lamps));
            insert.bindValue(9, Opt(ch.runState));
            insert.bindValue(10, Opt(ch.method));
            insert.bindValue(11, Opt(ch.pattern));
            insert.bindValue(12, Opt(ch.step));
            insert.bindValue(13, Opt(ch.remainSeconds));
            insert.bindValue(14, int(ch.fresh));
            insert.bindValue(15, UnitValue(s.unit));
            if (!insert.exec()) return rollback(insert.lastError());
            for (int level : kLevels) {
                const int64_t slotMs = int64_t(level) * 1000;
                const int64_t slot = t >= 0 ? t / slotMs : (t - slotMs + 1) / slotMs;
                auto [it, added] = spans.try_emplace(Key{level, c, slot});
                if (added) it->second.tMs = t;
                for (int k = 0; k < kRecordedValueCount; ++k)
                    it->second.values[k].Take(FreshValue(ch, k));
                it->second.unit = Joined(it->second.unit, s.unit);
            }
        }
        newestMs_ = std::max(*newestMs_, t);
    }
    QSqlQuery* mergeKept = Kept(merge_, kMergeSummary, &prepareError);
    if (!mergeKept) return rollback(prepareError);
    QSqlQuery& merge = *mergeKept;
    for (const auto& [key, entry] : spans) {
        merge.bindValue(0, std::get<0>(key));
        merge.bindValue(1, std::get<1>(key));
        merge.bindValue(2, QVariant::fromValue<qint64>(std::get<2>(key)));
        merge.bindValue(3, QVariant::fromValue<qint64>(entry.tMs));
        for (int k = 0; k < kRecordedValueCount; ++k) {
            merge.bindValue(4 + 2 * k, Opt(entry.values[k].lo));
            merge.bindValue(5 + 2 * k, Opt(entry.values[k].hi));
        }
        merge.bindValue(12, UnitValue(entry.unit));
        if (!merge.exec()) return rollback(merge.lastError());
    }
    // (A batch rolled back leaves newestMs_ later than the file's newest: more look-ups, never fewer.)
    // The commit as a statement of its own: the driver's commit keeps SQLite's words but not its code,
    // and in WAL the rows reach the disk only here, so a full disk is refused here.
    QSqlQuery commit(db_);
    if (!commit.exec(QStringLiteral("COMMIT"))) return rollback(commit.lastError());
    return {};
}

StoreError SampleStore::Prune(int64_t beforeMs, int rowsPerSlice) {
    // Slices keep each transaction short, so the recorder's next batch never waits long.
    for (int c = 1; c <= kRecordChannels; ++c) {
        for (;;) {
            QSqlQuery q(db_);
            q.prepare(
                QStringLiteral("DELETE FROM sample WHERE channel = ? AND t_ms IN (SELECT t_ms FROM sample"
                               " WHERE channel = ? AND t_ms < ? ORDER BY t_ms LIMIT ?)"));
            q.addBindValue(c);
            q.addBindValue(c);
            q.addBindValue(QVariant::fromValue<qint64>(beforeMs));
            q.addBindValue(rowsPerSlice);
            if (!q.exec()) return Fail(q.lastError());
            if (q.numRowsAffected() < rowsPerSlice) break;
        }
    }
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("DELETE FROM summary WHERE t_ms < ?"));
    q.addBindValue(QVariant::fromValue<qint64>(beforeMs));
    if (!q.exec()) return Fail(q.lastError());
    QSqlQuery conns(db_);
    if (!conns.exec(QStringLiteral("DELETE FROM connection WHERE id NOT IN (SELECT DISTINCT conn FROM sample)"
                                   " AND id <> (SELECT max(id) FROM connection)")))
        return Fail(conns.lastError());
    return {};
}

bool SampleStore::Extent(int64_t* firstMs, int64_t* lastMs) {
    // One aggregate a statement: SQLite answers a lone min() or max() with one seek into the key, where
    // both together in one statement walk every row of the channel (seconds on a log of months).
    auto bound = [this](const char* sql, int channel) -> std::optional<int64_t> {
        QSqlQuery q(db_);
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(channel);
        if (!q.exec() || !q.next() || q.value(0).isNull()) return std::nullopt;
        return q.value(0).toLongLong();
    };
    bool any = false;
    for (int c = 1; c <= kRecordChannels; ++c) {
        const std::optional<int64_t> lo = bound("SELECT min(t_ms) FROM sample WHERE channel = ?", c);
        const std::optional<int64_t> hi =
            lo ? bound("SELECT max(t_ms) FROM sample WHERE channel = ?", c) : std::nullopt;
        if (!lo || !hi) continue;
        if (!any) {
            *firstMs = *lo;
            *lastMs = *hi;
            any = true;
        } else {
            *firstMs = std::min(*firstMs, *lo);
            *lastMs = std::max(*lastMs, *hi);
        }
    }
    return any;
}

std::vector<Envelope> SampleStore::Envelopes(int channel, RecordedValue value, int64_t fromMs, int64_t toMs,
                                             int columns) {
    std::array<std::vector<Envelope>, kRecordedValueCount> all;
    EnvelopesOf(channel, fromMs, toMs, columns, 1u << int(value), &all);
    return std::move(all[int(value)]);
}

StoreError SampleStore::EnvelopesOf(int channel, int64_t fromMs, int64_t toMs, int columns,
                                    unsigned valueMask,
                                    std::array<std::vector<Envelope>, kRecordedValueCount>* out) {
    for (auto& v : *out)
        v.clear();
    if (toMs <= fromMs || columns <= 0 || !valueMask) return {};
    const int64_t bucket = std::max<int64_t>(1, (toMs - fromMs + columns - 1) / columns);
    // The coarsest summary whose slots still fit in a column; below 10 s a column the rows themselves.
    int level = 0;
    for (int l : kLevels)
        if (int64_t(l) * 1000 <= bucket) level = l;
    // Rows come in time order; they are gathered into columns here, which is cheaper than a GROUP BY
    // that has to sort. The rows are read through SQLite itself: a week of columns is some ten thousand
    // rows a channel, where one QVariant per value would cost more than the reading.
    // An earlier build's log has no unit: its passes read as unit unknown.
    const char* const unit = UnitKept() ? "unit" : "NULL";
    QByteArray sql;
    int64_t lo = 0, hi = 0;
    if (level == 0) {
        sql = QByteArray("SELECT t_ms, pv, pv, sv, sv, out1, out1, out2, out2, fresh, ") + unit +
              " FROM sample WHERE channel = ?1 AND t_ms >= ?2 AND t_ms < ?3 ORDER BY t_ms";
        lo = fromMs;
        hi = toMs;
    } else {
        const int64_t slotMs = int64_t(level) * 1000;
        sql =
            QByteArray("SELECT t_ms, pv_lo, pv_hi, sv_lo, sv_hi, out1_lo, out1_hi, out2_lo, out2_hi, 255, ") +
            unit +
            " FROM summary WHERE level = ?4 AND channel = ?1 AND slot >= ?2 AND slot < ?3 ORDER BY slot";
        lo = fromMs / slotMs;
        hi = (toMs + slotMs - 1) / slotMs;
    }
    const QVariant handle = db_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {StoreFault::Other, QStringLiteral("not an SQLite connection")};
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h) return {StoreFault::Other, QStringLiteral("not open")};
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return {FaultOf(rc), QString::fromUtf8(sqlite3_errmsg(h))};
    }
    sqlite3_bind_int(st, 1, channel);
    sqlite3_bind_int64(st, 2, lo);
    sqlite3_bind_int64(st, 3, hi);
    if (level != 0) sqlite3_bind_int(st, 4, level);
    std::array<int64_t, kRecordedValueCount> column;
    column.fill(INT64_MIN);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int64_t t = sqlite3_column_int64(st, 0);
        const int64_t b = (t - fromMs) / bucket;
        const int fresh = sqlite3_column_int(st, 9);
        const TempUnit unit = UnitOf(sqlite3_column_type(st, 10) == SQLITE_NULL, sqlite3_column_int(st, 10));
        for (int k = 0; k < kRecordedValueCount; ++k) {
            if (!(valueMask & (1u << k)) || !(fresh & kValueFresh[k])) continue;
            if (sqlite3_column_type(st, 1 + 2 * k) == SQLITE_NULL) continue;
            const int vlo = sqlite3_column_int(st, 1 + 2 * k), vhi = sqlite3_column_int(st, 2 + 2 * k);
            std::vector<Envelope>& env = (*out)[k];
            // Temperatures in another unit than the column's so far start an envelope of their own; the
            // outputs are percent whatever the unit.
            const bool temperature = k < 2;
            if (column[k] != b || env.empty() || (temperature && UnitsClash(env.back().unit, unit))) {
                env.push_back({t, vlo, vhi, unit});
                column[k] = b;
            } else {
                env.back().minValue = std::min(env.back().minValue, vlo);
                env.back().maxValue = std::max(env.back().maxValue, vhi);
                env.back().unit = Joined(env.back().unit, unit);
            }
        }
    }
    // A step that fails (a locked or damaged file) is not the end of the rows.
    StoreError error;
    if (rc != SQLITE_DONE) {
        error = {FaultOf(rc), QString::fromUtf8(sqlite3_errmsg(h))};
        for (auto& v : *out)
            v.clear();
    }
    sqlite3_finalize(st);
    return error;
}

bool SampleStore::ForEachPass(int64_t fromMs, int64_t toMs, unsigned channelMask,
                              const std::function<bool(const PassRow&)>& row, StoreError* error) {
    // One cursor per channel in key order, merged by time: no sort of the whole range is needed.
    struct Cursor {
        int channel;
        std::unique_ptr<QSqlQuery> q;
        bool valid = false;
    };
    std::vector<Cursor> cursors;
    for (int c = 1; c <= kRecordChannels; ++c) {
        if (!(channelMask & (1u << (c - 1)))) continue;
        auto q = std::make_unique<QSqlQuery>(db_);
        q->setForwardOnly(true);
        // A statement that does not compile (a file that is no log) fails with its own reason.
        const bool prepared =
            q->prepare(QStringLiteral("SELECT t_ms, pv, sv, out1, out2, pv_status, fresh, %1 FROM sample"
                                      " WHERE channel = ? AND t_ms >= ? AND t_ms < ? ORDER BY t_ms")
                           .arg(UnitKept() ? QStringLiteral("unit") : QStringLiteral("NULL")));
        q->addBindValue(c);
        q->addBindValue(QVariant::fromValue<qint64>(fromMs));
        q->addBindValue(QVariant::fromValue<qint64>(toMs));
        if (!prepared || !q->exec()) {
            if (error) *error = Fail(q->lastError());
            return false;
        }
        cursors.push_back(Cursor{c, std::move(q)});
    }
    // A row that cannot be read (a damaged or locked file) fails the read: it is not the end of the range.
    auto step = [&](Cursor& c) {
        c.valid = c.q->next();
        if (c.valid || !c.q->lastError().isValid()) return true;
        if (error) *error = Fail(c.q->lastError());
        return false;
    };
    for (Cursor& c : cursors)
        if (!step(c)) return false;
    for (;;) {
        int64_t t = INT64_MAX;
        for (const Cursor& c : cursors)
            if (c.valid) t = std::min<int64_t>(t, c.q->value(0).toLongLong());
        if (t == INT64_MAX) return true;
        PassRow pass;
        pass.tMs = t;
        for (Cursor& c : cursors) {
            if (!c.valid || c.q->value(0).toLongLong() != t) continue;
            PassRow::Values& v = pass.channels[c.channel - 1];
            v.recorded = true;
            const int fresh = c.q->value(6).toInt();
            for (int k = 0; k < kRecordedValueCount; ++k)
                if (fresh & kValueFresh[k]) v.v[k] = ReadOpt(c.q->value(1 + k));
            if (!c.q->value(5).isNull() && (fresh & kFreshPv)) v.pvStatus = uint16_t(c.q->value(5).toInt());
            pass.unit = Joined(pass.unit, UnitOf(c.q->value(7).isNull(), c.q->value(7).toInt()));
            if (!step(c)) return false;
        }
        if (!row(pass)) return true;
    }
}

bool SampleStore::HasRows(int channel, int64_t fromMs, int64_t toMs, StoreError* error) {
    QSqlQuery q(db_);
    if (!q.prepare(
            QStringLiteral("SELECT 1 FROM sample WHERE channel = ? AND t_ms >= ? AND t_ms < ? LIMIT 1"))) {
        if (error) *error = Fail(q.lastError());
        return false;
    }
    q.addBindValue(channel);
    q.addBindValue(QVariant::fromValue<qint64>(fromMs));
    q.addBindValue(QVariant::fromValue<qint64>(toMs));
    if (q.exec() && q.next()) return true;
    if (error && q.lastError().isValid()) *error = Fail(q.lastError());
    return false;
}

bool SampleStore::SampleAt(int channel, int64_t atMs, int64_t* tMs, ChannelSample* sample) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "SELECT t_ms, pv, pv_status, sv, out1, out2, lamps, run_state, method, pattern, step,"
        " remain_s, fresh FROM sample WHERE channel = ? AND t_ms <= ? ORDER BY t_ms DESC LIMIT 1"));
    q.addBindValue(channel);
    q.addBindValue(QVariant::fromValue<qint64>(atMs));
    if (!q.exec() || !q.next()) return false;
    *tMs = q.value(0).toLongLong();
    ChannelSample s;
    s.present = true;
    s.pv = ReadOpt(q.value(1));
    if (!q.value(2).isNull()) s.pvStatus = uint16_t(q.value(2).toInt());
    s.sv = ReadOpt(q.value(3));
    s.out1 = ReadOpt(q.value(4));
    s.out2 = ReadOpt(q.value(5));
    s.lamps = ReadOpt(q.value(6));
    s.runState = ReadOpt(q.value(7));
    s.method = ReadOpt(q.value(8));
    s.pattern = ReadOpt(q.value(9));
    s.step = ReadOpt(q.value(10));
    s.remainSeconds = ReadOpt(q.value(11));
    s.fresh = uint16_t(q.value(12).toInt());
    *sample = s;
    return true;
}

}  // namespace krv
