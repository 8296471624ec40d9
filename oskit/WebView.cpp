#include "oskit/WebView.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "oskit/Device.h"
#include "oskit/JsonText.h"
#include "oskit/WebURL.h"
#include "oskit/RunLoop.h"

namespace oskit {

namespace {

constexpr long kMaxRedirects = 20;
constexpr const char* kProtocols = "http,https";
constexpr long kConnectTimeoutSeconds = 30;
// A reply that sends nothing for this long fails, as a request's default timeout does.
constexpr long kIdleTimeoutSeconds = 60;

// The views with a fetch in flight, and who waits for there to be none: main thread.
size_t g_nLoading = 0;
std::vector<std::function<void()>> g_vIdleWaiters;

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    std::string& text = *static_cast<std::string*>(body);
    if (!WebView::pageFits(text.size() + size * count)) {
        // One byte past the bound is kept, so that the end can say why; the rest ends the
        // transfer.
        text.append(data, WebView::kMaxPageBytes + 1 - text.size());
        return 0;
    }
    text.append(data, size * count);
    return size * count;
}

}  // namespace

// What a fetch brought back, handed from the worker to the main thread.
struct WebView::Reply {
    uint64_t id = 0;
    std::string url;
    long status = 0;
    std::string body;
    std::string error;
};

// The worker thread that fetches one URL at a time. The view names the fetch it wants;
// a fetch that is no longer wanted is abandoned at once (the multi handle is woken).
struct WebView::Loader {
    explicit Loader(std::weak_ptr<WebView*> view) : m_pView(std::move(view)) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_pMulti = curl_multi_init();
        m_kThread = std::thread([this] { run(); });
    }

    ~Loader() {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_bQuit = true;
        }
        m_kWake.notify_all();
        if (m_pMulti) curl_multi_wakeup(m_pMulti);
        m_kThread.join();
        if (m_pMulti) curl_multi_cleanup(m_pMulti);
    }

    // Main thread: the fetch to run next, replacing any other.
    void request(uint64_t id, URLRequest request) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_nWanted = id;
            m_kRequest = std::move(request);
        }
        m_kWake.notify_all();
        if (m_pMulti) curl_multi_wakeup(m_pMulti);
    }

    // Main thread: no fetch is wanted any more.
    void cancel() { request(0, URLRequest()); }

    bool stillWanted(uint64_t id) {
        std::lock_guard<std::mutex> lock(m_kLock);
        return !m_bQuit && m_nWanted == id;
    }

    void run() {
        uint64_t taken = 0;
        for (;;) {
            uint64_t id = 0;
            URLRequest request;
            {
                std::unique_lock<std::mutex> lock(m_kLock);
                m_kWake.wait(lock, [&] { return m_bQuit || m_nWanted != taken; });
                if (m_bQuit) return;
                id = taken = m_nWanted;
                request = m_kRequest;
            }
            if (id == 0) continue;
            Reply reply;
            reply.id = id;
            if (!fetch(request, reply)) continue;  // abandoned: the view recorded it already
            auto loop = RunLoop::main();
            if (!loop) continue;
            loop->post([view = m_pView, reply = std::move(reply)] {
                if (auto self = view.lock()) (*self)->deliver(reply);
            });
        }
    }

    // Runs the transfer; false when it was abandoned before it ended.
    bool fetch(const URLRequest& request, Reply& reply) {
        const std::string& url = request.url;
        CURL* easy = m_pMulti ? curl_easy_init() : nullptr;
        if (easy == nullptr) {
            reply.error = "the transfer could not be set up";
            return true;
        }
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            // A header that would break the request's lines is left out.
            if (name.empty() || name.find_first_of("\r\n: ") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos) {
                continue;
            }
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        }
        if (headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (!request.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, WebView::pageTimeoutMs(request.timeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kIdleTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);

        bool done = false;
        bool abandoned = false;
        CURLcode result = CURLE_OK;
        if (curl_multi_add_handle(m_pMulti, easy) != CURLM_OK) {
            done = true;
            result = CURLE_FAILED_INIT;
        }
        while (!done) {
            int running = 0;
            if (curl_multi_perform(m_pMulti, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_pMulti, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done) break;
            if (!stillWanted(reply.id)) {
                abandoned = true;
                break;
            }
            curl_multi_poll(m_pMulti, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(m_pMulti, easy);
        if (!abandoned) {
            if (result == CURLE_OK) {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
                char* effective = nullptr;
                curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
                reply.url = effective ? effective : url;
            } else {
                const bool tooLarge = result == CURLE_WRITE_ERROR && !WebView::pageFits(reply.body.size());
                reply.error = tooLarge ? "the page is larger than " + std::to_string(WebView::kMaxPageBytes) + " bytes"
                                       : curl_easy_strerror(result);
                if (tooLarge) writeStderrLine("WebView: " + url.substr(0, url.find_first_of("?#")) + ": " + reply.error);
                reply.body.clear();
            }
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        return !abandoned;
    }

    const std::weak_ptr<WebView*> m_pView;
    CURLM* m_pMulti = nullptr;
    std::thread m_kThread;
    std::mutex m_kLock;
    std::condition_variable m_kWake;
    uint64_t m_nWanted = 0;  // guarded by m_kLock
    URLRequest m_kRequest;   // guarded by m_kLock
    bool m_bQuit = false;    // guarded by m_kLock
};

WebView::WebView(const Rect& frame, const WebViewConfiguration& configuration)
    : View(frame), m_kConfiguration(configuration), m_pSelf(std::make_shared<WebView*>(this)) {}

WebView::~WebView() {
    setLoadingId(0);
    m_pSelf.reset();   // replies still on their way find no view
    m_pLoader.reset(); // ends the worker
}

void WebView::setLoadingId(uint64_t id) {
    const bool was = m_nLoadingId != 0;
    m_nLoadingId = id;
    if (was == (id != 0)) return;
    if (id != 0) {
        ++g_nLoading;
        return;
    }
    if (--g_nLoading > 0) return;
    std::vector<std::function<void()>> waiters = std::move(g_vIdleWaiters);
    g_vIdleWaiters.clear();
    for (auto& fn : waiters) whenIdle(std::move(fn));
}

void WebView::whenIdle(std::function<void()> fn) {
    if (g_nLoading > 0) {
        g_vIdleWaiters.push_back(std::move(fn));
        return;
    }
    std::shared_ptr<RunLoop> loop = RunLoop::main();
    if (!loop) {
        fn();
        return;
    }
    // Checked again on the loop: what ran before may have started another load.
    loop->post([fn = std::move(fn)]() mutable {
        if (g_nLoading > 0) {
            g_vIdleWaiters.push_back(std::move(fn));
        } else {
            fn();
        }
    });
}

WebView::Navigation& WebView::record(std::string url) {
    Navigation nav;
    nav.id = m_nNextId++;
    nav.url = std::move(url);
    m_vNavigations.push_back(std::move(nav));
    return m_vNavigations.back();
}

void WebView::finish(Navigation& nav) {
    nav.finished = true;
    const Navigation copy = nav;  // the handler may start a navigation of its own
    if (copy.error.empty() && m_bGoingBack) {
        --m_nHistoryIndex;
    } else if (copy.error.empty()) {
        // A page that loaded joins the history after the current one, in place of the
        // pages that were ahead of it.
        if (m_nHistoryIndex + 1 < m_vHistory.size()) m_vHistory.resize(m_nHistoryIndex + 1);
        m_vHistory.push_back(copy.url);
        m_nHistoryIndex = m_vHistory.size() - 1;
    }
    m_bGoingBack = false;
    std::weak_ptr<WebView*> alive = m_pSelf;
    if (m_fnNavigation) m_fnNavigation(copy);
    if (!alive.lock()) return;
    if (auto d = navigationDelegate()) {
        if (copy.error.empty()) {
            d->didFinishNavigation(*this, copy.url);
        } else {
            d->didFailNavigation(*this, copy.url, copy.error);
        }
    }
}

void WebView::cancelLoading() {
    if (m_nLoadingId == 0) return;
    const uint64_t id = m_nLoadingId;
    setLoadingId(0);
    m_pLoader->cancel();
    for (auto it = m_vNavigations.rbegin(); it != m_vNavigations.rend(); ++it) {
        if (it->id == id) {
            it->error = "cancelled";
            finish(*it);
            break;
        }
    }
}

void WebView::loadRequest(const std::string& url) { loadRequest(URLRequest{url, {}, 0, {}}); }

void WebView::loadRequest(const URLRequest& request) { navigate(request, NavigationType::Other); }

void WebView::followLink(const std::string& url) { navigate(URLRequest{url, {}, 0, {}}, NavigationType::LinkActivated); }

bool WebView::goBack() {
    if (!canGoBack()) return false;
    navigate(URLRequest{m_vHistory[m_nHistoryIndex - 1], {}, 0, {}}, NavigationType::BackForward);
    return true;
}

void WebView::navigate(URLRequest request, NavigationType type) {
    std::shared_ptr<WebViewNavigationDelegate> d = navigationDelegate();
    if (!d) {
        start(std::move(request), type);
        return;
    }
    // The decision may come at once or later; a view gone by then loads nothing.
    const std::string url = request.url;
    d->decidePolicyForNavigationAction(*this, {url, type},
                                       [weak = std::weak_ptr<WebView*>(m_pSelf), request = std::move(request),
                                        type](bool allow) {
                                           auto self = weak.lock();
                                           if (self && allow) (*self)->start(request, type);
                                       });
}

bool WebView::pageFits(size_t bytes) { return bytes <= kMaxPageBytes; }

long WebView::pageTimeoutMs(double requestSeconds) {
    const double seconds = requestSeconds > 0 && requestSeconds < kPageTimeoutSeconds ? requestSeconds : kPageTimeoutSeconds;
    return static_cast<long>(std::ceil(seconds * 1000));
}

void WebView::start(URLRequest request, NavigationType type) {
    cancelLoading();
    if (!WebURL::isWebPage(request.url)) {
        writeStderrLine("WebView: only http and https pages load: " + request.url.substr(0, std::min<size_t>(60, request.url.find_first_of("?#"))) +
                        " is refused");
        Navigation& nav = record(request.url);
        nav.error = "only http and https pages load";
        finish(nav);
        return;
    }
    if (request.userAgent.empty()) request.userAgent = userAgent();
    const uint64_t id = record(request.url).id;
    setLoadingId(id);
    m_bGoingBack = type == NavigationType::BackForward;
    if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this, request.url);
    if (!m_pLoader) m_pLoader = std::make_shared<Loader>(m_pSelf);
    m_pLoader->request(id, std::move(request));
}

std::string WebView::userAgent() const {
    if (!m_sCustomUserAgent.empty()) return m_sCustomUserAgent;
    std::string version = Device::current().systemVersion();
    std::replace(version.begin(), version.end(), '.', '_');
    return "Mozilla/5.0 (iPhone; CPU iPhone OS " + version +
           " like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const std::string& result, const std::string& error)> completion) {
    if (!completion) return;
    std::string result, error;
    std::string trimmed = script;
    while (!trimmed.empty() && (trimmed.back() == ';' || std::isspace(static_cast<unsigned char>(trimmed.back())))) {
        trimmed.pop_back();
    }
    if (trimmed == "navigator.userAgent") {
        result = userAgent();
    } else {
        error = "no script runs in pages here";
    }
    // Answered later on the main loop, as a page's script would be; not once the view
    // has gone.
    auto answer = [weak = std::weak_ptr<WebView*>(m_pSelf), completion = std::move(completion), result, error] {
        if (weak.lock()) completion(result, error);
    };
    if (auto loop = RunLoop::main()) {
        loop->post(std::move(answer));
    } else {
        answer();
    }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    cancelLoading();
    Navigation& nav = record(baseURL.empty() ? "about:blank" : baseURL);
    nav.html = html;
    m_sURL = nav.url;
    m_sHtml = html;
    finish(nav);
}

void WebView::deliver(const Reply& reply) {
    if (reply.id != m_nLoadingId) return;  // replaced meanwhile
    setLoadingId(0);
    for (auto it = m_vNavigations.rbegin(); it != m_vNavigations.rend(); ++it) {
        if (it->id != reply.id) continue;
        if (reply.error.empty()) {
            it->url = reply.url;
            it->status = reply.status;
            it->html = reply.body;
            m_sURL = reply.url;
            m_sHtml = reply.body;
        } else {
            it->error = reply.error;
        }
        finish(*it);
        break;
    }
}

}  // namespace oskit
