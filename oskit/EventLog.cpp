/*
 * Appends events as JSON lines to one file that the whole process shares. open sets the file and
 * the start time, record writes against both, and close makes later records return early; one
 * mutex covers them all, so a line is built and flushed before another thread can write or close.
 */
#include "oskit/EventLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

namespace oskit {

EventLog& EventLog::shared() {
    // Never destroyed: a screen that ends at the process's exit (one a singleton kept)
    // may still record that it went; the program closes the log before it returns.
    static EventLog* const log = new EventLog;
    return *log;
}

EventLog::~EventLog() { close(); }

bool EventLog::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // Closing comes first, so a failed open leaves the log closed rather than still writing to the
    // earlier file.
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = std::fopen(path.c_str(), "w");
    if (m_pFile == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    m_kStart = std::chrono::steady_clock::now();
    return true;
}

void EventLog::close() {
    std::lock_guard<std::mutex> lock(m_kLock);
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
}

void EventLog::setClock(std::shared_ptr<const Clock> clock) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_pClock = std::move(clock);
}

bool EventLog::isOpen() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_pFile != nullptr;
}

void EventLog::record(const std::string& kind, const nlohmann::ordered_json& fields) {
    std::lock_guard<std::mutex> lock(m_kLock);
    if (m_pFile == nullptr) return;
    nlohmann::ordered_json line;
    line["event"] = kind;
    // The start is a steady clock reading: opened at 100 s, with a clock shifted by 5 s, an event
    // at steady time 102 s gets t = 107 - 100 = 7.
    const Clock::time_point now = m_pClock ? m_pClock->now() : Clock::time_point(std::chrono::steady_clock::now());
    line["t"] = std::chrono::duration<double>(now - m_kStart).count();
    if (fields.is_object()) {
        // A field called "event" or "t" replaces the value set above but keeps its place in the
        // line.
        for (const auto& [key, value] : fields.items()) line[key] = value;
    }
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), m_pFile);
    std::fflush(m_pFile);
}

}  // namespace oskit
