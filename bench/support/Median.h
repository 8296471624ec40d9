#pragma once
// The median of the rounds a ratio benchmark times in alternation.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace omsa_bench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace omsa_bench
