#pragma once
#include <cstdint>
#include <ctime>

namespace omsa {

// Monotonic time in milliseconds (whole nanoseconds of CLOCK_MONOTONIC scaled to
// milliseconds); 0 when the clock cannot be read. Safe on any thread. Inline: every
// frame reads it several times, and a call into the library would add to each reading.
inline double tmGetCurms() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0.0;
    // Signed: the monotonic clock stays far below 2^63 ns, and a signed integer becomes a
    // double in one instruction where an unsigned one takes a branch and several.
    const int64_t ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + static_cast<int64_t>(now.tv_nsec);
    // Scaled by a multiplication: a division costs several times as much, and the two
    // differ by at most the last bit. Both keep the order of the readings.
    return static_cast<double>(ns) * 1e-6;
}

}  // namespace omsa
