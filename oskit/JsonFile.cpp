// JSON object files, kept and written whole; see JsonFile.h.
#include "oskit/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "oskit/JsonText.h"
#include "oskit/TemporaryFile.h"

namespace oskit {

JsonFile::Read JsonFile::readObject(const std::string& path) {
    Read read;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that does not exist counts as Missing, the default status. Other failures
        // are Unreadable, so that a store does not take a file it may not open for an absent one
        // and write over it.
        if (errno == ENOENT) return read;
        read.status = Read::Unreadable;
        read.error = std::strerror(errno);
        return read;
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so the type is checked here, on the open descriptor
    // and not on the path, which could name another file by now.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        read.status = Read::Unreadable;
        read.error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return read;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read.status = Read::Unreadable;
            read.error = std::strerror(errno);
            close(fd);
            return read;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    std::string why;
    nlohmann::json value = parseJson(text, &why);
    // parseJson reports bad text by a discarded value, not an exception. An empty file ends here
    // as Damaged, and so does valid JSON such as [1].
    if (value.is_discarded() || !value.is_object()) {
        read.status = Read::Damaged;
        read.error = value.is_discarded() ? why : std::string("not a JSON object");
        return read;
    }
    read.status = Read::Object;
    read.object = std::move(value);
    return read;
}

bool JsonFile::write(const std::string& path, const nlohmann::json& value, mode_t mode) {
    // Indents by one tab and leaves non-ASCII text as it is. With the replace handler, invalid
    // UTF-8 in a string is written as the replacement character, where the default would throw.
    return writeWholeFile(path, value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace), mode);
}

namespace {

// The name of the nth copy of path: PATH + suffix for the first, PATH + suffix + ".n" after.
std::string copyName(const std::string& path, const std::string& suffix, int n) {
    // For "a.json" and ".corrupt", n = 1 gives "a.json.corrupt" and n = 3 gives
    // "a.json.corrupt.3".
    std::string name = path;
    name += suffix;
    if (n > 1) {
        name += '.';
        name += std::to_string(n);
    }
    return name;
}

// Gives the file at path the name aside when no file has that name: 0, or the errno
// (EEXIST when the name is taken).
int takeFreeName(const std::string& path, const std::string& aside) {
    // The check for a free name and the rename are one step in the kernel, so another process
    // cannot take the name in between.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: a new name is taken by a link.
    if (link(path.c_str(), aside.c_str()) != 0) return errno;
    // After the link both names stand for the same file; removing the old name completes the move.
    unlink(path.c_str());
    return 0;
}

}  // namespace

JsonFile::Aside JsonFile::moveAside(const std::string& path, const std::string& suffix) {
    Aside aside;
    for (int n = 1; n <= kMostCopies; ++n) {
        aside.name = copyName(path, suffix, n);
        const int error = takeFreeName(path, aside.name);
        aside.moved = error == 0;
        // Only a taken name leads on to the next number. Success or another error ends the search,
        // with errno set for the caller, 0 on success.
        if (error != EEXIST) {
            errno = error;
            return aside;
        }
    }
    // Every name is taken: the oldest copy goes, the others move down one number in
    // their order, and the last number is free for the file.
    aside.name = copyName(path, suffix, kMostCopies);
    // The order must go upwards: copy 2 replaces copy 1, which drops the oldest, then copy 3 takes
    // the name copy 2 just left, and so on until number 1000 is free. Going downwards would write
    // over copies not yet moved. A gap in the numbers (ENOENT) is passed over.
    for (int n = 2; n <= kMostCopies; ++n) {
        const std::string from = copyName(path, suffix, n);
        const std::string to = copyName(path, suffix, n - 1);
        if (std::rename(from.c_str(), to.c_str()) == 0) {
            if (n == 2) aside.dropped = to;
        } else if (errno != ENOENT) {
            // aside.moved is still false from the loop above, so the caller sees a failure; the
            // copies renamed so far keep their new names.
            return aside;
        }
    }
    const int error = takeFreeName(path, aside.name);
    aside.moved = error == 0;
    errno = error;
    return aside;
}

JsonFile::Stamp JsonFile::stampOf(const std::string& path) {
    Stamp stamp;
    struct stat st {};
    // A failed stat leaves the default stamp. Two such stamps are equal, so a file that stays
    // missing is not looked for again by a read.
    if (stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

const nlohmann::json& JsonFile::object(const std::string& path) {
    // Taken before the read: if the file changes between the two, the kept stamp is the older one
    // and the next call reads again.
    const Stamp stamp = stampOf(path);
    // Holds for an unreadable file as well, so its line on standard error is not repeated while
    // path and stamp stay the same.
    if (m_bKept && path == m_sPath && stamp == m_kStamp) return m_kObject;
    Read read = readObject(path);
    m_sPath = path;
    m_kStamp = stamp;
    m_bKept = true;
    m_bUnreadable = false;
    m_kObject = nlohmann::json::object();
    switch (read.status) {
        case Read::Missing:
            break;
        case Read::Object:
            m_kObject = std::move(read.object);
            break;
        case Read::Unreadable:
            m_bUnreadable = true;
            writeStderrLine(m_sName + ": " + path + " cannot be read (" + read.error +
                            "): going on without it, and it is not written");
            break;
        case Read::Damaged: {
            // Kept for whoever wants to look; the store starts over.
            const Aside aside = moveAside(path);
            // Saved at once, since building the message below may change errno.
            const int error = errno;
            if (aside.moved) {
                std::string line = m_sName + ": " + path + " is damaged (" + read.error + "); moved to " + aside.name;
                if (!aside.dropped.empty()) {
                    line += " (" + std::to_string(kMostCopies) + " copies at most: the oldest, " + aside.dropped +
                            ", is dropped and the others are numbered one less)";
                }
                writeStderrLine(line);
                // The file has left path, so the earlier stamp no longer fits; the new one lets
                // the next call answer from the kept empty object.
                m_kStamp = stampOf(path);
            } else {
                // Makes store() refuse to write, so the damaged file that could not be moved is
                // not replaced.
                m_bUnreadable = true;
                writeStderrLine(m_sName + ": " + path + " is damaged (" + read.error + ") and cannot be moved to " +
                                aside.name + " (" + std::strerror(error) +
                                "): going on without it, and it is not written");
            }
            break;
        }
    }
    return m_kObject;
}

bool JsonFile::store(const std::string& path, nlohmann::json value, mode_t mode) {
    // Called for its effects: it brings m_bUnreadable up to date for this path and moves a damaged
    // file aside before the write would replace it.
    object(path);
    if (m_bUnreadable) {
        writeStderrLine(m_sName + ": " + path + " cannot be read: the change is not written");
        return false;
    }
    if (!write(path, value, mode)) {
        writeStderrLine(m_sName + ": " + path + " cannot be written (" + std::strerror(errno) + ")");
        return false;
    }
    // Changed only after the write succeeded, so a failure leaves the old object. The new stamp
    // keeps the next object() from reading back what was just written.
    m_kObject = std::move(value);
    m_kStamp = stampOf(path);
    return true;
}

}  // namespace oskit
