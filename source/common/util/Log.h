#pragma once
// Engine logging: every call site tests the debug level, then writes through the
// platform layer's log sinks, which do no filtering of their own.
//   errors       level 1 or more
//   warnings     level 2 or more
//   information  level 3 or more
#include <atomic>

#include "CToObjectC.h"

namespace omsa {
// The engine's log level: 3 at start, written only by brennConfig.setDebugLevel.
extern std::atomic<int> g_nDebugLevel;
inline int debugLevel() { return g_nDebugLevel.load(std::memory_order_relaxed); }
}  // namespace omsa

#define LOGE(...)                                              \
    do {                                                       \
        if (::omsa::debugLevel() >= 1) CToObjectCLogE(__VA_ARGS__); \
    } while (0)
#define LOGW(...)                                              \
    do {                                                       \
        if (::omsa::debugLevel() >= 2) CToObjectCLogW(__VA_ARGS__); \
    } while (0)
#define LOGI(...)                                              \
    do {                                                       \
        if (::omsa::debugLevel() >= 3) CToObjectCLogI(__VA_ARGS__); \
    } while (0)
