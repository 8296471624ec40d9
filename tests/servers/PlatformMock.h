#pragma once
// The platform server for SDK tests, on a LoopbackServer (HTTP, or HTTPS with a TestPki
// certificate). It speaks the SDK's wire codec with the scramble table the test gives,
// records every request (path, method, headers, body and its decoded fields: a coded
// body's dictionary or a form's pairs) and answers each path from a queue of its own:
// a coded reply (gzip or zlib), plain JSON, a status and body, an undecodable body, a
// stall (until the server is released or destroyed) or a closed connection. Any reply
// may be held back until the test lets held replies go (a request in flight while the
// screen that sent it goes away). A path with nothing queued answers with the reply
// served for it, if any, else 404 with no body. A request's raw query is kept beside its
// decoded fields; its headers (the "Referer" of a page load) with it.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"

namespace omsa_test {

class PlatformMock {
public:
    struct Reply {
        enum Kind { CODED_GZIP, CODED_ZLIB, PLAIN_JSON, RAW, STALL, CLOSE };
        Kind kind = RAW;
        nlohmann::json json;
        int status = 200;
        std::string body;
        std::string contentType = "text/html";
        bool held = false;  // waits for releaseHeld()
    };
    struct Request {
        std::string path;  // after the base path "/sdkapicoupon2/" when it has it
        std::string method;
        std::map<std::string, std::string> headers;
        std::string body;
        nlohmann::json fields;  // the decoded dictionary, null when the body decodes to none
        std::string query;      // the raw query of the request line, without "?"
    };

    explicit PlatformMock(std::string table);
    PlatformMock(std::string table, const std::string& certFile, const std::string& keyFile);
    ~PlatformMock();
    PlatformMock(const PlatformMock&) = delete;
    PlatformMock& operator=(const PlatformMock&) = delete;

    // On the loopback port (a free one for 0).
    bool start(int port = 0);
    // Called with each request as it is recorded, on the server's thread; set before start().
    void onRequest(std::function<void(const Request&)> observer) { m_fnObserver = std::move(observer); }
    // The value of the settings' "platformServer" that reaches this server.
    std::string server() const { return m_kServer.url(""); }
    LoopbackServer& loopback() { return m_kServer; }

    void queue(const std::string& path, Reply reply);
    // The reply for every request to the path that finds its queue empty.
    void serve(const std::string& path, Reply reply);
    // Lets every held reply go, now and from now on.
    void releaseHeld();

    // Replies.
    static Reply coded(const nlohmann::json& json, int status = 200);
    static Reply codedZlib(const nlohmann::json& json);
    static Reply plain(const nlohmann::json& json, const std::string& contentType = "text/html");
    static Reply raw(int status, const std::string& body, const std::string& contentType = "text/html");
    static Reply stall();
    static Reply closed();
    // The reply, held back until releaseHeld().
    static Reply held(Reply reply);

    // A coded body as the server writes it: the compact JSON in base64 on one line (or in
    // 64-character lines with CRLF when lineBreaks), scrambled with the table, gzip or zlib.
    static std::string encode(const std::string& json, const std::string& table, bool zlib = false,
                              bool lineBreaks = false);
    // The dictionary of a coded request body (CRLF between base64 lines allowed); null
    // when it does not decode.
    static nlohmann::json decodeRequest(const std::string& body, const std::string& table);

    std::vector<Request> requests() const;
    // Waits (bounded) until n requests have come; false when they did not.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout = omsa_test::kGiveUp);

private:
    void install();

    const std::string m_sTable;
    LoopbackServer m_kServer;
    mutable std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::map<std::string, std::deque<Reply>> m_kQueues;  // guarded by m_kLock
    std::map<std::string, Reply> m_kServed;              // guarded by m_kLock
    bool m_bHeldReleased = false;                        // guarded by m_kLock
    std::vector<Request> m_vRequests;                    // guarded by m_kLock
    std::function<void(const Request&)> m_fnObserver;    // set before start()
};

}  // namespace omsa_test
