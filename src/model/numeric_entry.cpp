#include "model/numeric_entry.h"

#include <cstdint>
#include <limits>

namespace krv {

namespace {

constexpr int64_t kWordMin = -32768;
constexpr int64_t kWordMax = 32767;

// Reads a string of decimal digits; false when it is empty or exceeds the range of an int.
bool DigitsToInt(const QString& digits, int64_t* value) {
    if (digits.isEmpty()) return false;
    int64_t v = 0;
    for (const QChar ch : digits) {
        v = v * 10 + (ch.unicode() - u'0');
        if (v > std::numeric_limits<int32_t>::max()) return false;
    }
    *value = v;
    return true;
}

}  // namespace

int ParseNumericEntry(const QString& text, int decimals, bool passwordMode, bool* conversionFailed) {
    if (conversionFailed) *conversionFailed = false;
    if (text.isEmpty()) return kRejectEntry;

    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && text[pos] == u'-') {
        negative = true;
        ++pos;
    }
    if (pos >= text.size()) return kRejectEntry;

    QString digits;
    bool pointSeen = false;
    int fractionDigits = 0;
    bool rejected = false;
    for (; pos < text.size(); ++pos) {
        const QChar ch = text[pos];
        if (ch >= u'0' && ch <= u'9') {
            digits += ch;
            if (pointSeen) ++fractionDigits;
        } else if (ch == u'.') {
            pointSeen = true;  // a second point changes nothing
        } else {
            rejected = true;
        }
    }
    // A stray character makes the whole entry unusable; there is nothing to tell the operator
    // beyond the field keeping its text.
    if (rejected) return kRejectEntry;

    // Extra fraction digits are cut off, not rounded: the controller holds fixed decimal places.
    if (fractionDigits > decimals)
        digits.chop(fractionDigits - decimals);
    else
        digits += QString(decimals - fractionDigits, u'0');

    int64_t value = 0;
    if (!DigitsToInt(digits, &value)) {
        if (conversionFailed) *conversionFailed = true;
        return kRejectEntry;
    }

    if (passwordMode) return static_cast<int>(value);

    const int64_t signedValue = negative ? -value : value;
    if (signedValue < kWordMin || signedValue > kWordMax) return kRejectEntry;
    return static_cast<int>(static_cast<uint16_t>(signedValue));
}

QString InvalidIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

}  // namespace krv
