#pragma once
// The HTTP client under the SDK's transports: one worker thread runs every transfer
// through libcurl's multi interface (at most kMaxActive at a time, the rest wait their
// turn) and posts each one's completion to the main run loop (dropped when there is
// none).
//
// What a transfer trusts: every hop, the first URL and each redirect, must pass the
// server rule (https, or plain http to a loopback host, as libcurl reads the host); a
// redirect is followed at most 20 times, and a 307 or 308 that would send a body again
// goes only to the same origin (a 301, 302 or 303 after a POST is followed as a GET
// without the body). A refused redirect ends the transfer with a log line. TLS
// certificates and host names are checked, but for the platform server when
// "platformVerifyTLS" is false; "platformCAFile" names the CA bundle. A reply body past
// the request's bound ends the transfer with an error and a log line, and the request's
// time bounds the whole transfer, its wait for a turn and its redirects included.
//
// When the client ends (the process's end) the transfers in flight are abandoned at
// once, their completions never posted.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SDKHttp {
public:
    // The largest reply body an API request keeps (icons too).
    static constexpr size_t kReplyLimit = 4u << 20;
    static constexpr size_t kMaxActive = 16;
    static constexpr int kMaxRedirects = 20;

    struct Request {
        std::string url;
        std::string method = "POST";  // "POST" or "GET"
        std::vector<std::string> headers;
        bool hasBody = false;
        std::string body;
        long timeoutSeconds = 60;
        size_t maxBodyBytes = kReplyLimit;
    };
    struct Response {
        bool reached = false;  // a reply came (whatever its status)
        long status = 0;
        std::string contentType;
        std::string body;
        std::string error;  // why no reply came
        bool timedOut = false;  // no reply came within the request's time
    };
    using Completion = std::function<void(const Response&)>;

    // Why a response does not count: no reply came (its error), or the status is outside
    // 200 to 299 ("Request failed: HTTP status N"); empty when it counts.
    static std::string failureOf(const Response& response);

    // The SDK's client; a client of its own (a test's) ends with its object.
    static SDKHttp& shared();
    SDKHttp();
    ~SDKHttp();
    SDKHttp(const SDKHttp&) = delete;
    SDKHttp& operator=(const SDKHttp&) = delete;

    void send(Request request, Completion done);
    // Waits (bounded) until every transfer started so far has posted its completion to
    // the main loop; false when the time ran out. For tests and orderly ends.
    bool waitForIdle(std::chrono::milliseconds timeout);
    // On the main loop: calls done(true) there once nothing can start a request any more
    // without a new cause: no transfer runs, every completion has run, and the loop has
    // nothing else due (what the completions posted, a bridge call the script posted, a
    // request a screen that appeared has queued, and what those posted in turn, has all
    // run). done(false) when that took longer than bound (a silent server), or without a
    // main loop. For tests and the harness.
    void whenIdle(std::function<void(bool settled)> done, std::chrono::milliseconds bound);

private:
    struct Transfer;

    void run();
    // Starts the transfer's next hop; false (the response's error set) when it cannot.
    bool startHop(Transfer& transfer);
    // The hop ended with code: true when the transfer goes on to a redirect's hop.
    bool followRedirect(Transfer& transfer);
    void finish(std::unique_ptr<Transfer> transfer);

    void* m_pMulti = nullptr;  // CURLM*, the worker's; set under m_kLock before the worker starts
    std::thread m_kThread;
    std::mutex m_kLock;
    std::condition_variable m_kIdle;
    size_t m_nRunning = 0;                           // guarded by m_kLock
    bool m_bQuit = false;                            // guarded by m_kLock
    std::deque<std::unique_ptr<Transfer>> m_kQueue;  // guarded by m_kLock
};
