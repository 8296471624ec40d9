#pragma once
// Stands in for WKWebView: a view that shows one page. On Linux a URL is fetched over
// HTTP or HTTPS with libcurl on the view's own worker thread, and the reply is handed
// back on the main run loop, where its text becomes the page; an HTML text becomes the
// page at once. The page is not rendered (the screen shows it as a white page) and no
// script runs in it: of the page's scripts, only navigator.userAgent is answered
// (asynchronously, as WebKit does). Every navigation is recorded (URL, HTTP status, the
// text that was loaded) for tests and the harness. The navigation delegate (held weakly)
// decides on every load before it starts (requests, followed links, going back) and
// hears it start, finish or fail; pages that loaded make the history that goBack walks.
// A request carries its own headers and timeout; the user agent is the custom one when
// set.
//
// As WKWebView does, a new load replaces one still in flight: the older one is recorded
// as cancelled and its reply, should it still come, is dropped. A transfer that fails
// leaves the page as it was. TLS certificates and host names are verified; at most 20
// redirects are followed, over http and https only. Only http and https URLs load (a
// "javascript:", "file:" or "data:" URL, or a bare word, fails with a line on standard
// error); a page larger than kMaxPageBytes fails, and every load ends within
// kPageTimeoutSeconds (or the request's own shorter timeout).
//
// The view belongs to the main thread: every member is called there, and the navigation
// handler runs there. Replies come back only while a main run loop is named.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/View.h"

namespace oskit {

// WKWebViewConfiguration's switches that the platform layer sets. They are kept, not
// acted on: no script runs in a page here.
struct WebViewConfiguration {
    bool javaScriptEnabled = true;
    bool javaScriptCanOpenWindowsAutomatically = false;
};

// NSURLRequest: the URL, extra header fields and a timeout in seconds (0: the view's
// usual limits: 30 s to connect, 60 s without data, 120 s in all).
struct URLRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeoutSeconds = 0;
    std::string userAgent;  // set by the view
};

class WebView;

enum class NavigationType { LinkActivated, BackForward, Other };

struct NavigationAction {
    std::string url;
    NavigationType type = NavigationType::Other;
};

// WKNavigationDelegate.
class WebViewNavigationDelegate {
public:
    virtual ~WebViewNavigationDelegate() = default;
    // decisionHandler(true) lets the load start, now or later; false (or never) stops it.
    virtual void decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                                 std::function<void(bool allow)> decisionHandler) {
        decisionHandler(true);
    }
    virtual void didStartProvisionalNavigation(WebView&, const std::string& /*url*/) {}
    virtual void didFinishNavigation(WebView&, const std::string& /*url*/) {}
    virtual void didFailNavigation(WebView&, const std::string& /*url*/, const std::string& /*error*/) {}
};

class WebView : public View {
public:
    const char* className() const override { return "WebView"; }
    static constexpr size_t kMaxPageBytes = 16u << 20;
    static constexpr double kPageTimeoutSeconds = 120;
    // Whether a page of that many bytes is kept.
    static bool pageFits(size_t bytes);
    // A load's whole time: the request's timeout when it has a shorter one.
    static long pageTimeoutMs(double requestSeconds);
    // One navigation, in the order they were asked for.
    struct Navigation {
        uint64_t id = 0;
        // What was asked for: the URL, or for an HTML text its base URL ("about:blank"
        // without one). Once a reply came, the URL it came from (after redirects).
        std::string url;
        bool finished = false;
        // The reply's HTTP status; 0 for an HTML text and while no reply came.
        long status = 0;
        // The text that became the page.
        std::string html;
        // Why the navigation did not load: libcurl's description, or "cancelled" when a
        // later load replaced it. Empty when it loaded.
        std::string error;
    };

    explicit WebView(const Rect& frame = {}, const WebViewConfiguration& configuration = {});
    ~WebView() override;

    const WebViewConfiguration& configuration() const { return m_kConfiguration; }
    // Back and forward swipes and the scroll view's bouncing: switches kept for the
    // reader; there are no gestures or scrolling here.
    bool allowsBackForwardNavigationGestures() const { return m_bBackForwardGestures; }
    void setAllowsBackForwardNavigationGestures(bool on) { m_bBackForwardGestures = on; }
    bool bounces() const { return m_bBounces; }
    void setBounces(bool on) { m_bBounces = on; }
    bool bouncesZoom() const { return m_bBouncesZoom; }
    void setBouncesZoom(bool on) { m_bBouncesZoom = on; }

    // Once the delegate allows it, starts fetching the URL; its reply becomes the page
    // when it arrives.
    void loadRequest(const std::string& url);
    void loadRequest(const URLRequest& request);
    // A tapped link in the page.
    void followLink(const std::string& url);
    // The page before in the history; false when there is none.
    bool canGoBack() const { return m_nHistoryIndex > 0 && m_nHistoryIndex < m_vHistory.size(); }
    bool goBack();
    // The pages loaded so far that the history keeps, oldest first.
    const std::vector<std::string>& history() const { return m_vHistory; }

    std::shared_ptr<WebViewNavigationDelegate> navigationDelegate() const { return m_pNavigationDelegate.lock(); }
    void setNavigationDelegate(const std::shared_ptr<WebViewNavigationDelegate>& d) { m_pNavigationDelegate = d; }
    // The custom user agent, or the system's ("Mozilla/5.0 (iPhone; CPU iPhone OS 12_0
    // like Mac OS X) ...") without one.
    void setCustomUserAgent(std::string userAgent) { m_sCustomUserAgent = std::move(userAgent); }
    std::string userAgent() const;
    // evaluateJavaScript:completionHandler: the answer comes on the main run loop.
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::string& result, const std::string& error)> completion);
    // Makes the text the page at once; the base URL may be empty.
    void loadHTMLString(const std::string& html, const std::string& baseURL);

    // The current page: its URL ("" before the first page) and its text.
    const std::string& URL() const { return m_sURL; }
    const std::string& html() const { return m_sHtml; }
    // Whether a fetch is in flight.
    bool isLoading() const { return m_nLoadingId != 0; }
    // Calls fn on the main run loop once no web view has a fetch in flight and what
    // their ends posted has run (the harness's "webview idle"). Main thread.
    static void whenIdle(std::function<void()> fn);
    // Stops the fetch in flight: it ends as "cancelled" (WebKit's -999), as a replaced
    // one does, and the delegate hears of it.
    void stopLoading() { cancelLoading(); }
    // Every navigation so far, oldest first.
    const std::vector<Navigation>& navigations() const { return m_vNavigations; }
    // Called on the main thread whenever a navigation ends (loaded, failed or cancelled).
    void setNavigationHandler(std::function<void(const Navigation&)> handler) { m_fnNavigation = std::move(handler); }

private:
    struct Loader;
    struct Reply;

    Navigation& record(std::string url);
    void navigate(URLRequest request, NavigationType type);
    void start(URLRequest request, NavigationType type);
    void finish(Navigation& nav);
    void cancelLoading();
    // Sets the fetch in flight (0 for none), counting the views that have one.
    void setLoadingId(uint64_t id);
    void deliver(const Reply& reply);

    WebViewConfiguration m_kConfiguration;
    bool m_bBackForwardGestures = false;
    bool m_bBounces = true;
    bool m_bBouncesZoom = true;
    std::string m_sURL;
    std::string m_sHtml;
    uint64_t m_nNextId = 1;
    uint64_t m_nLoadingId = 0;  // the fetch in flight, 0 for none
    std::vector<Navigation> m_vNavigations;
    std::function<void(const Navigation&)> m_fnNavigation;
    std::weak_ptr<WebViewNavigationDelegate> m_pNavigationDelegate;
    std::string m_sCustomUserAgent;
    std::vector<std::string> m_vHistory;
    size_t m_nHistoryIndex = 0;  // the current page's place in the history
    bool m_bGoingBack = false;
    // The worker that fetches; created with the first request.
    std::shared_ptr<Loader> m_pLoader;
    // Replies posted to the main loop find the view through this while it lives.
    std::shared_ptr<WebView*> m_pSelf;
};

}  // namespace oskit
