#include "ui/forms/entry_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace krv {

EntryGuard::EntryGuard(QLineEdit* edit) : QObject(edit), edit_(edit), held_(edit->text()) {
    setObjectName(QStringLiteral("EntryGuard"));
}

EntryGuard* EntryGuard::Attach(QLineEdit* edit) {
    if (EntryGuard* existing = Of(edit)) return existing;
    auto* guard = new EntryGuard(edit);
    edit->installEventFilter(guard);
    return guard;
}

EntryGuard* EntryGuard::Of(const QLineEdit* edit) {
    return edit ? edit->findChild<EntryGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool EntryGuard::Typing() const {
    // The field's own window decides: with another window in front for a moment it has lost the keyboard
    // only with its window, and the entry is still going on.
    return edit_->window()->focusWidget() == edit_ && edit_->isModified();
}

void EntryGuard::Offer(const QString& text) {
    held_ = text;
    if (Typing()) return;
    if (edit_->text() != text) edit_->setText(text);
    edit_->setModified(false);
}

void EntryGuard::Restore() {
    edit_->setText(held_);  // also clears the modified flag
    edit_->setModified(false);
}

void EntryGuard::Entered() {
    edit_->setModified(false);
}

bool EntryGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && edit_->isModified()) {
                Restore();
                edit_->selectAll();
                return true;  // taken: a dialog would otherwise close on it
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A pop-up or another window taking the focus for a moment does not end the edit; nor does
            // a click on a button, which may be the one that takes the typed value (the focus has left,
            // so the next value the program sets is shown).
            const bool passing = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
            const bool toButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr &&
                                  QApplication::focusWidget()->window() == edit_->window();
            if (!passing && !toButton && edit_->isModified()) Restore();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace krv
