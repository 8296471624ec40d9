#include "tarkoBT/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void StopSignals::blockInThisThread() {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(std::function<void(int)> onStop) : m_fnOnStop(std::move(onStop)) {
    const sigset_t set = stopSet();
    m_nSignalFd = signalfd(-1, &set, SFD_CLOEXEC);
    if (m_nSignalFd < 0 || pipe2(m_vEndPipe, O_CLOEXEC) != 0) {
        // Without the watcher the signals stay blocked; say so rather than ignore them
        // in silence.
        std::fprintf(stderr, "tarkoBT: cannot watch SIGINT and SIGTERM: %s\n", std::strerror(errno));
        return;
    }
    m_kThread = std::thread([this] { watch(); });
}

StopSignals::~StopSignals() {
    if (m_vEndPipe[1] >= 0) ::close(m_vEndPipe[1]);
    if (m_kThread.joinable()) m_kThread.join();
    if (m_vEndPipe[0] >= 0) ::close(m_vEndPipe[0]);
    if (m_nSignalFd >= 0) ::close(m_nSignalFd);
}

void StopSignals::watch() {
    bool watching = true;
    for (;;) {
        pollfd fds[2] = {{m_vEndPipe[0], POLLIN, 0}, {m_nSignalFd, POLLIN, 0}};
        const int n = ::poll(fds, watching ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;  // the write end was closed: the program ends
        if (!watching || (fds[1].revents & POLLIN) == 0) continue;
        signalfd_siginfo info{};
        if (::read(m_nSignalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        const int signal = static_cast<int>(info.ssi_signo);
        m_nReceived.store(signal);
        watching = false;
        if (m_fnOnStop) m_fnOnStop(signal);
        // From now on the signals reach this thread, the only one that lets them through,
        // and end the process as they do by default.
        const sigset_t set = stopSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}
