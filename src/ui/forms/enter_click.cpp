#include "ui/forms/enter_click.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace krv {

EnterClick::EnterClick(QAbstractButton* button) : QObject(button) {}

void EnterClick::Attach(QAbstractButton* button) {
    button->installEventFilter(new EnterClick(button));
}

bool EnterClick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // A held key does not press the button again and again; Ctrl+Enter and the like are not a click.
    if (!button || !enter || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button->isEnabled() ||
        !button->hasFocus())
        return false;
    button->click();
    return true;
}

}  // namespace krv
