/*
 * Accepts a text that is within the limit or no longer than the one before the change: with a
 * limit of 5, a six-character text can be shortened but not lengthened.
 */
#include "ui/forms/typing_limit.h"

#include <QLineEdit>

namespace krv {

TypingLimit::TypingLimit(int maxLength, QLineEdit* edit) : QValidator(edit), maxLength_(maxLength) {
    lastLength_ = static_cast<int>(edit->text().size());
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { lastLength_ = static_cast<int>(text.size()); });
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
    const int length = static_cast<int>(input.size());
    if (length <= maxLength_ || length <= lastLength_) return Acceptable;
    return Invalid;
}

}  // namespace krv
