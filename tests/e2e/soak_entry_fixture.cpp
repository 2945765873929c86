#include "soak_entry_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace krv::test {

QString PasteInto(FormHost& form, const QString& edit, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(form.Find(edit));
    if (!line) return QString();
    line->clear();
    line->insert(text);
    return line->text();
}

void PressEnterOn(FormHost& form, const QString& name) {
    QWidget* w = form.Find(name);
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &release);
}

void TypeKey(FormHost& form, const QString& name, QChar c) {
    QWidget* w = form.Find(name);
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier,
                    QString(c));
    QCoreApplication::sendEvent(w, &press);
}

SlotView ViewOf(const WriteSlot& s) {
    return {s.bWritePending,  s.iWriteAddr, s.iWriteValue,   s.iPreWriteAddr,
            s.iPreWriteValue, s.bPreWrite,  s.bPasswordWrite};
}

void ArmSlot(WriteSlot& s) {
    s.bWritePending = false;
    s.iWriteAddr = 0xBEEF;
    s.iWriteValue = 0x1234;
    s.iPreWriteAddr = 0xFEED;
    s.iPreWriteValue = 0x4321;
    s.bPreWrite = false;
    s.bPasswordWrite = false;
}

QString Huge(QChar c) {
    return QString(10000, c);
}

QString Binary() {
    return QString::fromUtf8("\x01\x02\x7f\xc3\xbf\xef\xbf\xbd") + QChar(u'\0') + QStringLiteral("7");
}

}  // namespace krv::test
