#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <httplib.h>

namespace omsa_test {

LoopbackServer::LoopbackServer() : m_pServer(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile)
    : m_pServer(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), m_bTls(true) {}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start(int port) {
    if (!m_pServer->is_valid()) return false;
    // An idle keep-alive connection holds a server thread, and so stop(), for this long.
    m_pServer->set_keep_alive_timeout(1);
    // Headers and body leave in separate writes; without this, Nagle's algorithm and the
    // peer's delayed acknowledgement hold each small reply for tens of milliseconds.
    m_pServer->set_tcp_nodelay(true);
    if (port > 0) {
        m_nPort = m_pServer->bind_to_port("127.0.0.1", port) ? port : -1;
    } else {
        m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    }
    // m_nPort is -1 after a failed bind, so no thread has been started when this returns.
    if (m_nPort <= 0) return false;
    // The server calls new_task_queue once its loop runs; stop() must not come earlier,
    // or the loop would never see it.
    auto running = std::make_shared<std::promise<void>>();
    std::future<void> started = running->get_future();
    // std::function needs a copyable callable and a promise can only be moved, hence the
    // shared_ptr. A second call would make set_value() throw, so the loop may run only once per
    // start().
    m_pServer->new_task_queue = [running] {
        running->set_value();
        return new httplib::ThreadPool(8);
    };
    m_kThread = std::thread([this] { m_pServer->listen_after_bind(); });
    if (started.wait_for(omsa_test::kGiveUp) != std::future_status::ready) return false;
    m_bRunning = true;
    return true;
}

void LoopbackServer::stop() {
    // The gate opens first, since the join below waits for handlers, and a stalled one would
    // otherwise hold it until its own timeout.
    release();
    if (m_bRunning) m_pServer->stop();
    if (m_kThread.joinable()) m_kThread.join();
    m_bRunning = false;
}

std::string LoopbackServer::url(const std::string& path) const {
    return std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) + path;
}

void LoopbackServer::release() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // Nothing sets this back to false, so every later waitForRelease() returns true at once.
        m_bReleased = true;
    }
    m_kCond.notify_all();
}

bool LoopbackServer::waitForRelease(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    // The predicate is tested before sleeping, so a timeout of zero simply polls the gate.
    return m_kCond.wait_for(lock, timeout, [this] { return m_bReleased; });
}

RefusedPort::RefusedPort() {
    m_nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nFd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname() below reads the choice back. If either call
    // fails, m_nPort stays -1.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(m_nFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        m_nPort = ntohs(addr.sin_port);
    }
}

RefusedPort::~RefusedPort() {
    if (m_nFd >= 0) ::close(m_nFd);
}

std::string RefusedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + path;
}

void addStallingRoute(LoopbackServer& server, const std::string& path, size_t total, size_t sent) {
    server.http().Get(path, [&server, total, sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(total, "application/octet-stream",
                                 [&server, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                     // With total 100 and sent 10, the first call has offset 0 and
                                     // writes 10 bytes. The next has offset 10, waits, and returns
                                     // false, which drops the connection 90 bytes short.
                                     if (offset < sent) {
                                         std::string part(sent - offset, 'x');
                                         return sink.write(part.data(), part.size());
                                     }
                                     server.waitForRelease(omsa_test::kGiveUp);
                                     return false;
                                 });
    });
}

}  // namespace omsa_test
