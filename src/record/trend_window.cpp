#include "record/trend_window.h"

#include <QCoreApplication>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRubberBand>
#include <QSaveFile>
#include <QShortcut>
#include <QShowEvent>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "link/whole_write.h"
#include "model/operator_prompts.h"
#include "record/csv_export.h"
#include "record/record_texts.h"
#include "ui/forms/screen_fit.h"

namespace krv {

namespace {

constexpr int64_t kMinSpanMs = 10000;
constexpr int64_t kMaxSpanMs = int64_t(400) * 86400000;

const QColor kChannelColours[kRecordChannels] = {
    QColor(0xd6, 0x27, 0x28), QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
};
const char* const kValueKeys[kRecordedValueCount] = {"PV", "SV", "OUT1", "OUT2"};

struct SpanChoice {
    const char* key;
    int64_t ms;  // 0: everything recorded
};
const SpanChoice kSpans[] = {{"Span10m", 600000},   {"Span1h", 3600000},        {"Span8h", 8 * 3600000LL},
                             {"Span24h", 86400000}, {"Span7d", 7 * 86400000LL}, {"SpanAll", 0}};

QPen ValuePen(int channel, int k) {
    QColor colour = kChannelColours[channel - 1];
    // One pixel wide lines take the raster engine's fast path, dashed or not; wider ones are stroked
    // into polygons, which costs several times as much for a week of columns.
    QPen pen(colour);
    pen.setCosmetic(true);
    pen.setWidth(1);
    switch (k) {
        case 0:  // measured value: the full colour
            break;
        case 1:  // set value
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setColor(colour.lighter(140));
            pen.setStyle(Qt::DotLine);
            break;
        default:
            pen.setColor(colour.lighter(140));
            pen.setStyle(Qt::DashDotDotLine);
            break;
    }
    return pen;
}

QString Tenths(int v, bool percent, TempUnit unit = TempUnit::Unknown) {
    const QString text = QString::number(v / 10.0, 'f', 1);
    if (percent) return text + QLatin1Char('%');
    if (unit == TempUnit::Celsius) return text + QStringLiteral("°C");
    if (unit == TempUnit::Fahrenheit) return text + QStringLiteral("°F");
    return text;
}

// A stretch of the shown range whose temperatures are in one unit.
struct UnitRun {
    int64_t fromMs;
    TempUnit unit;
};

// The stretches of one value's columns, in time order (a summary column of passes in both units is a
// stretch Mixed of its own).
void AddUnitRuns(const std::vector<Envelope>& data, std::vector<UnitRun>* runs) {
    TempUnit current = TempUnit::Unknown;
    for (const Envelope& e : data)
        if (e.unit != TempUnit::Unknown && e.unit != current) {
            runs->push_back({e.tMs, e.unit});
            current = e.unit;
        }
}

QString UnitName(TempUnit u) {
    return u == TempUnit::Celsius ? QStringLiteral("°C") : QStringLiteral("°F");
}

TempUnit OtherUnit(TempUnit u) {
    return u == TempUnit::Celsius ? TempUnit::Fahrenheit : TempUnit::Celsius;
}

}  // namespace

TrendChartView::TrendChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    // The rectangle is drawn here rather than by the chart, so that the window learns the range the
    // operator chose and reads it from the log, instead of the chart only stretching what it holds.
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
}

void TrendChartView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) emit WheelZoom(std::pow(0.8, notches), event->position().x());
    event->accept();
}

void TrendChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        panFrom_ = event->position().x();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        bandFrom_ = event->position().toPoint();
        band_->setGeometry(QRect(*bandFrom_, QSize()));
        band_->show();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
    if (panFrom_) {
        emit Pan(event->position().x() - *panFrom_);
        panFrom_ = event->position().x();
        event->accept();
        return;
    }
    if (bandFrom_) band_->setGeometry(QRect(*bandFrom_, event->position().toPoint()).normalized());
    emit Hover(event->position().x());
    QChartView::mouseMoveEvent(event);
}

void TrendChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The base class would zoom out on a right click; here the right button only pans.
        panFrom_.reset();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && bandFrom_) {
        const QRect rect = QRect(*bandFrom_, event->position().toPoint()).normalized();
        bandFrom_.reset();
        band_->hide();
        if (rect.width() > 4 && rect.height() > 4) emit RectZoom(rect);
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TrendChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    emit ResetView();
    event->accept();
}

void TrendChartView::leaveEvent(QEvent* event) {
    emit HoverLeft();
    QChartView::leaveEvent(event);
}

TraceLayer::TraceLayer(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
    setZValue(3.5);  // over the chart's grid and axis lines, under its series (the planned curve)
}

QRectF TraceLayer::boundingRect() const {
    return chart_->plotArea();
}

void TraceLayer::SetRanges(int64_t fromMs, int64_t toMs, double leftLo, double leftHi, double rightLo,
                           double rightHi) {
    fromMs_ = fromMs;
    toMs_ = std::max(toMs, fromMs + 1);
    leftLo_ = leftLo;
    leftHi_ = leftHi > leftLo ? leftHi : leftLo + 1;
    rightLo_ = rightLo;
    rightHi_ = rightHi > rightLo ? rightHi : rightLo + 1;
}

void TraceLayer::Changed() {
    prepareGeometryChange();
    update();
}

void TraceLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF area = chart_->plotArea();
    painter->save();
    painter->setClipRect(area);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double xScale = area.width() / double(toMs_ - fromMs_);
    std::vector<QPointF> pixels;
    for (const auto& channel : traces)
        for (const Trace& trace : channel) {
            if (trace.segments.empty()) continue;
            const double lo = trace.onRightAxis ? rightLo_ : leftLo_;
            const double yScale = area.height() / ((trace.onRightAxis ? rightHi_ : leftHi_) - lo);
            painter->setPen(trace.pen);
            for (const auto& segment : trace.segments) {
                pixels.resize(segment.size());
                for (size_t i = 0; i < segment.size(); ++i)
                    pixels[i] = QPointF(area.left() + (segment[i].x() - double(fromMs_)) * xScale,
                                        area.bottom() - (segment[i].y() - lo) * yScale);
                if (pixels.size() == 1)
                    painter->drawPoint(pixels[0]);
                else
                    painter->drawPolyline(pixels.data(), int(pixels.size()));
            }
        }
    painter->restore();
}

TrendWindow::TrendWindow(QString databasePath, OperatorPrompts& prompts, Sources sources, QWidget* parent)
    : QWidget(parent, Qt::Window),
      path_(std::move(databasePath)),
      prompts_(prompts),
      sources_(std::move(sources)) {
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(RecordText("TrendWindow"));
    resize(1100, 640);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setTitleText(RecordText("TimeAxis"));
    timeAxis_->setTickCount(7);
    tempAxis_ = new QValueAxis;
    tempAxis_->setTitleText(RecordText("TempAxis"));
    outAxis_ = new QValueAxis;
    outAxis_->setTitleText(RecordText("OutAxis"));
    outAxis_->setRange(0, 100);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(tempAxis_, Qt::AlignLeft);
    chart_->addAxis(outAxis_, Qt::AlignRight);

    view_ = new TrendChartView(chart_, this);
    view_->setObjectName(QStringLiteral("TrendChart"));
    view_->setRenderHint(QPainter::Antialiasing, qEnvironmentVariableIsSet("KRV_AA"));
    layer_ = new TraceLayer(chart_);
    for (int c = 1; c <= kRecordChannels; ++c)
        for (int k = 0; k < kRecordedValueCount; ++k) {
            layer_->traces[c - 1][k].pen = ValuePen(c, k);
            layer_->traces[c - 1][k].onRightAxis = k >= 2;
        }
    connect(chart_, &QChart::plotAreaChanged, this, [this] { layer_->Changed(); });
    cursorLine_ = new QGraphicsLineItem(chart_);
    QPen cursorPen(QColor(60, 60, 60));
    cursorPen.setCosmetic(true);
    cursorLine_->setPen(cursorPen);
    cursorLine_->setZValue(100);
    cursorLine_->hide();
    connect(view_, &TrendChartView::WheelZoom, this, [this](double factor, double atX) {
        const QRectF plot = Plot();
        ZoomAt(factor, plot.width() > 0 ? (atX - plot.left()) / plot.width() : 0.5);
    });
    connect(view_, &TrendChartView::Pan, this, [this](double dx) {
        const QRectF plot = Plot();
        if (plot.width() > 0) PanByFraction(-dx / plot.width());
    });
    connect(view_, &TrendChartView::RectZoom, this, &TrendWindow::ZoomToRect);
    connect(view_, &TrendChartView::Hover, this, &TrendWindow::Hover);
    connect(view_, &TrendChartView::HoverLeft, this, [this] { cursorLine_->hide(); });
    connect(view_, &TrendChartView::ResetView, this, [this] {
        yManual_ = false;
        SetFollowLive(true);
    });

    // Tool row: span, follow live, values, exports.
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(RecordText("Span"), this));
    spanBox_ = new QComboBox(this);
    spanBox_->setObjectName(QStringLiteral("SpanBox"));
    for (const SpanChoice& s : kSpans)
        spanBox_->addItem(RecordText(s.key), QVariant::fromValue<qlonglong>(s.ms));
    spanBox_->setCurrentIndex(1);
    connect(spanBox_, &QComboBox::activated, this,
            [this](int index) { SetSpan(spanBox_->itemData(index).toLongLong()); });
    tools->addWidget(spanBox_);
    followBox_ = new QCheckBox(RecordText("FollowLive"), this);
    followBox_->setObjectName(QStringLiteral("FollowLive"));
    followBox_->setChecked(true);
    connect(followBox_, &QCheckBox::clicked, this, &TrendWindow::SetFollowLive);
    tools->addWidget(followBox_);
    tools->addSpacing(16);
    for (int k = 0; k < kRecordedValueCount; ++k) {
        auto* box = new QCheckBox(RecordText(kValueKeys[k]), this);
        box->setObjectName(QStringLiteral("Show%1").arg(QLatin1String(kValueKeys[k])));
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { ScheduleRefresh(); });
        valueBoxes_[k] = box;
        tools->addWidget(box);
    }
    planBox_ = new QCheckBox(RecordText("Planned"), this);
    planBox_->setObjectName(QStringLiteral("ShowPlan"));
    planBox_->setChecked(true);
    connect(planBox_, &QCheckBox::toggled, this, [this] { ScheduleRefresh(); });
    tools->addWidget(planBox_);
    tools->addStretch(1);
    // The exports sit at the foot, beside the hint: on the tool row they made the window wider than a
    // small screen (1024x768 at 150 %).
    auto* csv = new QPushButton(RecordText("ExportCsv"), this);
    csv->setObjectName(QStringLiteral("ExportCsvBt"));
    connect(csv, &QPushButton::clicked, this, &TrendWindow::ExportCsvClicked);
    auto* png = new QPushButton(RecordText("ExportPng"), this);
    png->setObjectName(QStringLiteral("ExportPngBt"));
    connect(png, &QPushButton::clicked, this, &TrendWindow::ExportPngClicked);

    // Channel toggles, each in its channel's colour: they are the chart's legend.
    auto* channels = new QHBoxLayout;
    for (int c = 1; c <= kRecordChannels; ++c) {
        auto* box = new QCheckBox(RecordText("Channel").arg(c), this);
        box->setObjectName(QStringLiteral("ShowCh%1").arg(c));
        box->setChecked(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::WindowText, kChannelColours[c - 1]);
        box->setPalette(pal);
        box->setStyleSheet(
            QStringLiteral("QCheckBox { color: %1; font-weight: bold; }").arg(kChannelColours[c - 1].name()));
        connect(box, &QCheckBox::toggled, this, [this] { ScheduleRefresh(); });
        channelBoxes_[c - 1] = box;
        channels->addWidget(box);
    }
    channels->addStretch(1);
    planNote_ = new QLabel(this);
    planNote_->setObjectName(QStringLiteral("PlanNote"));
    channels->addWidget(planNote_);

    reading_ = new QLabel(this);
    reading_->setObjectName(QStringLiteral("CursorReading"));
    reading_->setWordWrap(true);
    reading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reading_->setMinimumHeight(2 * reading_->fontMetrics().height());
    emptyNote_ = new QLabel(this);
    emptyNote_->setObjectName(QStringLiteral("EmptyNote"));
    unitNote_ = new QLabel(this);
    unitNote_->setObjectName(QStringLiteral("UnitNote"));
    unitNote_->setWordWrap(true);
    unitNote_->hide();  // a line of its own under the chart, only while there is a switch to tell
    auto* hint = new QLabel(RecordText("Hint"), this);
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    auto* foot = new QHBoxLayout;
    foot->addWidget(emptyNote_);
    foot->addStretch(1);
    foot->addWidget(hint);
    foot->addWidget(csv);
    foot->addWidget(png);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(channels);
    layout->addWidget(view_, 1);
    layout->addWidget(unitNote_);
    layout->addWidget(reading_);
    layout->addLayout(foot);

    for (int c = 1; c <= kRecordChannels; ++c) {
        auto* plan = new QLineSeries(chart_);
        QPen pen(kChannelColours[c - 1].darker(170));
        pen.setCosmetic(true);
        pen.setWidthF(2.4);
        pen.setStyle(Qt::DashDotLine);
        plan->setPen(pen);
        chart_->addSeries(plan);
        plan->attachAxis(timeAxis_);
        plan->attachAxis(tempAxis_);
        plan->setVisible(false);
        planSeries_[c - 1] = plan;
    }

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &TrendWindow::Refresh);
    // Following live, the range keeps up with the clock when no pass comes (the controller silent, the
    // cable pulled): the last readings move away from now instead of standing at the edge as if current.
    clockTimer_.setSingleShot(true);
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        if (follow_ && isVisible()) ScheduleRefresh();
    });
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    toMs_ = now;
    fromMs_ = now - spanMs_;
}

TrendWindow::~TrendWindow() {
    // An export still running is called off (it leaves no file), so that closing the program does not
    // wait for the rest of it.
    if (exportThread_) {
        exportCancel_->store(true);
        exportThread_->wait();
        delete exportThread_;
    }
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !fitted_) {
        fitted_ = true;
        FitToScreen(*this);
    }
}

void TrendWindow::ShowWindow() {
    show();
    raise();
    activateWindow();
    Refresh();
}

bool TrendWindow::OpenStore(QString* error) {
    // A log removed or moved away is not shown on: the recorder starts a new one at the path.
    if (storeOpen_ && store_.Moved()) {
        store_.Close();
        storeOpen_ = false;
    }
    if (storeOpen_) return true;
    if (!QFileInfo::exists(path_)) return false;
    StoreOptions options;
    options.readOnly = true;
    if (StoreError e = store_.Open(path_, options)) {
        if (error) *error = e.detail;
        return false;
    }
    storeOpen_ = true;
    return true;
}

QRectF TrendWindow::Plot() const {
    // The plot area in the view's pixels.
    return view_->mapFromScene(chart_->mapToScene(chart_->plotArea())).boundingRect();
}

unsigned TrendWindow::ShownChannels() const {
    unsigned mask = 0;
    for (int c = 1; c <= kRecordChannels; ++c)
        if (channelBoxes_[c - 1]->isChecked()) mask |= 1u << (c - 1);
    return mask;
}

void TrendWindow::ScheduleRefresh() {
    if (!refreshTimer_.isActive()) refreshTimer_.start();
}

void TrendWindow::SetRange(int64_t fromMs, int64_t toMs) {
    if (toMs - fromMs < kMinSpanMs) {
        const int64_t mid = fromMs / 2 + toMs / 2;
        fromMs = mid - kMinSpanMs / 2;
        toMs = fromMs + kMinSpanMs;
    }
    if (toMs - fromMs > kMaxSpanMs) fromMs = toMs - kMaxSpanMs;
    fromMs_ = fromMs;
    toMs_ = toMs;
    if (follow_) {
        follow_ = false;
        followBox_->setChecked(false);
    }
    ScheduleRefresh();
}

void TrendWindow::SetFollowLive(bool on) {
    follow_ = on;
    followBox_->setChecked(on);
    if (on) {
        yManual_ = false;
        if (spanMs_ <= 0) spanMs_ = toMs_ - fromMs_;
    }
    ScheduleRefresh();
}

void TrendWindow::SetSpan(int64_t spanMs) {
    for (int i = 0; i < spanBox_->count(); ++i)
        if (spanBox_->itemData(i).toLongLong() == spanMs) spanBox_->setCurrentIndex(i);
    yManual_ = false;
    if (spanMs == 0) {
        // Everything recorded.
        int64_t first = 0, last = 0;
        if (OpenStore() && store_.Extent(&first, &last)) {
            // A range ends before its end time: one past the newest pass holds it too.
            spanMs_ = std::max<int64_t>(kMinSpanMs, last + 1 - first);
            SetRange(first, first + spanMs_);
            return;
        }
        spanMs_ = 3600000;
    } else {
        spanMs_ = spanMs;
    }
    if (follow_) {
        ScheduleRefresh();
    } else {
        const int64_t end = toMs_;
        SetRange(end - spanMs_, end);
    }
}

void TrendWindow::ZoomAt(double factor, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    const double span = double(toMs_ - fromMs_);
    const double pivot = double(fromMs_) + fraction * span;
    const double newSpan = std::clamp(span * factor, double(kMinSpanMs), double(kMaxSpanMs));
    const int64_t from = int64_t(std::llround(pivot - fraction * newSpan));
    SetRange(from, from + int64_t(std::llround(newSpan)));
}

void TrendWindow::PanByFraction(double fraction) {
    const int64_t shift = int64_t(std::llround(fraction * double(toMs_ - fromMs_)));
    SetRange(fromMs_ + shift, toMs_ + shift);
}

void TrendWindow::ShowChannel(int channel, bool shown) {
    if (channel >= 1 && channel <= kRecordChannels) channelBoxes_[channel - 1]->setChecked(shown);
}

void TrendWindow::ShowValue(RecordedValue value, bool shown) {
    valueBoxes_[int(value)]->setChecked(shown);
}

void TrendWindow::ShowPlan(bool shown) {
    planBox_->setChecked(shown);
}

void TrendWindow::ZoomToRect(const QRectF& rect) {
    // The rectangle, clipped to the plot, becomes the shown time range and temperature range.
    const QRectF plot = Plot();
    const QRectF r = rect.intersected(plot);
    if (r.width() < 2 || r.height() < 2) return;
    const double span = double(toMs_ - fromMs_);
    const int64_t from = fromMs_ + int64_t(std::llround((r.left() - plot.left()) / plot.width() * span));
    const int64_t to = fromMs_ + int64_t(std::llround((r.right() - plot.left()) / plot.width() * span));
    const double top = tempAxis_->max(), range = tempAxis_->max() - tempAxis_->min();
    const double yHi = top - (r.top() - plot.top()) / plot.height() * range;
    const double yLo = top - (r.bottom() - plot.top()) / plot.height() * range;
    yManual_ = true;
    tempAxis_->setRange(yLo, yHi);
    SetRange(from, to);
}

void TrendWindow::Refresh() {
    refreshTimer_.stop();
    if (follow_ && isVisible()) clockTimer_.start();
    if (follow_) {
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        int64_t span = spanMs_ > 0 ? spanMs_ : toMs_ - fromMs_;
        toMs_ = now + span / 50;  // a little room ahead, so the newest pass is not on the frame
        fromMs_ = toMs_ - span;
    }
    QString readError;
    bool haveLog = OpenStore(&readError);
    const QRectF plot = Plot();
    const int columns = std::max(200, int(plot.width()));
    bucketMs_ = std::max<int64_t>(1, (toMs_ - fromMs_ + columns - 1) / columns);
    // A stretch without readings longer than a few columns (and than a few recorded passes) breaks the
    // line.
    const int64_t gapMs = std::max({3 * bucketMs_, int64_t(5000), 3 * sources_.recordIntervalMs});

    std::optional<int> lo, hi;
    auto widen = [&](int v) {
        lo = lo ? std::min(*lo, v) : v;
        hi = hi ? std::max(*hi, v) : v;
    };
    unsigned values = 0;
    for (int k = 0; k < kRecordedValueCount; ++k)
        if (valueBoxes_[k]->isChecked()) values |= 1u << k;
    for (int c = 1; c <= kRecordChannels; ++c) {
        for (auto& d : data_[c - 1])
            d.clear();
        if (!haveLog || !channelBoxes_[c - 1]->isChecked()) continue;
        if (StoreError e = store_.EnvelopesOf(c, fromMs_, toMs_, columns, values, &data_[c - 1])) {
            // A log another program holds locked, or a damaged one, is told at the first channel (the
            // others would only wait for it in turn), and nothing of it is drawn.
            readError = e.detail;
            haveLog = false;
            for (int before = 1; before < c; ++before)
                for (auto& d : data_[before - 1])
                    d.clear();
        }
    }
    // A new connection breaks the lines too, however short the pause before it: what the controller did
    // meanwhile is not known (it may have been switched off and on, or be another one).
    std::vector<int64_t> starts;
    if (haveLog) {
        QSqlQuery q(store_.Database());
        q.setForwardOnly(true);
        if (q.prepare(
                QStringLiteral("SELECT started_ms FROM connection WHERE started_ms > ? AND started_ms <= ?"
                               " ORDER BY started_ms"))) {
            q.addBindValue(QVariant::fromValue<qint64>(fromMs_));
            q.addBindValue(QVariant::fromValue<qint64>(toMs_));
            if (q.exec())
                while (q.next())
                    starts.push_back(q.value(0).toLongLong());
        }
    }
    auto newConnection = [&](int64_t afterMs, int64_t atMs) {
        auto it = std::upper_bound(starts.begin(), starts.end(), afterMs);
        return it != starts.end() && *it <= atMs;
    };
    bool anyData = false;
    std::vector<UnitRun> unitRuns;
    for (int c = 1; c <= kRecordChannels; ++c) {
        for (int k = 0; k < kRecordedValueCount; ++k) {
            auto& data = data_[c - 1][k];
            auto& segments = layer_->traces[c - 1][k].segments;
            segments.clear();
            int64_t prevT = INT64_MIN;
            // Temperatures in one unit are one line: where the unit changed the line breaks, and a column
            // of both units (a summary of the passes around the switch) is not drawn at all.
            const bool temperature = k < 2;
            if (temperature) AddUnitRuns(data, &unitRuns);
            TempUnit lineUnit = TempUnit::Unknown;
            bool unitBreak = false;
            for (const Envelope& e : data) {
                if (temperature && e.unit == TempUnit::Mixed) {
                    unitBreak = true;
                    anyData = true;
                    continue;
                }
                if (segments.empty() || e.tMs - prevT > gapMs || unitBreak || newConnection(prevT, e.tMs) ||
                    (temperature && UnitsClash(lineUnit, e.unit))) {
                    segments.emplace_back().reserve(2 * data.size());
                    lineUnit = TempUnit::Unknown;
                    unitBreak = false;
                }
                if (e.unit != TempUnit::Unknown) lineUnit = e.unit;
                const double x = double(e.tMs);
                std::vector<QPointF>& line = segments.back();
                // Each column is its low and its high; it starts at the end nearer to where the line
                // came from, so the step between columns is short and no pixel is drawn twice over.
                const double vlo = e.minValue / 10.0, vhi = e.maxValue / 10.0;
                const bool fromHigh =
                    !line.empty() && std::abs(line.back().y() - vhi) < std::abs(line.back().y() - vlo);
                line.push_back(QPointF(x, fromHigh ? vhi : vlo));
                if (e.maxValue != e.minValue) line.push_back(QPointF(x, fromHigh ? vlo : vhi));
                if (temperature) {
                    widen(e.minValue);
                    widen(e.maxValue);
                }
                prevT = e.tMs;
                anyData = true;
            }
        }
    }

    // Planned curves of the channels running a program.
    QStringList planned;
    bool planWanted = false;
    const PatternState* patterns = sources_.patterns ? sources_.patterns() : nullptr;
    for (int c = 1; c <= kRecordChannels; ++c) {
        QLineSeries* s = planSeries_[c - 1];
        const PlanTracker& tracker = trackers_[c - 1];
        const bool running = lastPass_[0] && lastPass_[0]->channels[c - 1].ProgramRunning();
        planWanted = planWanted || (running && channelBoxes_[c - 1]->isChecked());
        if (!planBox_->isChecked() || !channelBoxes_[c - 1]->isChecked() || !tracker.StartMs() || !patterns) {
            s->setVisible(false);
            continue;
        }
        QList<QPointF> points;
        for (const PlanPoint& p : PlanPoints(tracker.CurrentPlan(), *tracker.StartMs(), fromMs_, toMs_)) {
            points.append(QPointF(double(p.tMs), p.sv / 10.0));
            widen(p.sv);
        }
        s->replace(points);
        s->setVisible(!points.isEmpty());
        const ChannelSample& live = lastPass_[0]->channels[c - 1];
        planned << RecordText("PlanShown").arg(c).arg(live.pattern.value_or(0)).arg(live.step.value_or(0));
    }
    if (!planned.isEmpty())
        planNote_->setText(planned.join(QCoreApplication::translate("Record", "；")));
    else if (planWanted && planBox_->isChecked() && !patterns)
        planNote_->setText(RecordText("PlanNeedsPatterns"));
    else
        planNote_->clear();

    if (!readError.isEmpty())
        emptyNote_->setText(RecordText("NoLog").arg(readError));
    else
        emptyNote_->setText(anyData ? QString() : RecordText("NoData"));

    // The temperature axis names the unit of what it shows; a switch within the range is told with its
    // time, since the numbers either side of it are not comparable.
    std::stable_sort(unitRuns.begin(), unitRuns.end(),
                     [](const UnitRun& a, const UnitRun& b) { return a.fromMs < b.fromMs; });
    // Every shown value and channel has its own runs of the same passes: one run each.
    unitRuns.erase(std::unique(unitRuns.begin(), unitRuns.end(),
                               [](const UnitRun& a, const UnitRun& b) { return a.unit == b.unit; }),
                   unitRuns.end());
    // A column of both units holds a switch: from the unit before it, or else to the one after it.
    QStringList changes;
    auto tell = [&](int64_t at, TempUnit from, TempUnit to) {
        changes << RecordText("UnitChanged")
                       .arg(
                           QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           UnitName(from), UnitName(to));
    };
    TempUnit last = TempUnit::Unknown;  // where the changes told so far leave off
    std::optional<int64_t> mixedAt;     // a column of both units with nothing known before it
    for (const UnitRun& r : unitRuns) {
        if (r.unit == TempUnit::Mixed) {
            if (last != TempUnit::Unknown) {
                tell(r.fromMs, last, OtherUnit(last));
                last = OtherUnit(last);
            } else if (!mixedAt) {
                mixedAt = r.fromMs;
            }
            continue;
        }
        if (mixedAt)
            tell(*mixedAt, OtherUnit(r.unit), r.unit);
        else if (last != TempUnit::Unknown && last != r.unit)
            tell(r.fromMs, last, r.unit);
        mixedAt.reset();
        last = r.unit;
    }
    if (mixedAt)
        changes << RecordText("UnitChangedIn")
                       .arg(QDateTime::fromMSecsSinceEpoch(*mixedAt).toString(
                           QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!changes.isEmpty())
        tempAxis_->setTitleText(RecordText("TempAxisUnit").arg(QStringLiteral("°C/°F")));
    else if (last != TempUnit::Unknown)
        tempAxis_->setTitleText(RecordText("TempAxisUnit").arg(UnitName(last)));
    else
        tempAxis_->setTitleText(RecordText("TempAxis"));
    // A unit switched back and forth over a long range is told by its count and its latest switches, so
    // that the note stays a line or two under the chart.
    if (changes.size() > 3) {
        const qsizetype all = changes.size();
        changes = changes.mid(all - 3);
        changes.prepend(RecordText("UnitChanges").arg(all));
    }
    unitNote_->setText(changes.join(QCoreApplication::translate("Record", "；")));
    unitNote_->setVisible(!changes.isEmpty());
    if (!yManual_) {
        double ylo = lo ? *lo / 10.0 : 0.0, yhi = hi ? *hi / 10.0 : 100.0;
        const double margin = std::max(1.0, (yhi - ylo) * 0.05);
        tempAxis_->setRange(std::floor(ylo - margin), std::ceil(yhi + margin));
    }
    ApplyAxisRange();
    layer_->Changed();
    if (cursorMs_) PlaceCursor(*cursorMs_);
}

void TrendWindow::ApplyAxisRange() {
    const int64_t span = toMs_ - fromMs_;
    timeAxis_->setFormat(span <= 2 * 86400000LL ? QStringLiteral("HH:mm:ss") : QStringLiteral("MM-dd HH:mm"));
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(fromMs_), QDateTime::fromMSecsSinceEpoch(toMs_));
    outAxis_->setRange(0, 100);
    layer_->SetRanges(fromMs_, toMs_, tempAxis_->min(), tempAxis_->max(), outAxis_->min(), outAxis_->max());
}

void TrendWindow::Hover(double atX) {
    const QRectF plot = Plot();
    if (plot.width() <= 0 || atX < plot.left() || atX > plot.right()) {
        cursorLine_->hide();
        return;
    }
    const double fraction = (atX - plot.left()) / plot.width();
    PlaceCursor(fromMs_ + int64_t(std::llround(fraction * double(toMs_ - fromMs_))));
}

void TrendWindow::PlaceCursor(int64_t tMs) {
    cursorMs_ = tMs;
    const QRectF area = chart_->plotArea();
    const double x =
        area.left() + double(tMs - fromMs_) / double(std::max<int64_t>(1, toMs_ - fromMs_)) * area.width();
    cursorLine_->setLine(x, area.top(), x, area.bottom());
    cursorLine_->setVisible(x >= area.left() && x <= area.right());

    // Every shown value at that time: the column under the cursor, when it holds readings.
    QStringList parts{
        RecordText("CursorTime")
            .arg(QDateTime::fromMSecsSinceEpoch(tMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))};
    const int64_t reach = std::max({bucketMs_, int64_t(2000), sources_.recordIntervalMs + 1000});
    for (int c = 1; c <= kRecordChannels; ++c) {
        if (!channelBoxes_[c - 1]->isChecked()) continue;
        QStringList values;
        for (int k = 0; k < kRecordedValueCount; ++k) {
            if (!valueBoxes_[k]->isChecked()) continue;
            const auto& data = data_[c - 1][k];
            auto it = std::upper_bound(data.begin(), data.end(), tMs,
                                       [](int64_t t, const Envelope& e) { return t < e.tMs; });
            QString text = RecordText("NoReading");
            if (it != data.begin()) {
                const Envelope& e = *std::prev(it);
                if (tMs - e.tMs <= reach) {
                    text = Tenths(e.minValue, k >= 2, e.unit);
                    if (e.maxValue != e.minValue)
                        text += QStringLiteral("~") + Tenths(e.maxValue, k >= 2, e.unit);
                }
            }
            values << RecordText(kValueKeys[k]) + QLatin1Char(' ') + text;
        }
        if (!values.isEmpty())
            parts << RecordText("Channel").arg(c) + QStringLiteral(": ") + values.join(QLatin1Char(' '));
    }
    reading_->setText(parts.join(QStringLiteral("   ")));
}

QString TrendWindow::CursorText() const {
    return reading_->text();
}

std::vector<QPointF> TrendWindow::DrawnPoints(int channel, RecordedValue value) const {
    std::vector<QPointF> out;
    for (const auto& segment : layer_->traces[channel - 1][int(value)].segments)
        out.insert(out.end(), segment.begin(), segment.end());
    return out;
}

std::vector<QPointF> TrendWindow::PlannedPoints(int channel) const {
    QLineSeries* s = planSeries_[channel - 1];
    if (!s->isVisible()) return {};
    const QList<QPointF> pts = s->points();
    return {pts.begin(), pts.end()};
}

QString TrendWindow::PlanNote() const {
    return planNote_->text();
}

QString TrendWindow::UnitNote() const {
    return unitNote_->text();
}

void TrendWindow::UpdatePlans(const LiveSample& sample) {
    const PatternState* patterns = sources_.patterns ? sources_.patterns() : nullptr;
    for (int c = 1; c <= kRecordChannels; ++c) {
        const ChannelSample& ch = sample.channels[c - 1];
        const bool running = patterns && ch.present && ch.ProgramRunning() && ch.pattern && ch.step &&
                             ch.remainSeconds && (ch.fresh & kFreshProgram);
        if (!running) {
            if (!ch.ProgramRunning() || !patterns) trackers_[c - 1].Reset();
            continue;
        }
        trackers_[c - 1].Feed(*patterns, true, *ch.pattern, *ch.step, *ch.remainSeconds, sample.utcMs,
                              sources_.startPattern ? sources_.startPattern(c) : std::nullopt,
                              sources_.startStep ? sources_.startStep(c) : std::nullopt);
    }
}

void TrendWindow::OnLivePass(const LiveSample& sample) {
    lastPass_[0] = sample;
    UpdatePlans(sample);
}

void TrendWindow::OnWritten(qint64) {
    if (isVisible() && follow_) ScheduleRefresh();
}

void TrendWindow::ExportCsvClicked() {
    if (exportThread_) {
        ExportCsvTo({});
        return;
    }
    const QString path = prompts_.SaveFileName(RecordText("CsvFilter"), QStringLiteral("csv"));
    if (!path.isEmpty()) ExportCsvTo(path);
}

void TrendWindow::ExportCsvTo(const QString& path) {
    if (exportThread_) {
        // One export at a time: the running one is shown, not left to look like a click that did nothing.
        exportProgress_->show();
        exportProgress_->raise();
        exportProgress_->activateWindow();
        return;
    }
    const int64_t from = fromMs_, to = toMs_;
    const unsigned mask = ShownChannels();
    const QString db = path_;
    auto result = std::make_shared<CsvResult>();
    auto cancel = std::make_shared<std::atomic_bool>(false);
    exportCancel_ = cancel;
    // The progress shows once an export takes a moment; the window stays usable meanwhile.
    auto* progress = new QProgressDialog(RecordText("Exporting"), RecordText("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("ExportProgress"));
    progress->setWindowTitle(RecordText("ExportCsv"));
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(500);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, this, [cancel] { cancel->store(true); });
    exportProgress_ = progress;
    // The export reads the log on its own connection, so the window (and the poll) go on meanwhile.
    exportThread_ = QThread::create([db, from, to, mask, path, result, cancel, progress] {
        SampleStore store;
        StoreOptions options;
        options.readOnly = true;
        if (StoreError e = store.Open(db, options)) {
            result->error = e.detail;
            result->logUnreadable = true;
            return;
        }
        int shown = -1;
        *result = ExportCsv(store, from, to, mask, path, [&](int share) {
            if (share != shown) {
                shown = share;
                // The dialog outlives this thread: the window deletes it only once the thread has ended.
                QMetaObject::invokeMethod(
                    progress, [progress, share] { progress->setValue(share); }, Qt::QueuedConnection);
            }
            return !cancel->load();
        });
    });
    connect(exportThread_, &QThread::finished, this, [this, result, path] {
        exportThread_->deleteLater();
        exportThread_ = nullptr;
        delete exportProgress_;  // at once: a new export may follow before the event loop deletes later
        exportProgress_ = nullptr;
        if (result->cancelled) return;  // the operator's own choice: nothing to tell
        if (!result->ok && result->logUnreadable)
            prompts_.Message(RecordText("NoLog").arg(result->error), RecordText("TrendWindow"));
        else if (!result->ok)
            prompts_.Message(RecordText("ExportFailed").arg(path, result->error), RecordText("TrendWindow"));
        else if (result->rows == 0)
            prompts_.Message(RecordText("ExportEmpty"), RecordText("TrendWindow"));
        else
            prompts_.Message(RecordText("Exported").arg(result->rows).arg(path), RecordText("TrendWindow"));
    });
    exportThread_->start(QThread::LowPriority);
}

bool TrendWindow::ExportPngTo(const QString& path) {
    cursorLine_->hide();
    // Drawn to memory, then written whole: a disk that fills leaves no cut picture (nor replaces the one
    // there), and why a write failed is told in the file system's words.
    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !view_->grab().save(&buffer, "PNG")) {
        error = QStringLiteral("PNG");
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            error = file.errorString();
        else if (!WriteWhole(file, png) || !file.commit())
            error = WriteFailure(file);
    }
    if (!error.isEmpty())
        prompts_.Message(RecordText("ExportFailed").arg(path, error), RecordText("TrendWindow"));
    return error.isEmpty();
}

void TrendWindow::ExportPngClicked() {
    const QString path = prompts_.SaveFileName(RecordText("PngFilter"), QStringLiteral("png"));
    if (!path.isEmpty() && ExportPngTo(path))
        prompts_.Message(RecordText("ExportedPng").arg(path), RecordText("TrendWindow"));
}

}  // namespace krv
