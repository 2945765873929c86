// The data log on disk: one SQLite file (WAL) holding every recorded pass, one row per channel with
// the pass's temperature unit, the connections they came from, and min/max summaries per 10 s, 1 min and 10
// min so that a chart of a week reads as few rows as a chart of a minute. One SampleStore is one database
// connection and must be used on the thread that opened it; any number of them may have the same file open
// (the recorder sees to it that one process writes it).
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "record/live_sample.h"

namespace krv {

// The recorded values a chart or an export can ask for.
enum class RecordedValue { Pv = 0, Sv = 1, Out1 = 2, Out2 = 3 };
constexpr int kRecordedValueCount = 4;

// Why the store refused: the folder or file cannot be written, the disk (or the file's limit) is full,
// another connection held the file's write lock longer than the store waits for it, or anything else
// SQLite said.
enum class StoreFault { None, Unwritable, Full, Busy, Other };

struct StoreError {
    StoreFault fault = StoreFault::None;
    QString detail;  // SQLite's or the file system's own words, for the diagnostics
    explicit operator bool() const { return fault != StoreFault::None; }
};

// One pixel column of a chart: the lowest and highest reading in it, at the time of its first row. A
// column of a measured or set value whose passes changed unit is split where they did, so that no
// envelope spans readings in both units (but a summary slot of both is one envelope, Mixed).
struct Envelope {
    int64_t tMs = 0;
    int minValue = 0;  // tenths
    int maxValue = 0;
    TempUnit unit = TempUnit::Unknown;
};

// A recorded pass as exported: the channels asked for, each with its four readings (none where the pass
// did not refresh the value or the channel reported a status instead).
struct PassRow {
    int64_t tMs = 0;
    TempUnit unit = TempUnit::Unknown;  // of its measured and set values
    struct Values {
        bool recorded = false;
        std::optional<int> v[kRecordedValueCount];
        std::optional<uint16_t> pvStatus;
    };
    std::array<Values, kRecordChannels> channels{};
};

struct StoreOptions {
    // Test hook: a page limit makes SQLite report the disk full once the file reaches it (0: none).
    int maxPageCount = 0;
    bool readOnly = false;
    // How long a write waits for another connection's write lock before it is refused as busy.
    int busyTimeoutMs = 5000;
};

class SampleStore {
public:
    SampleStore();
    ~SampleStore();
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    // Opens (and creates, with its folder) the database. A read-only store does not create anything.
    StoreError Open(const QString& path, const StoreOptions& options = {});
    void Close();
    bool IsOpen() const;
    QString Path() const { return path_; }
    // Whether the file open here is no longer the one at its path: removed with its folder, or renamed
    // away (and perhaps replaced). SQLite goes on reading and writing the open file, which no one else
    // will see again.
    bool Moved();

    // A new connection; its id tags the samples that follow.
    StoreError BeginConnection(const ConnectionInfo& info, int64_t startedMs, int64_t* id);
    StoreError SetFirmware(int64_t connection, int firmware);
    // All samples in one transaction, with their summaries.
    StoreError Append(int64_t connection, const std::vector<LiveSample>& samples);
    // Drops every row older than beforeMs, a slice at a time so that writes can go on between slices.
    StoreError Prune(int64_t beforeMs, int rowsPerSlice = 20000);

    // Oldest and newest pass recorded; false when there is none.
    bool Extent(int64_t* firstMs, int64_t* lastMs);
    // The readings of one value of one channel in [fromMs, toMs), reduced to at most one min/max pair per
    // column of a chart columns wide. Only refreshed readings count.
    std::vector<Envelope> Envelopes(int channel, RecordedValue value, int64_t fromMs, int64_t toMs,
                                    int columns);
    // The same for several values of a channel at once (bit k of valueMask: RecordedValue k), in one read.
    // The error, and nothing in out, when the read failed.
    StoreError EnvelopesOf(int channel, int64_t fromMs, int64_t toMs, int columns, unsigned valueMask,
                           std::array<std::vector<Envelope>, kRecordedValueCount>* out);
    // Calls back each recorded pass in [fromMs, toMs) in time order, for the channels in mask (bit c-1);
    // stops early when the callback returns false. False with the error when the read failed.
    bool ForEachPass(int64_t fromMs, int64_t toMs, unsigned channelMask,
                     const std::function<bool(const PassRow&)>& row, StoreError* error = nullptr);
    // False also when the read failed, with the error.
    bool HasRows(int channel, int64_t fromMs, int64_t toMs, StoreError* error = nullptr);
    // The last recorded state of a channel at or before atMs (for the cursor and the planned curve).
    bool SampleAt(int channel, int64_t atMs, int64_t* tMs, ChannelSample* sample);

    QSqlDatabase& Database() { return db_; }

    // Summary levels, in seconds per slot.
    static constexpr int kLevels[] = {10, 60, 600};

private:
    StoreError Exec(const QString& sql);
    StoreError Fail(const QSqlError& error) const;
    // The statement kept in slot, compiled from sql on first use; null with the error when it fails.
    QSqlQuery* Kept(std::unique_ptr<QSqlQuery>& slot, const char* sql, QSqlError* error);
    // Whether the file keeps each pass's temperature unit: a log an earlier build made has no such
    // column until a writer opens it, and reads it as unknown.
    bool UnitKept();

    QString connectionName_;
    QString path_;
    QSqlDatabase db_;
    // The two statements of every batch, compiled once per open: the recorder appends twice a second.
    std::unique_ptr<QSqlQuery> insert_;
    std::unique_ptr<QSqlQuery> merge_;
    std::unique_ptr<QSqlQuery> taken_;
    // The newest pass the file holds, as far as this connection wrote or read it; none until the first
    // batch.
    std::optional<int64_t> newestMs_;
    bool unitKept_ = false;
};

// The database file under the application's data folder (XDG_DATA_HOME moves it).
QString DefaultDatabasePath();

}  // namespace krv
