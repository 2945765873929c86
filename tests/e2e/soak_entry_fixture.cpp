/*
 * Feeds text and key events straight to a form's widgets and copies the write queue into a
 * comparable value, so a test can take a view before and after an input.
 */
#include "soak_entry_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace krv::test {

QString PasteInto(FormHost& form, const QString& edit, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(form.Find(edit));
    if (!line) return QString();
    line->clear();
    // insert() runs the edit's validator, which setText() would bypass.
    line->insert(text);
    return line->text();
}

void PressEnterOn(FormHost& form, const QString& name) {
    QWidget* w = form.Find(name);
    if (!w) return;
    // sendEvent delivers before it returns, so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &release);
}

void TypeKey(FormHost& form, const QString& name, QChar c) {
    QWidget* w = form.Find(name);
    if (!w) return;
    // Qt's letter key codes are the capitals: 'a' goes out as Key_A (0x41) with the text "a".
    QKeyEvent press(QEvent::KeyPress, static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier,
                    QString(c));
    QCoreApplication::sendEvent(w, &press);
}

SlotView ViewOf(const WriteQueue& queue) {
    SlotView view;
    view.pending = queue.Pending();
    for (const WriteRequest& r : queue.Requests())
        view.requests.push_back({r.kind, r.reg, r.words});
    return view;
}

void ArmSlot(WriteQueue& queue) {
    queue.Clear();
}

QString Huge(QChar c) {
    return QString(10000, c);
}

QString Binary() {
    // The NUL is appended separately because fromUtf8 stops at one; the result is 7 characters,
    // with U+00FF from C3 BF.
    return QString::fromUtf8("\x01\x02\x7f\xc3\xbf\xef\xbf\xbd") + QChar(u'\0') + QStringLiteral("7");
}

}  // namespace krv::test
