// The only window operations that decoders and the link use. Controls are found by name, composed at
// the call ("PV" + n) and compared without regard to letter case. Each form (main window, each dialog)
// has its own set of fields; the form itself is a field under its own name (show or hide it).
#pragma once

#include <QString>
#include <QStringList>

#include "model/colours.h"

namespace krv {

enum class Bevel { None, Raised, Lowered };

class WindowFields {
public:
    virtual ~WindowFields() = default;

    virtual void SetText(const QString& name, const QString& text) = 0;
    virtual QString Text(const QString& name) const = 0;
    virtual void SetVisible(const QString& name, bool visible) = 0;
    virtual bool IsVisible(const QString& name) const = 0;
    virtual void SetBackground(const QString& name, Colour colour) = 0;
    virtual void SetTextColour(const QString& name, Colour colour) = 0;
    virtual void SetBevel(const QString& name, Bevel bevel) = 0;
    // Selects a drop-down entry (or radio-group item) without raising the change that queues a write;
    // an index outside the list leaves no entry selected.
    virtual void SelectEntry(const QString& name, int index) = 0;
    virtual int SelectedIndex(const QString& name) const = 0;  // -1 when none
    virtual void SetBarPosition(const QString& name, int position) = 0;
    virtual void SetReadOnly(const QString& name, bool readOnly) = 0;
    virtual void SetEnabled(const QString& name, bool enabled) = 0;
    virtual bool IsChecked(const QString& name) const = 0;
    virtual void SetChecked(const QString& name, bool checked) = 0;
    virtual int SpinValue(const QString& name) const = 0;
    virtual void SetSpinValue(const QString& name, int value) = 0;
    virtual void SetFocus(const QString& name) = 0;
    // An entry the operator typed in shows again the value last set by the program (after an entry
    // that was refused or could not be read).
    virtual void RestoreEntry(const QString& name) = 0;
    // Lists and grids.
    virtual void SetItems(const QString& name, const QStringList& items) = 0;  // leaves none selected
    virtual void SetCellText(const QString& name, int col, int row, const QString& text) = 0;
    virtual QString CellText(const QString& name, int col, int row) const = 0;
    // False when no control of the form has this name (letter case ignored).
    virtual bool Has(const QString& name) const = 0;
    // A value the controller has not confirmed lately is shown greyed; a live one exactly as designed.
    virtual void SetStale(const QString& /*name*/, bool /*stale*/) {}
};

}  // namespace krv
