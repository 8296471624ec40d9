#pragma once
// A log line that a fault repeats every frame (a bad image id, an unknown dispatcher id, a
// render target that cannot be built) is written at most once a second: the lines in
// between are counted, and the next one written ends with that count. Each such line owns
// one limit; a limit is thread-safe.
#include <chrono>
#include <mutex>

#include "common/util/Log.h"

namespace omsa {

class JCLogRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    // The least time between two written lines.
    static constexpr Clock::duration kInterval = std::chrono::seconds(1);

    // Whether a line logged at `now` is written. When it is, `held` is the number of lines
    // left out since the last one written; otherwise this line is counted.
    bool pass(Clock::time_point now, int& held);

private:
    std::mutex m_kLock;
    bool m_bWritten = false;       // guarded by m_kLock
    Clock::time_point m_tLast;     // guarded by m_kLock: when the last line was written
    int m_nHeld = 0;               // guarded by m_kLock
};

// Formats printf-style and, when the limit lets a line logged at `now` pass, hands it to
// the sink with " (N more not logged)" after its text (before the line breaks it ends
// with) when lines were left out.
void logLimited(JCLogRateLimit& limit, JCLogRateLimit::Clock::time_point now, LogLevel level, bool alert,
                const char* format, ...) __attribute__((format(printf, 5, 6)));

}  // namespace omsa

// A limited line at `level`, when the debug level is at least `least`; an alert too from
// `alertFrom` on.
#define OMSA_LOG_LIMITED(limit, least, level, alertFrom, ...)                                                        \
    do {                                                                                                             \
        const int omsaLogLevel_ = ::omsa::debugLevel();                                                              \
        if (omsaLogLevel_ >= (least))                                                                                \
            ::omsa::logLimited((limit), ::omsa::JCLogRateLimit::Clock::now(), (level), omsaLogLevel_ >= (alertFrom), \
                               __VA_ARGS__);                                                                         \
    } while (0)
#define LOGE_LIMITED(limit, ...) OMSA_LOG_LIMITED(limit, 1, ::omsa::LogLevel::Error, 4, __VA_ARGS__)
#define LOGW_LIMITED(limit, ...) OMSA_LOG_LIMITED(limit, 2, ::omsa::LogLevel::Warning, 5, __VA_ARGS__)
