#pragma once
// An X server of the program's own (Xvfb), for the web engine to draw on without any
// display of the user's: started on demand, on a display number the server picks itself
// (-displayfd), reachable only through its local socket (no TCP), and ended with this
// object. It is spawned (posix_spawn), sharing none of the program's memory; it carries
// the mark of the engine's processes (ProcessReaper.h), so that should the program die
// without ending it, the engine's reaper kills it.
#include <sys/types.h>

#include <string>

namespace oskit::web {

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts the server and waits (bounded) until it takes clients, again should it end
    // at once; false with the reason when it cannot.
    bool start(std::string& error);
    // ":N" once started.
    const std::string& name() const { return m_sName; }
    // Ends the server and waits for it.
    void stop();

private:
    // One start; ended says whether the server ended before it took clients.
    bool startOnce(std::string& error, bool& ended);

    pid_t m_nPid = -1;
    std::string m_sName;
};

}  // namespace oskit::web
