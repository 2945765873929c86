// Reads the controller's fixed codes from an INI file (krvsim-defaults.ini beside the program):
//   [controller] UnlockCode, RestoreCode, ClearAdjustCode, PasswordResetCode   (decimal or 0x hex)
//   [passwords]  Level1 .. Level8 (codes 0..9999), Grant1 .. Grant8 (access level 0..4 it grants)
// Keys that are missing leave the codes as they were; ';' and '#' start comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "options.h"

namespace krvsim {

// false with a reason when the file cannot be read or holds a value that is not a number in range.
bool LoadCodeFile(const std::string& path, Codes& codes, std::string* error);

// Decimal or 0x hexadecimal, with an optional sign; nullopt for anything else.
std::optional<long long> ParseNumber(std::string_view text);

}  // namespace krvsim
