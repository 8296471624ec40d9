#pragma once
// HTTP and HTTPS servers on 127.0.0.1 for network tests and benchmarks. Each server gets
// a port of its own, serves from its own threads (cpp-httplib, in process) and is stopped
// and joined when destroyed. Handlers that must stall (a reply cut off mid-body, a server
// that never answers) wait on the server's release, which the destructor opens first,
// so that no test can hang on a stalled handler. A test that adds routes includes
// <httplib.h> itself; the header stays out of everything else.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace omsa_test {

class LoopbackServer {
public:
    // A plain HTTP server.
    LoopbackServer();
    // An HTTPS server presenting the certificate chain in certFile with the key in keyFile.
    LoopbackServer(const std::string& certFile, const std::string& keyFile);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Add routes before start().
    httplib::Server& http() { return *m_pServer; }
    // Binds the loopback port (a free one for 0) and starts serving; false when that fails.
    bool start(int port = 0);
    void stop();

    int port() const { return m_nPort; }
    // "http://127.0.0.1:PORT" + path (https for a TLS server).
    std::string url(const std::string& path) const;

    // Opens the gate that stalled handlers wait on.
    void release();
    // Waits until release() or the timeout; true when released.
    bool waitForRelease(std::chrono::milliseconds timeout);

private:
    std::unique_ptr<httplib::Server> m_pServer;
    bool m_bTls = false;
    int m_nPort = -1;
    std::thread m_kThread;
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    bool m_bReleased = false;
    bool m_bRunning = false;
};

// A loopback port that is bound but never listens, so that connecting to it is refused;
// the port stays reserved while the object lives.
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int port() const { return m_nPort; }
    std::string url(const std::string& path) const;

private:
    int m_nFd = -1;
    int m_nPort = -1;
};

// Serves a reply cut off mid-body: the status line and headers announce total bytes,
// the first sent bytes of body follow, then the handler waits for the server's release
// and drops the connection.
void addStallingRoute(LoopbackServer& server, const std::string& path, size_t total, size_t sent);

}  // namespace omsa_test
