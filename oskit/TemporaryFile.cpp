// The temporaries of whole-file writes; see TemporaryFile.h.
#include "oskit/TemporaryFile.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

namespace oskit {

bool writeWholeFile(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string temporary;
    const int fd = openTemporaryFor(path, mode, temporary);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // On the disk before it takes the old file's name: a crash leaves the old file or the new.
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int cause = errno != 0 ? errno : error;
        ::unlink(temporary.c_str());
        errno = cause;
    }
    return ok;
}

bool temporaryOwnerEnded(long owner) {
    // Ids beyond pid_t's range would name another process once cut down (0 and -1 even
    // a group and all of them): such a name is no temporary of a writer.
    if (owner <= 0 || owner > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(owner), 0) == -1 && errno == ESRCH;
}

RemovedTemporaries removeTemporaries(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    RemovedTemporaries removed;
    const long self = static_cast<long>(::getpid());
    std::set<fs::path> seen;
    for (const std::string& folder : folders) {
        if (!seen.insert(fs::path(folder).lexically_normal()).second) continue;
        std::error_code error;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            const long owner = temporaryOwner(it->path().filename().native());
            if (owner == 0 || owner == self) continue;
            std::error_code fileError;
            if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
            if (!temporaryOwnerEnded(owner)) continue;
            uintmax_t size = it->file_size(fileError);
            if (fileError) size = 0;
            if (fs::remove(it->path(), fileError)) {
                ++removed.files;
                removed.bytes += size;
            }
        }
    }
    return removed;
}

}  // namespace oskit
