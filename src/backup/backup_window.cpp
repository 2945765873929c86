/*
 * Runs backup, restore and compare from a dialog and shows progress and results. Each start method
 * checks the session, asks for its file, clears the table, locks the inputs and hands the job to
 * the session, which reports back through three callbacks set in the constructor. Finished ends
 * each job: it unlocks the inputs, saves the image after a successful backup and fills the table.
 * The flags for saving and restoring carry the kind of job from the start to that point. The
 * session is held by reference and must outlive the window.
 */
#include "backup/backup_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backup/backup_texts.h"
#include "model/operator_prompts.h"
#include "ui/forms/enter_click.h"

namespace krv::backup {

namespace {

// Pads to four digits, the full width of a 16-bit register: 0x1a becomes "1A", then "001A", then
// "0x001A". The prefix is added apart from the digits so that toUpper does not turn it into "0X".
QString Hex(uint16_t reg) {
    return QStringLiteral("0x") + QString::number(reg, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

}  // namespace

BackupWindow::BackupWindow(BackupSession& session, OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent), session_(session), prompts_(prompts) {
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(Text("Window"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    backupBt_ = new QPushButton(Text("BackupBt"), this);
    restoreBt_ = new QPushButton(Text("RestoreBt"), this);
    compareBt_ = new QPushButton(Text("CompareBt"), this);
    cancelBt_ = new QPushButton(Text("CancelBt"), this);
    backupBt_->setObjectName(QStringLiteral("BackupRunBt"));
    restoreBt_->setObjectName(QStringLiteral("RestoreRunBt"));
    compareBt_->setObjectName(QStringLiteral("CompareRunBt"));
    cancelBt_->setObjectName(QStringLiteral("BackupCancelBt"));
    for (QPushButton* b : {backupBt_, restoreBt_, compareBt_, cancelBt_}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in
        // the channel map field would click one of them and could start a job.
        b->setAutoDefault(false);
        EnterClick::Attach(b);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    calibration_ = new QCheckBox(Text("WithCalibration"), this);
    calibration_->setObjectName(QStringLiteral("WithCalibration"));
    layout->addWidget(calibration_);
    auto* mapRow = new QHBoxLayout;
    mapRow->addWidget(new QLabel(Text("MapLabel"), this));
    map_ = new QLineEdit(this);
    map_->setObjectName(QStringLiteral("ChannelMap"));
    map_->setPlaceholderText(Text("MapHint"));
    mapRow->addWidget(map_, 1);
    layout->addLayout(mapRow);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(bar_);
    status_ = new QLabel(Text("Ready"), this);
    status_->setObjectName(QStringLiteral("BackupStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);
    // The five columns match the order in which ShowDifferences builds its cells; change both
    // together.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("BackupTable"));
    table_->setHorizontalHeaderLabels({Text("ColumnWhat"), Text("ColumnRegister"), Text("ColumnFile"),
                                       Text("ColumnController"), Text("ColumnNote")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table_, 1);
    resize(640, 420);
    Busy(false);

    connect(backupBt_, &QPushButton::clicked, this, [this] { BackUp(); });
    connect(restoreBt_, &QPushButton::clicked, this, [this] { Restore(); });
    connect(compareBt_, &QPushButton::clicked, this, [this] { CompareFile(); });
    connect(cancelBt_, &QPushButton::clicked, this, [this] { session_.Cancel(); });
    // The session has one slot for each callback, so setting them here replaces what was there
    // before. They capture this, which is why the destructor has to clear them.
    session_.onProgress = [this](const Progress& p) {
        // A total of 0 would divide by zero, so it shows 0. The division is in integers: 3 of 8
        // gives 37.
        bar_->setValue(p.total > 0 ? p.done * 100 / p.total : 0);
        status_->setText(QStringLiteral("%1 %2/%3").arg(p.what).arg(p.done).arg(p.total));
    };
    session_.onFinished = [this](const Outcome& o) { Finished(o); };
    session_.confirmMismatches = [this](const QStringList& mismatches) {
        return prompts_.Confirm(Text("MismatchQuestion").arg(mismatches.join(QLatin1Char('\n'))),
                                Text("MismatchTitle"));
    };
}

BackupWindow::~BackupWindow() {
    // The callbacks go before Cancel, because a cancelled job may still wait for the answer to a
    // write on the line and finish later, when this window no longer exists.
    session_.onProgress = nullptr;
    session_.onFinished = nullptr;
    session_.confirmMismatches = nullptr;
    session_.Cancel();
}

void BackupWindow::reject() {
    // A job goes on without its window, a restore writing into the controller with nothing on screen
    // to say so: closing stops it, as 取消 does, or the window stays.
    if (session_.Busy()) {
        if (!prompts_.Confirm(Text("StopQuestion"), Text("Window"))) return;
        session_.Cancel();
    }
    // This hides the dialog without destroying it, so the callbacks stay set and the outcome of a
    // cancelled job still reaches Finished.
    QDialog::reject();
}

void BackupWindow::Busy(bool busy) {
    backupBt_->setEnabled(!busy);
    restoreBt_->setEnabled(!busy);
    compareBt_->setEnabled(!busy);
    calibration_->setEnabled(!busy);
    map_->setEnabled(!busy);
    cancelBt_->setEnabled(busy);
}

void BackupWindow::BackUp() {
    if (session_.Busy()) return;
    if (!session_.Connected()) {
        status_->setText(Text("Idle"));
        return;
    }
    // The path is asked for before the reading starts, so the image can be saved as soon as it is
    // complete. An empty path means the operator backed out, and nothing has been changed yet.
    const QString path = prompts_.SaveFileName(Text("FileFilter"), QStringLiteral("json"));
    if (path.isEmpty()) return;
    savePath_ = path;
    saving_ = true;
    table_->setRowCount(0);
    // Locked before the start call: if the session finished within that call, Finished would
    // unlock the inputs, and locking them afterwards would leave them locked with no job running.
    Busy(true);
    session_.StartBackup(calibration_->isChecked());
}

// Semicolons and white space separate the items, so "1=1-4; 2=5" gives "1=1-4" and "2=5". An empty
// field gives no items.
bool BackupWindow::ReadMap(ChannelMap* map) {
    const QStringList items =
        map_->text().split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    QString error;
    if (!ParseChannelMap(items, map, &error)) {
        prompts_.Message(error, Text("Window"));
        return false;
    }
    return true;
}

bool BackupWindow::ReadFile(ControllerImage* image) {
    const QString path = prompts_.OpenFileName(Text("FileFilter"), QStringLiteral("json"));
    if (path.isEmpty()) return false;
    ParsedFile parsed = ReadControllerFile(path);
    if (!parsed.image) {
        prompts_.Message(parsed.error, Text("Window"));
        status_->setText(parsed.error);
        return false;
    }
    *image = std::move(*parsed.image);
    return true;
}

void BackupWindow::Restore() {
    if (session_.Busy()) return;
    if (!session_.Connected()) {
        status_->setText(Text("Idle"));
        return;
    }
    ChannelMap map;
    ControllerImage image;
    // The map is checked first, so a bad one is reported before a file is asked for. Either
    // failure leaves the flags, the table and the buttons as they were.
    if (!ReadMap(&map) || !ReadFile(&image)) return;
    saving_ = false;
    restoring_ = true;
    table_->setRowCount(0);
    Busy(true);
    session_.StartRestore(image, map);
}

void BackupWindow::CompareFile() {
    if (session_.Busy()) return;
    if (!session_.Connected()) {
        status_->setText(Text("Idle"));
        return;
    }
    ChannelMap map;
    ControllerImage image;
    if (!ReadMap(&map) || !ReadFile(&image)) return;
    saving_ = false;
    table_->setRowCount(0);
    Busy(true);
    session_.StartCompare(image, map);
}

void BackupWindow::Finished(const Outcome& o) {
    Busy(false);
    bar_->setValue(o.ok ? 100 : bar_->value());
    QString summary = o.summary;
    if (saving_ && o.ok) {
        QString error;
        if (SaveControllerFile(savePath_, o.image, &error)) {
            summary += QStringLiteral("\n") + Text("Saved").arg(savePath_);
        } else {
            // The error replaces the summary, so the status does not report a completed backup
            // when no file was saved.
            summary = error;
            prompts_.Message(error, Text("Window"));
        }
    }
    saving_ = false;
    status_->setText(summary);
    // A compare lists first what it could not compare as it is: another layout, places not looked at.
    ShowDifferences(o.differences, o.details, restoring_, restoring_ ? QStringList() : o.mismatches);
    // Cleared only after the table is filled, which depends on it; a compare does not reset it and
    // relies on this.
    restoring_ = false;
}

void BackupWindow::ShowDifferences(const std::vector<Difference>& differences, const QStringList& details,
                                   bool restore, const QStringList& compareNotes) {
    table_->setRowCount(0);
    const auto add = [this](const QStringList& cells) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(row, c, new QTableWidgetItem(cells[c]));
    };
    for (const QString& line : compareNotes)
        add({line});
    // A restore says of each value still different why: refused, not verified, no place.
    const bool notes = restore && details.size() == static_cast<qsizetype>(differences.size());
    // Notes are paired with differences by index, so they are used only when the counts agree.
    // With 3 differences and 5 details the note column stays empty and the 5 lines follow as rows
    // of their own.
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        add({d.What(), Hex(d.writeReg), d.FileText(), d.ControllerText(),
             notes ? details[static_cast<qsizetype>(i)] : QString()});
    }
    // A job broken off: what was not written.
    if (!notes && restore)
        for (const QString& line : details)
            add({line});
    table_->resizeColumnsToContents();
}

QStringList BackupWindow::Rows() const {
    QStringList rows;
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        // Rows of a single cell have no items in the other columns. These read as empty, so each
        // row keeps five fields: a lone note becomes "note||||".
        for (int c = 0; c < table_->columnCount(); ++c)
            cells << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString BackupWindow::Status() const {
    return status_->text();
}

}  // namespace krv::backup
