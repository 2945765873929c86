#include "patterns/cell_entry.h"

#include <limits>

namespace krv::prog {

std::optional<int> ParseWholeNumber(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    long long magnitude = 0;
    const long long limit =
        negative ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

SetValueEntry ParseSetValueEntry(const QString& text) {
    SetValueEntry out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                             (c == QLatin1Char('-') && i == 0);
        if (!allowed) return out;  // Void
    }

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString number;
    if (point < 0) {
        number = text + QLatin1Char('0');
        out.shown = text + QStringLiteral(".0");
    } else if (point == text.size() - 1) {
        number = text.left(point) + QLatin1Char('0');
        out.shown = text + QLatin1Char('0');
    } else {
        number = text.left(point) + text[point + 1];
        out.shown = text.left(point + 2);
    }

    const std::optional<int> value = ParseWholeNumber(number);
    if (!value) {
        out.kind = SetValueEntry::Kind::ConversionError;
        out.badToken = number;
        out.shown.clear();
        return out;
    }
    out.kind = SetValueEntry::Kind::Ok;
    out.value = *value;
    return out;
}

}  // namespace krv::prog
