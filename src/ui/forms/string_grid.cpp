/*
 * Wraps a QTableWidget so that callers address cells as (column, row), while Qt's own calls take
 * the row first. Choices reach cellChosen by two paths, clicks through cellClicked and keyboard
 * moves through currentCellChanged, and both leave out the fixed cells. Configure stores the
 * designed sizes, from which ApplyScale computes the actual ones.
 */
#include "ui/forms/string_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <cmath>

namespace krv {

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { OnCurrentChanged(row, col); });
    // A click on the cell that is current already changes nothing, yet it is a choice.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (row >= fixedRows_ && col >= fixedCols_) emit cellChosen(col, row);
    });
}

void StringGrid::Configure(int cols, int rows, int fixedCols, int fixedRows, int colWidth, int rowHeight) {
    fixedCols_ = fixedCols;
    fixedRows_ = fixedRows;
    colWidth_ = colWidth;
    rowHeight_ = rowHeight;
    setColumnCount(cols);
    setRowCount(rows);
    // Needs the column and row counts set above, because it sizes the sections that exist.
    ApplyScale(1.0);
    const QColor fixedColour = palette().color(QPalette::Button);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            QTableWidgetItem* item = ItemAt(c, r);
            if (r < fixedRows || c < fixedCols) {
                // Heading cells cannot be selected, but stay enabled so that they are not drawn
                // greyed.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixedColour);
            }
        }
    }
}

QTableWidgetItem* StringGrid::ItemAt(int col, int row) {
    // Items are made on first use, so a cell that was never written may have none.
    QTableWidgetItem* existing = item(row, col);
    if (existing) return existing;
    auto* created = new QTableWidgetItem;
    created->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, col, created);
    return created;
}

void StringGrid::SetCell(int col, int row, const QString& text) {
    // Texts for cells outside the grid are dropped silently.
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    ItemAt(col, row)->setText(text);
}

QString StringGrid::Cell(int col, int row) const {
    // A cell without an item, or one outside the grid, reads as an empty text.
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void StringGrid::SetCurrent(int col, int row) {
    // setCurrentCell emits currentCellChanged before it returns, so the flag needs to cover just
    // this call.
    programChoice_ = true;
    setCurrentCell(row, col);
    programChoice_ = false;
}

void StringGrid::ApplyScale(double ratio) {
    const int width = static_cast<int>(std::lround(colWidth_ * ratio));
    const int height = static_cast<int>(std::lround(rowHeight_ * ratio));
    // The style's own minimum could otherwise hold small sections above their scaled size.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // Rows and columns added later take the default size; the loops set those already there. At
    // ratio 1.25 a 64 x 24 cell becomes 80 x 30.
    horizontalHeader()->setDefaultSectionSize(width);
    verticalHeader()->setDefaultSectionSize(height);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, width);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}

void StringGrid::OnCurrentChanged(int row, int col) {
    // The current cell also becomes (-1, -1) when there is none, which the comparison with the
    // fixed counts rejects as long as these are not negative.
    if (programChoice_ || row < fixedRows_ || col < fixedCols_) return;
    // A mouse press is reported by its click (cellClicked); here only the keyboard's choices.
    if (QApplication::mouseButtons() != Qt::NoButton) return;
    emit cellChosen(col, row);
}

}  // namespace krv
