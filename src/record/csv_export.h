// The data log's passes of a time range as CSV: UTF-8, a header row, the time in ISO 8601 local time
// with its offset from UTC, then per channel its measured value, set value and both outputs, and last the
// unit of the measured and set values ("C", "F", or empty where the pass's unit was not read). One row
// per recorded pass; a value the pass did not bring (or a channel reporting a status) is an empty cell.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "record/sample_store.h"

namespace krv {

struct CsvResult {
    bool ok = false;
    long rows = 0;
    QString error;               // the file system's words when the file could not be written, or SQLite's
    bool logUnreadable = false;  // the log could not be read (locked, damaged, not a log at all)
    bool cancelled = false;      // the progress callback called it off
};

// The header row's cells for the channels in mask (bit c-1).
QStringList CsvHeader(unsigned channelMask);
// A pass time as written: 2026-12-30T09:15:02.250+08:00.
QString CsvTime(int64_t utcMs);

// Writes the file whole or not at all (a file that was there stays as it was on failure, and when the
// range holds no pass).
// progress gets the share done, 0..1000, now and then; returning false cancels.
CsvResult ExportCsv(SampleStore& store, int64_t fromMs, int64_t toMs, unsigned channelMask,
                    const QString& path, const std::function<bool(int)>& progress = {});

}  // namespace krv
