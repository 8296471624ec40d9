// The start of the reaper of the web engine's processes; see ProcessReaper.h. The reaper
// itself is the program in reaper/.
#include "oskit/web/ProcessReaper.h"

#include "oskit/web/HelperProcess.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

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
    // The reaper holds the pipe's read end as its descriptor 3, in a session of its own.
    char* argv[] = {const_cast<char*>(kReaperName), mark.data(), nullptr};
    pid_t pid = -1;
    const int failed = spawnHelper(pid, reaper.c_str(), false, argv, fds[0], true);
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
