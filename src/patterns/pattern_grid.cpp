/*
 * Writes the pattern grid and sets the transfer label, bar and buttons through named window
 * fields, keeping no state of its own. FillProgTable runs the end of a read: cells first, then the
 * shown flag, then ReturnToIdle, which opens buttons by that flag.
 */
#include "patterns/pattern_grid.h"

#include "patterns/pattern_texts.h"

namespace krv::prog {

void WriteGridLabels(WindowFields& prog) {
    // Both loops start at 1, so the corner cell (0, 0) is left unwritten.
    for (int row = 1; row < kGridRows; ++row)
        prog.SetCellText(kGrid, 0, row, RowLabel(row));
    for (int col = 1; col < kGridColumns; ++col)
        prog.SetCellText(kGrid, col, 0, PatternHead(col - 1));
}

void WriteGridCells(const PatternState& ps, WindowFields& prog, bool cappedTimes) {
    for (int p = 0; p < 8; ++p) {
        const int col = p + 1;
        prog.SetCellText(kGrid, col, kRowMaxStep, QString::number(ps.ProgMaxStep[p]));
        for (int s = 0; s < 8; ++s) {
            // Pattern 2, step 3 lands in column 3, rows 8 and 9.
            prog.SetCellText(kGrid, col, SetValueRow(s), SetValueText(ps.ProgSV[p][s]));
            prog.SetCellText(kGrid, col, TimeRow(s), TimeText(ps.ProgTime[p][s], cappedTimes));
        }
        prog.SetCellText(kGrid, col, kRowExecCount, QString::number(ps.ProgExecCount[p]));
        prog.SetCellText(kGrid, col, kRowLink, LinkText(ps.ProgLink[p]));
    }
}

void FillProgTable(PatternState& patterns, WindowFields& prog) {
    WriteGridCells(patterns, prog);
    // Must precede ReturnToIdle: set afterwards, the first complete read would leave WrBt, SaveFBt
    // and EditPBt disabled.
    patterns.bPatternSetShown = true;
    ReturnToIdle(patterns, prog);
}

void ShowTransfer(WindowFields& prog, const QString& labelText) {
    prog.SetText(kLabel, labelText);
    prog.SetBarPosition(kBar, 0);
    prog.SetVisible(kLabel, true);
    prog.SetVisible(kBar, true);
}

void ReturnToIdle(const PatternState& patterns, WindowFields& prog) {
    prog.SetBarPosition(kBar, 0);
    prog.SetVisible(kBar, false);
    prog.SetVisible(kLabel, false);
    prog.SetEnabled(QStringLiteral("ReadSBt"), true);
    prog.SetEnabled(QStringLiteral("ReadFBt"), true);
    // A later read that fails does not clear the flag, so the set still on screen can be uploaded
    // or saved.
    const bool open = patterns.bPatternSetShown;
    prog.SetEnabled(QStringLiteral("WrBt"), open);
    prog.SetEnabled(QStringLiteral("SaveFBt"), open);
    prog.SetEnabled(QStringLiteral("EditPBt"), open);
}

}  // namespace krv::prog
