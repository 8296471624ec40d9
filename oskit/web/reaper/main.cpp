// web-reaper MARK: the reaper of the web engine's processes (see ProcessReaper.h), a
// program of its own so that it shares no memory with the program it watches. Its
// descriptor 3 is the read end of a pipe whose only writer is that program; MARK is the
// environment entry "NAME=VALUE" its engine's processes carry. Once the pipe reads its
// end (the program has gone, however it went), it kills every process whose environment
// holds the mark, and ends once they have ended. The program starts it with the
// descriptors 0 to 2 on /dev/null and no other, in a session of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* g_pMark = nullptr;
size_t g_nMarkLength = 0;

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
            } else if (matched >= 0 && matched < static_cast<long>(g_nMarkLength) && c == g_pMark[matched]) {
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

}  // namespace

int main(int argc, char** argv) {
    // A mark is a name, "=" and a value: an empty one would match every process.
    if (argc != 2 || std::strchr(argv[1], '=') == nullptr || argv[1][0] == '=' ||
        std::strchr(argv[1], '=')[1] == '\0') {
        return 2;
    }
    g_pMark = argv[1];
    g_nMarkLength = std::strlen(g_pMark);
    // Started by hand, without the program's pipe, it would sweep at once.
    constexpr int programEnd = 3;
    struct stat pipe;
    if (fstat(programEnd, &pipe) != 0 || !S_ISFIFO(pipe.st_mode)) return 2;
    char byte;
    for (;;) {
        const ssize_t n = read(programEnd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    // One may start while it sweeps: it sweeps until no marked process is left.
    for (int round = 0; round < 8 && sweep() > 0; ++round) {
    }
    return 0;
}
