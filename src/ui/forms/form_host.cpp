/*
 * Creates the top-level widget that a FormSpec asks for and keeps the table that finds controls by
 * name. Showing and closing the widget become Fire calls, which look up the handler name at that
 * moment, so handlers can be bound after construction. Register files each control under its
 * lower-case name, and Find and Control read that table. Widgets are held through QPointer, so one
 * deleted elsewhere reads as null.
 */
#include "ui/forms/form_host.h"

#include <QDebug>

#include "ui/forms/design_look.h"
#include "ui/forms/form_access.h"
#include "ui/forms/form_window.h"
#include "ui/forms/widget_fields.h"

namespace krv {

FormHost::FormHost(const FormSpec& design, QWidget* parent) : spec_(design) {
    ControlEvent formEvent;
    formEvent.sender = spec_.name;
    if (spec_.kind == FormKind::Window) {
        auto* window = new FormWindow(parent);
        // The callbacks hold this and a copy of formEvent, so they must not run after the host is
        // gone; the destructor clears them before it deletes the widget.
        window->onFirstShow = [this, formEvent] { Fire(spec_.onShow, formEvent); };
        window->onClose = [this, formEvent] { Fire(spec_.onClose, formEvent); };
        root_ = window;
    } else {
        auto* dialog = new FormDialog(parent);
        dialog->setModal(false);
        dialog->onShow = [this, formEvent] {
            Fire(spec_.onShow, formEvent);
            NameControls(*this);  // the dialog has just set its texts
        };
        dialog->onClose = [this, formEvent] { Fire(spec_.onClose, formEvent); };
        root_ = dialog;
    }
    root_->setObjectName(spec_.name);
    root_->setWindowTitle(spec_.caption);
    root_->setFont(DesignFont());
    QPalette palette = root_->palette();
    palette.setColor(QPalette::Window, ToQColor(spec_.background.value_or(colour::kButtonFace), palette));
    root_->setPalette(palette);
    root_->setAutoFillBackground(true);
    if (spec_.alwaysOnTop) root_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    root_->resize(spec_.clientWidth, spec_.clientHeight);
    // The canvas does not follow the window's size and has to be given its own.
    if (auto* window = qobject_cast<FormWindow*>(root_.data()))
        window->SetFormSize(QSize(spec_.clientWidth, spec_.clientHeight));

    // The form goes into the same table as its controls, so ScaleForm meets it in Names() and
    // tells it apart by ControlKind::Form.
    FormControl self;
    self.widget = root_;
    self.kind = ControlKind::Form;
    self.name = spec_.name;
    self.designed = QRect(0, 0, spec_.clientWidth, spec_.clientHeight);
    Register(self);
    fields_ = std::make_unique<WidgetFields>(*this);
}

FormHost::~FormHost() {
    // Null when the main window has already deleted this dialog as its child.
    if (!root_) return;
    // The handlers may belong to objects that are gone by now.
    if (auto* window = qobject_cast<FormWindow*>(root_.data())) {
        window->onFirstShow = nullptr;
        window->onClose = nullptr;
    } else if (auto* dialog = qobject_cast<FormDialog*>(root_.data())) {
        dialog->onShow = nullptr;
        dialog->onClose = nullptr;
    }
    delete root_.data();
}

bool FormHost::Register(const FormControl& control) {
    // "RangeHi1" and "RANGEHI1" share the key "rangehi1": the first one registered stays. An empty
    // name is refused with the same warning.
    const QString key = control.name.toLower();
    if (key.isEmpty() || controls_.contains(key)) {
        qWarning("Form %s: a second control named \"%s\" is ignored", qUtf8Printable(spec_.name),
                 qUtf8Printable(control.name));
        return false;
    }
    controls_.insert(key, control);
    byExactName_.clear();  // the table may have moved its entries
    order_ << control.name;
    return true;
}

QWidget* FormHost::Canvas() const {
    if (auto* window = qobject_cast<FormWindow*>(root_.data())) return window->Canvas();
    return root_;
}

QWidget* FormHost::Find(const QString& name) const {
    const auto it = controls_.constFind(name.toLower());
    return it == controls_.constEnd() ? nullptr : it->widget.data();
}

const FormControl* FormHost::Control(const QString& name) const {
    // The link and the decoders ask for the same few names at every reply: each spelling is looked up
    // once, without lower-casing it again.
    const FormControl* control = byExactName_.value(name);
    // Misses are not remembered, so a name asked for too early is still found once it is
    // registered.
    if (!control) {
        const auto it = controls_.constFind(name.toLower());
        if (it == controls_.constEnd()) return nullptr;
        control = &*it;
        byExactName_.insert(name, control);
    }
    // The entry outlives its widget; once the widget is deleted the control counts as absent. The
    // returned pointer holds only until the next Register.
    return control->widget ? control : nullptr;
}

QStringList FormHost::Names() const {
    return order_;
}

WindowFields& FormHost::Fields() {
    return *fields_;
}

void FormHost::WarnUnknown(const QString& name, const char* operation) const {
    // The operation is not part of the key, so a second kind of access to the same unknown name
    // stays silent.
    const QString key = name.toLower();
    if (warned_.contains(key)) return;
    warned_.insert(key);
    qWarning("Form %s has no control \"%s\" (%s ignored)", qUtf8Printable(spec_.name), qUtf8Printable(name),
             operation);
}

}  // namespace krv
