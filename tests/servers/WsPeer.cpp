/*
 * Runs the Python peer as a child process and turns its output into lines a test can wait for.
 * start() forks the child with a pipe as its standard output; the reader thread splits what comes
 * into m_vLines under m_kLock and wakes the waiters through m_kCond. The destructor ends and reaps
 * the child first, so that the reader meets the end of the pipe and can be joined. SilentListener
 * stands apart: it listens and leaves connections in the backlog.
 */
#include "servers/WsPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace omsa_test {

namespace {

// The script beside this file.
std::string peerScript() { return OMSA_TEST_SERVERS_DIR "/ws_peer.py"; }

}  // namespace

WsPeer::WsPeer() { start({}); }

WsPeer::WsPeer(const std::string& certFile, const std::string& keyFile) {
    m_bTls = true;
    start({"--tls", certFile, keyFile});
}

void WsPeer::start(const std::vector<std::string>& extra) {
    int pipeFds[2];
    // O_CLOEXEC closes both ends at exec; the copy that dup2() makes as standard output stays
    // open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // -u keeps Python from buffering its output, which would hold lines back in a pipe.
    std::vector<std::string> args = {"/usr/bin/python3", "-u", peerScript()};
    args.insert(args.end(), extra.begin(), extra.end());
    // Built before the fork: the child of a threaded process only calls exec.
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_nPid = ::fork();
    if (m_nPid == 0) {
        // The peer ends with the thread that started it, also when the process crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (m_nPid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    m_nOut = pipeFds[0];
    // Must run before waitForLine(), which depends on it for the PORT line.
    m_kReader = std::thread([this] { readOutput(); });
    const std::string line = waitForLine("PORT ");
    // "PORT 40123" gives 40123 from index 5. Without such a line the port stays -1 and started()
    // is false.
    if (!line.empty()) m_nPort = std::atoi(line.c_str() + 5);
}

WsPeer::~WsPeer() {
    if (m_nPid > 0) {
        ::kill(m_nPid, SIGTERM);
        int status = 0;
        ::waitpid(m_nPid, &status, 0);
    }
    if (m_kReader.joinable()) m_kReader.join();
    if (m_nOut >= 0) ::close(m_nOut);
}

std::string WsPeer::url(const std::string& path) const {
    return std::string(m_bTls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_nPort) + path;
}

void WsPeer::readOutput() {
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_nOut, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        size_t end;
        // A read may bring several lines or part of one: "a\nb" yields the line "a", and "b" waits
        // in pending.
        while ((end = pending.find('\n')) != std::string::npos) {
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                m_vLines.push_back(pending.substr(0, end));
            }
            m_kCond.notify_all();
            pending.erase(0, end + 1);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bEnded = true;
    }
    m_kCond.notify_all();
}

std::vector<std::string> WsPeer::lines() {
    std::lock_guard<std::mutex> lock(m_kLock);
    std::vector<std::string> out;
    for (const std::string& line : m_vLines) {
        if (line.rfind("PORT ", 0) != 0) out.push_back(line);
    }
    return out;
}

// The caller holds m_kLock; taking it here again would deadlock.
size_t WsPeer::countLocked(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& line : m_vLines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

std::string WsPeer::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    std::string found;
    // The lines are searched before m_bEnded is looked at, so a line printed just before the peer
    // ended is still found. An ended peer cuts the wait short and gives "".
    m_kCond.wait_for(lock, timeout, [&] {
        for (const std::string& line : m_vLines) {
            if (line.rfind(prefix, 0) == 0) {
                found = line;
                return true;
            }
        }
        return m_bEnded;
    });
    return found;
}

bool WsPeer::waitForCount(const std::string& prefix, size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    // Counted again, because the wait also succeeds when the peer has ended with too few lines.
    return m_kCond.wait_for(lock, timeout, [&] { return countLocked(prefix) >= count || m_bEnded; }) &&
           countLocked(prefix) >= count;
}

SilentListener::SilentListener() {
    m_nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nFd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_nFd, 8) == 0 &&
        ::getsockname(m_nFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        m_nPort = ntohs(addr.sin_port);
    }
}

bool SilentListener::waitForConnection(std::chrono::milliseconds timeout) {
    // A listening socket is readable while a connection is in its backlog. Nothing accepts it, so
    // a later call returns at once. With m_nFd at -1, poll() ignores the entry and the timeout
    // gives false.
    pollfd fd{m_nFd, POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(timeout.count())) == 1;
}

SilentListener::~SilentListener() {
    if (m_nFd >= 0) ::close(m_nFd);
}

}  // namespace omsa_test
