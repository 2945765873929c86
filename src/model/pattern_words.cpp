#include "model/pattern_words.h"

#include "model/register_map.h"

namespace krv {

namespace {

struct WordSource {
    int value;
    bool isSetValue;
};

WordSource Source(const PatternState& ps, int pos) {
    if (pos < 8) return {ps.ProgMaxStep[pos], false};
    if (pos < 16) return {ps.ProgExecCount[pos - 8], false};
    if (pos < 24) return {ps.ProgLink[pos - 16], false};
    const int k = pos - 24;
    const int p = k / 16;
    const int s = (k % 16) / 2;
    return k % 2 == 0 ? WordSource{ps.ProgSV[p][s], true} : WordSource{ps.ProgTime[p][s], false};
}

}  // namespace

uint16_t UploadRegister(int pos) {
    return static_cast<uint16_t>(reg::kUploadFirst + pos);
}

uint16_t UploadWord(const PatternState& patterns, int pos) {
    const WordSource src = Source(patterns, pos);
    return static_cast<uint16_t>(src.value & 0xFFFF);
}

CellRange UploadRangeError(const PatternState& patterns) {
    for (int pos = 0; pos < reg::kUploadWords; ++pos) {
        const WordSource src = Source(patterns, pos);
        const bool fits = src.isSetValue ? (src.value >= -32768 && src.value <= 32767)
                                         : (src.value >= 0 && src.value <= 65535);
        if (!fits) return {false, pos};
    }
    return {};
}

}  // namespace krv
