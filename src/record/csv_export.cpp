#include "record/csv_export.h"

#include <QDateTime>
#include <QSaveFile>
#include <cstdlib>

#include "record/record_texts.h"

namespace krv {

namespace {

const char* const kValueNames[kRecordedValueCount] = {"PV", "SV", "OUT1 %", "OUT2 %"};

void Tenths(QByteArray& out, int v) {
    if (v < 0) {
        out += '-';
        v = -v;
    }
    out += QByteArray::number(v / 10);
    out += '.';
    out += char('0' + v % 10);
}

// Writes all of data. A disk that fills takes part of a write and says nothing: its error comes with
// the next write or the flush, so the rest is written and flushed to have it told.
bool WriteAll(QSaveFile& file, const QByteArray& data) {
    qint64 done = file.write(data);
    if (done == data.size()) return true;
    while (done >= 0 && done < data.size()) {
        const qint64 more = file.write(data.constData() + done, data.size() - done);
        if (more <= 0) break;
        done += more;
    }
    return file.flush() && done == data.size();
}

}  // namespace

QStringList CsvHeader(unsigned channelMask) {
    QStringList header{QStringLiteral("time")};
    for (int c = 1; c <= kRecordChannels; ++c) {
        if (!(channelMask & (1u << (c - 1)))) continue;
        for (const char* v : kValueNames)
            header << QStringLiteral("CH%1 %2").arg(c).arg(QLatin1String(v));
    }
    // Last, so that the columns before stand where they always have.
    header << QStringLiteral("unit");
    return header;
}

QString CsvTime(int64_t utcMs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs);
    // The offset is always written out, "+00:00" at UTC too, so every row reads the same way.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

CsvResult ExportCsv(SampleStore& store, int64_t fromMs, int64_t toMs, unsigned channelMask,
                    const QString& path, const std::function<bool(int)>& progress) {
    CsvResult result;
    // Channels without a pass in the range (absent from the controller's layout) get no columns.
    StoreError readError;
    for (int c = 1; c <= kRecordChannels; ++c) {
        const unsigned bit = 1u << (c - 1);
        if ((channelMask & bit) && !store.HasRows(c, fromMs, toMs, &readError)) channelMask &= ~bit;
        if (readError) {
            result.error = readError.detail;
            result.logUnreadable = true;
            return result;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    QByteArray line = CsvHeader(channelMask).join(QLatin1Char(',')).toUtf8() + "\r\n";
    bool cancelled = false;
    bool writeFailed = false;
    const int64_t span = std::max<int64_t>(1, toMs - fromMs);
    const bool read = store.ForEachPass(
        fromMs, toMs, channelMask,
        [&](const PassRow& pass) {
            line += CsvTime(pass.tMs).toLatin1();
            for (int c = 1; c <= kRecordChannels; ++c) {
                if (!(channelMask & (1u << (c - 1)))) continue;
                const PassRow::Values& v = pass.channels[c - 1];
                for (int k = 0; k < kRecordedValueCount; ++k) {
                    line += ',';
                    if (v.v[k]) Tenths(line, *v.v[k]);
                }
            }
            // The unit of the row's measured and set values: a unit switched during the range shows on the
            // row it came with.
            line += pass.unit == TempUnit::Celsius ? ",C" : (pass.unit == TempUnit::Fahrenheit ? ",F" : ",");
            line += "\r\n";
            ++result.rows;
            if (line.size() > (1 << 16)) {
                if (!WriteAll(file, line)) {
                    writeFailed = true;
                    return false;
                }
                line.clear();
                if (progress && !progress(int((pass.tMs - fromMs) * 1000 / span))) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        },
        &readError);
    if (!read) {
        file.cancelWriting();
        result.error = readError.detail;
        result.logUnreadable = true;
        return result;
    }
    if (result.rows == 0 && !writeFailed && !cancelled) {
        // Nothing in the range: told as such, and a file that was there (an earlier export) stays.
        file.cancelWriting();
        if (progress) progress(1000);
        result.ok = true;
        return result;
    }
    if (!writeFailed && !cancelled && !WriteAll(file, line)) writeFailed = true;
    if (writeFailed || cancelled) {
        if (writeFailed) result.error = file.errorString();
        result.cancelled = cancelled;
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    if (progress) progress(1000);
    result.ok = true;
    return result;
}

}  // namespace krv
