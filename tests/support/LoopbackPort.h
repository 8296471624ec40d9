#pragma once
// A TCP port on 127.0.0.1 for reachability tests: a listening one takes connections, one
// that is only bound refuses them. The socket is closed when the object ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace omsa_test {

class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_nFd < 0 || bind(m_nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && listen(m_nFd, 16) != 0) ||
            getsockname(m_nFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_nPort = ntohs(address.sin_port);
    }
    ~LoopbackPort() {
        if (m_nFd >= 0) close(m_nFd);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    // 0 when no port could be had.
    int port() const { return m_nPort; }

private:
    int m_nFd = -1;
    int m_nPort = 0;
};

}  // namespace omsa_test
