#include "common/fileSystem/JCFileSystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fileSystem/JCCachedFileSys.h"
#include "oskit/TemporaryFile.h"

namespace omsa {

namespace {

// A file that cannot be created or written is the error -6, offered to the installed hook.
bool createFileFailed() {
    int code = -6;
    if (global_onCreateFileError) global_onCreateFileError(&code);
    return false;
}

}  // namespace

bool readFileSync(const char* path, JCBuffer& buf, int addNul) {
    if (path == nullptr) return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    const long extra = addNul != 0 ? 1 : 0;
    // A size the buffer cannot hold (or a directory's odd seek result) is a failed read.
    if (size < 0 || size > JCBuffer::kMaxLength - extra || std::fseek(file, 0, SEEK_SET) != 0 ||
        !buf.create(static_cast<int>(size + extra))) {
        std::fclose(file);
        return false;
    }
    size_t got = std::fread(buf.m_pPtr, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (got != static_cast<size_t>(size)) {
        buf.free();
        return false;
    }
    if (extra != 0) buf.m_pPtr[size] = 0;
    return true;
}

std::string readFileSync1(const char* path, const char* /*encoding*/) {
    JCBuffer buf;
    if (!readFileSync(path, buf, 1)) return std::string();
    return std::string(buf.m_pPtr);
}

bool replaceFile(const char* path, const std::function<bool(FILE*)>& write, const ReplaceOptions& options) {
    if (path == nullptr || *path == '\0') {
        errno = EINVAL;
        return false;
    }
    // A link is followed to the file it names, which is the one replaced, or refused.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat old {};
    const bool isLink = ::lstat(path, &old) == 0 && S_ISLNK(old.st_mode);
    if (isLink && !options.followLinks) {
        errno = ELOOP;
        return false;
    }
    if (isLink && ::realpath(path, resolved) != nullptr) target = resolved;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe is written where it is: it has no contents to replace.
        FILE* file = std::fopen(target.c_str(), "wb");
        if (file == nullptr) return false;
        bool ok = write(file);
        if (std::fflush(file) != 0) ok = false;
        if (std::fclose(file) != 0) ok = false;
        return ok;
    }
    // The new file: a name of its own beside the old one, made by this call alone, which
    // the home's next start removes from the program's own folders should the process end
    // before it takes the old one's place.
    std::string temporary;
    const int fd = oskit::openTemporaryFor(target, options.newMode, temporary);
    if (fd < 0) return false;
    if (options.exactMode) {
        ::fchmod(fd, options.newMode);
    } else if (exists) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // Every step must hold: the bytes written, flushed out of the stream and to the disk,
    // the file closed, and only then put in the old one's place.
    bool ok = write(file);
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && std::fflush(file) != 0) ok = false, error = errno;
    if (ok && ::fsync(::fileno(file)) != 0) ok = false, error = errno;
    if (std::fclose(file) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
    }
    return ok;
}

bool writeFileSync1(const char* path, char* data, int n, int /*unused*/) {
    if (path == nullptr || std::strlen(path) < 2) return false;
    if (n < 0 || (data == nullptr && n > 0)) return false;
    const bool written = replaceFile(path, [data, n](FILE* file) {
        errno = 0;
        return n == 0 || std::fwrite(data, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n);
    });
    return written || createFileFailed();
}

bool writeFileSync(const char* path, JCBuffer& buf, int unused) {
    return writeFileSync1(path, buf.m_pPtr, buf.length(), unused);
}

}  // namespace omsa
