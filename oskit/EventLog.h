#pragma once
// Stands in for what a person watching the device would notice: the platform's
// observable effects (the keyboard coming up, the edit box moving or changing, the GL
// view's frame moving) written as one JSON object a line to a file the harness names
// (tarkoBT --events FILE). Each line holds "event" (its kind), "t" (seconds since the
// log was opened, on the clock it is given: the main loop's, so that the time an event
// carries is the time the player lived through, also where a harness holds or moves that
// clock) and the kind's own fields, in the order given. Nothing is written
// while no file is open; then a record costs one check. On iOS nothing of the kind
// exists: it is the Linux build's window onto a screen that is not there.
// Any thread (the platform records on the main thread); lines are never interleaved.
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "oskit/Clock.h"

namespace oskit {

class EventLog {
public:
    static EventLog& shared();

    // Creates (or empties) the file and starts the clock; false with the reason in
    // error when it cannot be written. A log that was open is closed first.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const;
    // The clock the times are read from; the steady clock until one is given (null
    // gives it back). Its time must count from the steady clock's epoch, as the main
    // loop's does.
    void setClock(std::shared_ptr<const Clock> clock);

    // Writes {"event": kind, "t": seconds, ...fields} as one line and flushes it. Texts
    // that are not valid UTF-8 are written with U+FFFD in place of their bad bytes.
    // fields must be an object (anything else is written without fields).
    void record(const std::string& kind, const nlohmann::ordered_json& fields);

private:
    EventLog() = default;
    ~EventLog();

    mutable std::mutex m_kLock;
    FILE* m_pFile = nullptr;  // guarded by m_kLock
    std::chrono::steady_clock::time_point m_kStart;  // guarded by m_kLock
    std::shared_ptr<const Clock> m_pClock;           // guarded by m_kLock
};

}  // namespace oskit
