// Program pattern sets for the tests that read, write and save them.
#pragma once

#include "model/app_state.h"

namespace krv::test {

// A set of distinct words, unlike krvsim's factory set and unlike one made with another seed: every
// value from the seed, pattern and step.
inline PatternState MadeSet(int seed) {
    PatternState ps;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = (p + seed) % 8;
        ps.ProgExecCount[p] = (10 * seed + p) % 100;
        ps.ProgLink[p] = (p + seed) % 10;
        for (int s = 0; s < 8; ++s) {
            ps.ProgSV[p][s] = seed * 1000 + p * 10 + s;
            ps.ProgTime[p][s] = (seed * 100 + p * 8 + s) % 960;
        }
    }
    return ps;
}

}  // namespace krv::test
