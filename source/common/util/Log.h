#pragma once
// Engine logging: every call site tests the debug level, then formats the text and hands
// it to the log sink, which does no filtering of its own; errors and warnings are also
// shown in an alert at the higher levels.
//                logged at level   also an alert at level
//   errors       1 or more         4 or more
//   warnings     2 or more         5 or more
//   information  3 or more         never
// The platform layer installs its sink at start (standard error and its alert queue);
// until then, and whenever none is installed, lines go to standard error.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>

namespace omsa {

// The engine's log level: 3 at start, written only by brennConfig.setDebugLevel.
extern std::atomic<int> g_nDebugLevel;
inline int debugLevel() { return g_nDebugLevel.load(std::memory_order_relaxed); }

enum class LogLevel { Error, Warning, Info };

// Receives one formatted line (no trailing newline added) and whether it is also to be
// shown in an alert. Called on the thread that logs; a sink must be thread-safe.
using LogSink = std::function<void(LogLevel level, std::string_view text, bool alert)>;

// Installs the sink and returns the one it replaces; an empty sink restores the default.
// Lines logged while the swap happens go to one of the two, never to neither.
LogSink setLogSink(LogSink sink);

// The longest line the sink gets, in bytes: a longer one (a script's print of a whole
// document) is cut at a character's start and ends with " ... (N more bytes not logged)".
inline constexpr size_t kMaxLogLineBytes = 65536;

// Hands an already formatted line to the sink, unfiltered but for the length above.
void logText(LogLevel level, std::string_view text, bool alert = false);
// Formats printf-style and hands the line to the sink, unfiltered.
void logFormat(LogLevel level, bool alert, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Writes the text and a newline (unless it ends in one) to standard error with a single
// write, so that lines of different threads never interleave. The default sink.
void writeStderrLine(std::string_view text);

}  // namespace omsa

#define LOGE(...)                                                                              \
    do {                                                                                       \
        const int omsaLogLevel_ = ::omsa::debugLevel();                                        \
        if (omsaLogLevel_ >= 1) ::omsa::logFormat(::omsa::LogLevel::Error, omsaLogLevel_ >= 4, __VA_ARGS__); \
    } while (0)
#define LOGW(...)                                                                              \
    do {                                                                                       \
        const int omsaLogLevel_ = ::omsa::debugLevel();                                        \
        if (omsaLogLevel_ >= 2) ::omsa::logFormat(::omsa::LogLevel::Warning, omsaLogLevel_ >= 5, __VA_ARGS__); \
    } while (0)
#define LOGI(...)                                                                              \
    do {                                                                                       \
        if (::omsa::debugLevel() >= 3) ::omsa::logFormat(::omsa::LogLevel::Info, false, __VA_ARGS__); \
    } while (0)
