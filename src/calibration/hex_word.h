// The output-inversion word is shown and typed as four hexadecimal digits, most significant first.
#pragma once

#include <QString>
#include <cstdint>

namespace krv {

// The low 16 bits of value as four upper-case hexadecimal digits (0x00A5 gives "00A5").
QString FormatHex4(uint32_t value);

// The first four characters of text as hexadecimal digits, most significant first. A character that is
// not a hexadecimal digit, and a position past the end of the text, counts as 0, so "12" gives 0x1200
// and "00a5" gives 0x00A5.
uint16_t ParseHex4(const QString& text);

}  // namespace krv
