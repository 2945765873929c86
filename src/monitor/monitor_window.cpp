/*
 * Draws the captured frames through a chain of monitor, model, outcome filter and table view, with
 * a delegate that caches each cell's laid-out text. A timer drives the updates: the table is
 * synced only when the monitor's revision differs from the one last drawn, and the labels are
 * rewritten only when their text differs. Pause, clear and filter reset the remembered revision to
 * UINT64_MAX, so that the refresh that follows cannot be skipped. Showing and hiding the window
 * switches capturing on and off, and saving writes the filtered rows from the same model.
 */
#include "monitor/monitor_window.h"

#include <QCoreApplication>

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShowEvent>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "link/whole_write.h"
#include "model/operator_prompts.h"
#include "monitor/frame_describer.h"
#include "ui/forms/screen_fit.h"

namespace krv {

namespace {

QString Title() {
    return QCoreApplication::translate("Monitor", "通讯监视");
}

// The text is only marked for translation here and translated when the box is filled; the choice
// is a negative OutcomeFilter value or a FrameOutcome.
struct FilterItem {
    const char* text;
    int choice;
};
// The order is the index ChooseFilter() takes, so the box and this table must stay in step.
// Pending and Cancelled have no entry: such rows show only under the first one.
const FilterItem kFilterItems[] = {
    {QT_TRANSLATE_NOOP("Monitor", "全部"), OutcomeFilter::All},
    {QT_TRANSLATE_NOOP("Monitor", "全部失败"), OutcomeFilter::Failures},
    {QT_TRANSLATE_NOOP("Monitor", "接受"), static_cast<int>(FrameOutcome::Accepted)},
    {QT_TRANSLATE_NOOP("Monitor", "超时"), static_cast<int>(FrameOutcome::Timeout)},
    {QT_TRANSLATE_NOOP("Monitor", "校验错误"), static_cast<int>(FrameOutcome::Checksum)},
    {QT_TRANSLATE_NOOP("Monitor", "站号不符"), static_cast<int>(FrameOutcome::WrongAddress)},
    {QT_TRANSLATE_NOOP("Monitor", "与请求不符"), static_cast<int>(FrameOutcome::Mismatch)},
    {QT_TRANSLATE_NOOP("Monitor", "异常"), static_cast<int>(FrameOutcome::Exception)},
    {QT_TRANSLATE_NOOP("Monitor", "迟到或未请求"), static_cast<int>(FrameOutcome::Unrequested)},
    {QT_TRANSLATE_NOOP("Monitor", "通讯埠"), static_cast<int>(FrameOutcome::PortEvent)},
};

// Paints a cell from text laid out once: a row's texts do not change after it is shown (only a
// request's outcome, which is part of the key), so new rows are the only ones whose text is shaped.
// Laying out text again for every visible cell at every refresh was most of the window's cost.
class FrameCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A frame that has left the ring gives no number; its cell stays unpainted until the next
        // sync removes the row.
        const QVariant number = index.data(TrafficModel::kFrameNumberRole);
        if (!number.isValid()) return;
        const QVariant outcome = index.data(TrafficModel::kOutcomeRole);
        // Packs frame, column and outcome into one number: frame 10, column 3, outcome 2 give (10
        // * 8 + 3) * 16 + 2 = 1330. Columns must stay below 8 and outcomes below 16, or two cells
        // would share a text.
        const quint64 key = (number.toULongLong() * 8 + static_cast<quint64>(index.column())) * 16 +
                            static_cast<quint64>(outcome.toInt());
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            // Keeps the cache bounded as frame numbers grow: it is emptied whole, and visible
            // cells are laid out again at their next paint. With five columns 4000 texts cover
            // some 800 rows.
            if (cache_.size() > 4000) cache_.clear();
            QStaticText text(index.data(Qt::DisplayRole).toString());
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), option.font);
            it = cache_.insert(key, text);
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant background = index.data(Qt::BackgroundRole);
        // Selection hides the outcome colour, and the outcome colour hides the alternating stripe.
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        else if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        else if (option.features & QStyleOptionViewItem::Alternate)
            painter->fillRect(option.rect, option.palette.alternateBase());
        // The view paints its other cells with the same painter, so clip, font and pen must not
        // outlast this one.
        painter->save();
        // Static text is not shortened to fit; without the clip a long frame would run into the
        // next column.
        painter->setClipRect(option.rect.adjusted(0, 0, -1, 0));
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QSizeF size = it->size();
        // Centred by height: a text 14 high in a row 20 high starts 3 below the top.
        painter->drawStaticText(
            QPointF(option.rect.left() + 3, option.rect.top() + (option.rect.height() - size.height()) / 2),
            *it);
        painter->restore();
    }

private:
    // Mutable because paint() is const; entries hold no reference to the ring.
    mutable QHash<quint64, QStaticText> cache_;
};

// Bytes that came unasked for are shown with the failures: a reply after its time-out is what tells
// a slow controller from a dead line.
bool IsFailure(FrameOutcome o) {
    // Pending, cancelled and accepted frames and port events are left out.
    return o == FrameOutcome::Timeout || o == FrameOutcome::Checksum || o == FrameOutcome::WrongAddress ||
           o == FrameOutcome::Mismatch || o == FrameOutcome::Exception || o == FrameOutcome::Unrequested;
}

}  // namespace

void OutcomeFilter::SetChoice(int choice) {
    choice_ = choice;
    // Has every row tested again; without it the rows would still follow the old choice.
    invalidateRowsFilter();
}

// Runs again for a row when the model reports it changed, so a pending request can enter or leave
// the filtered table once its outcome is settled.
bool OutcomeFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    if (choice_ == All) return true;
    // Column 0 will do, as the model gives the outcome for every column of a row.
    const QVariant v = sourceModel()->index(row, 0, parent).data(TrafficModel::kOutcomeRole);
    if (!v.isValid()) return false;
    const auto outcome = static_cast<FrameOutcome>(v.toInt());
    if (choice_ == Failures) return IsFailure(outcome);
    // Outcomes also serve as array indexes in the statistics, so none can equal the negative All
    // or Failures.
    return static_cast<int>(outcome) == choice_;
}

MonitorWindow::MonitorWindow(TrafficMonitor& monitor, OperatorPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      monitor_(monitor),
      prompts_(prompts),
      model_(monitor),
      refresh_(new QTimer(this)) {
    setObjectName(QStringLiteral("TrafficMonitor"));
    setWindowTitle(Title());
    filter_.setSourceModel(&model_);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    pause_ = new QPushButton(QCoreApplication::translate("Monitor", "暂停"), this);
    pause_->setObjectName(QStringLiteral("MonitorPause"));
    pause_->setCheckable(true);
    auto* clear = new QPushButton(QCoreApplication::translate("Monitor", "清除"), this);
    clear->setObjectName(QStringLiteral("MonitorClear"));
    auto* save = new QPushButton(QCoreApplication::translate("Monitor", "保存..."), this);
    save->setObjectName(QStringLiteral("MonitorSave"));
    filterBox_ = new QComboBox(this);
    filterBox_->setObjectName(QStringLiteral("MonitorFilter"));
    for (const FilterItem& f : kFilterItems)
        filterBox_->addItem(QCoreApplication::translate("Monitor", f.text), f.choice);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("MonitorState"));
    state_->setTextFormat(Qt::PlainText);
    // The width hint is ignored, so a long state text cannot widen the window.
    state_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(pause_);
    bar->addWidget(clear);
    bar->addWidget(save);
    bar->addWidget(new QLabel(QCoreApplication::translate("Monitor", "显示:"), this));
    bar->addWidget(filterBox_);
    bar->addWidget(state_, 1);
    layout->addLayout(bar);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("MonitorTable"));
    table_->setModel(&filter_);
    // The view does not own its delegate; the parent given here deletes it.
    table_->setItemDelegate(new FrameCellDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setVisible(false);
    // Fixed row heights and column widths: the view never measures 10 000 rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Meaning takes the width the other columns leave, so resizing the window changes this one.
    table_->horizontalHeader()->setSectionResizeMode(TrafficModel::MeaningColumn, QHeaderView::Stretch);
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    table_->setColumnWidth(TrafficModel::TimeColumn, 19 * em);
    table_->setColumnWidth(TrafficModel::DirectionColumn, 4 * em);
    table_->setColumnWidth(TrafficModel::BytesColumn, 36 * em);
    table_->setColumnWidth(TrafficModel::OutcomeColumn, 14 * em);
    layout->addWidget(table_, 1);

    stats_ = new QLabel(this);
    stats_->setObjectName(QStringLiteral("MonitorStatistics"));
    stats_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stats_->setTextFormat(Qt::PlainText);
    // A fixed height for its lines: new figures repaint the label, never lay out the window again.
    stats_->setFixedHeight(7 * fontMetrics().lineSpacing() + 4);
    stats_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(stats_);

    connect(pause_, &QPushButton::toggled, this, [this](bool on) { SetPaused(on); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearFrames(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveToFile(); });
    // Connected only after the box is filled and the labels exist: the first item added changes
    // the current index, and ChooseFilter() would refresh widgets not yet made.
    connect(filterBox_, &QComboBox::currentIndexChanged, this, [this](int i) { ChooseFilter(i); });

    // Only set here; showEvent() starts the timer, so a window never shown does not tick.
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, [this] { Tick(); });
    resize(110 * em, 48 * fontMetrics().height());
}

void MonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; they must
    // not undo a size the operator chose.
    if (!event->spontaneous() && !fitted_) {
        fitted_ = true;
        FitToScreen(*this);
    }
    // A pause outlives closing: a window closed while paused opens paused and captures nothing.
    monitor_.SetCapturing(!paused_);
    refresh_->start();
    Refresh();
}

void MonitorWindow::hideEvent(QHideEvent* event) {
    // Closed, the monitor costs nothing: no frames kept, no refresh. Minimised it is still open (the
    // operator may be waiting for a fault to come overnight): frames are kept, only not shown.
    refresh_->stop();
    // Closing clears isVisible() before this event arrives, while minimising leaves it true.
    if (!isVisible()) monitor_.SetCapturing(false);
    QWidget::hideEvent(event);
}

void MonitorWindow::SetPaused(bool paused) {
    paused_ = paused;
    // setChecked() emits toggled and enters this method again with the same value; the comparison
    // ends it there.
    if (pause_->isChecked() != paused) pause_->setChecked(paused);
    pause_->setText(paused ? QCoreApplication::translate("Monitor", "继续")
                           : QCoreApplication::translate("Monitor", "暂停"));
    // A hidden window must not start capturing; showEvent() applies the pause state later.
    if (isVisible()) monitor_.SetCapturing(!paused);
    tableRevision_ = UINT64_MAX;
    Refresh();
}

void MonitorWindow::ClearFrames() {
    // Goes through the model, so ring and rows are emptied together; the connection's statistics
    // are kept.
    model_.Clear();
    tableRevision_ = UINT64_MAX;
    Refresh();
}

void MonitorWindow::ChooseFilter(int index) {
    // Also catches the -1 a combo box reports when nothing is selected.
    if (index < 0 || index >= static_cast<int>(std::size(kFilterItems))) return;
    // Called from code, this moves the box, whose signal runs the method once more with the same
    // index; that inner call finds the box already right.
    if (filterBox_->currentIndex() != index) filterBox_->setCurrentIndex(index);
    filter_.SetChoice(kFilterItems[index].choice);
    tableRevision_ = UINT64_MAX;
    Refresh();
}

QString MonitorWindow::StatisticsText() const {
    // The time is passed in because the pass rate changes even when no frame arrives.
    QString text = monitor_.Statistics().LongText(monitor_.NowMs());
    // The problem stays as the last line until a connection opens.
    if (!monitor_.LastPortProblem().isEmpty())
        text += QCoreApplication::translate("Monitor", "\n通讯埠: ") + monitor_.LastPortProblem();
    return text;
}

void MonitorWindow::Refresh() {
    // The table goes first, since the labels count its rows.
    SyncTable();
    SyncLabels();
}

void MonitorWindow::Tick() {
    // The table twice a second, the figures once: painting text is what the window costs.
    SyncTable();
    if (++ticks_ % 2 == 0) SyncLabels();
}

void MonitorWindow::SyncTable() {
    if (monitor_.Revision() == tableRevision_) return;
    tableRevision_ = monitor_.Revision();
    QScrollBar* scroll = table_->verticalScrollBar();
    // Measured before the sync, because new rows raise the maximum and the view would no longer
    // seem to be at its end. An operator who has scrolled up to read is left there.
    const bool atBottom = scroll->value() >= scroll->maximum() - 2;
    model_.Sync();
    if (atBottom && !paused_) table_->scrollToBottom();
}

void MonitorWindow::SyncLabels() {
    const QString stats = StatisticsText();
    if (stats != stats_->text()) stats_->setText(stats);
    const int shown = filter_.rowCount();
    QString state = QCoreApplication::translate("Monitor", "%1 帧 (最多 %2)")
                        .arg(model_.rowCount())
                        .arg(monitor_.Ring().Capacity());
    // Named only when the filter hides something: with 120 frames and 7 matching, both numbers
    // appear.
    if (shown != model_.rowCount()) state += QCoreApplication::translate("Monitor", "，显示 %1").arg(shown);
    if (paused_)
        state += QCoreApplication::translate("Monitor", "，已暂停，未记录 %1 帧")
                     .arg(monitor_.SkippedWhileNotCapturing());
    if (state != state_->text()) state_->setText(state);
}

bool MonitorWindow::SaveToFile() {
    const QString path = prompts_.SaveFileName(QCoreApplication::translate("Monitor", "文本文件 (*.txt)"),
                                               QStringLiteral("txt"));
    // An empty path means the operator cancelled, so no message is shown.
    if (path.isEmpty()) return false;
    QString error;
    if (SaveTo(path, &error)) return true;
    prompts_.Message(QCoreApplication::translate("Monitor", "无法写入文件 %1: %2").arg(path, error), Title());
    return false;
}

// The error pointer must not be null: each failing path writes through it.
bool MonitorWindow::SaveTo(const QString& path, QString* error) {
    // Takes in the frames that came since the last tick, so the file is not up to half a second
    // behind.
    Refresh();
    // Written aside and moved in place: a failed save leaves an older file as it was.
    QStringList header;
    for (int c = 0; c < TrafficModel::ColumnCount; ++c)
        header << model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // Walks the filter's rows and maps each to its model row, as RowText() counts rows of the
    // unfiltered model.
    for (int row = 0; row < filter_.rowCount(); ++row)
        text += model_.RowText(filter_.mapToSource(filter_.index(row, 0)).row()) + QLatin1Char('\n');
    text += QLatin1Char('\n') + StatisticsText() + QLatin1Char('\n');
    QSaveFile file(path);
    // Unbuffered, so a full disk shows at the write, where it is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (!WriteWhole(file, text.toUtf8())) {
        *error = WriteFailure(file);
        // The reason is read before the write is cancelled; cancelling keeps the target from being
        // replaced.
        file.cancelWriting();
        return false;
    }
    // The target changes only here, so success may be reported only after this.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace krv
