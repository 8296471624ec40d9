#pragma once
// An HTTP proxy on 127.0.0.1 that serves the CONNECT method only, for clients that tunnel
// through a proxy. Each request's first line is kept; the proxy then connects to the
// named loopback target, answers "200 Connection established" and relays bytes both ways
// until either side closes. One tunnel at a time, on a thread of its own, which the
// destructor stops and joins.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace omsa_test {

class ConnectProxy {
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    // -1 when no port could be bound.
    int port() const { return m_nPort; }
    // The first lines of the requests so far ("CONNECT host:port HTTP/1.1").
    std::vector<std::string> requests();

private:
    void serve();
    void tunnel(int client);
    // Polls fd with the stop pipe; false when told to stop.
    bool waitReadable(int fd);

    int m_nListen = -1;
    int m_nPort = -1;
    int m_aStop[2] = {-1, -1};
    std::thread m_kThread;
    std::mutex m_kLock;
    std::vector<std::string> m_vRequests;
};

}  // namespace omsa_test
