// The trend window "趋势图": the data log as a chart. PV and SV of each channel on the temperature axis,
// OUT1 and OUT2 on the output axis, the planned curve of a running program over its PV; channel and
// value toggles, zoom (wheel, dragged rectangle), pan (right-button drag), a cursor that reads every
// shown value at a time, follow live (on by default), the time axis in local clock time; the shown
// range exported to CSV or PNG. The chart reads at most one min/max pair per pixel column from the log,
// so a week opens as fast as a minute.
#pragma once

#include <QChartView>
#include <QGraphicsItem>
#include <QPen>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/app_state.h"
#include "record/live_sample.h"
#include "record/planned_curve.h"
#include "record/sample_store.h"

class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QProgressDialog;
class QPushButton;
class QValueAxis;
class QRubberBand;
class QThread;

namespace krv {

class OperatorPrompts;

// The chart's view: turns the wheel, drags and the pointer into the window's zoom, pan and cursor.
class TrendChartView : public QChartView {
    Q_OBJECT

public:
    explicit TrendChartView(QChart* chart, QWidget* parent = nullptr);

signals:
    void WheelZoom(double factor, double atX);  // atX in view pixels
    void RectZoom(const QRectF& rect);          // a rectangle dragged with the left button, view pixels
    void Pan(double dxPixels);
    void Hover(double atX);
    void HoverLeft();
    void ResetView();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<double> panFrom_;
    std::optional<QPoint> bandFrom_;
    QRubberBand* band_ = nullptr;
};

// The recorded lines, painted straight onto the chart's plot area: a week of min/max columns for every
// channel and value is tens of thousands of points, which the chart's own series would stroke and
// hit-test on every redraw. The axes stay the chart's, so ticks and the planned curve line up.
class TraceLayer : public QGraphicsItem {
public:
    struct Trace {
        QPen pen;
        std::vector<std::vector<QPointF>> segments;  // (ms since 1970, value) per unbroken stretch
        bool onRightAxis = false;
    };
    explicit TraceLayer(QChart* chart);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Ranges of the axes the traces are drawn against.
    void SetRanges(int64_t fromMs, int64_t toMs, double leftLo, double leftHi, double rightLo,
                   double rightHi);
    void Changed();

    std::array<std::array<Trace, kRecordedValueCount>, kRecordChannels> traces;

private:
    QChart* chart_;
    int64_t fromMs_ = 0, toMs_ = 1;
    double leftLo_ = 0, leftHi_ = 1, rightLo_ = 0, rightHi_ = 100;
};

class TrendWindow : public QWidget {
    Q_OBJECT

public:
    struct Sources {
        // The pattern tables when the program editor holds a whole set; null otherwise.
        std::function<const PatternState*()> patterns;
        // A channel's start pattern and start step, when read.
        std::function<std::optional<int>(int channel)> startPattern;
        std::function<std::optional<int>(int channel)> startStep;
        // [log] Interval= of the recorder (0: every pass): rows that far apart are one line, and the
        // cursor between two of them reads the earlier.
        int64_t recordIntervalMs = 0;
    };

    TrendWindow(QString databasePath, OperatorPrompts& prompts, Sources sources, QWidget* parent = nullptr);
    ~TrendWindow() override;

    void ShowWindow();  // shown (or raised), the range ending now when following live

    // Every completed live pass: keeps the planned curves on the clock.
    void OnLivePass(const LiveSample& sample);
    // Passes up to lastMs are in the log: a following window redraws.
    void OnWritten(qint64 lastMs);

    // The shown range, and what changes it (as the wheel, a drag and the span list do).
    void SetRange(int64_t fromMs, int64_t toMs);  // leaves follow live
    void SetFollowLive(bool on);
    void SetSpan(int64_t spanMs);
    void ZoomAt(double factor, double fraction);  // fraction of the plot's width the zoom keeps still
    void PanByFraction(double fraction);          // of the shown span; positive moves later
    void ShowChannel(int channel, bool shown);
    void ShowValue(RecordedValue value, bool shown);
    void ShowPlan(bool shown);
    int64_t FromMs() const { return fromMs_; }
    int64_t ToMs() const { return toMs_; }
    bool FollowLive() const { return follow_; }

    // Reads the log for the shown range and draws it now.
    void Refresh();
    // The cursor at a time: the line drawn there and every shown value read.
    void PlaceCursor(int64_t tMs);
    QString CursorText() const;

    // The shown range and channels to a file, as the export buttons do (the CSV on a worker thread, its
    // progress in a dialog that can call it off, its end told through the prompts). While one runs,
    // another is not started: its progress is brought up instead.
    void ExportCsvTo(const QString& path);
    bool ExportRunning() const { return exportThread_ != nullptr; }
    bool ExportPngTo(const QString& path);

    QChart* Chart() const { return chart_; }
    TrendChartView* View() const { return view_; }
    // Points drawn for a channel's value (every segment), and for its planned curve.
    std::vector<QPointF> DrawnPoints(int channel, RecordedValue value) const;
    std::vector<QPointF> PlannedPoints(int channel) const;
    size_t Segments(int channel, RecordedValue value) const {
        return layer_->traces[channel - 1][int(value)].segments.size();
    }
    QString PlanNote() const;
    // Where the temperature unit changed within the shown range (empty when it did not).
    QString UnitNote() const;
    unsigned ShownChannels() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False when there is no log yet, or with the error when it cannot be opened.
    bool OpenStore(QString* error = nullptr);
    void ScheduleRefresh();
    void ApplyAxisRange();
    void Hover(double atX);
    QRectF Plot() const;
    void UpdatePlans(const LiveSample& sample);
    void ExportCsvClicked();
    void ExportPngClicked();
    void ZoomToRect(const QRectF& rect);

    QString path_;
    OperatorPrompts& prompts_;
    Sources sources_;
    SampleStore store_;
    bool storeOpen_ = false;

    QChart* chart_ = nullptr;
    TrendChartView* view_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* tempAxis_ = nullptr;
    QValueAxis* outAxis_ = nullptr;
    QGraphicsLineItem* cursorLine_ = nullptr;
    std::array<QCheckBox*, kRecordChannels> channelBoxes_{};
    std::array<QCheckBox*, kRecordedValueCount> valueBoxes_{};
    QCheckBox* planBox_ = nullptr;
    QCheckBox* followBox_ = nullptr;
    QComboBox* spanBox_ = nullptr;
    QLabel* reading_ = nullptr;
    QLabel* planNote_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    QLabel* unitNote_ = nullptr;

    TraceLayer* layer_ = nullptr;  // owned by the chart
    std::array<std::array<std::vector<Envelope>, kRecordedValueCount>, kRecordChannels> data_{};
    std::array<QLineSeries*, kRecordChannels> planSeries_{};
    std::array<PlanTracker, kRecordChannels> trackers_{};
    std::array<std::optional<LiveSample>, 1> lastPass_{};

    int64_t fromMs_ = 0;
    int64_t toMs_ = 0;
    int64_t spanMs_ = 3600000;
    int64_t bucketMs_ = 1000;
    bool fitted_ = false;  // to the screen, at the first show
    bool follow_ = true;
    bool yManual_ = false;
    std::optional<int64_t> cursorMs_;
    QTimer refreshTimer_;
    QTimer clockTimer_;  // a following window's refresh when no pass has been written for a while
    QThread* exportThread_ = nullptr;
    QProgressDialog* exportProgress_ = nullptr;       // of the export running
    std::shared_ptr<std::atomic_bool> exportCancel_;  // set: the running export stops at its next row block
};

}  // namespace krv
