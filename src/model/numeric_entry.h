// The one conversion from a number the operator typed into a register word.
#pragma once

#include <QString>

namespace krv {

// Returned for an entry that must not be written. Compared as an int: its 16-bit form, 55537, is an
// ordinary result (for instance "-999.9" in a field with one decimal place).
constexpr int kRejectEntry = -9999;

// text: the whole content of the field; decimals: the field's decimal places (0, 1 or 2).
// Outside password mode the result is the entry in units of 10^-decimals as a 16-bit two's-complement
// word (0..65535); an entry that does not fit a signed 16-bit word is rejected rather than wrapped.
// In password mode (the unlock and change-password entries, which carry level and code in one number)
// a minus sign is ignored and the value is returned whole.
// conversionFailed (may be null) is set when no digit is left to convert: the caller then shows
// InvalidIntegerMessage(text) through OperatorPrompts and stops.
int ParseNumericEntry(const QString& text, int decimals, bool passwordMode, bool* conversionFailed = nullptr);

// "'<text>' is not a valid integer value."
QString InvalidIntegerMessage(const QString& text);

}  // namespace krv
