// Every text of the recorder and the trend window, in one table.
#pragma once

#include <QString>

namespace krv {

// The text of a key; an unknown key is an empty text.
QString RecordText(const char* key);

}  // namespace krv
