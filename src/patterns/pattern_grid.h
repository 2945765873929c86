// The pattern grid `ProgTable` and the transfer indicators of the pattern editor, written through the
// editor form's fields. Column c = 1..8 shows pattern c - 1; row 1 the last step, rows 2k + 2 and
// 2k + 3 set value and time of step k, row 18 the execution count, row 19 the link.
#pragma once

#include <QString>

#include "model/app_state.h"
#include "model/window_fields.h"

namespace krv::prog {

inline const QString kGrid = QStringLiteral("ProgTable");
inline const QString kLabel = QStringLiteral("UpLoadLabelP");
inline const QString kBar = QStringLiteral("UpLoadBarP");

constexpr int kGridColumns = 9;
constexpr int kGridRows = 20;
constexpr int kRowMaxStep = 1;
constexpr int kRowExecCount = 18;
constexpr int kRowLink = 19;
inline bool IsSetValueRow(int row) {
    return row >= 2 && row <= 16 && row % 2 == 0;
}
inline bool IsTimeRow(int row) {
    return row >= 3 && row <= 17 && row % 2 == 1;
}
inline int StepOfRow(int row) {
    return (row - 2) / 2;
}
inline int SetValueRow(int step) {
    return 2 * step + 2;
}
inline int TimeRow(int step) {
    return 2 * step + 3;
}

// Row labels of the fixed column and pattern heads of the fixed row.
void WriteGridLabels(WindowFields& prog);
// Every data cell from the pattern set; a loaded file shows its times capped at 15:59.
void WriteGridCells(const PatternState& patterns, WindowFields& prog, bool cappedTimes = false);

// The end of a complete read: all cells rewritten, label and bar hidden, the buttons open.
void FillProgTable(PatternState& patterns, WindowFields& prog);

// Shows the transfer label with its text and the bar at 0.
void ShowTransfer(WindowFields& prog, const QString& labelText);
// Label and bar hidden, bar at 0, and the buttons as they stand when nothing runs: reading and loading
// always open; upload, save and edit once the grid holds a whole pattern set.
void ReturnToIdle(const PatternState& patterns, WindowFields& prog);

}  // namespace krv::prog
