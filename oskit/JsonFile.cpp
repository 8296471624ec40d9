// JSON object files, kept and written whole; see JsonFile.h.
#include "oskit/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "oskit/JsonText.h"

namespace oskit {

JsonFile::Read JsonFile::readObject(const std::string& path) {
    Read read;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return read;
        read.status = Read::Unreadable;
        read.error = std::strerror(errno);
        return read;
    }
    struct stat st {};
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
    const std::string temp = path + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    fchmod(fd, mode);
    const std::string text = value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // On disk before it takes the old file's name: a crash leaves the old file or the new.
    if (fsync(fd) != 0 || close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

JsonFile::Stamp JsonFile::stampOf(const std::string& path) {
    Stamp stamp;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

const nlohmann::json& JsonFile::object(const std::string& path) {
    const Stamp stamp = stampOf(path);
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
            const std::string aside = path + ".corrupt";
            if (std::rename(path.c_str(), aside.c_str()) == 0) {
                writeStderrLine(m_sName + ": " + path + " is damaged (" + read.error + "); moved to " + aside);
                m_kStamp = stampOf(path);
            } else {
                m_bUnreadable = true;
                writeStderrLine(m_sName + ": " + path + " is damaged (" + read.error + ") and cannot be moved to " +
                                aside + " (" + std::strerror(errno) + "): going on without it, and it is not written");
            }
            break;
        }
    }
    return m_kObject;
}

bool JsonFile::store(const std::string& path, nlohmann::json value, mode_t mode) {
    object(path);
    if (m_bUnreadable) {
        writeStderrLine(m_sName + ": " + path + " cannot be read: the change is not written");
        return false;
    }
    if (!write(path, value, mode)) {
        writeStderrLine(m_sName + ": " + path + " cannot be written (" + std::strerror(errno) + ")");
        return false;
    }
    m_kObject = std::move(value);
    m_kStamp = stampOf(path);
    return true;
}

}  // namespace oskit
