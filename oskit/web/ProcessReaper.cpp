// The reaper of the web engine's processes; see ProcessReaper.h.
#include "oskit/web/ProcessReaper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace oskit::web {

namespace {

// The mark as an environment entry, "NAME=VALUE": made before the reaper is forked.
char g_aMark[96];
size_t g_nMarkLength = 0;

// What follows runs in the forked reaper of a program with threads: system calls only,
// no allocation, no lock.

// Whether the zero-separated entries read from fd hold the mark as one of them.
bool holdsMark(int fd) {
    char buffer[4096];
    long matched = 0;  // characters of the current entry that match the mark; -1: it does not
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\0') {
                if (matched == static_cast<long>(g_nMarkLength)) return true;
                matched = 0;
            } else if (matched >= 0 && matched < static_cast<long>(g_nMarkLength) && c == g_aMark[matched]) {
                ++matched;
            } else {
                matched = -1;
            }
        }
    }
}

// How long the reaper waits for the processes it killed to end, in one sweep: a killed
// process that took much memory (a page that grew without end) takes a while to give it
// back on a loaded machine, and until it has, the next sweep cannot read its mark.
constexpr int kEndBoundMs = 60000;
// At most this many processes are waited for in one sweep; the next sweep finds the rest.
constexpr int kMaxKilled = 64;

// Kills every other process whose environment holds the mark, and waits (bounded) until
// those it killed have ended; how many it killed.
int sweep() {
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    int killed = 0;
    pollfd ends[kMaxKilled];
    alignas(8) char entries[8192];
    for (;;) {
        const long n = syscall(SYS_getdents64, proc, entries, sizeof entries);
        if (n <= 0) break;
        // Each entry: inode (8 bytes), offset (8), its length (2), type (1), name.
        for (long at = 0; at < n;) {
            unsigned short length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            at += length;
            pid_t pid = 0;
            bool number = *name != '\0';
            for (const char* c = name; *c != '\0' && number; ++c) {
                number = *c >= '0' && *c <= '9';
                pid = pid * 10 + (*c - '0');
            }
            if (!number || pid == getpid() || killed == kMaxKilled) continue;
            // Held before its environment is read: the signal reaches the process read,
            // never one that took its number since.
            const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
            if (process < 0) continue;
            char path[48] = "/proc/";
            size_t end = 6;
            for (const char* c = name; *c != '\0' && end < 32; ++c) path[end++] = *c;
            std::memcpy(path + end, "/environ", sizeof "/environ");
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            const bool marked = fd >= 0 && holdsMark(fd);  // else gone, or not ours to read
            if (fd >= 0) close(fd);
            if (marked && syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) == 0) {
                ends[killed++] = {process, POLLIN, 0};
            } else {
                close(process);
            }
        }
    }
    close(proc);
    // A process's descriptor reads as it ends.
    for (int i = 0; i < killed; ++i) {
        while (poll(&ends[i], 1, kEndBoundMs) < 0 && errno == EINTR) {
        }
        close(ends[i].fd);
    }
    return killed;
}

// The reaper: waits on the pipe's read end until the program has gone, then sweeps until
// no marked process is left (one may start while it sweeps); it ends once they have.
[[noreturn]] void reap(int programEnd) {
    prctl(PR_SET_NAME, ProcessReaper::kReaperName);
    // Signals for the program's group (Ctrl-C in a terminal) are not for the reaper.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    // It holds none of the program's descriptors: only the pipe, as 3.
    if (programEnd != 3) {
        dup2(programEnd, 3);
        programEnd = 3;
    }
    if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
        for (int fd = 4; fd < 4096; ++fd) close(fd);
    }
    char byte;
    for (;;) {
        const ssize_t n = read(programEnd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    for (int round = 0; round < 8 && sweep() > 0; ++round) {
    }
    _exit(0);
}

}  // namespace

bool ProcessReaper::start(std::string& error) {
    static std::mutex lock;
    static bool started = false;
    std::lock_guard<std::mutex> guard(lock);
    if (started) return true;
    uint64_t nonce = 0;
    if (getrandom(&nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) {
        error = std::string("no random number for the engine's mark: ") + std::strerror(errno);
        return false;
    }
    char value[48];
    std::snprintf(value, sizeof value, "%ld.%016llx", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(nonce));
    g_nMarkLength = static_cast<size_t>(std::snprintf(g_aMark, sizeof g_aMark, "%s=%s", kMarkName, value));
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the engine's reaper: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("the engine's reaper cannot be started: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[1]);
        reap(fds[0]);
    }
    // The write end stays open, and unwritten, as long as the program lives; no process
    // the program starts keeps it (close on exec).
    close(fds[0]);
    setenv(kMarkName, value, 1);
    started = true;
    return true;
}

}  // namespace oskit::web
