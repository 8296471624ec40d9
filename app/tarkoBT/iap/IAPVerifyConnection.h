#pragma once
// Posts purchase receipts to the verification servers the game's orders name. A receipt
// goes only to an https URL, checked against the system's certificate authorities (or
// the CA file the download settings name) with host verification, never turned off; or,
// for tests and development on this machine, over http to a loopback address
// (127.0.0.1, ::1, localhost). Redirects are not followed: a verification that answers
// with one has not answered.
//
// The transfers run one at a time on a thread of the connection's own, in the order
// posted; each ends in exactly one call of its completion on that thread, with the
// status and the body, or the reason it failed. Destroying the connection aborts the
// transfer that runs and drops those that wait, without calling their completions: their
// owner is going.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class IAPVerifyConnection {
public:
    struct Reply {
        // A reply came back (with status); otherwise error says why not.
        bool answered = false;
        long status = 0;
        std::string body;
        std::string error;
    };
    using Completion = std::function<void(const Reply&)>;

    // A reply body larger than this fails the transfer.
    static constexpr size_t kMaxReplyBytes = 1 << 20;
    // Seconds a transfer may take, and of them its connecting.
    static constexpr long kTimeoutSeconds = 60;
    static constexpr long kConnectTimeoutSeconds = 10;

    IAPVerifyConnection();
    ~IAPVerifyConnection();
    IAPVerifyConnection(const IAPVerifyConnection&) = delete;
    IAPVerifyConnection& operator=(const IAPVerifyConnection&) = delete;

    // Any thread: queues a form POST of body to url. False, with the reason and nothing
    // queued, for a URL a receipt may not go to.
    bool post(const std::string& url, std::string body, Completion done, std::string& error);

    // Whether a receipt may go to the URL; the reason when not.
    static bool isAllowedUrl(const std::string& url, std::string& why);

private:
    struct Request {
        std::string url;
        std::string body;
        Completion done;
    };
    void run();
    Reply transfer(const Request& request);
    // libcurl's socket callbacks, which keep m_nSocket.
    friend struct IAPVerifySockets;

    std::mutex m_kLock;
    std::condition_variable m_kWake;
    std::deque<Request> m_vQueue;  // guarded by m_kLock
    bool m_bStop = false;          // guarded by m_kLock
    // Aborts the running transfer; read by the transfer without the lock.
    std::atomic<bool> m_bAbort{false};
    // The running transfer's socket, shut down to abort a transfer that waits for the
    // server; -1 while none is open.
    std::mutex m_kSocketLock;
    int m_nSocket = -1;  // guarded by m_kSocketLock
    std::thread m_kThread;
};
