#include "ui/forms/event_relay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/forms/entry_guard.h"
#include "ui/forms/form_host.h"

namespace krv {

EventRelay::EventRelay(const FormHost& host, const QString& sender, int tag, QString onKeyPress,
                       QString onDblClick, QObject* parent)
    : QObject(parent), host_(host), onKeyPress_(std::move(onKeyPress)), onDblClick_(std::move(onDblClick)) {
    base_.sender = sender;
    base_.tag = tag;
}

int EventRelay::CharacterCode(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty()) return 0;  // arrows, function keys, modifiers alone
    return text.at(0).unicode();
}

bool EventRelay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !onKeyPress_.isEmpty()) {
        const int code = CharacterCode(*static_cast<QKeyEvent*>(event));
        if (code != 0) {
            // Enter hands the typed text on: from now on the value the program sets is shown again.
            if (code == 13) {
                if (EntryGuard* guard = EntryGuard::Of(qobject_cast<QLineEdit*>(watched))) guard->Entered();
            }
            ControlEvent e = base_;
            e.key = code;
            host_.Fire(onKeyPress_, e);
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && !onDblClick_.isEmpty()) {
        host_.Fire(onDblClick_, base_);
        // Taken here: a label would pass it on to its panel, whose own double click is the same handler.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace krv
