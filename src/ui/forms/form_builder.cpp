#include "ui/forms/form_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/forms/bar_gauge.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/design_look.h"
#include "ui/forms/design_style.h"
#include "ui/forms/enter_click.h"
#include "ui/forms/entry_guard.h"
#include "ui/forms/event_relay.h"
#include "ui/forms/image_box.h"
#include "ui/forms/lamp.h"
#include "ui/forms/radio_group.h"
#include "ui/forms/string_grid.h"
#include "ui/forms/text_fit.h"
#include "ui/forms/typing_limit.h"
#include "ui/forms/widget_fields.h"

namespace krv {

namespace {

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

class Builder {
public:
    explicit Builder(FormHost& host) : host_(host) {}

    bool Build(const ControlSpec& design) {
        bool ok = true;
        QWidget* parent = host_.Canvas();
        if (!design.parent.isEmpty()) {
            parent = host_.Find(design.parent);
            if (!parent) {
                qWarning("Form %s: control \"%s\" names an unknown container \"%s\"; placed on the form",
                         qUtf8Printable(host_.Name()), qUtf8Printable(design.name),
                         qUtf8Printable(design.parent));
                parent = host_.Canvas();
                ok = false;
            }
        }
        if (host_.Control(design.name)) {
            qWarning("Form %s: a second control named \"%s\" is not built", qUtf8Printable(host_.Name()),
                     qUtf8Printable(design.name));
            return false;
        }
        QWidget* widget = Create(design, parent);
        widget->setObjectName(design.name);
        const double fontSize = design.fontSize > 0 ? design.fontSize : kDesignPointSize;
        widget->setFont(DesignFont(fontSize, design.bold, design.italic));
        if (design.w > 0 && design.h > 0) {
            widget->setGeometry(design.x, design.y, design.w, design.h);
        } else {
            // A label without a designed width takes the width of whatever text it is given.
            if (design.kind == ControlKind::Label && design.w <= 0) widget->setProperty("krvAutoSize", true);
            widget->adjustSize();
            widget->setGeometry(design.x, design.y, design.w > 0 ? design.w : widget->width(),
                                design.h > 0 ? design.h : widget->height());
        }

        FormControl control;
        control.widget = widget;
        control.kind = design.kind;
        control.name = design.name;
        control.tag = design.tag;
        control.designed = widget->geometry();
        control.fontSize = fontSize;
        host_.Register(control);

        if (design.background) WidgetFields::ApplyBackground(control, *design.background);
        if (design.textColour) WidgetFields::ApplyTextColour(control, *design.textColour);
        widget->setEnabled(design.enabled);
        Relay(design, widget);
        // Set explicitly, so that a control keeps its own flag whatever its container does.
        widget->setVisible(design.visible);
        return ok;
    }

private:
    ControlEvent EventOf(const ControlSpec& design) const {
        ControlEvent event;
        event.sender = design.name;
        event.tag = design.tag;
        return event;
    }

    // Key presses and double clicks reach the handlers through an event filter.
    void Relay(const ControlSpec& design, QWidget* widget) {
        const bool panel = design.kind == ControlKind::ClickPanel || design.kind == ControlKind::Panel;
        const QString dblClick = panel ? QString() : design.onDblClick;  // panels report their own
        if (design.onKeyPress.isEmpty() && dblClick.isEmpty()) return;
        auto* relay = new EventRelay(host_, design.name, design.tag, design.onKeyPress, dblClick, widget);
        widget->installEventFilter(relay);
        // Spin edits and typing drop-downs have their own line edit that may hold the keyboard focus.
        if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit())
            box->lineEdit()->installEventFilter(relay);
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            if (auto* edit = spin->findChild<QLineEdit*>()) edit->installEventFilter(relay);
        }
    }

    QWidget* Create(const ControlSpec& design, QWidget* parent) {
        const FormHost& host = host_;
        const ControlEvent event = EventOf(design);
        switch (design.kind) {
            case ControlKind::Form:
            case ControlKind::Label: {
                auto* label = new QLabel(design.text, parent);
                label->setAlignment(ToQt(design.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                return label;
            }
            case ControlKind::ClickPanel:
            case ControlKind::Panel: {
                auto* panel = new ClickPanel(parent);
                panel->SetCaption(design.text);
                panel->SetBevel(design.bevel);
                panel->SetAlignment(ToQt(design.align.value_or(TextAlign::Center)));
                const QString onClick = design.onClick;
                const QString onDblClick = design.onDblClick;
                panel->SetClickable(!onClick.isEmpty());
                if (!onClick.isEmpty())
                    QObject::connect(panel, &ClickPanel::clicked, panel,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                if (!onDblClick.isEmpty())
                    QObject::connect(panel, &ClickPanel::doubleClicked, panel,
                                     [&host, onDblClick, event] { host.Fire(onDblClick, event); });
                return panel;
            }
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(design.text, parent);
                box->setFlat(false);
                return box;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(parent);
                edit->setText(design.text);
                EntryGuard::Attach(edit);
                edit->setFrame(design.border);
                edit->setReadOnly(design.readOnly);
                edit->setAlignment(ToQt(design.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                edit->setTextMargins(0, 0, 0, 0);
                edit->setStyle(DesignStyle::Shared());
                if (design.masked) edit->setEchoMode(QLineEdit::Password);
                if (design.maxLength > 0) edit->setValidator(new TypingLimit(design.maxLength, edit));
                const QString onChange = design.onChange;
                if (!onChange.isEmpty())
                    QObject::connect(edit, &QLineEdit::textChanged, edit,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return edit;
            }
            case ControlKind::DropDown: {
                auto* box = new QComboBox(parent);
                box->setEditable(design.editable);
                box->setInsertPolicy(QComboBox::NoInsert);
                box->setStyle(DesignStyle::Shared());
                box->addItems(design.items);
                box->setMaxVisibleItems(design.dropDownCount);
                box->setCurrentIndex(design.selected >= 0 && design.selected < box->count() ? design.selected
                                                                                            : -1);
                if (design.editable && !design.text.isEmpty() && design.selected < 0)
                    box->setEditText(design.text);
                // A typed text that names no entry changes nothing; the entry that stands is shown again
                // rather than leave a text on screen that the controller never got.
                if (QLineEdit* typed = box->lineEdit()) {
                    QObject::connect(typed, &QLineEdit::editingFinished, box, [box] {
                        if (box->findText(box->currentText()) < 0 && box->currentIndex() >= 0)
                            box->setEditText(box->itemText(box->currentIndex()));
                    });
                }
                const QString onChange = design.onChange;
                // activated: the operator's choice only, never a selection made by the program.
                if (!onChange.isEmpty())
                    QObject::connect(box, &QComboBox::activated, box,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return box;
            }
            case ControlKind::SpinEdit: {
                auto* spin = new QSpinBox(parent);
                spin->setRange(design.minValue, design.maxValue);
                bool numeric = false;
                const int value = design.text.toInt(&numeric);
                spin->setValue(numeric ? value : design.minValue);
                spin->setAlignment(ToQt(design.align.value_or(TextAlign::Left)) | Qt::AlignVCenter);
                if (design.maxDigits > 0) {
                    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setMaxLength(design.maxDigits);
                }
                const QString onChange = design.onChange;
                if (!onChange.isEmpty())
                    QObject::connect(spin, &QSpinBox::valueChanged, spin,
                                     [&host, onChange, event] { host.Fire(onChange, event); });
                return spin;
            }
            case ControlKind::CheckBox: {
                auto* check = new QCheckBox(design.text, parent);
                check->setChecked(design.checked);
                const QString onClick = design.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(check, &QCheckBox::toggled, check,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return check;
            }
            case ControlKind::RadioGroup: {
                auto* group = new RadioGroup(parent);
                group->setTitle(design.text);
                group->SetColumns(design.columns);
                group->SetItems(design.items);
                group->Select(design.selected);
                const QString onClick = design.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(group, &RadioGroup::itemChosen, group,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return group;
            }
            case ControlKind::Button: {
                auto* button = new QPushButton(design.text, parent);
                // Enter in a dialog's edit belongs to that edit's handler, never to a default button;
                // Enter on the button itself clicks it.
                button->setAutoDefault(false);
                button->setDefault(false);
                EnterClick::Attach(button);
                const QString onClick = design.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(button, &QPushButton::clicked, button,
                                     [&host, onClick, event] { host.Fire(onClick, event); });
                return button;
            }
            case ControlKind::StringGrid: {
                auto* grid = new StringGrid(parent);
                grid->Configure(design.cols, design.rows, design.fixedCols, design.fixedRows, design.colWidth,
                                design.rowHeight);
                const QString onClick = design.onClick;
                if (!onClick.isEmpty())
                    QObject::connect(grid, &StringGrid::cellChosen, grid,
                                     [&host, onClick, event](int col, int row) {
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
                gauge->SetMaximum(design.maxValue);
                gauge->SetBarColour(ToQColor(design.barColour.value_or(colour::kNavy), gauge->palette()));
                gauge->SetBorder(design.border);
                return gauge;
            }
            case ControlKind::Lamp:
                return new Lamp(design.shape, parent);
        }
        return new QWidget(parent);
    }

    FormHost& host_;
};

}  // namespace

bool BuildForm(FormHost& host, const std::vector<ControlSpec>& table) {
    Builder builder(host);
    bool ok = true;
    for (const ControlSpec& design : table)
        ok = builder.Build(design) && ok;
    FitTexts(host);
    return ok;
}

}  // namespace krv
