// HTTP transfers of the SDK; see SDKHttp.h.
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"

#include <curl/curl.h>

#include <algorithm>

#include "oskit/RunLoop.h"
#include "oskit/WebURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

using Clock = std::chrono::steady_clock;

// One request from its send to its completion, hop by hop.
struct SDKHttp::Transfer {
    // Kept whole for every hop: libcurl reads the body from here without copying it, and the log
    // lines name this first URL even after a redirect has changed the hop's own.
    Request request;
    Completion done;
    Response response;
    Clock::time_point deadline;
    std::string url;     // this hop's
    std::string method;  // this hop's: a redirect may turn a POST into a GET
    int redirects = 0;
    // Set by the write callback, so that run() can tell an oversized reply from other write errors
    // and give its own message.
    bool tooLarge = false;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl writes here while the hop runs. The transfer stays at one heap address when its
    // unique_ptr moves between the queue, the active list and finish(), so the pointer given to
    // libcurl stays good.
    char errorText[CURL_ERROR_SIZE] = {0};

    ~Transfer() { endHop(); }
    // Frees what startHop() made for one hop. The handle goes before the header list, because
    // libcurl uses the list without copying it. A second call does nothing, so finish() and the
    // destructor may both call it. A handle added to the multi handle must be removed from it
    // before this runs.
    void endHop() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        easy = nullptr;
        curl_slist_free_all(headers);
        headers = nullptr;
    }
};

std::string SDKHttp::failureOf(const Response& response) {
    if (!response.reached) return response.error;
    if (response.status < 200 || response.status > 299) {
        return "Request failed: HTTP status " + std::to_string(response.status);
    }
    return {};
}

SDKHttp& SDKHttp::shared() {
    static SDKHttp http;
    return http;
}

// The transfers read the settings, and the destructor below ends them at the process's
// end. The settings are made first, so that they are destroyed after the client, never
// under a transfer still running.
SDKHttp::SDKHttp() { SDKSettings::shared(); }

// Ends the worker before its multi handle is freed. The join stands outside the lock because run()
// takes the same lock to see m_bQuit and again for its last cleanup: joining under it would
// deadlock. The wakeup cuts short a wait in curl_multi_poll.
SDKHttp::~SDKHttp() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bQuit = true;
        if (m_pMulti != nullptr) curl_multi_wakeup(static_cast<CURLM*>(m_pMulti));
    }
    if (m_kThread.joinable()) m_kThread.join();
    if (m_pMulti != nullptr) curl_multi_cleanup(static_cast<CURLM*>(m_pMulti));
}

// The count covers queued transfers as well as running ones, and finish() lowers it only after
// posting the completion. A true result therefore means the completions are posted, not that they
// have run. With nothing sent it returns true at once.
bool SDKHttp::waitForIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    return m_kIdle.wait_for(lock, timeout, [this] { return m_nRunning == 0; });
}

namespace {

// One round of whenIdle: waits for the transfers, then looks again behind what is due.
void idleRound(SDKHttp& http, std::function<void(bool)> done, std::chrono::steady_clock::time_point deadline) {
    const std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Time already used up becomes a zero wait (-30 ms gives 0), so the state is still looked at
    // once. The wait blocks the calling thread, for as long as the whole bound when a server stays
    // silent.
    if (!main || !http.waitForIdle(std::max(left, std::chrono::milliseconds(0)))) {
        done(false);
        return;
    }
    // The completions are on the loop now: behind them (and all else due), see whether
    // they started more or left more to do.
    main->post([&http, done = std::move(done), deadline]() mutable {
        // The loop is asked for again when the task runs: if there is none by then, done gets
        // false.
        const std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
        if (loop && (!http.waitForIdle(std::chrono::milliseconds(0)) || loop->dueCount() > 0)) {
            idleRound(http, std::move(done), deadline);
            return;
        }
        done(loop != nullptr);
    });
}

}  // namespace

void SDKHttp::whenIdle(std::function<void(bool settled)> done, std::chrono::milliseconds bound) {
    idleRound(*this, std::move(done), std::chrono::steady_clock::now() + bound);
}

// Callable from any thread: the queue, the count and the lazy start of the worker are all under
// m_kLock. The deadline is fixed here, before the wait for a turn, and is at least one second away
// even for a timeout of 0 or less. Once the client is ending, the request is dropped and its
// completion is not called.
void SDKHttp::send(Request request, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    // The URL and method are copied before the request is moved from below; redirects change these
    // copies only.
    transfer->url = request.url;
    transfer->method = request.method;
    transfer->deadline = Clock::now() + std::chrono::seconds(std::max(1L, request.timeoutSeconds));
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    std::lock_guard<std::mutex> lock(m_kLock);
    if (m_bQuit) return;
    if (!m_kThread.joinable()) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Set before the thread starts, so run() can read the pointer without the lock.
        m_pMulti = curl_multi_init();
        m_kThread = std::thread([this] { run(); });
    }
    m_kQueue.push_back(std::move(transfer));
    ++m_nRunning;
    if (m_pMulti != nullptr) curl_multi_wakeup(static_cast<CURLM*>(m_pMulti));
}

// Runs on the worker, for the first hop and again after each followed redirect; the earlier hop
// must have gone through endHop(), or its handle and headers would leak. On false the caller hands
// the transfer to finish(), which frees whatever was already made here.
bool SDKHttp::startHop(Transfer& t) {
    std::string why;
    oskit::WebURL url;
    if (!SDKSettings::isAllowedServer(t.url, why) || !oskit::WebURL::parse(t.url, url)) {
        t.response.error = why;
        return false;
    }
    // Each hop gets only what is left of the whole time: with 60 s allowed and 12 s spent on the
    // first hop, the second gets 48000 ms. Zero must not reach libcurl, where a timeout of 0 means
    // no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
    if (left <= 0) {
        t.response.error = "Operation timed out before the request was answered";
        t.response.timedOut = true;
        return false;
    }
    t.easy = curl_easy_init();
    if (t.easy == nullptr || m_pMulti == nullptr) {
        t.response.error = "the HTTP client cannot start";
        return false;
    }
    SDKSettings& settings = SDKSettings::shared();
    // Certificate checks go off only for the platform server, and only when told to.
    const bool verify = settings.platformVerifyTLS() || !SDKSettings::isPlatformServer(url.url);
    const std::string caFile = settings.platformCAFile();
    for (const std::string& h : t.request.headers) t.headers = curl_slist_append(t.headers, h.c_str());
    t.errorText[0] = 0;
    CURL* easy = t.easy;
    // run() gets this pointer back from a finished handle and finds the transfer by it.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&t));
    curl_easy_setopt(easy, CURLOPT_URL, url.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not work in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // Redirects are followed here, each hop judged by the rule above.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    // The plus sign turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. The check comes before the append, so the body never exceeds the
    // bound: with the default of 4194304 bytes a reply of exactly that size is kept, and one byte
    // more ends the transfer.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        Transfer& transfer = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (transfer.response.body.size() + n > transfer.request.maxBodyBytes) {
            transfer.tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        transfer.response.body.append(data, n);
        return n;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    if (t.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        // libcurl keeps this pointer, so the body must stay unchanged until the hop ends. A POST
        // without a body gets an empty string, because with a null pointer libcurl would ask its
        // read callback for data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.hasBody ? t.request.body.data() : "");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(m_pMulti), easy) != CURLM_OK) {
        t.response.error = "the HTTP client cannot start";
        return false;
    }
    return true;
}

// False has two meanings, told apart by the response's error. Empty: this is no redirect to follow
// (a 304, say, or a 302 without a location) and the reply itself is the result. Set: the redirect
// was refused and run() reports the error. On true the transfer holds the next URL and method, and
// the caller must end this hop and start the next.
bool SDKHttp::followRedirect(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location == nullptr) return false;
    // Copied because the string belongs to the easy handle, which is freed before the next hop
    // starts.
    const std::string next = location;
    const std::string path = sdkLoggedPath(t.request.url);
    std::string why;
    oskit::WebURL from, to;
    // Counted before the test: redirects 1 to 20 are followed, the 21st is refused.
    if (++t.redirects > kMaxRedirects) {
        why = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
    } else if (!SDKSettings::isAllowedServer(next, why) || !oskit::WebURL::parse(next, to)) {
        why = "the redirect is refused: " + why;
    } else if ((status == 307 || status == 308) && t.method == "POST" &&
               !(oskit::WebURL::parse(t.url, from) && from.sameOrigin(to))) {
        // A 307 or 308 sends the body again: never to another origin.
        why = "the redirect to " + to.host + " would send the request's body to another server: it is refused";
    }
    if (!why.empty()) {
        SDKLOG("%s %s: %s", t.request.method.c_str(), path.c_str(), why.c_str());
        t.response.error = why;
        return false;
    }
    // A 301, 302 or 303 after a POST asks for the new place with a GET, the body left behind.
    if (status != 307 && status != 308) t.method = "GET";
    t.url = to.url;
    // The redirect's own reply text must neither precede the final body nor count against its size
    // bound.
    t.response.body.clear();
    return true;
}

// The end of every transfer that is not abandoned at shutdown. It takes m_kLock, which is not
// recursive, so it must be called without it. A partial body is dropped when no full reply came.
void SDKHttp::finish(std::unique_ptr<Transfer> transfer) {
    transfer->endHop();
    if (!transfer->response.reached) transfer->response.body.clear();
    if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
        main->post([done = std::move(transfer->done), response = std::move(transfer->response)] {
            if (done) done(response);
        });
    }
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // Lowered only after the post: the other way round, waitForIdle() could return before the
        // completion is on the main loop.
        --m_nRunning;
    }
    m_kIdle.notify_all();
}

// The worker's loop: take queued requests up to the limit, start them, let libcurl move data,
// settle what has ended, then sleep until there is activity. While a transfer runs, the active
// list owns it and libcurl holds only a raw pointer.
void SDKHttp::run() {
    CURLM* multi = static_cast<CURLM*>(m_pMulti);
    std::vector<std::unique_ptr<Transfer>> active;
    const auto take = [&active](Transfer* t) {
        auto it = std::find_if(active.begin(), active.end(), [t](const auto& a) { return a.get() == t; });
        std::unique_ptr<Transfer> taken = std::move(*it);
        active.erase(it);
        return taken;
    };
    for (;;) {
        // Filled under the lock and handled after it, since finish() takes the lock itself.
        std::vector<std::unique_ptr<Transfer>> starting, expired;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            if (m_bQuit) break;
            // With 14 active and 5 queued, 2 start now and 3 keep waiting.
            while (active.size() + starting.size() < kMaxActive && !m_kQueue.empty()) {
                starting.push_back(std::move(m_kQueue.front()));
                m_kQueue.pop_front();
            }
            // A request still waiting for its turn when its time is up ends unsent.
            const Clock::time_point now = Clock::now();
            // The whole queue is searched, because timeouts differ and a later request may run out
            // before the one at the front.
            for (auto it = m_kQueue.begin(); it != m_kQueue.end();) {
                if ((*it)->deadline <= now) {
                    expired.push_back(std::move(*it));
                    it = m_kQueue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& t : expired) {
            t->response.error = "Operation timed out before the request was sent";
            t->response.timedOut = true;
            finish(std::move(t));
        }
        for (auto& t : starting) {
            if (multi == nullptr) {
                t->response.error = "the HTTP client cannot start";
                finish(std::move(t));
            } else if (startHop(*t)) {
                active.push_back(std::move(t));
            } else {
                finish(std::move(t));
            }
        }
        if (multi == nullptr) continue;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // The result and the handle are copied out first: removing the handle from the multi
            // handle makes msg invalid.
            const CURLcode code = msg->data.result;
            char* raw = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            curl_multi_remove_handle(multi, easy);
            std::unique_ptr<Transfer> t = take(reinterpret_cast<Transfer*>(raw));
            Response& response = t->response;
            if (code == CURLE_OK && followRedirect(*t)) {
                t->endHop();
                if (startHop(*t)) {
                    active.push_back(std::move(t));
                } else {
                    finish(std::move(t));
                }
                continue;
            }
            // A refused redirect also arrives with CURLE_OK but has its error set; it passes all
            // three branches and finishes with that error and no reply.
            if (code == CURLE_OK && response.error.empty()) {
                response.reached = true;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
                char* type = nullptr;
                curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
                if (type != nullptr) response.contentType = type;
            } else if (t->tooLarge) {
                response.error = "the reply is larger than " + std::to_string(t->request.maxBodyBytes) +
                                 " bytes: the transfer is ended";
                SDKLOG("%s %s: %s", t->request.method.c_str(), sdkLoggedPath(t->request.url).c_str(),
                       response.error.c_str());
            } else if (code != CURLE_OK) {
                // The buffer's text is the more detailed one; libcurl's general text for the code
                // stands in when it is empty.
                response.error = t->errorText[0] != 0 ? t->errorText : curl_easy_strerror(code);
                response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            }
            finish(std::move(t));
        }
        // A new request or the shutdown wakes this at once. Otherwise 200 ms bounds how long an
        // expired request in the queue goes unnoticed.
        curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    // The end: what is in flight or waiting is abandoned, nothing posted.
    for (auto& t : active) {
        if (t->easy != nullptr) curl_multi_remove_handle(multi, t->easy);
    }
    active.clear();
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kQueue.clear();
    // Abandoned transfers never pass through finish(), so the count is zeroed here to release a
    // thread blocked in waitForIdle().
    m_nRunning = 0;
    m_kIdle.notify_all();
}
