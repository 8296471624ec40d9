#include "common/util/JCLogRateLimit.h"

#include <cstdarg>
#include <string>

#include "common/util/JCFormat.h"

namespace omsa {

bool JCLogRateLimit::pass(Clock::time_point now, int& held) {
    std::lock_guard<std::mutex> lock(m_kLock);
    if (m_bWritten && now - m_tLast < kInterval) {
        ++m_nHeld;
        return false;
    }
    m_bWritten = true;
    m_tLast = now;
    held = m_nHeld;
    m_nHeld = 0;
    return true;
}

void logLimited(JCLogRateLimit& limit, JCLogRateLimit::Clock::time_point now, LogLevel level, bool alert,
                const char* format, ...) {
    if (format == nullptr) return;
    int held = 0;
    if (!limit.pass(now, held)) return;
    va_list args;
    va_start(args, format);
    std::string text = vformatString(format, args);
    va_end(args);
    if (held > 0) {
        // After the text's last line that holds anything: a message of several lines
        // (a compiler's log) may end in more than one line break.
        size_t end = text.size();
        while (end > 0 && text[end - 1] == '\n') --end;
        text.insert(end, " (" + std::to_string(held) + " more not logged)");
    }
    logText(level, text, alert);
}

}  // namespace omsa
