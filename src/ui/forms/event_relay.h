// Passes a control's key presses and double clicks to the form's handlers by name. A key press is
// reported with its character code (13 for Enter) before the control acts on it, and the character is
// then typed as usual.
#pragma once

#include <QObject>
#include <QString>

#include "ui/forms/form_events.h"

class QKeyEvent;

namespace krv {

class FormHost;

class EventRelay : public QObject {
    Q_OBJECT
public:
    EventRelay(const FormHost& host, const QString& sender, int tag, QString onKeyPress, QString onDblClick,
               QObject* parent);

    // The character code of a key event as the handlers expect it; 0 when the key types nothing.
    static int CharacterCode(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const FormHost& host_;
    ControlEvent base_;
    QString onKeyPress_;
    QString onDblClick_;
};

}  // namespace krv
