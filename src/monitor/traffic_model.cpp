/*
 * Shows the ring's frames as rows without copying them: the rows stand for frame numbers from
 * first_ up to but not including end_, and cell texts are made from the ring when asked for.
 * Sync() moves both ends to match the ring and announces each move to the views; between syncs the
 * ring may run ahead, so lookups check that a frame is still held.
 */
#include "monitor/traffic_model.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>

#include "monitor/frame_describer.h"

namespace krv {

QString FrameTimeText(const FrameRecord& record) {
    QString text = QDateTime::fromMSecsSinceEpoch(record.wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
    // A negative response time means none is known. A reply after 12.34 ms reads like
    // "14:03:07.250 (+12.3 ms)".
    if (record.direction == FrameDirection::Received && record.responseMs >= 0)
        text += QStringLiteral(" (+%1 ms)").arg(record.responseMs, 0, 'f', 1);
    return text;
}

TrafficModel::TrafficModel(TrafficMonitor& monitor, QObject* parent)
    : QAbstractTableModel(parent), monitor_(monitor) {
    // Starts empty at the ring's oldest frame; Sync() then appends whatever it already holds.
    first_ = end_ = monitor_.Ring().First();
    Sync();
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(end_ - first_);
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const FrameRecord* TrafficModel::Record(int row) const {
    const uint64_t n = first_ + static_cast<uint64_t>(row);
    // The ring may have dropped the frame since the last sync. The pointer leads into the ring, so
    // use it at once and do not keep it past the next change.
    if (row < 0 || n >= end_ || !monitor_.Ring().Holds(n)) return nullptr;
    return &monitor_.Ring().At(n);
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    const FrameRecord* r = index.isValid() ? Record(index.row()) : nullptr;
    if (!r) return {};
    if (role == kOutcomeRole) return static_cast<int>(r->outcome);
    // Unlike the row, this number does not shift when older rows go, so the delegate can use it as
    // a cache key.
    if (role == kFrameNumberRole) return static_cast<qulonglong>(first_ + static_cast<uint64_t>(index.row()));
    if (role == Qt::ToolTipRole && index.column() == MeaningColumn) return DescribeFrame(*r);
    if (role == Qt::ToolTipRole && index.column() == BytesColumn) return FrameBytesText(*r);
    if (role == Qt::BackgroundRole) {
        // Failures stand out in a long list; a refusal by the controller is told apart from a line fault.
        switch (r->outcome) {
            case FrameOutcome::Timeout:
            case FrameOutcome::Checksum:
            case FrameOutcome::WrongAddress:
            case FrameOutcome::Mismatch:
            case FrameOutcome::Unrequested:
                return QColor(0xFF, 0xD6, 0xD6);
            case FrameOutcome::Exception:
                return QColor(0xFF, 0xE8, 0xC0);
            case FrameOutcome::PortEvent:
                return QColor(0xD8, 0xE8, 0xFF);
            default:
                return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case TimeColumn:
            return FrameTimeText(*r);
        case DirectionColumn:
            return DirectionText(r->direction);
        case BytesColumn:
            return FrameBytesText(*r);
        case MeaningColumn:
            return DescribeFrame(*r);
        case OutcomeColumn:
            // A port event has no reply to judge, so its outcome cell stays blank.
            if (r->direction == FrameDirection::Port) return QString();
            if (r->outcome == FrameOutcome::Exception)
                return OutcomeText(r->outcome) + QLatin1Char(' ') + ExceptionCodeText(r->exceptionCode);
            return OutcomeText(r->outcome);
        default:
            return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case TimeColumn:
            return QCoreApplication::translate("Monitor", "时间");
        case DirectionColumn:
            return QCoreApplication::translate("Monitor", "方向");
        case BytesColumn:
            return QCoreApplication::translate("Monitor", "字节");
        case MeaningColumn:
            return QCoreApplication::translate("Monitor", "含义");
        case OutcomeColumn:
            return QCoreApplication::translate("Monitor", "结果");
        default:
            return {};
    }
}

// The order matters: drop old rows, report changed ones, then append. With rows for 100 to 149 and
// a ring now holding 120 to 179, 20 rows go; a change from 140 on has rows 20 to 29 read again; 30
// rows are added from row 30.
void TrafficModel::Sync() {
    const FrameRing& ring = monitor_.Ring();
    // Rows whose frames the ring no longer holds (it went round, or was cleared).
    const uint64_t keepFrom = std::min(std::max(first_, ring.First()), end_);
    if (keepFrom > first_) {
        beginRemoveRows({}, 0, static_cast<int>(keepFrom - first_) - 1);
        first_ = keepFrom;
        endRemoveRows();
    }
    // The ring has passed every row shown: the table is empty by now, so its start can jump over
    // the lost frames unannounced.
    if (end_ < ring.First()) first_ = end_ = ring.First();
    // Taking the mark also resets it, so another caller would make this table miss changes.
    const uint64_t changed = monitor_.TakeChangedFrom();
    if (changed < end_) {
        const int from = static_cast<int>(std::max(changed, first_) - first_);
        // False for an empty table, which has no valid index to report.
        if (from < rowCount()) emit dataChanged(index(from, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    if (ring.End() > end_) {
        // end_ moves only after the announcement, because rowCount() is computed from it.
        beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(ring.End() - end_) - 1);
        end_ = ring.End();
        endInsertRows();
    }
}

void TrafficModel::Clear() {
    // The ring is emptied inside the reset, so views drop their old rows instead of asking for
    // them.
    beginResetModel();
    monitor_.ClearFrames();
    first_ = end_ = monitor_.Ring().End();
    endResetModel();
}

// Takes a model row, not a filtered one. A frame that has left the ring gives only the four tabs.
QString TrafficModel::RowText(int row) const {
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << data(index(row, c), Qt::DisplayRole).toString();
    return cells.join(QLatin1Char('\t'));
}

}  // namespace krv
