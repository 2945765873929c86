// Keeps an operator's typing in an entry from being overwritten by the program. While the entry has
// the focus and holds text the operator typed but has not entered, a value the program sets (a
// decoder's re-read) is held back and shown only when the edit ends: Enter hands the typed text to
// the entry's handler, Esc or leaving the entry shows the held value again.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace krv {

class EntryGuard : public QObject {
    Q_OBJECT
public:
    // Guards edit (and is deleted with it); the edit's text now is the first value held.
    static EntryGuard* Attach(QLineEdit* edit);
    static EntryGuard* Of(const QLineEdit* edit);

    // The program's value for the entry: shown now unless the operator is typing in it.
    void Offer(const QString& text);
    // Shows the program's last value again, whatever was typed.
    void Restore();
    // The typed text has been handed on: the next value the program sets is shown again.
    void Entered();

    const QString& Held() const { return held_; }
    bool Typing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EntryGuard(QLineEdit* edit);

    QLineEdit* edit_;
    QString held_;
};

}  // namespace krv
