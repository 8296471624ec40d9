#pragma once
// The temporary files of whole-file writes. A file is replaced whole by writing a new one
// beside it, flushing that to the disk and renaming it over the old one, so that a reader
// finds the old file or the new one, never half of one. A process ended before the rename
// leaves the new file behind: every such writer names its temporary here,
// ".NAME.PID.N.partial" beside NAME, and the next start of the home removes those that
// ended processes left in the folders it writes (removeTemporaries). Any thread. The naming is inline, so that the engine's core
// services, which do not link oskit, make the same names.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oskit {

inline constexpr std::string_view kTemporaryEnd = ".partial";

// Creates a new temporary for path, beside it, with the permissions mode (less the
// umask), opened for writing; its name in temporary. The descriptor, or -1 with errno set.
inline int openTemporaryFor(const std::string& path, unsigned mode, std::string& temporary) {
    static std::atomic<unsigned> s_nCounter{0};
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = dir + "." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(s_nCounter.fetch_add(1)) + std::string(kTemporaryEnd);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The process id in a name openTemporaryFor made (".NAME.PID.N.partial"); 0 for any
// other name.
inline long temporaryOwner(std::string_view name) {
    if (name.size() <= kTemporaryEnd.size() + 5 || name.front() != '.' || !name.ends_with(kTemporaryEnd)) return 0;
    std::string_view rest = name.substr(1, name.size() - 1 - kTemporaryEnd.size());
    // Two runs of digits from the end, the counter, then the process id; at most 18
    // digits each, so that a number always fits a long.
    long numbers[2] = {0, 0};
    for (long& number : numbers) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot + 1 == rest.size() || rest.size() - dot > 19) return 0;
        for (size_t i = dot + 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') return 0;
            number = number * 10 + (rest[i] - '0');
        }
        rest = rest.substr(0, dot);
    }
    return rest.empty() ? 0 : numbers[1];
}

// Replaces the file at path with bytes through a temporary: written whole, flushed to the
// disk, given exactly mode and renamed over the file, so that it holds the old bytes or
// the new ones whenever the process ends. False, with errno set and no temporary left, on
// failure.
bool writeWholeFile(const std::string& path, std::string_view bytes, unsigned mode);

struct RemovedTemporaries {
    size_t files = 0;
    uint64_t bytes = 0;
};

// Whether the process whose id a temporary's name holds has ended: no process has that
// id now. A live process with the id (the writer, or a later process given the same id)
// keeps the temporary; an id no process can have is no writer's.
bool temporaryOwnerEnded(long owner);

// Removes from each folder the temporaries whose writers ended; folders below them are
// not looked into, links are not followed, and the temporaries of this process and of
// every live one stay.
RemovedTemporaries removeTemporaries(const std::vector<std::string>& folders);

}  // namespace oskit
