#pragma once
// Stands in for WKWebView: a view that shows one page, backed by a real web engine
// (WebKitGTK, see web/WebEngine.h), started when the first web view needs it. The page
// is laid out at the view's size in points and drawn offscreen at the screen's scale;
// the painter shows its latest pixels in the view's frame, headless or in a window
// alike. The page's scripts run; a tap on the view clicks the page where it lands, a
// drag scrolls the page as a finger does (the content follows the finger, nothing is
// selected), and typeText types into the page's focused field.
//
// The navigation delegate (held weakly) hears WebKit's own events: it decides on every
// navigation before it goes ahead (loads asked for, links, form posts, a script's
// location changes, redirects, going back), and hears loads start, finish or fail
// (WebKit's -999 for a cancelled load) and the page's web process end. Only http and
// https pages load: the delegate still hears of a navigation to another scheme (a
// page's "zusdk://" command, a "javascript:", "file:" or "data:" URL, a bare word), but
// even when it allows one nothing loads: the load starts and fails (-1002) with a line
// on standard error (a frame the page embeds only has the line). For such an address
// of a page's the view names the frame that asked for it (the page's own, or an
// <iframe>'s): a delegate that acts on addresses of the kind takes them from the frame
// it trusts. In a view configured to, frames of another origin than the page's cannot
// send the page's own frame anywhere: the view sandboxes them away from it before their
// documents start (see web/TopNavigationRights.h). For the frames it does not sandbox,
// the page's own frame's
// navigation to such an address, asked for while the page holds one that may send it on
// (one the player touched, or one that needs no touch), or from a page such a frame may
// have sent the page's frame to, is taken for that frame's, with the line
// "WebView: ADDRESS is taken for a frame's: WHY", and the action says why. A load
// ends within kPageTimeoutSeconds (or the request's own shorter timeout) and fails past
// kMaxPageBytes, said by the page or counted as it arrives (see web/WebPage.h); TLS certificates
// and host names are verified. Every navigation is recorded (URL, HTTP status, the
// page's text) for tests and the harness; the history is the engine's back-forward
// list.
//
// As WKWebView does, a new load replaces one still in flight: the older one ends as
// cancelled. A load that fails leaves the page as it was.
//
// The view belongs to the main thread: every member is called there, and the delegate
// and the navigation handler run there. The engine's answers come back on the main run
// loop, only while one is named.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Image.h"
#include "oskit/Touch.h"
#include "oskit/View.h"

namespace oskit {

// WKWebViewConfiguration's switches that the platform layer sets; the page is made with
// them.
struct WebViewConfiguration {
    bool javaScriptEnabled = true;
    bool javaScriptCanOpenWindowsAutomatically = false;
    // The frames of other origins than the page's are sandboxed away from the page's own
    // frame (web/TopNavigationRights.h): for a view whose page's own frame speaks for it.
    bool sandboxFramesOfOtherOrigins = false;
};

// NSURLRequest: the URL, extra header fields and a timeout in seconds (0: the view's
// usual limit, kPageTimeoutSeconds).
struct URLRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeoutSeconds = 0;
    std::string userAgent;  // set by the view
};

class WebView;

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, Other };

// The frame that asked for a navigation.
enum class NavigationFrame {
    Main,      // the page's own
    Embedded,  // a frame the page embeds (an <iframe>: an advert, a comment box)
    Unknown,   // not named: a page's navigation to a web address is decided before its request
};

struct NavigationAction {
    std::string url;
    NavigationType type = NavigationType::Other;
    // The server sent the load under way on to this URL.
    bool redirect = false;
    // Named for an address that is no web page (a page's command) and for the loads the
    // view asks for (which are the page's own).
    NavigationFrame frame = NavigationFrame::Main;
    // For a redirect to an address that is no web page: the address whose server
    // answered with the redirect (the request redirected), which speaks for it.
    std::string redirectedFrom = {};
    // The page's own frame navigates, but a frame it embeds may have asked for it: why
    // (frame is then Embedded).
    std::string doubt = {};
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
    // The page's web process ended (it crashed, or took too much memory): the page is
    // blank until the next load, which starts a new process.
    virtual void webContentProcessDidTerminate(WebView&) {}
};

namespace web {
class WebPage;
struct PageEvent;
}  // namespace web

class WebView : public View {
public:
    const char* className() const override { return "WebView"; }
    static constexpr size_t kMaxPageBytes = 16u << 20;
    static constexpr double kPageTimeoutSeconds = 120;
    // A navigation to what is no http or https page: its code and its error.
    static constexpr int kNotWebPageCode = -1002;
    static constexpr const char* kNotWebPageError = "only http and https pages load";
    // Whether a page of that many bytes is kept.
    static bool pageFits(size_t bytes);
    // A URL's text for a log line: without its query or fragment, which may carry tokens.
    static std::string forLog(const std::string& url);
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
        // Why the navigation did not load: the engine's description, or "cancelled" when
        // it was stopped or a later load replaced it. Empty when it loaded.
        std::string error;
        // 0 when it loaded; -999 cancelled, -1001 too slow, -1002 not an http or https
        // URL, -1103 too large, 103 a port the engine will not connect to (such as 1;
        // the page is then blank), else the engine's code.
        int code = 0;
    };

    explicit WebView(const Rect& frame = {}, const WebViewConfiguration& configuration = {});
    ~WebView() override;

    const WebViewConfiguration& configuration() const { return m_kConfiguration; }
    // Back and forward swipes and the scroll view's bouncing: switches kept for the
    // reader; there are no swipes here, and the page does not bounce.
    bool allowsBackForwardNavigationGestures() const { return m_bBackForwardGestures; }
    void setAllowsBackForwardNavigationGestures(bool on) { m_bBackForwardGestures = on; }
    bool bounces() const { return m_bBounces; }
    void setBounces(bool on) { m_bBounces = on; }
    bool bouncesZoom() const { return m_bBouncesZoom; }
    void setBouncesZoom(bool on) { m_bBouncesZoom = on; }

    // Once the delegate allows it, loads the URL; the page shows when it arrives.
    void loadRequest(const std::string& url);
    void loadRequest(const URLRequest& request);
    // Loads the URL as if a link to it were tapped in the page (the harness's "webview
    // link"): the delegate is asked with LinkActivated.
    void followLink(const std::string& url);
    // The page before in the history; false when there is none.
    bool canGoBack() const { return m_nHistoryIndex > 0 && m_nHistoryIndex < m_vHistory.size(); }
    bool goBack();
    // The pages of the engine's back-forward list, oldest first.
    const std::vector<std::string>& history() const { return m_vHistory; }

    std::shared_ptr<WebViewNavigationDelegate> navigationDelegate() const { return m_pNavigationDelegate.lock(); }
    void setNavigationDelegate(const std::shared_ptr<WebViewNavigationDelegate>& d) { m_pNavigationDelegate = d; }
    // The custom user agent, or the system's ("Mozilla/5.0 (iPhone; CPU iPhone OS 12_0
    // like Mac OS X) ...") without one: what the page's navigator.userAgent says and
    // its requests send.
    void setCustomUserAgent(std::string userAgent) { m_sCustomUserAgent = std::move(userAgent); }
    std::string userAgent() const;
    // evaluateJavaScript:completionHandler: the script runs in the page; its result (a
    // string as it is, anything else as JSON) or its error comes on the main run loop,
    // not to a view that has gone.
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::string& result, const std::string& error)> completion);
    // Makes the text the page; the base URL ("about:blank" when empty) is its address.
    void loadHTMLString(const std::string& html, const std::string& baseURL);

    // The current page: its URL ("" before the first page) and its text.
    const std::string& URL() const { return m_sURL; }
    const std::string& html() const { return m_sHtml; }
    // Whether a load was asked for and has not ended: waiting for its decision, or in
    // flight.
    bool isLoading() const { return m_bLoading; }
    // Whether the engine still owes any web view an answer: the start (or end) of a load
    // asked for, a script's result, what a tap or typed keys set off (a navigation it
    // asks for, a script it runs), the first drawing of a page that loaded. Main thread.
    static bool answersOwed();
    // Whether a web view has a load asked for that has not ended. Main thread.
    static bool loadsInFlight();
    // Calls fn on the main run loop once the engine owes no answer (the harness waits
    // for this before each command). Main thread.
    static void whenAnswered(std::function<void()> fn);
    // Calls fn on the main run loop once, besides, no web view has a load in flight (a
    // navigation of the page's own, such as a tapped link, from when the delegate lets it
    // go) and what their ends posted has run (the harness's "webview idle"). Main thread.
    static void whenIdle(std::function<void()> fn);
    // Stops the load in flight: it ends as "cancelled" (-999), as a replaced one does,
    // and the delegate hears of it.
    void stopLoading();
    // The page's latest pixels (its size in pixels: the frame at the screen's scale);
    // null until the page was first drawn.
    const std::shared_ptr<const Image>& pageImage() const { return m_pPageImage; }
    // Keys typed into the page's focused field (a field tapped before): UTF-8 text,
    // "\b" for Backspace, "\n" for Return.
    void typeText(const std::string& text);
    // The web view whose page was touched last, which takes the keys typed while no
    // text view is the first responder (a touch on a page resigns that); null when none.
    static WebView* keyFocus();
    // One finger at a time: lifted within kTapDistance of where it went down, it clicks
    // the page there (the mouse's first button, down and up); moved farther, it drags
    // the page's content along from where it went down, and clicks nothing. A cancelled
    // touch clicks nothing either.
    static constexpr double kTapDistance = 10;
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;
    // Every navigation so far, oldest first.
    const std::vector<Navigation>& navigations() const { return m_vNavigations; }
    // Called on the main thread whenever a navigation ends (loaded, failed or cancelled).
    void setNavigationHandler(std::function<void(const Navigation&)> handler) { m_fnNavigation = std::move(handler); }
    // Called on the main thread whenever the page's pixels change (pageImage).
    void setPaintHandler(std::function<void()> handler) { m_fnPaint = std::move(handler); }
    // An event of the view's page in the engine (its navigation policy, loads, history,
    // pixels, answers), on the main thread: the page's events are posted here.
    void receive(const web::PageEvent& event);

protected:
    // The page takes the size of the frame.
    void frameChanged() override;

private:
    struct Page;

    Navigation& record(std::string url);
    void finish(Navigation& nav);
    void setLoading(bool loading);
    // The engine's page, made on first use; null when the engine cannot start.
    std::shared_ptr<Page> page();
    // Hands work to the page on the engine's thread; false without an engine.
    bool send(std::function<void(web::WebPage&)> work);
    // The next request's number, the view loading from now.
    uint64_t nextRequest();
    bool owes() const;
    // Hands fn to the waiters' list, or to the loop once nothing holds it back.
    static void wait(bool idle, std::function<void()> fn);
    // The waiters whose wait is over go to the loop; main thread, after any change.
    static void settle();
    // Input handed to the page (keys, a click, a drag's scrolling) is followed by a
    // flush; rounds: the engine's input events among it (at least one round is made).
    void flushInput(unsigned rounds);
    void decide(const web::PageEvent& event);
    enum class Finger { Down, Move, Up, Cancel };
    void pointer(const TouchSet& touches, Finger phase);
    // The page that loaded is on screen: the event log's "webpage" "drawn".
    void drawn();
    // A load that ends at once with an error, the engine never asked.
    void refuse(const std::string& url, const std::string& error, int code);

    WebViewConfiguration m_kConfiguration;
    bool m_bBackForwardGestures = false;
    bool m_bBounces = true;
    bool m_bBouncesZoom = true;
    std::string m_sURL;
    std::string m_sHtml;
    uint64_t m_nNextId = 1;
    uint64_t m_nInFlight = 0;  // the record of the load in flight, 0 for none
    bool m_bLoading = false;
    uint64_t m_nRequest = 0;   // the last request handed to the page
    uint64_t m_nAnswered = 0;  // the last request the engine has answered
    unsigned m_nFlushes = 0;   // flushes handed to the page and not reported back
    std::vector<Navigation> m_vNavigations;
    std::function<void(const Navigation&)> m_fnNavigation;
    std::function<void()> m_fnPaint;
    std::weak_ptr<WebViewNavigationDelegate> m_pNavigationDelegate;
    std::string m_sCustomUserAgent;
    std::vector<std::string> m_vHistory;
    size_t m_nHistoryIndex = 0;  // the current page's place in the history
    uint64_t m_nNextScript = 1;
    // The scripts whose answer is owed, with their completion (empty when none).
    std::map<uint64_t, std::function<void(const std::string&, const std::string&)>> m_vScripts;
    std::shared_ptr<const Image> m_pPageImage;
    bool m_bPaintedSinceCommit = false;  // the page drawn since the current one committed
    bool m_bDrawnPending = false;        // a page finished and was not drawn since
    std::shared_ptr<Page> m_pPage;
    Size m_kPageSize;  // the page's size in points, as last handed over
    bool m_bNoEngine = false;  // the engine could not start
    std::shared_ptr<Touch> m_pTouch;  // the touch that clicks or drags, from down to up
    Point m_kTouchDown;               // where it went down, in the view
    Point m_kTouchLast;               // where the page was last dragged to
    bool m_bDragging = false;         // it moved past kTapDistance
    // Events posted to the main loop find the view through this while it lives. Only the
    // view holds it for long: the view's checks of whether a call (a delegate, a handler)
    // took it away look at it.
    std::shared_ptr<WebView*> m_pSelf;
};

}  // namespace oskit
