/*
 * Serves raw HTTP/1.1 over plain sockets. The accept thread gives each connection a thread of its
 * own, which reads one request, records it and passes it with the socket to the handler. m_kLock
 * guards the recorded requests, the connection threads and the two flags; m_kCond wakes those who
 * wait for requests or for the release. stop() first opens the release gate, then ends and joins
 * the accept thread, and joins the connection threads last, when no new one can be added.
 */
#include "servers/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace omsa_test {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// Reads until the blank line that ends the head; whatever followed it stays in rest.
bool readHead(int fd, std::string& head, std::string& rest) {
    std::string data;
    char buf[4096];
    while (true) {
        // The search covers all the data again after each read, so a blank line split between two
        // reads is still found.
        const size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = data.substr(0, end);
            rest = data.substr(end + 4);
            return true;
        }
        // Tested after the search: at exactly 65536 bytes one more read of up to 4096 is allowed.
        if (data.size() > kMaxHead) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        // A peer that closes before the blank line (n is 0) counts as a failure, like an error.
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
    }
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Handler handler, std::string host)
    : m_kHandler(std::move(handler)), m_sHost(std::move(host)) {}

RawHttpServer::~RawHttpServer() { stop(); }

bool RawHttpServer::start() {
    // The zeroed sin_port asks the kernel for a free port; getsockname() below writes the chosen
    // one into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (::inet_pton(AF_INET, m_sHost.c_str(), &addr.sin_addr) != 1) return false;
    m_nListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListenFd < 0) return false;
    socklen_t len = sizeof addr;
    if (::bind(m_nListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(m_nListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::listen(m_nListenFd, 64) != 0) {
        ::close(m_nListenFd);
        m_nListenFd = -1;
        return false;
    }
    m_nPort = ntohs(addr.sin_port);
    m_kAcceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void RawHttpServer::stop() {
    release();
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bStopping = true;
    }
    // Wakes the blocked accept.
    if (m_nListenFd >= 0) ::shutdown(m_nListenFd, SHUT_RDWR);
    if (m_kAcceptThread.joinable()) m_kAcceptThread.join();
    // Closed after the join, so accept4() cannot be called on a number that has been given to
    // another file.
    if (m_nListenFd >= 0) ::close(m_nListenFd);
    m_nListenFd = -1;
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // Taken out under the lock but joined without it: serve() needs the lock to record its
        // request, and holding it here would deadlock.
        connections.swap(m_vConnections);
    }
    for (std::thread& t : connections) t.join();
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://" + m_sHost + ":" + std::to_string(m_nPort) + path;
}

void RawHttpServer::acceptLoop() {
    while (true) {
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> lock(m_kLock);
        if (fd < 0) {
            // An interrupted call or a connection aborted before it was taken leaves the listener
            // usable; other errors end the loop.
            if (m_bStopping || (errno != EINTR && errno != ECONNABORTED)) return;
            continue;
        }
        if (m_bStopping) {
            ::close(fd);
            return;
        }
        m_vConnections.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpServer::serve(int fd) {
    std::string head;
    std::string body;
    if (readHead(fd, head, body)) {
        Request request;
        size_t at = head.find("\r\n");
        const std::string requestLine = head.substr(0, at);
        const size_t space1 = requestLine.find(' ');
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target has 6 - 3 - 1 = 2
        // characters. Without a second space the target runs to the end of the line.
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        if (space1 != std::string::npos) request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        size_t contentLength = 0;
        // at moves from one CR LF to the next. The head lost its final CR LF in readHead(), so the
        // last line is the one with no next.
        while (at != std::string::npos) {
            const size_t next = head.find("\r\n", at + 2);
            std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            // 15 is the length of "content-length:". strtoul skips blanks and gives 0 for text
            // that is no number; of repeated headers the last counts.
            if (startsWithNoCase(line, "content-length:")) contentLength = std::strtoul(line.c_str() + 15, nullptr, 10);
            request.headerLines.push_back(std::move(line));
            at = next;
        }
        // A longer body is neither read nor recorded, and the connection closes without a call of
        // the handler.
        bool complete = contentLength <= kMaxBody;
        char buf[4096];
        while (complete && body.size() < contentLength) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) complete = false;
            else body.append(buf, static_cast<size_t>(n));
        }
        if (complete) {
            request.body = body.substr(0, contentLength);
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                // Recorded before the handler runs, so a test can see a request whose reply is
                // still stalled.
                m_vRequests.push_back(request);
            }
            m_kCond.notify_all();
            // Called without the lock, which waitForRelease() takes.
            m_kHandler(request, fd);
        }
    }
    ::close(fd);
}

std::vector<RawHttpServer::Request> RawHttpServer::requests() {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vRequests;
}

bool RawHttpServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    return m_kCond.wait_for(lock, timeout, [&] { return m_vRequests.size() >= n; });
}

void RawHttpServer::release() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bReleased = true;
    }
    m_kCond.notify_all();
}

bool RawHttpServer::waitForRelease(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    return m_kCond.wait_for(lock, timeout, [this] { return m_bReleased; });
}

bool RawHttpServer::send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a gone peer into an error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool RawHttpServer::reply(int fd, int status, const std::string& body, const std::string& extraHeaders) {
    return send(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
}

void RawHttpServer::reset(int fd) {
    linger lingerOff{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof lingerOff);
}

}  // namespace omsa_test
