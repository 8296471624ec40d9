#pragma once
// Ends the web engine's processes when the program ends, however it ends: also when it
// is killed and none of its code runs, and whatever the processes are busy with. A
// process of its own (the program web-reaper, oskit/web/reaper/), started with the
// engine and outside the program's process group, waits for the program's end (a pipe
// whose only writer is the program reads its end) and then ends every process that
// carries the program's mark in its environment: asked first (SIGTERM), as the program
// asks its X server, which then removes its socket in /tmp; killed (SIGKILL) when it has
// not ended within a few seconds. The mark names this run of the program
// alone; it is set in the program's environment before the engine starts any process,
// and the engine's processes inherit it: the X server, WebKit's network and web
// processes, and what they start. The reaper itself ends once they have ended.
//
// The reaper is a program of its own, not a fork of this one, so that it shares no
// memory with the program: a fork would keep the program's pages as they were when it
// started, and each page the program wrote afterwards would be copied for it. It is
// looked for beside the running program's executable (where the build puts it beside
// tarkoBT, and where an installation keeps it), else where the build tree made it.
#include <string>

namespace oskit::web {

class ProcessReaper {
public:
    // The environment variable that carries the mark.
    static constexpr const char* kMarkName = "OSKIT_WEB_ENGINE";
    // The reaper's program, and so its process name.
    static constexpr const char* kReaperName = "web-reaper";

    // Where the reaper's program lies: beside the running executable, else in the build
    // tree; empty when neither can be run.
    static std::string program();

    // Marks the processes the program starts from now on and starts the reaper (once:
    // later calls do nothing); false with the reason when it cannot.
    static bool start(std::string& error);
};

}  // namespace oskit::web
