#pragma once
// An HTTP/1.1 server on 127.0.0.1 (or another loopback address) that shows requests as they were sent and can end a
// reply in ways a library server will not. cpp-httplib files request headers in a map
// sorted without regard to letter case, so the order and the case of header lines are
// lost; this server keeps every request line for line. Its handler writes the reply
// bytes itself, so it may cut a body short or reset the connection.
//
// One thread accepts, one more serves each connection; every connection carries one
// request and is closed after the handler returns. Handlers that must stall wait on the
// server's release, which the destructor opens first, so no test can hang on one.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace omsa_test {

class RawHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        // The header lines as received, without their CR LF.
        std::vector<std::string> headerLines;
        std::string body;  // Content-Length bytes
    };
    // Writes the reply for a request on the connection fd (see reply() and reset()).
    using Handler = std::function<void(const Request& request, int fd)>;

    // host: the loopback address it listens on (127.0.0.2 stands for another machine).
    explicit RawHttpServer(Handler handler, std::string host = "127.0.0.1");
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // Binds a free loopback port and starts accepting; false when that fails.
    bool start();
    void stop();
    int port() const { return m_nPort; }
    std::string url(const std::string& path) const;

    // Every request read so far, in arrival order.
    std::vector<Request> requests();
    // Waits until at least n requests were read; false after the timeout.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout);

    // Opens the gate that stalled handlers wait on.
    void release();
    bool waitForRelease(std::chrono::milliseconds timeout);

    // Writes the bytes in full (false when the peer went).
    static bool send(int fd, const std::string& bytes);
    // A complete reply: the status line, Content-Length, "Connection: close", the extra
    // header lines (each ending with CR LF) and the body.
    static bool reply(int fd, int status, const std::string& body, const std::string& extraHeaders = "");
    // Makes the coming close reset the connection (RST) instead of ending it cleanly.
    static void reset(int fd);

private:
    void acceptLoop();
    void serve(int fd);

    Handler m_kHandler;
    const std::string m_sHost;
    int m_nListenFd = -1;
    int m_nPort = -1;
    std::thread m_kAcceptThread;
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<std::thread> m_vConnections;
    std::vector<Request> m_vRequests;
    bool m_bReleased = false;
    bool m_bStopping = false;
};

}  // namespace omsa_test
