// The status line at the foot of the main window, below the designed form: the last message told to
// the operator, with the time it was told, and on the right the lasting note on the link.
#pragma once

#include <QFrame>

#include "model/status_notes.h"

class QLabel;

namespace krv {

class StatusLine : public QFrame, public StatusNotes {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void Tell(const QString& text) override;
    void SetLinkNote(const QString& text) override;

    QString Message() const;   // as shown, time included; empty before the first message
    QString LinkNote() const;  // empty when there is none

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitLinkNote();

    QLabel* message_;
    QLabel* link_;
    QString note_;  // the link note whole; the label shows what fits of it
};

}  // namespace krv
