// The pattern set as the controller's upload words: 152 single-register writes to 0x4668..0x46FF.
// Positions 0..23 are the last steps, execution counts and links (8 each); from 24 on each pattern
// takes 16 words, set value and time of each step alternating.
#pragma once

#include <cstdint>

#include "model/AppState.h"

namespace krv {

uint16_t UploadRegister(int pos);
// The word of position pos (0..151), taken from the tables now; a set value goes as its 16-bit two's
// complement. Values that do not fit a word are refused before an upload starts (see UploadRangeError).
uint16_t UploadWord(const PatternState& patterns, int pos);

struct CellRange {
    bool ok = true;
    int pos = -1;  // first upload position whose value does not fit, -1 when all fit
};
// First value of the pattern set that cannot go out as one word: a set value outside -32768..32767, or
// a last step, execution count, link or time outside 0..65535.
CellRange UploadRangeError(const PatternState& patterns);

}  // namespace krv
