// A grid of cell texts addressed (column, row) with fixed heading rows and columns, no in-place
// editing and no scroll bars. A cell chosen by the operator (mouse or arrow keys) is reported with its
// column and row; choosing a cell from the program reports nothing.
#pragma once

#include <QTableWidget>

namespace krv {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    void Configure(int cols, int rows, int fixedCols, int fixedRows, int colWidth, int rowHeight);
    void SetCell(int col, int row, const QString& text);
    QString Cell(int col, int row) const;
    void SetCurrent(int col, int row);  // the program's choice: reports nothing
    int CurrentCol() const { return currentColumn(); }
    int CurrentRow() const { return currentRow(); }
    void ApplyScale(double ratio);  // column widths and row heights of the design times ratio

signals:
    void cellChosen(int col, int row);

private:
    void OnCurrentChanged(int row, int col);
    QTableWidgetItem* ItemAt(int col, int row);

    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    bool programChoice_ = false;
};

}  // namespace krv
