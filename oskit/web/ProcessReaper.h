#pragma once
// Ends the web engine's processes when the program ends, however it ends: also when it
// is killed and none of its code runs, and whatever the processes are busy with. A
// process of its own, started with the engine and outside the program's process group,
// waits for the program's end (a pipe whose only writer is the program reads its end)
// and then kills every process that carries the program's mark in its environment. The
// mark names this run of the program alone; it is set in the program's environment
// before the engine starts any process, and the engine's processes inherit it: the X
// server, WebKit's network and web processes, and what they start. The reaper itself
// ends once they have ended.
#include <string>

namespace oskit::web {

class ProcessReaper {
public:
    // The environment variable that carries the mark.
    static constexpr const char* kMarkName = "OSKIT_WEB_ENGINE";
    // The reaper's process name; it ends once the processes it killed have ended.
    static constexpr const char* kReaperName = "web-reaper";

    // Marks the processes the program starts from now on and starts the reaper (once:
    // later calls do nothing); false with the reason when it cannot.
    static bool start(std::string& error);
};

}  // namespace oskit::web
