// Enter on a push button that has the focus clicks it, as Space does. The program's buttons are never
// default nor auto-default, so that Enter typed in an edit always belongs to that edit's handler; a
// QPushButton of that kind ignores Enter altogether, and the keyboard could press it with Space only.
#pragma once

#include <QObject>

class QAbstractButton;

namespace krv {

class EnterClick : public QObject {
public:
    // Watches the button's key presses (and is deleted with it).
    static void Attach(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterClick(QAbstractButton* button);
};

}  // namespace krv
