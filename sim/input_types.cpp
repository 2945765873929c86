#include "input_types.h"

#include <array>

namespace krvsim {

namespace {
constexpr std::array<SensorSpan, kInputTypeCount> kSpans{{
    {-2000, 13700},  // K
    {-1000, 12000},  // J
    {-2000, 4000},   // T
    {0, 10000},      // E
    {-2000, 13000},  // N
    {0, 17600},      // R
    {0, 17600},      // S
    {1000, 18200},   // B
    {-2000, 8500},   // L
    {-2000, 5000},   // U
    {-2000, 8000},   // Txk
    {-200, 4000},    // JPt100
    {-2000, 8500},   // Pt100
    {-800, 3000},    // Ni120
    {-500, 1500},    // Cu50
}};
}  // namespace

SensorSpan SpanOf(int inputType) {
    if (inputType < 0 || inputType >= kInputTypeCount) return kSpans[0];
    return kSpans[inputType];
}

}  // namespace krvsim
