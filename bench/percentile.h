// Nearest-rank percentile of a sample (the sample is sorted in place).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace krv::bench {

inline double Percentile(std::vector<double>& sample, double p) {
    if (sample.empty()) return 0.0;
    std::sort(sample.begin(), sample.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sample.size())));
    return sample[std::clamp<std::size_t>(rank, 1, sample.size()) - 1];
}

}  // namespace krv::bench
