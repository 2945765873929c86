// What the operator types into the pattern editor, turned into table values: set values in tenths
// (typed with one decimal place) and whole numbers (execution counts, file tokens).
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace krv::prog {

// A whole decimal number with an optional sign that fits a signed 32-bit integer; nothing else.
std::optional<int> ParseWholeNumber(QStringView text);

struct SetValueEntry {
    enum class Kind {
        Ok,               // value and shown hold the entry
        Void,             // a character other than digits, points and a leading minus: ignored silently
        ConversionError,  // the digits do not make a whole number: the toolkit's error names badToken
    };
    Kind kind = Kind::Void;
    int value = 0;     // tenths
    QString shown;     // the text the cell shows
    QString badToken;  // for ConversionError
};

// The set value takes the characters before the first point and exactly one tenths digit: the one right
// behind that point, or 0. Further decimals are cut, not rounded: "-1.25" is -12, shown "-1.2"; "25" is
// 250, shown "25.0"; "" is 0, shown ".0".
SetValueEntry ParseSetValueEntry(const QString& text);

}  // namespace krv::prog
