#pragma once
// The publisher's server for tests of the game SDK facade, on a LoopbackServer (HTTP on
// 127.0.0.1). It takes form POSTs, records each (path, content type, body and its pairs
// in the order sent, percent-decoded) and answers each path from a queue of its own: a
// JSON reply with a content type of the test's choosing, a status and body, or a stall
// that answers nothing until the server is released or destroyed. A path with nothing
// queued answers 404 with no body.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "servers/LoopbackServer.h"

namespace omsa_test {

class PublisherMock {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool stall = false;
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

    PublisherMock();
    bool start();
    // The value of the settings' "publisherServer" that reaches this server.
    std::string server() const { return m_kServer.url(""); }
    LoopbackServer& loopback() { return m_kServer; }

    void queue(const std::string& path, Reply reply);
    static Reply json(const nlohmann::json& reply, const std::string& contentType = "application/json");
    static Reply raw(int status, const std::string& body, const std::string& contentType = "text/html");
    static Reply stall();

    std::vector<Request> requests() const;
    // The requests to path, in order.
    std::vector<Request> requests(const std::string& path) const;
    // Waits (bounded) until n requests have come; false when they did not.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // A form body's pairs, percent-decoded ("+" as a space), in order.
    static std::vector<std::pair<std::string, std::string>> formPairs(const std::string& body);

private:
    LoopbackServer m_kServer;
    mutable std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::map<std::string, std::deque<Reply>> m_kQueues;  // guarded by m_kLock
    std::vector<Request> m_vRequests;                    // guarded by m_kLock
};

}  // namespace omsa_test
