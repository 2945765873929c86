// The window fields of one form over its real widgets, looked up by name without regard to letter
// case. A name the form does not have is told once (qWarning) and otherwise ignored; an operation a
// control does not have (a bar position on a label) is ignored the same way.
#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>

#include "model/window_fields.h"

class QLineEdit;
class QWidget;

namespace krv {

class FormHost;
struct FormControl;
class HeldText;

class WidgetFields : public WindowFields {
public:
    explicit WidgetFields(FormHost& host);
    ~WidgetFields() override;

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
    void RestoreEntry(const QString& name) override;
    void SetItems(const QString& name, const QStringList& items) override;
    void SetCellText(const QString& name, int col, int row, const QString& text) override;
    QString CellText(const QString& name, int col, int row) const override;
    bool Has(const QString& name) const override;
    void SetStale(const QString& name, bool stale) override;

    // Used by the form builder for the looks of the table, so that a control starts exactly as a
    // decoder would leave it.
    static void ApplyBackground(const FormControl& control, Colour colour);
    static void ApplyTextColour(const FormControl& control, Colour colour);

private:
    const FormControl* Lookup(const QString& name, const char* operation) const;
    void Unsupported(const FormControl& control, const char* operation) const;

    HeldText& HeldTextOf(QLineEdit* edit);

    FormHost& host_;
    mutable QSet<QString> unsupportedTold_;
    // Texts of hidden read-only edits not yet given to them (see HeldText); deleted with their edit.
    QHash<const QWidget*, QPointer<HeldText>> heldTexts_;
};

}  // namespace krv
