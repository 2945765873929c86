// A WindowFields that keeps every field as a plain record, for decoder and handler tests without
// widgets. Names are compared without regard to letter case. Unknown names are created on first use
// unless a list of known names is given (then any other name fails the test).
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <map>
#include <utility>

#include "model/window_fields.h"

namespace krv::test {

struct FieldRecord {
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
    std::map<std::pair<int, int>, QString> cells;
    int setTextCount = 0;
    bool stale = false;
};

class RecordFields : public WindowFields {
public:
    RecordFields() = default;
    explicit RecordFields(const QStringList& knownNames);

    FieldRecord& operator[](const QString& name);
    const FieldRecord* Find(const QString& name) const;
    // The number of times an entry was asked to show the program's value again.
    int restoreCount(const QString& name) const { return restores_.value(name.toLower()); }
    int focusCount(const QString& name) const { return focus_.value(name.toLower()); }
    QString lastFocus() const { return lastFocus_; }

    void SetText(const QString& name, const QString& text) override;
    QString Text(const QString& name) const override;
    void SetVisible(const QString& name, bool visible) override;
    bool IsVisible(const QString& name) const override;
    void SetBackground(const QString& name, Colour colour) override;
    void SetTextColour(const QString& name, Colour colour) override;
    void SetBevel(const QString& name, Bevel bevel) override;
    void SelectEntry(const QString& name, int index) override;
    int SelectedIndex(const QString& name) const override;
    void SetBarPosition(const QString& name, int position) override;
    void SetReadOnly(const QString& name, bool readOnly) override;
    void SetEnabled(const QString& name, bool enabled) override;
    bool IsChecked(const QString& name) const override;
    void SetChecked(const QString& name, bool checked) override;
    int SpinValue(const QString& name) const override;
    void SetSpinValue(const QString& name, int value) override;
    void SetFocus(const QString& name) override;
    void RestoreEntry(const QString& name) override { restores_[name.toLower()] += 1; }
    void SetItems(const QString& name, const QStringList& items) override;
    void SetCellText(const QString& name, int col, int row, const QString& text) override;
    QString CellText(const QString& name, int col, int row) const override;
    bool Has(const QString& name) const override;
    void SetStale(const QString& name, bool stale) override { At(name).stale = stale; }

private:
    FieldRecord& At(const QString& name);
    QHash<QString, FieldRecord> records_;
    QSet<QString> known_;
    QHash<QString, int> focus_;
    QHash<QString, int> restores_;
    QString lastFocus_;
};

}  // namespace krv::test
