/*
 * Turns a register word into four hexadecimal digits and back; parsing has no failure result, so
 * the caller gets a word for whatever was typed.
 */
#include "calibration/hex_word.h"

namespace krv {

QString FormatHex4(uint32_t value) {
    // The width of 4 is only a minimum; the mask is what prevents a fifth digit.
    return QStringLiteral("%1").arg(value & 0xFFFFu, 4, 16, QLatin1Char('0')).toUpper();
}

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return 0;
}

}  // namespace

uint16_t ParseHex4(const QString& text) {
    uint16_t word = 0;
    // Four rounds whatever the length: "1g2" goes 0x1, 0x10, 0x102, 0x1020.
    for (int i = 0; i < 4; ++i) {
        const int digit = i < text.size() ? HexDigit(text.at(i)) : 0;
        word = static_cast<uint16_t>((word << 4) | digit);
    }
    return word;
}

}  // namespace krv
