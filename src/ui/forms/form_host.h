// A form: its top-level widget (a window or a modeless dialog), the registry of its controls by name
// (letter case ignored), its window fields and its event handlers. The form itself is registered under
// its own name, so SetVisible(formName, true) shows and raises it, false closes it, and SetText on it
// sets its caption.
#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "ui/forms/control_spec.h"
#include "ui/forms/form_events.h"

namespace krv {

class WidgetFields;

enum class FormKind {
    Window,  // the main window: FormShow on its first show, FormClose when the operator closes it
    Dialog,  // modeless dialog: FormShow each time it is shown, FormClose each time it is closed
};

struct FormSpec {
    QString name{};  // e.g. "MainProg", "SECRET"
    FormKind kind = FormKind::Dialog;
    int clientWidth = 400;  // designed client area at 96 dpi
    int clientHeight = 300;
    QString caption{};
    std::optional<Colour> background{};  // none: the desktop's button face
    bool alwaysOnTop = false;
    QString onShow{};   // handler names, e.g. "FormShow"
    QString onClose{};  // e.g. "FormClose"
};

// A registered control: the widget and what the fields need to know of it.
struct FormControl {
    QPointer<QWidget> widget;
    ControlKind kind = ControlKind::Label;
    QString name{};  // as designed
    int tag = 0;
    QRect designed;       // place within the parent at 96 dpi
    double fontSize = 8;  // designed points
};

class FormHost {
public:
    // parent: the main window for dialogs (they stay in front of it), nothing for the main window.
    explicit FormHost(const FormSpec& design, QWidget* parent = nullptr);
    ~FormHost();
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;

    QWidget* Root() const { return root_; }
    // Where the form's own controls are placed: the main window's scrolled canvas, a dialog itself.
    QWidget* Canvas() const;
    const FormSpec& Spec() const { return spec_; }
    const QString& Name() const { return spec_.name; }

    // Registers a control; false (and a warning) when the name is taken already.
    bool Register(const FormControl& control);
    QWidget* Find(const QString& name) const;
    const FormControl* Control(const QString& name) const;
    QStringList Names() const;  // as designed, in order of registration

    WindowFields& Fields();
    FormEvents& Events() { return events_; }
    void Fire(const QString& handlerName, const ControlEvent& event) const {
        events_.Fire(handlerName, event);
    }

    // A name no control has: told once per name, then ignored.
    void WarnUnknown(const QString& name, const char* operation) const;

private:
    FormSpec spec_;
    QPointer<QWidget> root_;                // a dialog is deleted with the main window it belongs to
    QHash<QString, FormControl> controls_;  // key: lower-case name
    mutable QHash<QString, const FormControl*> byExactName_;  // names as asked for, into controls_
    QStringList order_{};
    FormEvents events_;
    std::unique_ptr<WidgetFields> fields_;
    mutable QSet<QString> warned_;
};

}  // namespace krv
