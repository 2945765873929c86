// A WindowFields without widgets: every field a plain record, created on first use, names compared
// without regard to letter case. The headless commands run the link, the schedule and the decoders on
// it, with no display.
#pragma once

#include <QHash>
#include <QStringList>
#include <map>
#include <utility>

#include "model/window_fields.h"

namespace krv {

// Setters go through At and create the record, getters go through Get and do not, so a name that
// was only read leaves no trace in the store.
class FieldStore : public WindowFields {
public:
    void SetText(const QString& name, const QString& text) override { At(name).text = text; }
    QString Text(const QString& name) const override { return Get(name).text; }
    void SetVisible(const QString& name, bool visible) override { At(name).visible = visible; }
    bool IsVisible(const QString& name) const override { return Get(name).visible; }
    // Requests that only affect appearance or input handling are dropped, because Field has no
    // place for them and no getter here reports them.
    void SetBackground(const QString&, Colour) override {}
    void SetTextColour(const QString&, Colour) override {}
    void SetBevel(const QString&, Bevel) override {}
    void SelectEntry(const QString& name, int index) override;
    int SelectedIndex(const QString& name) const override { return Get(name).selected; }
    void SetBarPosition(const QString&, int) override {}
    void SetReadOnly(const QString&, bool) override {}
    void SetEnabled(const QString&, bool) override {}
    bool IsChecked(const QString& name) const override { return Get(name).checked; }
    void SetChecked(const QString& name, bool checked) override { At(name).checked = checked; }
    int SpinValue(const QString& name) const override { return Get(name).spin; }
    void SetSpinValue(const QString& name, int value) override { At(name).spin = value; }
    void SetFocus(const QString&) override {}
    void RestoreEntry(const QString&) override {}
    void SetItems(const QString& name, const QStringList& items) override;
    void SetCellText(const QString& name, int col, int row, const QString& text) override {
        At(name).cells[{col, row}] = text;
    }
    QString CellText(const QString& name, int col, int row) const override;
    // Any name counts as present: At creates it on the first write and Get answers with defaults
    // until then.
    bool Has(const QString&) const override { return true; }

private:
    // The initial values are what a reader sees for a name never written: visible, unchecked,
    // nothing selected, spin value 0.
    struct Field {
        QString text;
        bool visible = true;
        bool checked = false;
        int selected = -1;
        int spin = 0;
        QStringList items;
        // Sparse and keyed {col, row}, in that order; only cells that were written have an entry.
        std::map<std::pair<int, int>, QString> cells;
    };
    // Inserts a default record when the name is new. A later insertion may move the records, so
    // use the reference at once and do not keep it.
    Field& At(const QString& name) { return fields_[name.toLower()]; }
    const Field& Get(const QString& name) const;
    // Keys are lower case. At and Get must fold names the same way, or a value written under one
    // spelling would not be found again.
    QHash<QString, Field> fields_;
};

}  // namespace krv
