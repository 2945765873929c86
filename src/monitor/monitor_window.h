// The monitor window "通讯监视": the frames of the line as a table (time, direction, bytes, meaning,
// outcome) over the monitor's ring, the connection's statistics and the port's last problem. Pause
// freezes the table, clear empties it, the outcome filter narrows it, save writes it to a text file.
// Frames are kept only while the window is shown and not paused; the table follows twice a second,
// the figures once.
#pragma once

#include <QSortFilterProxyModel>
#include <QTimer>
#include <QWidget>

#include "monitor/traffic_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace krv {

class OperatorPrompts;

// Rows of one outcome, of every failure, or all.
class OutcomeFilter : public QSortFilterProxyModel {
public:
    enum Choice { All = -1, Failures = -2 };
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetChoice(int choice);  // All, Failures or a FrameOutcome
    int Choice() const { return choice_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    int choice_ = All;
};

class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;

    MonitorWindow(TrafficMonitor& monitor, OperatorPrompts& prompts, QWidget* parent = nullptr);

    TrafficModel& Model() { return model_; }
    OutcomeFilter& Filter() { return filter_; }
    QTableView& Table() { return *table_; }

    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    void ClearFrames();
    // Index into the filter choices: 0 all, 1 failures, then one per outcome.
    void ChooseFilter(int index);
    // Asks for a file and writes the rows the filter shows; false when cancelled or not written.
    bool SaveToFile();
    bool SaveTo(const QString& path, QString* error);
    // Brings rows and statistics up to date now (the timer does it otherwise).
    void Refresh();
    QString StatisticsText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void Tick();
    void SyncTable();
    void SyncLabels();
    void hideEvent(QHideEvent* event) override;

private:
    TrafficMonitor& monitor_;
    OperatorPrompts& prompts_;
    TrafficModel model_;
    OutcomeFilter filter_;
    QTimer* refresh_;  // a child, so that its ticks count as the window's own
    QTableView* table_ = nullptr;
    QPushButton* pause_ = nullptr;
    QComboBox* filterBox_ = nullptr;
    QLabel* stats_ = nullptr;
    QLabel* state_ = nullptr;
    bool paused_ = false;
    bool fitted_ = false;  // to the screen, at the first show
    uint64_t tableRevision_ = UINT64_MAX;
    int ticks_ = 0;
};

}  // namespace krv
