// The main window as the link sees it, kept as plain records: the link bar the poll cycle reads
// (port, line settings, address, framing) and the texts, lamps and bars it writes. No widgets, so a
// benchmark of the poll cycle measures the cycle and not the painting.
#pragma once

#include <QHash>
#include <QStringList>

#include "model/window_fields.h"

namespace krv::bench {

// Setters go through At, which creates the record on first use, while getters go through Get,
// which leaves the table as it is. Both put the name in lower case, so "StartBt" and "startbt" are
// the same field.
class BenchWindow : public WindowFields {
public:
    void SetText(const QString& name, const QString& text) override { At(name).text = text; }
    QString Text(const QString& name) const override { return Get(name).text; }
    void SetVisible(const QString& name, bool visible) override { At(name).visible = visible; }
    bool IsVisible(const QString& name) const override { return Get(name).visible; }
    void SetBackground(const QString& name, Colour colour) override { At(name).background = colour; }
    void SetTextColour(const QString& name, Colour colour) override { At(name).textColour = colour; }
    void SetBevel(const QString& name, Bevel bevel) override { At(name).bevel = bevel; }
    void SelectEntry(const QString& name, int index) override;
    int SelectedIndex(const QString& name) const override { return Get(name).selected; }
    void SetBarPosition(const QString& name, int position) override { At(name).bar = position; }
    void SetReadOnly(const QString& name, bool readOnly) override { At(name).readOnly = readOnly; }
    void SetEnabled(const QString& name, bool enabled) override { At(name).enabled = enabled; }
    bool IsChecked(const QString& name) const override { return Get(name).checked; }
    void SetChecked(const QString& name, bool checked) override { At(name).checked = checked; }
    int SpinValue(const QString& name) const override { return Get(name).spin; }
    void SetSpinValue(const QString& name, int value) override { At(name).spin = value; }
    // Focus, entry restoring and table cells leave no trace here: the calls are accepted and a
    // cell always reads back empty.
    void SetFocus(const QString&) override {}
    void RestoreEntry(const QString&) override {}
    void SetItems(const QString& name, const QStringList& items) override;
    void SetCellText(const QString&, int, int, const QString&) override {}
    QString CellText(const QString&, int, int) const override { return {}; }
    // True once any storing setter has named the field, even if it wrote a default value; reading
    // a field does not make it known.
    bool Has(const QString& name) const override { return fields_.contains(name.toLower()); }

private:
    // The initial values are also what a getter returns for a name nobody has written: visible,
    // unchecked, nothing selected (-1), spin value 0 and empty text.
    struct Field {
        QString text;
        bool visible = true;
        Colour background = colour::kWhite;
        Colour textColour = colour::kBlack;
        Bevel bevel = Bevel::None;
        int selected = -1;
        int bar = 0;
        bool readOnly = false;
        bool enabled = true;
        bool checked = false;
        int spin = 0;
        QStringList items;
    };

    // The reference points into the hash, and adding another name may move the records, so use it
    // at once and don't keep it.
    Field& At(const QString& name) { return fields_[name.toLower()]; }
    // Returns the shared default record for an unknown name, so the result can be read without a
    // check.
    const Field& Get(const QString& name) const;

    // Keyed by the lower-case name; a direct lookup must convert the name first.
    QHash<QString, Field> fields_;
};

}  // namespace krv::bench
