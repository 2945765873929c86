// Message boxes, confirmations and file choices, behind a seam so that tests never block on them.
#pragma once

#include <QString>

namespace krv {

class OperatorPrompts {
public:
    virtual ~OperatorPrompts() = default;

    // A message with an OK button.
    virtual void Message(const QString& text, const QString& caption) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool Confirm(const QString& text, const QString& caption) = 0;
    // File choices; an empty result means the operator cancelled. filter is in the toolkit's form,
    // e.g. "Text files (*.txt)".
    virtual QString OpenFileName(const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString SaveFileName(const QString& filter, const QString& defaultSuffix) = 0;
};

}  // namespace krv
