// Event handlers of a form, bound by the handler names of the form's definition ("RUN1Click",
// "RangeHi1KeyPress", "StartBtClick"). The form builder connects each control's event to the name its
// table gives; the modules that implement the behaviour bind the names. An event whose name is not
// bound does nothing.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace krv {

struct ControlEvent {
    QString sender;  // control name as designed
    int tag = 0;     // the control's Tag
    int key = 0;     // key press: the character code (13 = Enter); 0 otherwise
    int col = -1;    // grid events: the chosen cell
    int row = -1;
};

class FormEvents {
public:
    using Handler = std::function<void(const ControlEvent&)>;

    void Bind(const QString& handlerName, Handler handler) {
        handlers_.insert(handlerName, std::move(handler));
    }
    bool IsBound(const QString& handlerName) const { return handlers_.contains(handlerName); }
    void Fire(const QString& handlerName, const ControlEvent& event) const {
        const auto it = handlers_.constFind(handlerName);
        if (it != handlers_.constEnd() && *it) (*it)(event);
    }

private:
    QHash<QString, Handler> handlers_;
};

}  // namespace krv
