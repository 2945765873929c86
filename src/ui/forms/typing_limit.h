// The most characters the operator may type into an edit. Unlike QLineEdit's own maximum length it
// never cuts a text the program sets: "-200.0" stays whole in a five-character field, and the operator
// may still delete from it.
#pragma once

#include <QValidator>

class QLineEdit;

namespace krv {

class TypingLimit : public QValidator {
    Q_OBJECT
public:
    TypingLimit(int maxLength, QLineEdit* edit);

    State validate(QString& input, int& pos) const override;
    int MaxLength() const { return maxLength_; }

private:
    int maxLength_;
    int lastLength_ = 0;  // length of the text as it stands, however it got there
};

}  // namespace krv
