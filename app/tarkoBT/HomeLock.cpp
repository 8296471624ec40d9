#include "tarkoBT/HomeLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct flock wholeFile(short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return l;
}

}  // namespace

HomeLock::~HomeLock() {
    if (m_nFd >= 0) ::close(m_nFd);  // closing the file drops the lock
}

bool HomeLock::acquire(const std::string& home, std::string& error) {
    const std::string path = home + "/tarkoBT.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    // The holder may end between the failed lock and the question who holds it: then
    // the lock is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            // The id is for people who look; the lock works without it.
            const std::string pid = std::to_string(::getpid()) + "\n";
            const bool written =
                ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
            (void)written;
            m_nFd = fd;
            return true;
        }
        if (errno != EACCES && errno != EAGAIN) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        struct flock holder = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK) {
            error = "the home " + home + " is in use by process " + std::to_string(holder.l_pid);
            ::close(fd);
            return false;
        }
    }
    error = "the home " + home + " is in use by another process";
    ::close(fd);
    return false;
}
