// The pattern set as the controller's upload words: 152 single-register writes to 0x4668..0x46FF.
// Positions 0..23 are the last steps, execution counts and links (8 each); from 24 on each pattern
// takes 16 words, set value and time of each step alternating.
#pragma once

#include <array>
#include <cstdint>

#include "model/app_state.h"

namespace krv {

uint16_t UploadRegister(int pos);
// The word of position pos (0..151), taken from the tables now; a set value goes as its 16-bit two's
// complement. Values that do not fit a word are refused before an upload starts (see UploadRangeError).
uint16_t UploadWord(const PatternState& patterns, int pos);

// All 152 words, taken now: what an upload sends.
std::array<uint16_t, 152> TakeUploadWords(const PatternState& patterns);

struct CellRange {
    bool ok = true;
    int pos = -1;  // first upload position whose value is out of range, -1 when all are in range
    int lo = 0;    // the range of that position: tenths for a set value, minutes for a time
    int hi = 0;
    bool setValue = false;
    bool time = false;
};
// First value of the pattern set, in upload order, that the editor would not accept: a last step
// outside 0..7, an execution count outside 0..99, a link outside 0..9, a time outside 0..959 minutes
// (15:59), a set value outside -32768..32767 tenths (one signed word). A set within these ranges is
// one the controller takes word for word.
CellRange EditorRangeError(const PatternState& patterns);

}  // namespace krv
