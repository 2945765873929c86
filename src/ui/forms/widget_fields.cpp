/*
 * Turns calls that name a control into calls on the Qt widget behind it. Apart from Has, the named
 * calls go through Lookup, and the control's kind then decides which static cast is right, so kind
 * and widget type must agree. A setter that cannot work on a kind is generally reported through
 * Unsupported, while a getter returns an empty or neutral value. A text for an edit is held as a
 * string while a read-only edit is hidden, offered to its entry guard, or set directly; Text looks
 * at the held string first, so a value the widget has not received can still be read.
 */
#include "ui/forms/widget_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/forms/bar_gauge.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/design_look.h"
#include "ui/forms/entry_guard.h"
#include "ui/forms/form_host.h"
#include "ui/forms/lamp.h"
#include "ui/forms/radio_group.h"
#include "ui/forms/string_grid.h"
#include "ui/forms/text_fit.h"

namespace krv {

// The text of a hidden read-only edit (the diagnostic line changes at every request and is never on
// screen): kept as a string and given to the edit, which lays it out, only when the edit is shown.
class HeldText : public QObject {
public:
    // Made a child of the edit it filters, so it cannot outlive the edit that edit_ points to.
    explicit HeldText(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }
    // A later text replaces the earlier one: a hundred changes while hidden cost one layout at the
    // next show, and none if the edit is never shown.
    void Hold(const QString& text) {
        text_ = text;
        pending_ = true;
    }
    // Keeps the string but marks it as no longer wanted; SetText calls this before it gives the
    // edit a newer text by another way.
    void Drop() { pending_ = false; }
    // Null means that nothing waits, which an empty string could not say, since an empty text can
    // be held too. The pointer leads into this object, so copy the text before the next Hold.
    const QString* Pending() const { return pending_ ? &text_ : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::Show && pending_) {
            pending_ = false;
            edit_->setText(text_);
        }
        // False lets the edit handle the event as well; true would swallow its Show.
        return false;
    }

private:
    QLineEdit* edit_;
    QString text_;
    bool pending_ = false;
};

namespace {

constexpr qreal kStaleOpacity = 0.35;

// Changes a copy of the palette and sets it back, so the other roles keep their colours. The
// colour goes to the active, inactive and disabled groups alike, so a disabled control shows it
// too.
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

// The host is kept by reference and must outlive this object.
WidgetFields::WidgetFields(FormHost& host) : host_(host) {}

WidgetFields::~WidgetFields() = default;

// Creates the holder at first use, and again when the QPointer has gone null, as happens when an
// edit was destroyed and a new one got the same address.
HeldText& WidgetFields::HeldTextOf(QLineEdit* edit) {
    QPointer<HeldText>& held = heldTexts_[edit];
    if (!held) held = new HeldText(edit);
    return *held;
}

// operation is the calling method's name, for the warning. Null comes back after that warning, so
// a caller must test the result before it touches the widget.
const FormControl* WidgetFields::Lookup(const QString& name, const char* operation) const {
    const FormControl* control = host_.Control(name);
    if (!control) host_.WarnUnknown(name, operation);
    return control;
}

// Warns once for each pair of control and operation. A label "A1" sent SetBarPosition a thousand
// times logs one line, under the key "A1/SetBarPosition", yet a later SetBevel on it still logs
// its own. The key uses the control's own name, so callers that spell it in other letter cases
// share it.
void WidgetFields::Unsupported(const FormControl& control, const char* operation) const {
    const QString key = control.name + QLatin1Char('/') + QLatin1String(operation);
    if (unsupportedTold_.contains(key)) return;
    unsupportedTold_.insert(key);
    qWarning("Form %s: control \"%s\" does not take %s", qUtf8Printable(host_.Name()),
             qUtf8Printable(control.name), operation);
}

// What counts as the text depends on the kind: a window title, a caption, the contents of an edit
// or the number of a spin box. This method itself refits labels only.
void WidgetFields::SetText(const QString& name, const QString& text) {
    const FormControl* c = Lookup(name, "SetText");
    if (!c) return;
    QWidget* w = c->widget;
    switch (c->kind) {
        case ControlKind::Form:
            w->setWindowTitle(text);
            break;
        case ControlKind::Label: {
            auto* label = static_cast<QLabel*>(w);
            if (label->text() == text) break;  // measuring the same text again would find the same fit
            label->setText(text);
            FitControl(w);  // a new text may be wider than the first
            break;
        }
        case ControlKind::ClickPanel:
        case ControlKind::Panel:
            static_cast<ClickPanel*>(w)->SetCaption(text);
            break;
        case ControlKind::GroupBox:
        case ControlKind::RadioGroup:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case ControlKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(w);
            // isHidden is the edit's own flag, so an edit that merely sits in a hidden container
            // is not held back here. Holding is limited to read-only edits, where no typing is at
            // stake.
            if (edit->isReadOnly() && edit->isHidden()) {
                HeldTextOf(edit).Hold(text);
                break;
            }
            // A text can still be held if the edit was made writable while hidden; left pending,
            // it would replace the newer one at the next Show.
            if (const auto held = heldTexts_.constFind(edit); held != heldTexts_.constEnd() && *held)
                (*held)->Drop();
            // The operator's typing is not overwritten; the value is shown when the edit ends.
            if (EntryGuard* guard = EntryGuard::Of(edit))
                guard->Offer(text);
            else
                edit->setText(text);
            break;
        }
        case ControlKind::DropDown: {
            auto* box = static_cast<QComboBox*>(w);
            // A box with a fixed list has no free text, so the call does nothing there and gives
            // no warning; its entry is chosen with SelectEntry.
            if (box->isEditable()) box->setEditText(text);
            break;
        }
        case ControlKind::SpinEdit: {
            bool ok = false;
            // Blanks around the number do not matter: " 12 " sets 12, while "" and "1.5" fail to
            // convert and leave the value as it is, without a warning.
            const int value = text.trimmed().toInt(&ok);
            if (ok) static_cast<QSpinBox*>(w)->setValue(value);
            break;
        }
        case ControlKind::CheckBox:
            static_cast<QCheckBox*>(w)->setText(text);
            break;
        case ControlKind::Button:
            static_cast<QPushButton*>(w)->setText(text);
            break;
        case ControlKind::Lamp:  // what the lamp's colour says, as a text
            static_cast<Lamp*>(w)->SetStateText(text);
            break;
        // A bar gauge ends here although Text can read it: its text is not for callers to set.
        default:
            Unsupported(*c, "SetText");
            break;
    }
}

// Follows the kinds of SetText with two differences: a bar gauge can be read but not set, and a
// lamp takes a state text but gives back an empty string.
QString WidgetFields::Text(const QString& name) const {
    const FormControl* c = Lookup(name, "Text");
    if (!c) return {};
    QWidget* w = c->widget;
    switch (c->kind) {
        case ControlKind::Form:
            return w->windowTitle();
        case ControlKind::Label:
            return static_cast<QLabel*>(w)->text();
        case ControlKind::ClickPanel:
        case ControlKind::Panel:
            return static_cast<ClickPanel*>(w)->Caption();
        case ControlKind::GroupBox:
        case ControlKind::RadioGroup:
            return static_cast<QGroupBox*>(w)->title();
        case ControlKind::Edit: {
            // constFind adds no entry, as operator[] would, and the QPointer is tested as well
            // because it goes null when its edit is deleted.
            const auto held = heldTexts_.constFind(w);
            if (held != heldTexts_.constEnd() && *held && (*held)->Pending()) return *(*held)->Pending();
            return static_cast<QLineEdit*>(w)->text();
        }
        case ControlKind::DropDown:
            return static_cast<QComboBox*>(w)->currentText();
        case ControlKind::SpinEdit:
            // Built from the value, since the spin box's own text() would include a prefix or
            // suffix if it had one.
            return QString::number(static_cast<QSpinBox*>(w)->value());
        case ControlKind::CheckBox:
            return static_cast<QCheckBox*>(w)->text();
        case ControlKind::Button:
            return static_cast<QPushButton*>(w)->text();
        case ControlKind::BarGauge:
            return static_cast<BarGauge*>(w)->PercentText();
        default:
            return {};
    }
}

void WidgetFields::SetVisible(const QString& name, bool visible) {
    const FormControl* c = Lookup(name, "SetVisible");
    if (!c) return;
    QWidget* w = c->widget;
    if (c->kind == ControlKind::Form) {
        if (visible) {
            // Shown already: only brought to the front.
            if (!w->isVisible()) w->show();
            w->raise();
            // Raising alone changes only the stacking; this asks for the keyboard as well.
            w->activateWindow();
        } else {
            // close() rather than hide(), so the window gets its close event, which a handler may
            // refuse.
            w->close();
        }
        return;
    }
    w->setVisible(visible);
}

bool WidgetFields::IsVisible(const QString& name) const {
    const FormControl* c = Lookup(name, "IsVisible");
    if (!c) return false;
    // A control's own flag, as the designer sets it: a control inside a hidden container or on a form
    // not yet shown still counts as visible.
    if (c->kind == ControlKind::Form) return c->widget->isVisible();
    return !c->widget->isHidden();
}

// Static and without a lookup, so the form builder and SetBackground can share it. The palette
// role decides which part takes the colour: Base is the ground behind entered text, Button the
// face of a button, Window the ground of plain widgets.
void WidgetFields::ApplyBackground(const FormControl& c, Colour colour) {
    QWidget* w = c.widget;
    const QColor q = ToQColor(colour, w->palette());
    switch (c.kind) {
        case ControlKind::ClickPanel:
        case ControlKind::Panel:
            static_cast<ClickPanel*>(w)->SetBackground(q);
            break;
        case ControlKind::Lamp:
            static_cast<Lamp*>(w)->SetFill(q);
            break;
        case ControlKind::BarGauge:
            static_cast<BarGauge*>(w)->SetBackColour(q);
            break;
        case ControlKind::Edit:
        case ControlKind::SpinEdit:
        case ControlKind::StringGrid:
            SetRole(w, QPalette::Base, q);
            break;
        case ControlKind::DropDown:
        case ControlKind::Button: {
            // Both roles are set, since a style may paint the face with one and the entry or list
            // area with the other. One palette carries both, so the widget is updated once.
            QPalette palette = w->palette();
            palette.setColor(QPalette::Button, q);
            palette.setColor(QPalette::Base, q);
            w->setPalette(palette);
            break;
        }
        default:  // labels, group boxes, check boxes, radio groups, images, the form
            SetRole(w, QPalette::Window, q);
            // Plain child widgets such as labels let their parent show through by default; without
            // this the Window colour would not be seen.
            w->setAutoFillBackground(true);
            break;
    }
}

// The foreground counterpart of ApplyBackground: Text goes with Base, ButtonText with Button,
// WindowText with Window. A lamp has no case of its own here and gets the default role, unlike its
// background, which goes to SetFill.
void WidgetFields::ApplyTextColour(const FormControl& c, Colour colour) {
    QWidget* w = c.widget;
    const QColor q = ToQColor(colour, w->palette());
    switch (c.kind) {
        case ControlKind::ClickPanel:
        case ControlKind::Panel:
            static_cast<ClickPanel*>(w)->SetTextColour(q);
            break;
        case ControlKind::BarGauge:
            static_cast<BarGauge*>(w)->SetTextColour(q);
            break;
        case ControlKind::Edit:
        case ControlKind::SpinEdit:
        case ControlKind::StringGrid:
            SetRole(w, QPalette::Text, q);
            break;
        case ControlKind::DropDown:
        case ControlKind::Button: {
            QPalette palette = w->palette();
            palette.setColor(QPalette::ButtonText, q);
            palette.setColor(QPalette::Text, q);
            w->setPalette(palette);
            break;
        }
        default:
            SetRole(w, QPalette::WindowText, q);
            break;
    }
}

void WidgetFields::SetBackground(const QString& name, Colour colour) {
    if (const FormControl* c = Lookup(name, "SetBackground")) ApplyBackground(*c, colour);
}

void WidgetFields::SetTextColour(const QString& name, Colour colour) {
    if (const FormControl* c = Lookup(name, "SetTextColour")) ApplyTextColour(*c, colour);
}

void WidgetFields::SetBevel(const QString& name, Bevel bevel) {
    const FormControl* c = Lookup(name, "SetBevel");
    if (!c) return;
    if (c->kind == ControlKind::ClickPanel || c->kind == ControlKind::Panel)
        static_cast<ClickPanel*>(c->widget.data())->SetBevel(bevel);
    else
        Unsupported(*c, "SetBevel");
}

void WidgetFields::SelectEntry(const QString& name, int index) {
    const FormControl* c = Lookup(name, "SelectEntry");
    if (!c) return;
    if (c->kind == ControlKind::DropDown) {
        // Only the operator's choice (activated) raises the change handler, so this queues nothing.
        auto* box = static_cast<QComboBox*>(c->widget.data());
        // A list of three entries takes 0, 1 and 2; any other index becomes -1, no selection. So
        // the -1 that SelectedIndex gives for an empty choice can be passed straight back.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    } else if (c->kind == ControlKind::RadioGroup) {
        static_cast<RadioGroup*>(c->widget.data())->Select(index);
    } else {
        Unsupported(*c, "SelectEntry");
    }
}

// -1 stands for a drop-down without a choice, an unknown name and a control of another kind alike.
int WidgetFields::SelectedIndex(const QString& name) const {
    const FormControl* c = Lookup(name, "SelectedIndex");
    if (!c) return -1;
    if (c->kind == ControlKind::DropDown) return static_cast<QComboBox*>(c->widget.data())->currentIndex();
    if (c->kind == ControlKind::RadioGroup)
        return static_cast<RadioGroup*>(c->widget.data())->SelectedIndex();
    return -1;
}

void WidgetFields::SetBarPosition(const QString& name, int position) {
    const FormControl* c = Lookup(name, "SetBarPosition");
    if (!c) return;
    if (c->kind == ControlKind::BarGauge)
        static_cast<BarGauge*>(c->widget.data())->SetPosition(position);
    else
        Unsupported(*c, "SetBarPosition");
}

// The flag also steers SetText: a hidden edit has its texts held while it is read-only, and
// receives them without that delay once it is writable.
void WidgetFields::SetReadOnly(const QString& name, bool readOnly) {
    const FormControl* c = Lookup(name, "SetReadOnly");
    if (!c) return;
    if (c->kind == ControlKind::Edit)
        static_cast<QLineEdit*>(c->widget.data())->setReadOnly(readOnly);
    else if (c->kind == ControlKind::SpinEdit)
        static_cast<QSpinBox*>(c->widget.data())->setReadOnly(readOnly);
    else
        Unsupported(*c, "SetReadOnly");
}

// Enabling is a property of QWidget, so it works whatever the kind; disabling a container disables
// the controls inside it too.
void WidgetFields::SetEnabled(const QString& name, bool enabled) {
    if (const FormControl* c = Lookup(name, "SetEnabled")) c->widget->setEnabled(enabled);
}

bool WidgetFields::IsChecked(const QString& name) const {
    const FormControl* c = Lookup(name, "IsChecked");
    if (!c || c->kind != ControlKind::CheckBox) return false;
    return static_cast<QCheckBox*>(c->widget.data())->isChecked();
}

// Setting the state the box already has emits no signal, so this raises the handler only when the
// state changes.
void WidgetFields::SetChecked(const QString& name, bool checked) {
    const FormControl* c = Lookup(name, "SetChecked");
    if (!c) return;
    if (c->kind == ControlKind::CheckBox)
        static_cast<QCheckBox*>(c->widget.data())->setChecked(checked);  // raises its click handler
    else
        Unsupported(*c, "SetChecked");
}

// 0 also comes back for an unknown name or another kind, so it does not prove that a spin box
// stands at zero.
int WidgetFields::SpinValue(const QString& name) const {
    const FormControl* c = Lookup(name, "SpinValue");
    if (!c || c->kind != ControlKind::SpinEdit) return 0;
    return static_cast<QSpinBox*>(c->widget.data())->value();
}

void WidgetFields::SetSpinValue(const QString& name, int value) {
    const FormControl* c = Lookup(name, "SetSpinValue");
    if (!c) return;
    if (c->kind == ControlKind::SpinEdit)
        static_cast<QSpinBox*>(c->widget.data())->setValue(value);  // clamped to its bounds
    else
        Unsupported(*c, "SetSpinValue");
}

// If the window is not active yet, Qt gives the widget the focus once it is, so this may be called
// while a form is being shown.
void WidgetFields::SetFocus(const QString& name) {
    const FormControl* c = Lookup(name, "SetFocus");
    if (!c) return;
    c->widget->setFocus(Qt::OtherFocusReason);
}

// Other kinds and edits without a guard are passed over silently: they have no guarded entry to
// restore.
void WidgetFields::RestoreEntry(const QString& name) {
    const FormControl* c = Lookup(name, "RestoreEntry");
    if (!c || c->kind != ControlKind::Edit) return;
    if (EntryGuard* guard = EntryGuard::Of(static_cast<QLineEdit*>(c->widget.data()))) guard->Restore();
}

void WidgetFields::SetItems(const QString& name, const QStringList& items) {
    const FormControl* c = Lookup(name, "SetItems");
    if (!c) return;
    if (c->kind == ControlKind::DropDown) {
        auto* box = static_cast<QComboBox*>(c->widget.data());
        box->clear();
        box->addItems(items);
        // Filling an empty box makes Qt select the first entry, which would look like a choice; -1
        // takes that back. A caller that wants to keep the old choice must read its index before
        // SetItems and select it again afterwards.
        box->setCurrentIndex(-1);
    } else if (c->kind == ControlKind::RadioGroup) {
        static_cast<RadioGroup*>(c->widget.data())->SetItems(items);
    } else {
        Unsupported(*c, "SetItems");
    }
}

// Column comes first and row second, the reverse of Qt's own model indexes.
void WidgetFields::SetCellText(const QString& name, int col, int row, const QString& text) {
    const FormControl* c = Lookup(name, "SetCellText");
    if (!c) return;
    if (c->kind == ControlKind::StringGrid)
        static_cast<StringGrid*>(c->widget.data())->SetCell(col, row, text);
    else
        Unsupported(*c, "SetCellText");
}

QString WidgetFields::CellText(const QString& name, int col, int row) const {
    const FormControl* c = Lookup(name, "CellText");
    if (!c || c->kind != ControlKind::StringGrid) return {};
    return static_cast<StringGrid*>(c->widget.data())->Cell(col, row);
}

// Asks the host directly instead of through Lookup, so testing for an optional control logs no
// warning.
bool WidgetFields::Has(const QString& name) const {
    return host_.Control(name) != nullptr;
}

void WidgetFields::SetStale(const QString& name, bool stale) {
    const FormControl* c = Lookup(name, "SetStale");
    if (!c) return;
    QWidget* w = c->widget;
    // Faded, not recoloured: the designed colours stay as they are and come back untouched.
    static const char* const kStale = "krvStale";
    // A property that was never set reads as false, so a new control counts as current. Stopping
    // on an unchanged state spares a new effect and a repaint when the same state is set again and
    // again.
    if (w->property(kStale).toBool() == stale) return;
    w->setProperty(kStale, stale);
    if (stale) {
        // The widget takes ownership and deletes the effect it had before. It holds one effect at
        // a time, so fading replaces any other effect on the control, and setting null below
        // deletes the fade.
        auto* fade = new QGraphicsOpacityEffect(w);
        fade->setOpacity(kStaleOpacity);
        w->setGraphicsEffect(fade);
    } else {
        w->setGraphicsEffect(nullptr);
    }
}

}  // namespace krv
