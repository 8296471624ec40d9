// The start of a process of the web engine's own; see HelperProcess.h.
#include "oskit/web/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

// Starts a program through posix_spawn: descriptor actions and attributes are prepared first, the
// spawn applies them in the child, and both are destroyed whether or not it succeeded.
extern char** environ;

namespace oskit::web {

int spawnHelper(pid_t& pid, const char* program, bool searchPath, char* const argv[], int fd, bool ownSession) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added: fd is copied to 3 before 0 to 2 are
    // replaced, so an fd that is itself 0, 1 or 2 still reaches the program.
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    for (int std = 0; std < 3; ++std) posix_spawn_file_actions_addopen(&actions, std, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (ownSession) {
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        flags |= POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&attributes, flags);
    // Both calls return the error number itself rather than setting errno.
    const int failed = searchPath ? posix_spawnp(&pid, program, &actions, &attributes, argv, environ)
                                  : posix_spawn(&pid, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

}  // namespace oskit::web
