// The start of a process of the web engine's own (its X server, its reaper).
#pragma once

#include <sys/types.h>

namespace oskit::web {

// Starts `program` (looked for on PATH when `searchPath`) with `argv` and the program's
// environment. Spawned, not forked: a fork, even one that runs the program at once, marks
// every page of the game's to be copied on its next write, which then costs a fault each
// (seconds for a game's few hundred megabytes). The process takes `fd` as its descriptor
// 3, /dev/null as 0 to 2, and no other descriptor of the program's; none of the signals the
// program's threads block (SIGTERM, SIGINT, which the program takes by other means) is
// blocked in it. `ownSession`: it also starts a session of its own, so that no signal
// meant for the program's group (Ctrl-C in a terminal) reaches it, and every signal the
// program ignores is back at its default. Returns 0 with `pid` set, else an errno value.
int spawnHelper(pid_t& pid, const char* program, bool searchPath, char* const argv[], int fd, bool ownSession);

}  // namespace oskit::web
