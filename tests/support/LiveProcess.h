#pragma once
// A process that lives as long as the object: a child blocked reading a pipe that only
// the object can end, for tests that need the id of a live process besides their own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace omsa_test {

class LiveProcess {
public:
    LiveProcess() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls a forked child of a threaded process may make: it waits for the
            // pipe's end, which comes when the object closes its side.
            ::close(fds[1]);
            char byte;
            while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        m_nWriteEnd = fds[1];
    }
    ~LiveProcess() {
        if (m_nWriteEnd >= 0) ::close(m_nWriteEnd);
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    // The child's id; -1 when it could not be started.
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_nWriteEnd = -1;
};

}  // namespace omsa_test
