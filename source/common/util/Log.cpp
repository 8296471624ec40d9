#include "common/util/Log.h"

#include <unistd.h>

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "common/util/JCCommonMethod.h"
#include "common/util/JCFormat.h"

namespace omsa {

std::atomic<int> g_nDebugLevel{3};

namespace {

// The installed sink, replaced as a whole so that a thread that is logging keeps the
// sink it loaded alive until its line is written. A plain lock guards the pointer:
// ThreadSanitizer cannot follow the lock inside the library's atomic shared pointer.
std::mutex g_kLogSinkLock;
std::shared_ptr<const LogSink> g_pLogSink;  // guarded by g_kLogSinkLock

std::shared_ptr<const LogSink> currentSink() {
    std::lock_guard<std::mutex> lock(g_kLogSinkLock);
    return g_pLogSink;
}

}  // namespace

LogSink setLogSink(LogSink sink) {
    std::shared_ptr<const LogSink> next;
    if (sink) next = std::make_shared<const LogSink>(std::move(sink));
    std::shared_ptr<const LogSink> previous;
    {
        std::lock_guard<std::mutex> lock(g_kLogSinkLock);
        previous = std::exchange(g_pLogSink, std::move(next));
    }
    return previous ? *previous : LogSink{};
}

void logText(LogLevel level, std::string_view text, bool alert) {
    std::string cut;
    if (text.size() > kMaxLogLineBytes) {
        const size_t kept = utf8CutLength(text, kMaxLogLineBytes);
        cut.assign(text.substr(0, kept));
        cut.append(" ... (").append(std::to_string(text.size() - kept)).append(" more bytes not logged)");
        text = cut;
    }
    if (std::shared_ptr<const LogSink> sink = currentSink()) {
        (*sink)(level, text, alert);
    } else {
        writeStderrLine(text);
    }
}

void logFormat(LogLevel level, bool alert, const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformatString(format, args);
    va_end(args);
    logText(level, text, alert);
}

void writeStderrLine(std::string_view text) {
    std::string line(text);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t w = ::write(STDERR_FILENO, p, left);
        if (w <= 0) return;
        p += w;
        left -= static_cast<size_t>(w);
    }
}

}  // namespace omsa
