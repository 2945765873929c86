/*
 * Lays the pattern tables out as one flat run of upload words. Source maps a position to its table
 * cell, and both the words sent and the range check go through it, so they see the same values in
 * the same order. UploadWord keeps only the low 16 bits, so EditorRangeError has to look at the
 * full ints.
 */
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
    // Position 45 gives k = 21, so pattern 1, step (21 % 16) / 2 = 2, and as k is odd, its time.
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
    // A set value of -10 goes out as 0xFFF6.
    return static_cast<uint16_t>(src.value & 0xFFFF);
}

std::array<uint16_t, 152> TakeUploadWords(const PatternState& patterns) {
    // Ties the fixed array size to the loop bound below, which would otherwise write past the end
    // if the upload grew.
    static_assert(reg::kUploadWords == 152);
    std::array<uint16_t, 152> words{};
    for (int pos = 0; pos < reg::kUploadWords; ++pos)
        words[static_cast<std::size_t>(pos)] = UploadWord(patterns, pos);
    return words;
}

CellRange EditorRangeError(const PatternState& patterns) {
    for (int pos = 0; pos < reg::kUploadWords; ++pos) {
        const WordSource src = Source(patterns, pos);
        // Starts as a failure for this position and is returned only if the value is outside it;
        // lo stays 0 except for set values.
        CellRange range{.ok = false, .pos = pos};
        if (pos < 8) {
            range.hi = 7;
        } else if (pos < 16) {
            range.hi = 99;
        } else if (pos < 24) {
            range.hi = 9;
        } else if (src.isSetValue) {
            range.lo = -32768;
            range.hi = 32767;
            range.setValue = true;
        } else {
            range.hi = 15 * 60 + 59;  // the editor's last hour and minute
            range.time = true;
        }
        if (src.value < range.lo || src.value > range.hi) return range;
    }
    return {};
}

}  // namespace krv
