// The monitor's table: one row per frame of the ring (time, direction, bytes, meaning, outcome). Rows
// follow the ring in batches when Sync() is called (the window does so a few times a second), so a busy
// line costs one insertion per batch, and texts are made only for the rows a view asks for.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>

#include "monitor/traffic_monitor.h"

namespace krv {

class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn, DirectionColumn, BytesColumn, MeaningColumn, OutcomeColumn, ColumnCount };
    static constexpr int kOutcomeRole = Qt::UserRole + 1;      // FrameOutcome as int
    static constexpr int kFrameNumberRole = Qt::UserRole + 2;  // the frame's number in the ring

    explicit TrafficModel(TrafficMonitor& monitor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Brings the rows up to the ring: drops rows whose frames left it, appends the new ones, and has
    // rows whose outcome changed read again.
    void Sync();
    // Empties ring and table.
    void Clear();

    // The frame behind a row, nullptr when it has left the ring.
    const FrameRecord* Record(int row) const;
    // A row as one line of text (the saved file), columns separated by tabs.
    QString RowText(int row) const;

private:
    TrafficMonitor& monitor_;
    uint64_t first_ = 0;  // frame number of row 0
    uint64_t end_ = 0;
};

// Time of day with milliseconds, and for a reply its response time.
QString FrameTimeText(const FrameRecord& record);

}  // namespace krv
