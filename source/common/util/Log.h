#pragma once
// Engine logging: every call site tests the debug level, then writes through the
// platform layer's log sinks, which do no filtering of their own; errors and warnings
// are also shown in an alert at the higher levels.
//                logged at level   also an alert at level
//   errors       1 or more         4 or more
//   warnings     2 or more         5 or more
//   information  3 or more         never
#include <atomic>

#include "CToObjectC.h"
#include "JSGlobalMessage.h"

namespace omsa {
// The engine's log level: 3 at start, written only by brennConfig.setDebugLevel.
extern std::atomic<int> g_nDebugLevel;
inline int debugLevel() { return g_nDebugLevel.load(std::memory_order_relaxed); }
}  // namespace omsa

#define LOGE(...)                                                      \
    do {                                                               \
        const int omsaLogLevel_ = ::omsa::debugLevel();                \
        if (omsaLogLevel_ >= 1) CToObjectCLogE(__VA_ARGS__);           \
        if (omsaLogLevel_ >= 4) ::omsa::alert(__VA_ARGS__);            \
    } while (0)
#define LOGW(...)                                                      \
    do {                                                               \
        const int omsaLogLevel_ = ::omsa::debugLevel();                \
        if (omsaLogLevel_ >= 2) CToObjectCLogW(__VA_ARGS__);           \
        if (omsaLogLevel_ >= 5) ::omsa::alert(__VA_ARGS__);            \
    } while (0)
#define LOGI(...)                                                      \
    do {                                                               \
        if (::omsa::debugLevel() >= 3) CToObjectCLogI(__VA_ARGS__);    \
    } while (0)
