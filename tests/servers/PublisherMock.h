#pragma once
// The publisher's server for tests of the game SDK facade, on a LoopbackServer (HTTP on
// 127.0.0.1). It takes form POSTs, records each (path, content type, body and its pairs
// in the order sent, percent-decoded) and answers each path from a queue of its own: a
// JSON reply with a content type of the test's choosing, a status and body (also sent
// in chunks without a length, or its last piece repeated without end until the server
// is released or the reader goes), a redirect, or a stall that answers nothing until
// the server is released or destroyed. A path with nothing queued answers with the
// reply served for it, if any, else 404 with no body. It also serves pages (GET,
// recorded with their query and user agent) from the same queues, or a small HTML page
// naming the path.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"

namespace httplib {
struct Response;
}

namespace omsa_test {

class PublisherMock {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool stall = false;
        std::string location;  // a redirect's target
        bool unsized = false;  // sent in chunks, no length said
        std::string endless;   // sent in chunks after the body, again and again
    };
    struct Request {
        std::string path;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> pairs;

        // The value of the first pair named key, or null when there is none.
        nlohmann::json field(const std::string& key) const;
        // The pairs' keys in the order sent.
        std::vector<std::string> keys() const;
    };

    // A page asked for: its path, its query as sent (no "?") and its user agent.
    struct Page {
        std::string path;
        std::string query;
        std::string userAgent;
    };

    PublisherMock();
    // On the loopback port (a free one for 0).
    bool start(int port = 0);
    // Called with each form and each page as it is recorded, on the server's thread; set
    // before start().
    void onRequest(std::function<void(const Request&)> observer) { m_fnRequestObserver = std::move(observer); }
    void onPage(std::function<void(const Page&)> observer) { m_fnPageObserver = std::move(observer); }
    // The value of the settings' "publisherServer" that reaches this server.
    std::string server() const { return m_kServer.url(""); }
    LoopbackServer& loopback() { return m_kServer; }

    void queue(const std::string& path, Reply reply);
    // The reply for every request to the path that finds its queue empty.
    void serve(const std::string& path, Reply reply);
    static Reply json(const nlohmann::json& reply, const std::string& contentType = "application/json");
    static Reply raw(int status, const std::string& body, const std::string& contentType = "text/html");
    static Reply stall();
    // 200 with the body in chunks, its length never said.
    static Reply unsized(const std::string& body, const std::string& contentType = "text/html");
    // 200 with head, then piece again and again, in chunks, until the server is released
    // or the reader goes.
    static Reply endless(const std::string& head, const std::string& piece,
                         const std::string& contentType = "text/html");
    // A redirect (302) to the URL.
    static Reply redirect(const std::string& url);

    std::vector<Request> requests() const;
    // The requests to path, in order.
    std::vector<Request> requests(const std::string& path) const;
    // Waits (bounded) until n requests have come; false when they did not.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout = omsa_test::kGiveUp);

    // The pages asked for, in order.
    std::vector<Page> pages() const;
    // Waits (bounded) until n pages have been asked for; false when they were not.
    bool waitForPages(size_t n, std::chrono::milliseconds timeout = omsa_test::kGiveUp);

    // A form body's pairs, percent-decoded ("+" as a space), in order.
    static std::vector<std::pair<std::string, std::string>> formPairs(const std::string& body);

private:
    // The next reply queued for path, else the one served for it; called with m_kLock held.
    std::optional<Reply> takeLocked(const std::string& path);
    void answer(const Reply& reply, httplib::Response& res);

    LoopbackServer m_kServer;
    mutable std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::map<std::string, std::deque<Reply>> m_kQueues;  // guarded by m_kLock
    std::map<std::string, Reply> m_kServed;              // guarded by m_kLock
    std::vector<Request> m_vRequests;                    // guarded by m_kLock
    std::vector<Page> m_vPages;                          // guarded by m_kLock
    std::function<void(const Request&)> m_fnRequestObserver;  // set before start()
    std::function<void(const Page&)> m_fnPageObserver;        // set before start()
};

}  // namespace omsa_test
