#pragma once
// An X server of the program's own (Xvfb), for the web engine to draw on without any
// display of the user's: started on demand, on a display number the server picks itself
// (-displayfd), reachable only through its local socket (no TCP), and ended with this
// object. Should the program die without ending it, the server is killed with it (its
// parent-death signal: start it from a thread that lives as long as the server).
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
