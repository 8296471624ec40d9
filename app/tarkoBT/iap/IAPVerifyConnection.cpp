/*
 * Checks a destination URL, queues the form body for it and carries the POST out with libcurl on
 * one worker thread. post() runs the check on the caller's thread and wakes run(), which takes
 * requests from the front of the queue, hands them to transfer() and passes the resulting Reply to
 * the completion. The queue and the stop flag share one mutex, while the open socket has its own,
 * so that the destructor can interrupt a blocked transfer. Shutdown depends on its order: stop
 * flag, abort flag, socket, wake-up, join.
 */
#include "tarkoBT/iap/IAPVerifyConnection.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "common/downloadMgr/Curl.h"
#include "common/downloadMgr/JCDownloadMgr.h"

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// The URL as libcurl reads it, so that the check and the transfer see the same host.
CurlUrl parseUrl(const std::string& url) {
    // With no flags set, libcurl rejects text that has no scheme instead of guessing one, so a
    // bare host name ends as null here.
    CurlUrl u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

// Gives an empty string both for a part the URL lacks and for a failed read; libcurl allocates the
// text, so it is copied and then released with curl_free.
std::string urlPart(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || text == nullptr) return std::string();
    std::string out(text);
    curl_free(text);
    return out;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The limit is inclusive: with 1048570 bytes held, a piece of 6 reaches 1048576 and is kept,
    // while a piece of 7 is refused. Returning less than n makes libcurl fail the transfer, and
    // tooLarge lets transfer() name the real reason.
    if (t->body.size() + n > IAPVerifyConnection::kMaxReplyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int onTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl end the transfer with an error, which is how m_bAbort takes
    // effect while data flows or the transfer is polling.
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

}  // namespace

IAPVerifyConnection::IAPVerifyConnection() {
    // libcurl's global setup comes before the thread exists, so no handle can be created ahead of
    // it.
    omsa::Curl::global_init();
    m_kThread = std::thread([this] {
        pthread_setname_np(pthread_self(), "iap verify");
        run();
    });
}

IAPVerifyConnection::~IAPVerifyConnection() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bStop = true;
        m_vQueue.clear();
    }
    // Set before m_kSocketLock is taken: open() tests this flag under that lock, so a socket is
    // either already recorded and shut down below, or refused when it is opened.
    m_bAbort.store(true);
    {
        // A transfer that waits for the server ends now, not at its next progress call.
        std::lock_guard<std::mutex> lock(m_kSocketLock);
        // Shut down rather than closed, because the descriptor still belongs to libcurl, which
        // releases it through IAPVerifySockets::close.
        if (m_nSocket >= 0) ::shutdown(m_nSocket, SHUT_RDWR);
    }
    m_kWake.notify_all();
    // The thread uses the members until run() returns, so they must outlive it; a completion that
    // has already begun is waited for here too.
    m_kThread.join();
}

struct IAPVerifySockets {
    static curl_socket_t open(void* self, curlsocktype, curl_sockaddr* address) {
        auto* connection = static_cast<IAPVerifyConnection*>(self);
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        std::lock_guard<std::mutex> lock(connection->m_kSocketLock);
        if (connection->m_bAbort.load()) {
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
        connection->m_nSocket = fd;
        return fd;
    }
    static int close(void* self, curl_socket_t fd) {
        auto* connection = static_cast<IAPVerifyConnection*>(self);
        std::lock_guard<std::mutex> lock(connection->m_kSocketLock);
        // Forgotten under the lock before the descriptor is released, since the system may reuse
        // its number and the destructor would then shut down an unrelated socket.
        if (connection->m_nSocket == fd) connection->m_nSocket = -1;
        return ::close(fd);
    }
};

bool IAPVerifyConnection::isAllowedUrl(const std::string& url, std::string& why) {
    CurlUrl u = parseUrl(url);
    if (!u) {
        why = "not a URL";
        return false;
    }
    const std::string scheme = lower(urlPart(u.get(), CURLUPART_SCHEME));
    const std::string host = lower(urlPart(u.get(), CURLUPART_HOST));
    if (host.empty()) {
        why = "no host";
        return false;
    }
    if (scheme == "https") return true;
    // Whole lowercased hosts are compared, so "LOCALHOST" passes and a longer name that begins
    // with localhost does not. libcurl returns an IPv6 host in its brackets, hence "[::1]".
    if (scheme == "http" && (host == "127.0.0.1" || host == "[::1]" || host == "localhost")) return true;
    why = scheme == "http" ? "http is allowed to this machine only, use https" : "the scheme is not https";
    return false;
}

bool IAPVerifyConnection::post(const std::string& url, std::string body, Completion done, std::string& error) {
    if (!isAllowedUrl(url, error)) return false;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        if (m_bStop) {
            error = "the connection is closing";
            return false;
        }
        m_vQueue.push_back({url, std::move(body), std::move(done)});
    }
    m_kWake.notify_one();
    return true;
}

void IAPVerifyConnection::run() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_kLock);
            // The predicate is tested before sleeping, so a request posted while a transfer was
            // running is picked up without another wake-up.
            m_kWake.wait(lock, [this] { return m_bStop || !m_vQueue.empty(); });
            if (m_bStop) return;
            request = std::move(m_vQueue.front());
            m_vQueue.pop_front();
        }
        const Reply reply = transfer(request);
        {
            // A completion is not called once the owner is closing the connection.
            std::lock_guard<std::mutex> lock(m_kLock);
            if (m_bStop) return;
        }
        // Called with m_kLock released, so a completion can call post() without deadlocking.
        if (request.done) request.done(reply);
    }
}

IAPVerifyConnection::Reply IAPVerifyConnection::transfer(const Request& request) {
    Reply reply;
    CurlUrl u = parseUrl(request.url);
    // Declared after u and so destroyed before it: the handle refers to the parsed URL for as long
    // as it lives.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!u || !curl) {
        reply.error = "Can't create connection";
        return reply;
    }
    CURL* h = curl.get();
    Transfer t;
    t.abort = &m_bAbort;
    curl_easy_setopt(h, CURLOPT_CURLU, u.get());
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Following a redirect would take the transfer to a URL that isAllowedUrl() has not checked.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // This machine is reached directly, whatever proxy the environment names.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,::1,localhost");
    // The receipt goes to the server the certificate names, whatever the download
    // settings say about verification; only their CA file is taken.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = omsa::JCDownloadMgr::s_strCAFile.get();
    if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the request must stay unchanged until the
    // transfer ends; run() holds it. The explicit size below lets the body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onTransferProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &IAPVerifySockets::open);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &IAPVerifySockets::close);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    const CURLcode result = curl_easy_perform(h);
    if (result != CURLE_OK) {
        reply.error = t.tooLarge ? "the reply is too large" : curl_easy_strerror(result);
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Any completed HTTP exchange counts as answered, so a 404 or a 302 arrives with answered true
    // and that status, and judging it is left to the completion.
    reply.answered = true;
    reply.status = status;
    reply.body = std::move(t.body);
    return reply;
}

