#include "common/util/JCTime.h"

#include <cstdint>
#include <ctime>

namespace omsa {

double tmGetCurms() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0.0;
    uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    return static_cast<double>(ns) / 1000000.0;
}

}  // namespace omsa
