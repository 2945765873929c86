// The operator prompts on the desktop: message boxes with the given caption, OK or OK and Cancel, and
// the toolkit's file dialogs. Each waits for the operator (a nested event loop), as a message box does.
#pragma once

#include <QPointer>
#include <QWidget>

#include "model/operator_prompts.h"

namespace krv {

class QtPrompts : public OperatorPrompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const QString& text, const QString& caption) override;
    bool Confirm(const QString& text, const QString& caption) override;
    QString OpenFileName(const QString& filter, const QString& defaultSuffix) override;
    QString SaveFileName(const QString& filter, const QString& defaultSuffix) override;

private:
    QString ChooseFile(bool save, const QString& filter, const QString& defaultSuffix);

    QPointer<QWidget> parent_;
};

}  // namespace krv
