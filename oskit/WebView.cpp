/*
 * Shows web pages in a view while the engine that loads them works on its own thread. The main
 * thread hands closures to the engine through send, and the page's events come back through the
 * main loop to receive, which updates the view and calls its delegate. Loads and stops are
 * numbered, so that a late event of an older one cannot change the loading state. Closures hold
 * the view and its page weakly where either may be gone before they run. Whenever an answer
 * arrives or a load ends, settle looks again at the callbacks waiting for all views to be quiet.
 */
#include "oskit/WebView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Keyboard.h"
#include "oskit/RunLoop.h"
#include "oskit/TextView.h"
#include "oskit/WebURL.h"
#include "oskit/web/WebEngine.h"
#include "oskit/web/WebPage.h"

namespace oskit {

namespace {

// Stored as the code of a navigation that was under way when the page's web process ended.
constexpr int kProcessEnded = -1005;

// The views that live, and who waits for them to owe no answer (and, idle, to have no
// load in flight): main thread.
std::vector<WebView*> g_vViews;
// With idle set, fn also waits until no view is loading; without it, only until no view is owed an
// answer.
struct Waiter {
    bool idle;
    std::function<void()> fn;
};
std::vector<Waiter> g_vWaiters;
// The web view touched last: main thread.
WebView* g_pKeyFocus = nullptr;

// Whether the engine may load the URL: http, https, and the blank page an HTML text is
// shown on.
bool loadable(const std::string& url) { return url == "about:blank" || WebURL::isWebPage(url); }

// The view a closure's reference names, while it lives. The reference is let go before
// the view is called: a call may remove the view, and the view's own checks of whether
// it still lives must then find it gone.
WebView* liveView(const std::weak_ptr<WebView*>& weak) {
    const std::shared_ptr<WebView*> self = weak.lock();
    return self ? *self : nullptr;
}

NavigationFrame frameOf(web::PageFrame frame) {
    switch (frame) {
        case web::PageFrame::Main: return NavigationFrame::Main;
        case web::PageFrame::Embedded: return NavigationFrame::Embedded;
        default: return NavigationFrame::Unknown;
    }
}

NavigationType typeOf(web::PageNavigation navigation) {
    switch (navigation) {
        case web::PageNavigation::Link: return NavigationType::LinkActivated;
        case web::PageNavigation::Form: return NavigationType::FormSubmitted;
        case web::PageNavigation::BackForward: return NavigationType::BackForward;
        case web::PageNavigation::Reload: return NavigationType::Reload;
        default: return NavigationType::Other;
    }
}

}  // namespace

// The engine's page of a view: made, used and destroyed on the engine's thread, in the
// order the view handed the work over.
struct WebView::Page {
    // Null until the closure posted by WebView::page() has run. The view can hold and share this
    // holder before then, since work that needs the WebPage is queued behind its making.
    std::unique_ptr<web::WebPage> page;  // engine thread
};

// m_pSelf holds a pointer to the view, not the view itself. Closures keep a weak_ptr to it, which
// expires when the destructor resets it, so they can tell that the view is gone without prolonging
// its life.
WebView::WebView(const Rect& frame, const WebViewConfiguration& configuration)
    : View(frame), m_kConfiguration(configuration), m_pSelf(std::make_shared<WebView*>(this)) {
    g_vViews.push_back(this);
}

WebView::~WebView() {
    if (g_pKeyFocus == this) g_pKeyFocus = nullptr;
    g_vViews.erase(std::find(g_vViews.begin(), g_vViews.end(), this));
    m_pSelf.reset();  // events still on their way find no view
    // The closure shares the holder, so the WebPage is destroyed on the engine's thread after the
    // work queued before it, even though the view is gone by then.
    if (m_pPage && !web::WebEngine::post([page = m_pPage] { page->page.reset(); })) {
        // The engine has ended: the program is ending (a view held by a static object).
        // Its page may only be destroyed on the engine's thread, and is left as it is.
        static auto* s_pLeftAtTheEnd = new std::vector<std::shared_ptr<void>>();
        // The vector is never deleted, so the page's destructor does not run on this thread.
        s_pLeftAtTheEnd->push_back(std::move(m_pPage));
    }
    // This view is already out of g_vViews, so its own unanswered requests no longer hold anyone
    // back; callbacks that waited on it alone can now go ahead.
    settle();
}

void WebView::setLoading(bool loading) {
    if (m_bLoading == loading) return;
    m_bLoading = loading;
    if (!loading) settle();
}

// A request counts as answered once m_nAnswered reaches its number. After two loads in a row
// m_nRequest is 2, and one answer to request 2 covers both. Scripts, input flushes and the first
// drawing of a finished page are owed separately.
bool WebView::owes() const {
    // Without a page the engine was asked nothing.
    return m_pPage && (m_nAnswered < m_nRequest || !m_vScripts.empty() || m_nFlushes > 0 || m_bDrawnPending);
}

bool WebView::answersOwed() {
    return std::any_of(g_vViews.begin(), g_vViews.end(), [](const WebView* v) { return v->owes(); });
}

bool WebView::loadsInFlight() {
    return std::any_of(g_vViews.begin(), g_vViews.end(), [](const WebView* v) { return v->m_bLoading; });
}

void WebView::whenAnswered(std::function<void()> fn) { wait(false, std::move(fn)); }

void WebView::whenIdle(std::function<void()> fn) { wait(true, std::move(fn)); }

// Runs fn when no view holds it back, else stores it for settle to try again. With a main loop fn
// is never called from inside this method, so callers need not expect it to change their state
// halfway through.
void WebView::wait(bool idle, std::function<void()> fn) {
    const auto held = [idle] {
        return std::any_of(g_vViews.begin(), g_vViews.end(),
                           [idle](const WebView* v) { return v->owes() || (idle && v->m_bLoading); });
    };
    if (held()) {
        g_vWaiters.push_back({idle, std::move(fn)});
        return;
    }
    std::shared_ptr<RunLoop> loop = RunLoop::main();
    // Without a main loop there is no later turn to put fn on, so it runs before wait returns.
    if (!loop) {
        fn();
        return;
    }
    // Checked again on the loop: what ran before may have asked the engine for more.
    loop->post([idle, held, fn = std::move(fn)]() mutable {
        if (held()) {
            g_vWaiters.push_back({idle, std::move(fn)});
        } else {
            fn();
        }
    });
}

void WebView::settle() {
    if (g_vWaiters.empty()) return;
    // The list is taken out first because wait appends to g_vWaiters whatever is still held, which
    // would upset a loop running over that same list.
    std::vector<Waiter> waiters = std::move(g_vWaiters);
    g_vWaiters.clear();
    for (Waiter& w : waiters) wait(w.idle, std::move(w.fn));
}

// Makes the engine's page on first use. A failed start is remembered in m_bNoEngine, so later
// calls return null without trying the engine again.
std::shared_ptr<WebView::Page> WebView::page() {
    if (m_pPage || m_bNoEngine) return m_pPage;
    web::WebEngine* engine = web::WebEngine::shared();
    if (engine == nullptr) {
        m_bNoEngine = true;
        return nullptr;
    }
    m_pPage = std::make_shared<Page>();
    // The page's events go to the main loop, to the view while it lives.
    web::WebPage::Sink sink = [weak = std::weak_ptr<WebView*>(m_pSelf)](web::PageEvent event) {
        std::shared_ptr<RunLoop> loop = RunLoop::main();
        if (!loop) return;
        loop->post([weak, event = std::move(event)] {
            if (WebView* view = liveView(weak)) view->receive(event);
        });
    };
    // Frame, scale and configuration are copied here on the main thread, so the posted closure
    // does not read the view. m_kPageSize keeps the size given to the page, for frameChanged to
    // compare with.
    const Rect f = frame();
    m_kPageSize = {f.width, f.height};
    const double scale = Screen::main().scale();
    web::WebEngine::post(
        [engine, page = m_pPage, sink = std::move(sink), f, scale, configuration = m_kConfiguration]() mutable {
            page->page = std::make_unique<web::WebPage>(
                *engine, std::move(sink), f.width, f.height, scale, configuration.javaScriptEnabled,
                configuration.javaScriptCanOpenWindowsAutomatically, configuration.sandboxFramesOfOtherOrigins);
        });
    return m_pPage;
}

// Hands work to the engine's thread, making the page if need be. True means that the view has a
// page, not that the work has run; false means that there is no engine, and the caller must then
// undo any loading state or count it set beforehand.
bool WebView::send(std::function<void(web::WebPage&)> work) {
    std::shared_ptr<Page> p = page();
    if (!p) return false;
    web::WebEngine::post([p, work = std::move(work)] {
        if (p->page) work(*p->page);
    });
    return true;
}

// Marks the view as loading and gives the load its number. From here on, events that carry an
// earlier number no longer change the loading state, because receive compares them with
// m_nRequest.
uint64_t WebView::nextRequest() {
    setLoading(true);
    return ++m_nRequest;
}

// Callers that let a handler or delegate run should keep the id and not the reference, since those
// may start navigations that add to the list.
WebView::Navigation& WebView::record(std::string url) {
    Navigation nav;
    nav.id = m_nNextId++;
    nav.url = std::move(url);
    m_vNavigations.push_back(std::move(nav));
    return m_vNavigations.back();
}

// Reports a navigation that has ended, to the handler first and then to the delegate. An empty
// error means success, so the caller must set error and code before this. Either call may destroy
// the view, so callers must check that it lives before touching it again.
void WebView::finish(Navigation& nav) {
    nav.finished = true;
    const Navigation copy = nav;  // the handler may start a navigation of its own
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

bool WebView::pageFits(size_t bytes) { return bytes <= kMaxPageBytes; }

// Cuts the query and fragment off: "a/b?c=1#d" becomes "a/b". With neither present the search
// gives npos and the whole text is kept.
std::string WebView::forLog(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// A request may shorten the page's time limit but not lengthen it; zero, a negative value or one
// above the limit gives kPageTimeoutSeconds. Rounding up keeps a tiny positive timeout from
// becoming 0: 0.0004 seconds is 0.4 ms and gives 1.
long WebView::pageTimeoutMs(double requestSeconds) {
    const double seconds =
        requestSeconds > 0 && requestSeconds < kPageTimeoutSeconds ? requestSeconds : kPageTimeoutSeconds;
    return static_cast<long>(std::ceil(seconds * 1000));
}

void WebView::refuse(const std::string& url, const std::string& error, int code) {
    std::fprintf(stderr, "WebView: %s: %s is refused\n", error.c_str(), forLog(url).substr(0, 60).c_str());
    const uint64_t id = record(url).id;
    // As the engine does with a URL it cannot load: the load starts, then fails.
    std::weak_ptr<WebView*> alive = m_pSelf;
    if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this, url);
    if (!alive.lock()) return;
    // Looked up again by id, because the delegate may have started other navigations and so moved
    // or buried this record. The search runs from the newest, where it is most likely to be.
    for (auto it = m_vNavigations.rbegin(); it != m_vNavigations.rend(); ++it) {
        if (it->id != id) continue;
        it->error = error;
        it->code = code;
        finish(*it);
        return;
    }
}

void WebView::loadRequest(const std::string& url) { loadRequest(URLRequest{url, {}, 0, {}}); }

void WebView::loadRequest(const URLRequest& request) {
    // about:blank passes loadable for the sake of loadHTMLString, so it has to be turned away here
    // by name. Nothing on this path reaches the engine: the delegate's yes ends in refuse, and its
    // no leaves no navigation behind.
    if (!loadable(request.url) || request.url == "about:blank") {
        // The delegate decides on it as on any load (a command's URL is its to run).
        auto go = [weak = std::weak_ptr<WebView*>(m_pSelf), url = request.url](bool allow) {
            WebView* view = liveView(weak);
            if (view != nullptr && allow) view->refuse(url, kNotWebPageError, kNotWebPageCode);
        };
        if (std::shared_ptr<WebViewNavigationDelegate> d = navigationDelegate()) {
            d->decidePolicyForNavigationAction(
                *this, {request.url, NavigationType::Other, false, NavigationFrame::Main, {}}, std::move(go));
        } else {
            go(true);
        }
        return;
    }
    const uint64_t n = nextRequest();
    const std::string agent = request.userAgent.empty() ? userAgent() : request.userAgent;
    // The final false differs from followLink, which passes true because it has already put the
    // question to the delegate itself.
    if (!send([n, request, agent](web::WebPage& page) {
            page.load(n, request.url, request.headers, request.timeoutSeconds, agent, false);
        })) {
        setLoading(false);
        refuse(request.url, "the web engine cannot start", kNotWebPageCode);
    }
}

void WebView::followLink(const std::string& url) {
    // Asked here, as the tap would be; the engine then loads it without asking again.
    auto go = [weak = std::weak_ptr<WebView*>(m_pSelf), url](bool allow) {
        // The delegate may answer on a later turn, so the view is looked up when the answer comes
        // and not taken from the call that asked.
        WebView* live = liveView(weak);
        if (live == nullptr || !allow) return;
        WebView& view = *live;
        if (!loadable(url) || url == "about:blank") {
            view.refuse(url, kNotWebPageError, kNotWebPageCode);
            return;
        }
        const uint64_t n = view.nextRequest();
        if (!view.send([n, url, agent = view.userAgent()](web::WebPage& page) { page.load(n, url, {}, 0, agent, true); })) {
            view.setLoading(false);
            view.refuse(url, "the web engine cannot start", kNotWebPageCode);
        }
    };
    if (std::shared_ptr<WebViewNavigationDelegate> d = navigationDelegate()) {
        d->decidePolicyForNavigationAction(
            *this, {url, NavigationType::LinkActivated, false, NavigationFrame::Main, {}}, std::move(go));
    } else {
        go(true);
    }
}

// False only when there is no page to go back to. If the engine cannot start, the loading state is
// undone and the result is still true.
bool WebView::goBack() {
    if (!canGoBack()) return false;
    const uint64_t n = nextRequest();
    if (!send([n](web::WebPage& page) { page.goBack(n); })) setLoading(false);
    return true;
}

void WebView::stopLoading() {
    if (!m_pPage) return;
    // The stop takes a number of its own, so events of the load it interrupts are now out of date.
    // The loading state is left alone and falls only when an event for this number says that the
    // page is no longer busy.
    const uint64_t n = ++m_nRequest;
    send([n](web::WebPage& page) { page.stop(n); });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    // url serves the check and the refusal's record; the engine is given baseURL as it came, empty
    // or not.
    const std::string url = baseURL.empty() ? "about:blank" : baseURL;
    if (!loadable(url)) {
        refuse(url, kNotWebPageError, kNotWebPageCode);
        return;
    }
    const uint64_t n = nextRequest();
    if (!send([n, html, baseURL, agent = userAgent()](web::WebPage& page) { page.loadHTML(n, html, baseURL, agent); })) {
        setLoading(false);
        refuse(url, "the web engine cannot start", kNotWebPageCode);
    }
}

std::string WebView::userAgent() const {
    if (!m_sCustomUserAgent.empty()) return m_sCustomUserAgent;
    std::string version = Device::current().systemVersion();
    // The system version is written with underscores here: 9.3.1 becomes 9_3_1.
    std::replace(version.begin(), version.end(), '.', '_');
    return "Mozilla/5.0 (iPhone; CPU iPhone OS " + version +
           " like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const std::string& result, const std::string& error)> completion) {
    const uint64_t id = m_nNextScript++;
    // Kept under its id until the Script event with that id arrives. Until then the entry makes
    // owes true, which holds back whenAnswered callbacks.
    m_vScripts[id] = std::move(completion);
    if (send([id, script, agent = userAgent()](web::WebPage& page) { page.evaluate(id, script, agent); })) return;
    // No engine: the answer is an error, on a later turn all the same.
    auto it = m_vScripts.find(id);
    // The completion is moved out so that its entry can be erased at once and is not counted as
    // owed. If the view is gone by the time the answer runs, the completion is not called.
    auto answer = [weak = std::weak_ptr<WebView*>(m_pSelf), fn = std::move(it->second)] {
        if (weak.lock() && fn) fn("", "the web engine cannot start");
    };
    m_vScripts.erase(it);
    if (auto loop = RunLoop::main()) {
        loop->post(std::move(answer));
    } else {
        answer();
    }
}

WebView* WebView::keyFocus() { return g_pKeyFocus; }

void WebView::typeText(const std::string& text) {
    if (send([text](web::WebPage& page) { page.type(text); })) flushInput(1);
}

void WebView::flushInput(unsigned rounds) {
    // Counts a Flushed event still to come, which receive takes off again. With no engine that
    // event would never arrive, so the count is put back.
    ++m_nFlushes;
    if (!send([rounds](web::WebPage& page) { page.flush(0, rounds); })) --m_nFlushes;
}

void WebView::frameChanged() {
    const Rect f = frame();
    // A move without a change of size sends nothing. Before the page exists there is nothing to
    // tell, as page() reads the frame when it makes one.
    if (!m_pPage || (f.width == m_kPageSize.width && f.height == m_kPageSize.height)) return;
    m_kPageSize = {f.width, f.height};
    send([f, scale = Screen::main().scale()](web::WebPage& page) { page.resize(f.width, f.height, scale); });
}

// Turns one finger's touches into a tap or a scroll. The page hears nothing while the finger could
// still be either: a tap is sent whole on lifting, and a scroll only once the finger has gone
// further than kTapDistance.
void WebView::pointer(const TouchSet& touches, Finger phase) {
    for (const auto& touch : touches) {
        // One finger taps or drags: the first down, until it is up. The page takes the keys.
        if (phase == Finger::Down && !m_pTouch) {
            m_pTouch = touch;
            m_kTouchDown = m_kTouchLast = locationOfTouch(*touch);
            m_bDragging = false;
            g_pKeyFocus = this;
            if (TextView* field = Keyboard::shared().firstResponder()) field->resignFirstResponder();
            continue;
        }
        // Other fingers are ignored until the first one is lifted or cancelled.
        if (touch != m_pTouch) continue;
        const Point at = locationOfTouch(*touch);
        // Measured from where the finger went down, not from its last place, so slow drags count
        // too; 3 points across and 4 down make a distance of 5. Once set, the flag stays until the
        // next touch, so returning to the start does not make a tap again.
        if (phase != Finger::Cancel && !m_bDragging) {
            m_bDragging = std::hypot(at.x - m_kTouchDown.x, at.y - m_kTouchDown.y) > kTapDistance;
        }
        if (m_bDragging && phase != Finger::Cancel && at != m_kTouchLast) {
            // What the finger went down on takes the whole drag.
            const Point down = m_kTouchDown, by = {at.x - m_kTouchLast.x, at.y - m_kTouchLast.y};
            // Updated only when a scroll is due, so movement made before the drag was recognised
            // is not lost. Down at y 100, a first dragging move to y 60 scrolls by -40 and the
            // next, to y 50, by -10.
            m_kTouchLast = at;
            if (send([down, by](web::WebPage& page) { page.scroll(down.x, down.y, by.x, by.y); })) flushInput(1);
        }
        if (phase == Finger::Down || phase == Finger::Move) continue;
        m_pTouch.reset();
        // A cancelled touch or a finished drag sends no press. A tap goes out as down and up in
        // one piece of work, both at the point first touched.
        if (phase == Finger::Up && !m_bDragging) {
            const Point down = m_kTouchDown;
            if (send([down](web::WebPage& page) {
                    page.pointer(web::WebPage::Pointer::Down, down.x, down.y);
                    page.pointer(web::WebPage::Pointer::Up, down.x, down.y);
                })) {
                flushInput(2);
            }
        }
    }
}

void WebView::touchesBegan(const TouchSet& touches, const TouchEvent&) { pointer(touches, Finger::Down); }
void WebView::touchesMoved(const TouchSet& touches, const TouchEvent&) { pointer(touches, Finger::Move); }
void WebView::touchesEnded(const TouchSet& touches, const TouchEvent&) { pointer(touches, Finger::Up); }
void WebView::touchesCancelled(const TouchSet& touches, const TouchEvent&) { pointer(touches, Finger::Cancel); }

void WebView::decide(const web::PageEvent& event) {
    // Held weakly, so that a delegate that keeps the answer for long does not keep the page with
    // it.
    std::weak_ptr<Page> weakPage = m_pPage;
    const uint64_t id = event.id;
    const NavigationAction action{.url = event.url,
                                  .type = typeOf(event.navigation),
                                  .redirect = event.redirect,
                                  .frame = frameOf(event.frame),
                                  .redirectedFrom = event.redirectedFrom,
                                  .doubt = event.frameDoubt};
    if (!event.frameDoubt.empty()) {
        std::fprintf(stderr, "WebView: %s is taken for a frame's: %s\n", forLog(event.url).substr(0, 60).c_str(),
                     event.frameDoubt.c_str());
    }
    auto answer = [weakPage, weak = std::weak_ptr<WebView*>(m_pSelf), id, url = event.url,
                   embedded = action.frame == NavigationFrame::Embedded](bool allow) {
        // Checked only after the delegate has agreed, so that it sees every URL, even one the
        // engine may not load. Its yes to such a URL becomes a no for the engine, and in the main
        // frame also a failed navigation.
        if (allow && !loadable(url)) {
            allow = false;
            // A frame the page embeds has no load of the view's to fail.
            if (embedded) {
                std::fprintf(stderr, "WebView: %s: %s in a frame of the page is refused\n", kNotWebPageError,
                             forLog(url).substr(0, 60).c_str());
            } else if (WebView* view = liveView(weak)) {
                view->refuse(url, kNotWebPageError, kNotWebPageCode);
            }
        }
        std::shared_ptr<Page> p = weakPage.lock();
        if (!p) return;
        // Sent for a no as well as a yes, so that the engine gets a decision for this id either
        // way.
        web::WebEngine::post([p, id, allow] {
            if (p->page) p->page->decide(id, allow);
        });
    };
    std::shared_ptr<WebViewNavigationDelegate> d = navigationDelegate();
    if (!d) {
        answer(true);
        return;
    }
    d->decidePolicyForNavigationAction(*this, action, std::move(answer));
}

// Records that a finished page has been painted. Finished and Painted may come in either order,
// and whichever is second leads here; clearing the flag keeps later paints of the same page from
// recording it again.
void WebView::drawn() {
    m_bDrawnPending = false;
    EventLog::shared().record("webpage", {{"action", "drawn"}, {"url", forLog(m_sURL)}});
}

// Applies one engine event on the main thread. Handlers, delegates and script completions called
// from here may destroy the view, which is why alive is checked before members are used after
// them.
void WebView::receive(const web::PageEvent& event) {
    std::weak_ptr<WebView*> alive = m_pSelf;
    const auto inFlight = [this]() -> Navigation* {
        for (auto it = m_vNavigations.rbegin(); it != m_vNavigations.rend(); ++it) {
            if (it->id == m_nInFlight) return &*it;
        }
        return nullptr;
    };
    switch (event.kind) {
        case web::PageEvent::Decide: decide(event); break;
        case web::PageEvent::Started:
            m_nInFlight = record(event.url).id;
            if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this, event.url);
            break;
        case web::PageEvent::Redirected:
            // Changes the URL in the existing record, so a redirected load stays one navigation.
            if (Navigation* nav = inFlight()) nav->url = event.url;
            break;
        case web::PageEvent::Committed:
            m_sURL = event.url;
            // Paints seen so far belong to the page before, and must not count as the drawing of
            // the one now committed.
            m_bPaintedSinceCommit = false;
            m_bDrawnPending = false;
            break;
        case web::PageEvent::Finished:
        case web::PageEvent::Failed: {
            // Fetched before m_nInFlight is cleared, since the lookup goes by that id. An end
            // without a matching start gets a record of its own below.
            Navigation* nav = inFlight();
            m_nInFlight = 0;
            if (nav == nullptr) nav = &record(event.url);
            if (event.kind == web::PageEvent::Finished) {
                nav->url = event.url;
                nav->status = event.status;
                nav->html = event.text;
                m_sURL = event.url;
                m_sHtml = event.text;
                m_bDrawnPending = true;
                if (m_bPaintedSinceCommit) drawn();
            } else {
                nav->error = event.text;
                nav->code = event.code;
                // Failures with this code are left off stderr, but are still recorded and reported
                // by finish like the others.
                if (event.code != -999) {
                    std::fprintf(stderr, "web view: %s did not load: %s\n", forLog(nav->url).c_str(),
                                 event.text.c_str());
                }
            }
            finish(*nav);
            break;
        }
        case web::PageEvent::History:
            m_vHistory = event.history;
            m_nHistoryIndex = event.index;
            break;
        case web::PageEvent::Painted:
            m_pPageImage = event.image;
            m_bPaintedSinceCommit = true;
            if (m_bDrawnPending) drawn();
            if (m_fnPaint) m_fnPaint();
            break;
        case web::PageEvent::Script: {
            auto it = m_vScripts.find(event.id);
            if (it == m_vScripts.end()) break;
            auto fn = std::move(it->second);
            // Erased before the completion runs, so that the script no longer counts as owed and
            // the completion may itself evaluate another.
            m_vScripts.erase(it);
            if (fn) fn(event.text, event.error);
            break;
        }
        case web::PageEvent::Flushed: --m_nFlushes; break;
        case web::PageEvent::Ended: {
            std::fprintf(stderr, "web view: the page's web process %s\n", event.text.c_str());
            EventLog::shared().record("webpage", {{"action", "ended"}, {"reason", event.text}});
            m_pPageImage.reset();
            m_bDrawnPending = false;  // nothing is drawn until the next load
            // No Finished or Failed is awaited for the load under way; it is closed here as
            // failed, before the delegate hears that the process has ended.
            if (Navigation* nav = inFlight()) {
                m_nInFlight = 0;
                nav->error = "the page's web process " + event.text;
                nav->code = kProcessEnded;
                finish(*nav);
            }
            if (!alive.lock()) return;
            if (auto d = navigationDelegate()) d->webContentProcessDidTerminate(*this);
            break;
        }
    }
    if (!alive.lock()) return;
    // Compared after the handlers have run: if one of them started a new load, m_nRequest has
    // moved on and this event cannot clear its loading state. With requests 3 and 4 out, an event
    // for 3 changes nothing here, while an answer to 4 settles both.
    if (event.request == m_nRequest) {
        if (!event.unanswered) m_nAnswered = m_nRequest;
        setLoading(event.busy);
    }
    // Needed even when the loading state has not changed, since a script's answer, a flush or a
    // drawing may have been the last thing owed.
    settle();
}

}  // namespace oskit
