// Every text of the backup, restore and compare functions and their window, in one table (Chinese, with
// the English in the translation).
#pragma once

#include <QString>

namespace krv::backup {

// The text of a key, translated; an unknown key is an empty text.
QString Text(const char* key);

}  // namespace krv::backup
