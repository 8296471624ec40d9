// The start of the reaper of the web engine's processes; see ProcessReaper.h. The reaper
// itself is the program in reaper/.
#include "oskit/web/ProcessReaper.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

extern char** environ;

namespace oskit::web {

std::string ProcessReaper::program() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string path(exe, static_cast<size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + kReaperName;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
#ifdef OSKIT_WEB_REAPER
    if (access(OSKIT_WEB_REAPER, X_OK) == 0) return OSKIT_WEB_REAPER;
#endif
    return "";
}

bool ProcessReaper::start(std::string& error) {
    static std::mutex lock;
    static bool started = false;
    std::lock_guard<std::mutex> guard(lock);
    if (started) return true;
    const std::string reaper = program();
    if (reaper.empty()) {
        error = std::string("the engine's reaper (") + kReaperName + ") is neither beside the program nor in the build";
        return false;
    }
    uint64_t nonce = 0;
    if (getrandom(&nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) {
        error = std::string("no random number for the engine's mark: ") + std::strerror(errno);
        return false;
    }
    char value[48];
    std::snprintf(value, sizeof value, "%ld.%016llx", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(nonce));
    std::string mark = std::string(kMarkName) + "=" + value;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the engine's reaper: ") + std::strerror(errno);
        return false;
    }
    // The reaper holds none of the program's descriptors but the pipe's read end, as 3;
    // it takes no signal meant for the program's group (Ctrl-C in a terminal), and none
    // the program's threads block or ignore is blocked or ignored in it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 3);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(kReaperName), mark.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, reaper.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (failed != 0) {
        error = "the engine's reaper " + reaper + " cannot be started: " + std::strerror(failed);
        close(fds[1]);
        return false;
    }
    // The write end stays open, and unwritten, as long as the program lives; no process
    // the program starts keeps it (close on exec).
    setenv(kMarkName, value, 1);
    started = true;
    return true;
}

}  // namespace oskit::web
