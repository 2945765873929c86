/*
 * Turns a table of control descriptions into Qt widgets inside a form. BuildForm hands the rows in
 * table order to a short-lived Builder. For each row it finds the parent, creates the widget for
 * the row's kind, applies font and geometry, registers the result with the host, then sets
 * colours, state and visibility. Signals and filtered events lead back to the host as a handler
 * name plus a ControlEvent telling who sent it. A bad row is logged and turns the result false,
 * but the rows after it are still built.
 */
#include "ui/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/BarGauge.h"
#include "ui/ClickPanel.h"
#include "ui/DesignLook.h"
#include "ui/DesignStyle.h"
#include "ui/EventRelay.h"
#include "ui/ImageBox.h"
#include "ui/Lamp.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"
#include "ui/TypingLimit.h"
#include "ui/WidgetFields.h"

namespace krv {

namespace {

// Gives the horizontal part only; callers that want vertical centring add AlignVCenter themselves.
// Center leaves the switch and shares the final return, so a value outside the enum is centred
// too.
Qt::Alignment ToQt(TextAlign align) {
    switch (align) {
        case TextAlign::Left:
            return Qt::AlignLeft;
        case TextAlign::Right:
            return Qt::AlignRight;
        case TextAlign::Center:
            break;
    }
    return Qt::AlignHCenter;
}

// Lives on the stack of BuildForm while the widgets and their connections live on, so no lambda
// made here may capture this.
class Builder {
public:
    explicit Builder(FormHost& host) : host_(host) {}

    // False means the row was not built as described: either it was skipped as a duplicate, or it
    // was built but placed on the form instead of in its container.
    bool Build(const ControlSpec& spec) {
        bool ok = true;
        QWidget* parent = host_.Root();
        if (!spec.parent.isEmpty()) {
            // The lookup happens while the table is still being worked through, so a container's
            // row has to come before the rows of the controls inside it.
            parent = host_.Find(spec.parent);
            if (!parent) {
                qWarning("Form %s: control \"%s\" names an unknown container \"%s\"; placed on the form",
                         qUtf8Printable(host_.Name()), qUtf8Printable(spec.name),
                         qUtf8Printable(spec.parent));
                parent = host_.Root();
                ok = false;
            }
        }
        // Tested before Create, so a refused duplicate leaves no stray widget behind under the
        // parent.
        if (host_.Control(spec.name)) {
            qWarning("Form %s: a second control named \"%s\" is not built", qUtf8Printable(host_.Name()),
                     qUtf8Printable(spec.name));
            return false;
        }
        QWidget* widget = Create(spec, parent);
        widget->setObjectName(spec.name);
        const double fontSize = spec.fontSize > 0 ? spec.fontSize : kDesignPointSize;
        // The font has to be set before the size is settled, because adjustSize below measures the
        // widget with it.
        widget->setFont(DesignFont(fontSize, spec.bold, spec.italic));
        if (spec.w > 0 && spec.h > 0) {
            widget->setGeometry(spec.x, spec.y, spec.w, spec.h);
        } else {
            // A width or height of 0 or less means "natural size", decided for each side
            // separately: w = 120 with h = 0 keeps the width of 120 and takes the height that
            // adjustSize found.
            widget->adjustSize();
            widget->setGeometry(spec.x, spec.y, spec.w > 0 ? spec.w : widget->width(),
                                spec.h > 0 ? spec.h : widget->height());
        }

        FormControl control;
        control.widget = widget;
        control.kind = spec.kind;
        control.name = spec.name;
        control.tag = spec.tag;
        // Read back from the widget rather than from the spec, so that it holds the real size even
        // where the row left a side open.
        control.designed = widget->geometry();
        control.fontSize = fontSize;
        host_.Register(control);

        if (spec.background) WidgetFields::ApplyBackground(control, *spec.background);
        if (spec.textColour) WidgetFields::ApplyTextColour(control, *spec.textColour);
        widget->setEnabled(spec.enabled);
        Relay(spec, widget);
        // Set explicitly, so that a control keeps its own flag whatever its container does.
        widget->setVisible(spec.visible);
        return ok;
    }

private:
    // Leaves col and row as ControlEvent initialises them; the StringGrid case fills them in for
    // each click.
    ControlEvent EventOf(const ControlSpec& spec) const {
        ControlEvent event;
        event.sender = spec.name;
        event.tag = spec.tag;
        return event;
    }

    // Key presses and double clicks reach the handlers through an event filter.
    void Relay(const ControlSpec& spec, QWidget* widget) {
        const bool panel = spec.kind == ControlKind::ClickPanel || spec.kind == ControlKind::Panel;
        // ClickPanel's doubleClicked signal is already connected in Create, so passing the handler
        // to the relay as well would give one double click two routes to it.
        const QString dblClick = panel ? QString() : spec.onDblClick;  // panels report their own
        if (spec.onKeyPress.isEmpty() && dblClick.isEmpty()) return;
        auto* relay = new EventRelay(host_, spec.name, spec.tag, spec.onKeyPress, dblClick, widget);
        widget->installEventFilter(relay);
        // Spin edits and typing drop-downs have their own line edit that may hold the keyboard focus.
        if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit())
            box->lineEdit()->installEventFilter(relay);
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // QSpinBox keeps its lineEdit() accessor protected, so the edit is looked up as a
            // child object instead.
            if (auto* edit = spin->findChild<QLineEdit*>()) edit->installEventFilter(relay);
        }
    }

    QWidget* Create(const ControlSpec& spec, QWidget* parent) {
        // The lambdas below capture this reference, which stays bound to the FormHost itself after
        // Create returns; the host must therefore outlive the widgets. Handler names and the event
        // are captured by value, since the spec is only borrowed. In every case the initial values
        // are set before the signal is connected, so building a form does not run its change
        // handlers.
        const FormHost& host = host_;
        const ControlEvent event = EventOf(spec);
        switch (spec.kind) {
            case ControlKind::Form:
            case ControlKind::Label: {
                auto* label = new QLabel(spec.text, parent);
                label->setAlignment(ToQt(spec.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                return label;
            }
            case ControlKind::ClickPanel:
            case ControlKind::Panel: {
                auto* panel = new ClickPanel(parent);
                panel->SetCaption(spec.text);
                panel->SetBevel(spec.bevel);
                panel->SetAlignment(ToQt(spec.align.value_or(TextAlign::Center)));
                const QString onClick = spec.onClick;
                const QString onDblClick = spec.onDblClick;
                if (!onClick.isEmpty())
                    QObject::connect(panel, &ClickPanel::clicked, panel,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                if (!onDblClick.isEmpty())
                    QObject::connect(panel, &ClickPanel::doubleClicked, panel,
                                     [&host, onDblClick, event] { host.Fire(onDblClick, event); });
                return panel;
            }
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(spec.text, parent);
                box->setFlat(false);
                return box;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(parent);
                edit->setText(spec.text);
                edit->setFrame(spec.border);
                edit->setReadOnly(spec.readOnly);
                edit->setAlignment(ToQt(spec.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                edit->setTextMargins(0, 0, 0, 0);
                // QWidget::setStyle does not take ownership of the style, which is what allows one
                // shared instance to serve every edit.
                edit->setStyle(DesignStyle::Shared());
                if (spec.masked) edit->setEchoMode(QLineEdit::Password);
                // A validator judges what is typed but does not cut a text given to setText, as
                // QLineEdit's own maximum length would. A maxLength of 0 sets no limit.
                if (spec.maxLength > 0) edit->setValidator(new TypingLimit(spec.maxLength, edit));
                // textChanged also fires when the program sets the text, so the handler runs for
                // those changes as well as for typing.
                const QString onChange = spec.onChange;
                if (!onChange.isEmpty())
                    QObject::connect(edit, &QLineEdit::textChanged, edit,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return edit;
            }
            case ControlKind::DropDown: {
                auto* box = new QComboBox(parent);
                // Comes first because lineEdit() is null and setEditText has no effect while the
                // box is not editable.
                box->setEditable(spec.editable);
                box->setInsertPolicy(QComboBox::NoInsert);
                box->addItems(spec.items);
                box->setMaxVisibleItems(spec.dropDownCount);
                // With three items, 0 to 2 select an entry; 3 or -1 selects none. The free text
                // follows afterwards because setCurrentIndex replaces the edit's text, and it is
                // used only when selected is negative, not when it is too large.
                box->setCurrentIndex(spec.selected >= 0 && spec.selected < box->count() ? spec.selected : -1);
                if (spec.editable && !spec.text.isEmpty() && spec.selected < 0) box->setEditText(spec.text);
                // A typed text that names no entry changes nothing; the entry that stands is shown again
                // rather than leave a text on screen that the controller never got.
                if (QLineEdit* typed = box->lineEdit()) {
                    QObject::connect(typed, &QLineEdit::editingFinished, box, [box] {
                        // With entries 10 and 20 and 20 current, typing 15 finds nothing and 20 is
                        // put back. When no entry is current there is nothing to restore, so the
                        // typed text stays.
                        if (box->findText(box->currentText()) < 0 && box->currentIndex() >= 0)
                            box->setEditText(box->itemText(box->currentIndex()));
                    });
                }
                const QString onChange = spec.onChange;
                // activated: the operator's choice only, never a selection made by the program.
                if (!onChange.isEmpty())
                    QObject::connect(box, &QComboBox::activated, box,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return box;
            }
            case ControlKind::SpinEdit: {
                auto* spin = new QSpinBox(parent);
                // The range has to precede the value, because setValue clamps to whatever range is
                // in force: with 0 to 500, a text of "250" set first would end at QSpinBox's
                // default maximum of 99.
                spin->setRange(spec.minValue, spec.maxValue);
                bool numeric = false;
                const int value = spec.text.toInt(&numeric);
                // Text that is empty, not a number or too large for an int starts the box at its
                // minimum; a number outside the range is clamped to the nearer end.
                spin->setValue(numeric ? value : spec.minValue);
                spin->setAlignment(ToQt(spec.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                if (spec.maxDigits > 0) {
                    // The limit counts characters in the edit, so a minus sign uses up one of the
                    // digits.
                    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setMaxLength(spec.maxDigits);
                }
                // valueChanged reports values set by the program too, and by default fires while a
                // number is still being typed, so the handler can see intermediate values: typing
                // 120 may report 1, then 12, then 120.
                const QString onChange = spec.onChange;
                if (!onChange.isEmpty())
                    QObject::connect(spin, &QSpinBox::valueChanged, spin,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return spin;
            }
            case ControlKind::CheckBox: {
                auto* check = new QCheckBox(spec.text, parent);
                // toggled, connected below, reacts to setChecked as well as to the mouse, so later
                // changes by the program also run onClick.
                check->setChecked(spec.checked);
                const QString onClick = spec.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(check, &QCheckBox::toggled, check,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return check;
            }
            case ControlKind::RadioGroup: {
                auto* group = new RadioGroup(parent);
                group->setTitle(spec.text);
                group->SetColumns(spec.columns);
                group->SetItems(spec.items);
                // The selection is an index into the items, so they are put in first.
                group->Select(spec.selected);
                const QString onClick = spec.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(group, &RadioGroup::itemChosen, group,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return group;
            }
            case ControlKind::Button: {
                auto* button = new QPushButton(spec.text, parent);
                // Enter in a dialog's edit belongs to that edit's handler, never to a default button.
                button->setAutoDefault(false);
                button->setDefault(false);
                const QString onClick = spec.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(button, &QPushButton::clicked, button,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return button;
            }
            case ControlKind::StringGrid: {
                auto* grid = new StringGrid(parent);
                grid->Configure(spec.cols, spec.rows, spec.fixedCols, spec.fixedRows, spec.colWidth,
                                spec.rowHeight);
                const QString onClick = spec.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(grid, &StringGrid::cellChosen, grid,
                                     [&host, onClick, event](int col, int row) {
                                         // The captured event is const inside the lambda, so each
                                         // click fills in its own copy and starts from the same
                                         // sender and tag.
                                         ControlEvent cell = event;
                                         cell.col = col;
                                         cell.row = row;
                                         host.Fire(onClick, cell);
                                     });
                return grid;
            }
            case ControlKind::Image:
                return new ImageBox(parent);
            case ControlKind::BarGauge: {
                auto* gauge = new BarGauge(parent);
                gauge->SetMaximum(spec.maxValue);
                gauge->SetBarColour(ToQColor(spec.barColour.value_or(colour::kNavy), gauge->palette()));
                gauge->SetBorder(spec.border);
                return gauge;
            }
            case ControlKind::Lamp:
                return new Lamp(spec.shape, parent);
        }
        // Reached only by a kind that no case handles. Build uses the result without a null check,
        // so Create must return a widget on every path. Leaving out a default label lets the
        // compiler warn when a new kind has no case.
        return new QWidget(parent);
    }

    FormHost& host_;
};

}  // namespace

bool BuildForm(FormHost& host, const std::vector<ControlSpec>& table) {
    Builder builder(host);
    bool ok = true;
    for (const ControlSpec& spec : table)
        ok = builder.Build(spec) && ok;
    return ok;
}

}  // namespace krv
