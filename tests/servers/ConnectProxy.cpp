/*
 * Sets up a listening socket and a stop pipe, then hands both to one thread. That thread goes from
 * serve into tunnel for each client and returns once the tunnel has ended. Each poll also watches
 * the pipe's read end; the byte the destructor writes is never read, so it stays there and ends
 * one wait after another. The thread and its callers share the list of request lines, which
 * m_kLock guards.
 */
#include "servers/ConnectProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace omsa_test {

namespace {

// The caller owns the returned descriptor and has to close it; -1 means there is none.
int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the bytes, so the rest is sent again from where it stopped. A length
// of 0 succeeds without a call. MSG_NOSIGNAL turns a closed peer into an error instead of a
// SIGPIPE that would end the process.
bool sendAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ConnectProxy::ConnectProxy() {
    // A return from here on leaves m_nPort at -1 and starts no thread; the destructor closes
    // whatever was opened.
    if (::pipe2(m_aStop, O_CLOEXEC) != 0) return;
    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListen < 0) return;
    // The port stays 0, so the system picks a free one, and getsockname reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_nListen, 4) != 0 ||
        ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    m_nPort = ntohs(addr.sin_port);
    m_kThread = std::thread([this] { serve(); });
}

ConnectProxy::~ConnectProxy() {
    // The order matters: wake the thread, join it, and only then close the descriptors it polls.
    if (m_aStop[1] >= 0) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_aStop[1], &stop, 1);
    }
    if (m_kThread.joinable()) m_kThread.join();
    for (int fd : {m_nListen, m_aStop[0], m_aStop[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

std::vector<std::string> ConnectProxy::requests() {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vRequests;
}

bool ConnectProxy::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_aStop[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) return false;
    }
    // A stop wins even when fd is readable too.
    return (fds[1].revents & POLLIN) == 0;
}

void ConnectProxy::serve() {
    while (waitReadable(m_nListen)) {
        const int client = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        tunnel(client);
        ::close(client);
    }
}

void ConnectProxy::tunnel(int client) {
    // The request head, up to its empty line.
    std::string head;
    char chunk[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(client)) return;
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        head.append(chunk, static_cast<size_t>(n));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vRequests.push_back(line);
    }
    // "CONNECT 127.0.0.1:PORT HTTP/1.1": only loopback targets are served.
    const size_t colon = line.find(':');
    const int target = line.rfind("CONNECT 127.0.0.1:", 0) == 0 && colon != std::string::npos
                           ? connectLoopback(std::atoi(line.c_str() + colon + 1))
                           : -1;
    if (target < 0) {
        const std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        sendAll(client, refused.data(), refused.size());
        return;
    }
    const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    // The client may have sent tunnel data along with the head; it must reach the target before
    // the relaying starts.
    std::string rest = head.substr(head.find("\r\n\r\n") + 4);
    if (!sendAll(client, ok.data(), ok.size()) || !sendAll(target, rest.data(), rest.size())) {
        ::close(target);
        return;
    }
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {m_aStop[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[2].revents & POLLIN) break;
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
            // A hang-up or error is handled like data, so that recv reports it and the tunnel
            // ends; skipped, it would make poll return at once again and again.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
            // 1 - i is the other side: what the client (0) sends goes to the target (1), and the
            // reverse.
            open = n > 0 && sendAll(fds[1 - i].fd, chunk, static_cast<size_t>(n));
        }
        if (!open) break;
    }
    ::close(target);
}

}  // namespace omsa_test
