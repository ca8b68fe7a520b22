#pragma once
// Arithmetic on saved 32-bit integers. A saved value may be anything another
// run, another tool or damage left behind, so a step never wraps: it stops at
// the end of the range instead.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace ym {

inline int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

inline int32_t SaturatingSub(int32_t a, int32_t b) {
    const int64_t difference = int64_t{a} - int64_t{b};
    return static_cast<int32_t>(std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace ym
