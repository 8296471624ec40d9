// The processes of /proc and their marks; see ProcessTable.h.
#include "oskit/web/ProcessTable.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace oskit::web {

namespace {

// A kernel thread's flag in /proc/PID/stat.
constexpr unsigned long kKernelThread = 0x00200000;

// "/proc/PID/" and the name.
void procPath(char (&path)[64], pid_t pid, const char* name) {
    char digits[16];
    size_t n = 0;
    for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v != 0; v /= 10) digits[n++] = '0' + v % 10;
    size_t end = 0;
    for (const char* c = "/proc/"; *c != '\0'; ++c) path[end++] = *c;
    while (n > 0) path[end++] = digits[--n];
    path[end++] = '/';
    for (const char* c = name; *c != '\0' && end + 1 < sizeof path; ++c) path[end++] = *c;
    path[end] = '\0';
}

// Reads the start of a file (at most size - 1 bytes, zero-terminated); how many bytes, -1
// when it cannot be opened.
long readStart(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    long total = 0;
    while (static_cast<size_t>(total) + 1 < size) {
        const ssize_t n = read(fd, buffer + total, size - 1 - static_cast<size_t>(total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    close(fd);
    buffer[total] = '\0';
    return total;
}

// Whether the process has no memory of its own any more (none to read): it is ending,
// or a kernel thread, which never has.
bool memoryGone(pid_t pid) {
    char path[64];
    procPath(path, pid, "statm");
    char statm[128];
    return readStart(path, statm, sizeof statm) <= 0 || (statm[0] == '0' && statm[1] == ' ');
}

bool kernelThread(pid_t pid) {
    char path[64];
    procPath(path, pid, "stat");
    char stat[512];
    if (readStart(path, stat, sizeof stat) <= 0) return false;
    // After the name in parentheses: state, parent, group, session, terminal, its group, flags.
    const char* at = std::strrchr(stat, ')');
    if (at == nullptr) return false;
    for (int field = 0; field < 7 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
    if (at == nullptr) return false;
    unsigned long flags = 0;
    for (++at; *at >= '0' && *at <= '9'; ++at) flags = flags * 10 + static_cast<unsigned long>(*at - '0');
    return (flags & kKernelThread) != 0;
}

}  // namespace

ProcessTable::ProcessTable() : m_nProc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ProcessTable::~ProcessTable() {
    if (m_nProc >= 0) close(m_nProc);
}

pid_t ProcessTable::next() {
    while (m_nProc >= 0) {
        if (m_nAt >= m_nRead) {
            m_nRead = syscall(SYS_getdents64, m_nProc, m_aEntries, sizeof m_aEntries);
            m_nAt = 0;
            if (m_nRead <= 0) return 0;
        }
        // Each entry: inode (8 bytes), offset (8), its length (2), type (1), name.
        unsigned short length = 0;
        std::memcpy(&length, m_aEntries + m_nAt + 16, sizeof length);
        const char* name = m_aEntries + m_nAt + 19;
        m_nAt += length;
        pid_t pid = 0;
        bool number = *name != '\0';
        for (const char* c = name; *c != '\0' && number; ++c) {
            number = *c >= '0' && *c <= '9';
            pid = pid * 10 + (*c - '0');
        }
        if (number) return pid;
    }
    return 0;
}

ProcessTable::Mark ProcessTable::markOf(pid_t pid, const char* mark, size_t length) {
    char path[64];
    procPath(path, pid, "environ");
    // The environment of a process that is ending (as of a kernel thread) is empty, or
    // cannot be opened (ESRCH); that of one gone or not ours to read cannot be either.
    const auto ending = [pid] { return memoryGone(pid) && !kernelThread(pid); };
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ESRCH && ending() ? Mark::Ending : Mark::None;
    // The zero-separated entries, matched as they are read.
    char buffer[4096];
    long matched = 0;  // characters of the current entry that match the mark; -1: it does not
    bool empty = true;
    Mark found = Mark::None;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        empty = false;
        for (ssize_t i = 0; i < n && found == Mark::None; ++i) {
            const char c = buffer[i];
            if (c == '\0') {
                if (matched == static_cast<long>(length)) found = Mark::Carried;
                matched = 0;
            } else if (matched >= 0 && matched < static_cast<long>(length) && c == mark[matched]) {
                ++matched;
            } else {
                matched = -1;
            }
        }
        if (found != Mark::None) break;
    }
    close(fd);
    if (found == Mark::None && empty && ending()) found = Mark::Ending;
    return found;
}

}  // namespace oskit::web
