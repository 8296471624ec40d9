// The program's own X server; see PrivateDisplay.h.
#include "oskit/web/PrivateDisplay.h"

#include "oskit/web/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace oskit::web {

namespace {

// How long the server may take to say its display number.
constexpr std::chrono::seconds kStartBound{20};
// How often a server that ends before it says its number is started again: one that
// picks the number of a server still ending beside it ends at once ("already active").
constexpr int kStartTries = 3;

}  // namespace

bool PrivateDisplay::start(std::string& error) {
    if (m_nPid > 0) return true;
    for (int tries = 1;; ++tries) {
        bool ended = false;
        if (startOnce(error, ended)) return true;
        if (!ended || tries == kStartTries) return false;
    }
}

bool PrivateDisplay::startOnce(std::string& error, bool& ended) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the X server: ") + std::strerror(errno);
        return false;
    }
    // The server writes its display number on the pipe's write end, its descriptor 3.
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "64x64x24", nullptr};
    pid_t pid = -1;
    const int failed = spawnHelper(pid, "Xvfb", true, const_cast<char* const*>(argv), fds[1], false);
    if (failed != 0) {
        error = std::string("the X server (Xvfb) cannot be started: ") + std::strerror(failed);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    close(fds[1]);
    m_nPid = pid;
    // The server writes its display number and a line break once it takes clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;  // the server closed the pipe: it has ended
            break;
        }
        number.append(buffer, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        error = "the X server (Xvfb) did not start";
        stop();
        return false;
    }
    number.resize(end);
    m_sName = std::string(1, ':') + number;
    return true;
}

void PrivateDisplay::stop() {
    if (m_nPid <= 0) return;
    kill(m_nPid, SIGTERM);
    while (waitpid(m_nPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_nPid = -1;
    m_sName.clear();
}

}  // namespace oskit::web
