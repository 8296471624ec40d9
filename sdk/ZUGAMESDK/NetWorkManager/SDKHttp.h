#pragma once
// The HTTP client under the SDK's transports: each transfer runs on a thread of its own
// through libcurl and its one completion is posted to the main run loop (dropped when
// there is none). TLS checks follow the settings ("platformVerifyTLS", "platformCAFile");
// redirects: at most 20, http and https only. Threads are joined when the client ends.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SDKHttp {
public:
    struct Request {
        std::string url;
        std::string method = "POST";  // "POST" or "GET"
        std::vector<std::string> headers;
        bool hasBody = false;
        std::string body;
        long timeoutSeconds = 60;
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

    static SDKHttp& shared();
    ~SDKHttp();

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
    SDKHttp();
    static Response run(const Request& request);

    std::mutex m_kLock;
    std::condition_variable m_kIdle;
    size_t m_nRunning = 0;  // guarded by m_kLock
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> finished;
    };
    std::vector<Worker> m_vWorkers;  // guarded by m_kLock
};
