// web-reaper MARK: the reaper of the web engine's processes (see ProcessReaper.h), a
// program of its own so that it shares no memory with the program it watches. Its
// descriptor 3 is the read end of a pipe whose only writer is that program; MARK is the
// environment entry "NAME=VALUE" its engine's processes carry. Once the pipe reads its
// end (the program has gone, however it went), it ends every process whose environment
// holds the mark, and ends once they have ended. The program starts it with the
// descriptors 0 to 2 on /dev/null and no other, in a session of its own.
//
// Each is asked first (SIGTERM), as the program asks its X server at a normal end: the
// server then removes its socket and lock in /tmp, which a kill would leave behind. One
// that has not ended within a bound is killed (SIGKILL), whatever it is busy with.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "oskit/web/ProcessTable.h"

namespace {

using oskit::web::ProcessTable;

const char* g_pMark = nullptr;
size_t g_nMarkLength = 0;

// How long the processes asked to end may take before they are killed.
constexpr int kTermBoundMs = 5000;
// How long the reaper waits for the processes it killed to end: a killed process that
// took much memory (a page that grew without end) takes a while to give it back on a
// loaded machine, and until it has, the next sweep cannot read its mark.
constexpr int kEndBoundMs = 60000;
// At most this many processes are ended in one sweep; the next sweep finds the rest.
constexpr int kMaxHeld = 64;

long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Waits until each process of ends has ended (its descriptor reads as it ends), or until
// boundMs have passed; the ended ones have their descriptor closed and set to -1.
void waitForEnds(pollfd* ends, int count, int boundMs) {
    const long deadline = nowMs() + boundMs;
    for (;;) {
        int open = 0;
        for (int i = 0; i < count; ++i) {
            if (ends[i].fd < 0) continue;
            if (ends[i].revents != 0) {
                close(ends[i].fd);
                ends[i].fd = -1;  // poll leaves negative descriptors alone
            } else {
                ++open;
            }
        }
        const long left = deadline - nowMs();
        if (open == 0 || left <= 0) return;
        for (int i = 0; i < count; ++i) ends[i].revents = 0;
        if (poll(ends, static_cast<nfds_t>(count), static_cast<int>(left)) < 0 && errno != EINTR) return;
    }
}

// Ends every other process whose environment holds the mark, and waits (bounded) until
// they have ended, and so have the processes that were ending as it looked (their mark
// can no longer be read); how many marked processes it found.
int sweep() {
    pollfd ends[kMaxHeld];
    bool marked[kMaxHeld];
    int held = 0, found = 0;
    ProcessTable table;
    for (pid_t pid = table.next(); pid != 0 && held < kMaxHeld; pid = table.next()) {
        if (pid == getpid()) continue;
        // Held before its environment is read: the signal reaches the process read,
        // never one that took its number since.
        const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (process < 0) continue;
        const ProcessTable::Mark mark = ProcessTable::markOf(pid, g_pMark, g_nMarkLength);
        const bool carried =
            mark == ProcessTable::Mark::Carried && syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0) == 0;
        if (carried || mark == ProcessTable::Mark::Ending) {
            marked[held] = carried;
            ends[held++] = {process, POLLIN, 0};
            found += carried ? 1 : 0;
        } else {
            close(process);
        }
    }
    waitForEnds(ends, held, kTermBoundMs);
    for (int i = 0; i < held; ++i) {
        if (ends[i].fd >= 0 && marked[i]) syscall(SYS_pidfd_send_signal, ends[i].fd, SIGKILL, nullptr, 0);
    }
    waitForEnds(ends, held, kEndBoundMs);
    for (int i = 0; i < held; ++i) {
        if (ends[i].fd >= 0) close(ends[i].fd);
    }
    return found;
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
