// One page of the web engine, on the engine's thread; see WebPage.h.
#include "oskit/web/WebPage.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "oskit/Home.h"
#include "oskit/WebView.h"
#include "oskit/web/MemoryWatch.h"
#include "oskit/web/StrayDownloads.h"
#include "oskit/web/TopNavigationRights.h"
#include "oskit/web/WebEngine.h"
#include "oskit/web/WebKitApi.h"

namespace oskit::web {

namespace {

// The codes of a load that ended early, as WebKit's other platforms number them.
constexpr int kCancelled = -999;
constexpr int kTimedOut = -1001;
constexpr int kTooLarge = -1103;
// A port the engine will not connect to (WebKit's own code for it).
constexpr int kRestrictedPort = 103;

// The page's own data on its WebKit view.
constexpr const char* kPageKey = "oskit-web-page";

// The script world of our own scripts in the page: the page's scripts neither see nor
// change what runs there. The document watcher that tells who may send the page on runs
// there too.
constexpr const char* kOwnWorld = TopNavigationRights::kWorld;

std::string tooLargeText() { return "the page is larger than " + std::to_string(WebView::kMaxPageBytes) + " bytes"; }
constexpr const char* kTimedOutText = "the page took too long to load";

// Where the pages fetched as downloads are written while they come: under the
// application home's caches, else the system's temporary directory.
std::string fetchDirectory() {
    const std::string home = homeDirectory();
    std::string directory = home.empty() ? std::string(g_get_tmp_dir()) : home + "/Library/Caches/UnsizedPages";
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    return directory;
}

bool sameLabel(const std::string& a, const char* b) { return g_ascii_strcasecmp(a.c_str(), b) == 0; }

}  // namespace

std::string pageCharset(const std::string& said, const std::string& text) {
    if (!said.empty()) return said;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) return "UTF-8";
    if (text.rfind("\xFE\xFF", 0) == 0 || text.rfind("\xFF\xFE", 0) == 0) return "UTF-16";
    // A meta element's charset ("<meta charset=x>", or in its content: "...; charset=x")
    // within the text's first 1024 bytes, as a browser looks for it.
    std::string head = text.substr(0, 1024);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](char c) { return static_cast<char>(g_ascii_tolower(c)); });
    for (size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
        const size_t end = std::min(head.find('>', meta), head.size());
        size_t at = head.find("charset", meta);
        if (at == std::string::npos || at > end) continue;
        at += 7;
        while (at < end && (head[at] == ' ' || head[at] == '\t' || head[at] == '\n' || head[at] == '\r')) ++at;
        if (at >= end || head[at] != '=') continue;
        ++at;
        while (at < end && (head[at] == ' ' || head[at] == '"' || head[at] == '\'')) ++at;
        const size_t from = at;
        while (at < end && std::strchr(" \t\r\n\"';/>", head[at]) == nullptr) ++at;
        if (at > from) return text.substr(from, at - from);
    }
    return "windows-1252";  // the engine's own default
}

bool pageTextAsUTF8(const std::string& text, const std::string& charset, std::string& out) {
    if (sameLabel(charset, "utf-8") || sameLabel(charset, "utf8")) {
        const bool marked = text.rfind("\xEF\xBB\xBF", 0) == 0;
        gchar* valid =
            g_utf8_make_valid(text.data() + (marked ? 3 : 0), static_cast<gssize>(text.size() - (marked ? 3 : 0)));
        out = valid;
        g_free(valid);
        return true;
    }
    // The labels the web reads as Windows-1252.
    const bool western = sameLabel(charset, "iso-8859-1") || sameLabel(charset, "latin1") ||
                         sameLabel(charset, "us-ascii") || sameLabel(charset, "ascii");
    gsize written = 0;
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8",
                                 western ? "WINDOWS-1252" : charset.c_str(), nullptr, &written, nullptr);
    if (converted == nullptr) return false;
    out.assign(converted, written);
    g_free(converted);
    return true;
}

namespace {

// Whether a navigation goes to an address the engine shows nothing for and asks no
// server about: a page's command ("zusdk://closeView"), "mailto:", a bare word. Such a
// navigation goes on in the engine until the engine names its frame, and fails there.
// The web's schemes, and those the engine loads or refuses by itself, are decided at
// once.
bool commandAddress(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string scheme = url.substr(0, colon);  // as the engine writes it: lower case
    static const char* const kEngineSchemes[] = {"http",       "https", "about", "data", "blob",    "file",
                                                 "javascript", "ftp",   "ws",    "wss",  "resource"};
    return std::none_of(std::begin(kEngineSchemes), std::end(kEngineSchemes),
                        [&](const char* known) { return scheme == known; });
}

guint milliseconds(double seconds) { return static_cast<guint>(std::ceil(seconds * 1000)); }

double loadSecondsFor(double requestSeconds) { return static_cast<double>(WebView::pageTimeoutMs(requestSeconds)) / 1000; }

PageNavigation navigationOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return PageNavigation::Link;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return PageNavigation::Form;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return PageNavigation::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return PageNavigation::Reload;
        default: return PageNavigation::Other;
    }
}

const char* endedReason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "took too much memory";
        default: return "was ended";
    }
}

// Whether the reply's body is encoded with gzip or deflate at a size that may decode
// past the page bound: deflate's data decodes to at most 1033 times its size. (Brotli's
// has no such bound, and the web's pages come in it too often to fetch them all: a page
// in it is bounded by its process's memory.)
bool mayDecodePastBound(const WebKitApi& api, WebKitURIResponse* response, guint64 length) {
    constexpr guint64 kDeflateRatio = 1033;
    if (length <= WebView::kMaxPageBytes / kDeflateRatio) return false;
    SoupMessageHeaders* headers = api.webkit_uri_response_get_http_headers(response);
    const char* coding = headers != nullptr ? api.soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    return coding != nullptr && (g_ascii_strcasecmp(coding, "gzip") == 0 || g_ascii_strcasecmp(coding, "x-gzip") == 0 ||
                                 g_ascii_strcasecmp(coding, "deflate") == 0);
}

// A header whose name or value would break the request's lines is left out.
bool sendable(const std::string& name, const std::string& value) {
    return !name.empty() && name.find_first_of("\r\n: ") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

bool tokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// A product ("name" or "name/version") or, where comments may stand, a comment ("(...)",
// nested, with backslash escapes) at text[at]; at moves past it.
bool userAgentPart(const std::string& text, size_t& at, bool comment) {
    if (comment && at < text.size() && text[at] == '(') {
        int depth = 0;
        for (; at < text.size(); ++at) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == '\\') {
                if (++at == text.size()) return false;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    ++at;
                    return true;
                }
            } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
                return false;
            }
        }
        return false;
    }
    const size_t name = at;
    while (at < text.size() && tokenChar(text[at])) ++at;
    if (at == name) return false;
    if (at < text.size() && text[at] == '/') {
        const size_t version = ++at;
        while (at < text.size() && tokenChar(text[at])) ++at;
        if (at == version) return false;
    }
    return true;
}

// Whether WebKit takes the text as its user agent: a product, then products and comments
// after spaces (the header's grammar; WebKit refuses anything else).
bool engineTakesUserAgent(const std::string& agent) {
    size_t at = 0;
    if (!userAgentPart(agent, at, false)) return false;
    while (at < agent.size()) {
        if (agent[at] != ' ' && agent[at] != '\t') return false;
        while (at < agent.size() && (agent[at] == ' ' || agent[at] == '\t')) ++at;
        if (!userAgentPart(agent, at, true)) return false;
    }
    return true;
}

// The agent as a header WebKit sends: outside comments, what is neither a token's
// character nor a product's slash becomes a space ("Mobile/1\name" goes out as
// "Mobile/1 name"); the words stay.
std::string headerUserAgent(const std::string& agent) {
    std::string out = agent;
    int depth = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth > 0 && c == '\\' && i + 1 < out.size()) {
            ++i;  // an escaped character of a comment
        } else if (depth == 0 && !tokenChar(c) && c != '/' && c != ' ' && c != '\t') {
            out[i] = ' ';
        }
    }
    return out;
}

// A text as a script's string literal: JSON's, which scripts read alike.
std::string scriptString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// A flush under way: the round trips still to make, then the Flushed event of the id,
// or done when it is set.
struct FlushCall {
    WebPage::Impl* page;
    uint64_t id;
    unsigned rounds;
    std::function<void()> done;
};

// A count of the page's text so far, for the load of that number.
struct SizeCall {
    WebPage::Impl* page;
    uint64_t load;
};

struct WebPage::Impl {
    Impl(WebEngine& e, Sink s)
        : engine(e),
          api(e.api()),
          sink(std::move(s)),
          cancellable(g_cancellable_new()),
          rights([this](const std::string& script,
                        std::function<void(const std::string&)> done) { runOwn(script, std::move(done)); },
                 [this] { rightsSettled(); }) {}

    WebEngine& engine;
    const WebKitApi& api;
    const Sink sink;
    GCancellable* cancellable;  // ends the page's unfinished calls as it goes
    // Who may have sent the page's own frame on, from what its documents' watcher tells.
    TopNavigationRights rights;
    WebKitUserScript* watcher = nullptr;  // the documents' watcher, in every page of the view
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    double scale = 1;
    // What a drag has moved and the page has not yet scrolled: less than a point.
    double dragX = 0, dragY = 0;
    uint64_t request = 0;          // the view's last request taken
    bool requested = false;        // a load asked for has not started, been refused or failed yet
    // The navigation let go last whose start may not have been told yet, 0 for none.
    uint64_t awaited = 0;
    bool decided = false;          // the next navigation is the view's own, let go ahead already
    // The address of the load the view asked for last, until the page's frame starts it.
    std::string ownLoad;
    std::map<uint64_t, WebKitPolicyDecision*> decisions;  // waiting for the view, held
    uint64_t nextDecision = 1;
    bool started = false;          // the current load was told as started
    double loadSeconds = WebView::kPageTimeoutSeconds;
    guint loadTimer = 0;
    bool timedOut = false;
    bool tooLarge = false;
    // The URL the current load asks for (after its redirects), and whether the engine put
    // its empty page in its place: it does so, and says nothing else, for a port it will
    // not connect to.
    std::string loadURL;
    bool restricted = false;
    std::string userAgent;
    guint paintSource = 0;
    // A load has committed: before, the page is the engine's empty one, not worth a copy.
    bool committed = false;
    // While the text of a finished page is read, later events wait behind it.
    bool holding = false;
    std::deque<PageEvent> held;
    // Navigations to commands let go on in the engine until it names their frame (see
    // commandAddress), oldest first; each is dropped at its deadline.
    struct Command {
        std::string url;
        PageNavigation navigation;
        bool redirect;
        gint64 deadline;  // monotonic microseconds
        // Why a navigation of the page's own frame to it may be a frame's, as it was asked
        // for (the frames that may have asked may be gone by the time its frame is named);
        // none until the rights have the answers they asked for then, about the top
        // document of that round.
        std::optional<std::string> doubt;
        uint64_t round;
    };
    std::deque<Command> commands;
    // Commands whose frame the engine has named, waiting for their doubt, in order.
    struct Named {
        PageEvent event;
        bool main;
        std::optional<std::string> doubt;
        uint64_t round;
    };
    std::deque<Named> named;
    // Whether the frames of other origins are kept off the page's own frame, and the
    // navigations waiting for that guard before the view hears them.
    bool sandboxFrames = false;
    unsigned guarding = 0;
    // Bounds how long the rights wait for the top document's watcher to tell of a frame.
    guint rightsTimer = 0;
    guint commandTimer = 0;
    // The main frame started a load while a command's frame was not named: it may be the
    // command's own, which the view does not hear of. Its URL as it started.
    bool startHeld = false;
    std::string heldStartURL;
    // The command the main frame is loading, and whether its load just failed: its start,
    // failure and end are not the view's.
    std::string commandLoad;
    bool commandEnded = false;
    // Flushes answered while a command's frame was not named or its doubt not known, while
    // a navigation waited for the guard, or while the rights asked the top document: they
    // come after.
    std::vector<PageEvent> heldFlushes;
    // The text of a page that did not say its size is counted while it loads, and once
    // more as it finished (it may come faster than it is counted): whether the current
    // load and the one whose text is read are such, the number of the load counted (a
    // count for an earlier one is dropped), the timer, whether a count is under way.
    bool unsized = false;
    bool readingUnsized = false;
    uint64_t sizeLoad = 0;
    guint sizeTimer = 0;
    bool sizing = false;
    // The web process ended: the engine may go on calling the page loading, which it is
    // not until its next load starts.
    bool ended = false;
    // The program ends the web process, which did not take a load's stop.
    bool stalled = false;
    // A page that does not say its size (an error page aside) is fetched as a download:
    // the network process writes it to a file and tells each piece as it comes, so that
    // it is cut at the bound however fast or long it streams, and shown from the file
    // once whole. fetching: the load became such a download, which has not ended; fetch:
    // the download (held), once the engine has made it; fetched: its bytes so far; the
    // file; the reply's URL, status, MIME type and charset (empty when it said none).
    bool fetching = false;
    // The load that became the download is yet to fail (as interrupted), and then to end:
    // neither is the view's.
    bool converting = false;
    bool convertedEnd = false;
    WebKitDownload* fetch = nullptr;
    guint64 fetched = 0;
    std::string fetchPath;
    std::string fetchURL;
    long fetchStatus = 0;
    std::string fetchMime;
    std::string fetchCharset;
    // The history's current entry is the fetched page's already (a step back or forward
    // to it, a reload): it is shown in that entry, not in a new one.
    bool fetchListed = false;
    // The fetched page is being shown: its load goes on the one told as started, and
    // finishes with the reply's status and its text as it came.
    bool showing = false;
    std::string shownText;

    bool busy() const {
        return requested || awaited != 0 || !decisions.empty() || !commands.empty() || !named.empty() || guarding > 0 ||
               holding || fetching || showing || (!ended && api.webkit_web_view_is_loading(view));
    }

    // Whether an answer the page owes the view waits behind a command or a navigation.
    bool decisionsWait() const { return !commands.empty() || !named.empty() || guarding > 0 || !rights.settled(); }

    void emit(PageEvent event) {
        if (holding && event.kind != PageEvent::Finished) {
            held.push_back(std::move(event));
            return;
        }
        if (event.kind == PageEvent::Flushed && decisionsWait()) {
            heldFlushes.push_back(std::move(event));
            return;
        }
        event.busy = busy();
        event.request = request;
        event.unanswered = requested;
        sink(std::move(event));
    }

    void emitState() {
        PageEvent event;
        event.kind = PageEvent::History;
        history(event);
        emit(std::move(event));
    }

    void history(PageEvent& event) {
        WebKitBackForwardList* list = api.webkit_web_view_get_back_forward_list(view);
        GList* back = api.webkit_back_forward_list_get_back_list(list);
        for (GList* it = g_list_last(back); it != nullptr; it = it->prev) {
            event.history.push_back(api.webkit_back_forward_list_item_get_uri(
                static_cast<WebKitBackForwardListItem*>(it->data)));
        }
        g_list_free(back);
        if (WebKitBackForwardListItem* current = api.webkit_back_forward_list_get_current_item(list)) {
            event.index = event.history.size();
            event.history.push_back(api.webkit_back_forward_list_item_get_uri(current));
            GList* forward = api.webkit_back_forward_list_get_forward_list(list);
            for (GList* it = forward; it != nullptr; it = it->next) {
                event.history.push_back(api.webkit_back_forward_list_item_get_uri(
                    static_cast<WebKitBackForwardListItem*>(it->data)));
            }
            g_list_free(forward);
        }
    }

    // The page's user agent: its requests send it, its navigator.userAgent says it. WebKit
    // sends only products and comments (a backslash, as in the publisher's suffix, is
    // neither) and sends its own over any the request names: such a text goes out in its
    // header form (headerUserAgent), and the page's scripts read it as it is.
    void setUserAgent(const std::string& agent) {
        if (agent.empty() || agent == userAgent) return;
        userAgent = agent;
        WebKitSettings* settings = api.webkit_web_view_get_settings(view);
        WebKitUserContentManager* content = api.webkit_web_view_get_user_content_manager(view);
        api.webkit_user_content_manager_remove_all_scripts(content);
        api.webkit_user_content_manager_add_script(content, watcher);
        const bool taken = engineTakesUserAgent(agent);
        const std::string header = taken ? agent : headerUserAgent(agent);
        if (engineTakesUserAgent(header)) api.webkit_settings_set_user_agent(settings, header.c_str());
        if (taken && agent == api.webkit_settings_get_user_agent(settings)) return;
        // Before the page's own scripts, in every frame of every page from now on.
        const std::string source = "Object.defineProperty(Navigator.prototype, 'userAgent', {get() { return " +
                                   scriptString(agent) + "; }, configurable: true});";
        WebKitUserScript* script = api.webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                              nullptr);
        api.webkit_user_content_manager_add_script(content, script);
        api.webkit_user_script_unref(script);
    }

    void stopTimer() {
        if (loadTimer != 0) g_source_remove(loadTimer);
        loadTimer = 0;
    }

    static gboolean onLoadTimer(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->loadTimer = 0;
        if (self->fetching) {
            self->fetchFailed(kTimedOut, kTimedOutText, false);
            return G_SOURCE_REMOVE;
        }
        self->timedOut = true;
        self->api.webkit_web_view_stop_loading(self->view);
        // The web process stops the load on its own loop, which a script that does not
        // return keeps from it: then the program ends it.
        self->loadTimer =
            g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds(WebPage::kStopSeconds), onStopUntaken, self, nullptr);
        return G_SOURCE_REMOVE;
    }

    static gboolean onStopUntaken(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->loadTimer = 0;
        if (!self->started) return G_SOURCE_REMOVE;
        std::fprintf(stderr, "web view: the page's web process did not stop its load of %s: it is ended\n",
                     WebView::forLog(self->loadURL).c_str());
        self->stopSizing();
        self->started = false;
        self->requested = false;
        self->awaited = 0;
        self->timedOut = false;
        PageEvent event;
        event.kind = PageEvent::Failed;
        event.url = self->loadURL;
        event.code = kTimedOut;
        event.text = kTimedOutText;
        self->emit(std::move(event));
        self->stalled = true;
        self->api.webkit_web_view_terminate_web_process(self->view);
        return G_SOURCE_REMOVE;
    }

    // The main frame's load starts: it is told, and timed.
    void start(std::string url) {
        requested = false;
        awaited = 0;
        ended = false;
        unsized = false;
        started = true;
        timedOut = false;
        tooLarge = false;
        restricted = false;
        loadURL = url;
        showing = false;
        shownText.clear();
        converting = convertedEnd = false;
        stopTimer();
        stopSizing();
        loadTimer = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds(loadSeconds), onLoadTimer, this, nullptr);
        PageEvent event;
        event.kind = PageEvent::Started;
        event.url = std::move(url);
        emit(std::move(event));
    }

    void releaseStart() {
        startHeld = false;
        start(std::move(heldStartURL));
    }

    // ---- Commands: their frame ----

    void addCommand(std::string url, PageNavigation navigation, bool redirect) {
        const auto bound = static_cast<gint64>(WebPage::kFrameBoundSeconds * G_USEC_PER_SEC);
        std::optional<std::string> doubt;
        if (rights.settled()) doubt = rights.doubt();
        commands.push_back(
            {std::move(url), navigation, redirect, g_get_monotonic_time() + bound, std::move(doubt), rights.round()});
        if (commandTimer == 0) armCommandTimer();
    }

    void armCommandTimer() {
        const gint64 left = std::max<gint64>(0, commands.front().deadline - g_get_monotonic_time());
        commandTimer =
            g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(left / 1000 + 1), onCommandTimer, this, nullptr);
    }

    // A command whose frame went before the engine named it never comes: it is dropped.
    static gboolean onCommandTimer(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->commandTimer = 0;
        const gint64 now = g_get_monotonic_time();
        bool dropped = false;
        while (!self->commands.empty() && self->commands.front().deadline <= now) {
            self->commands.pop_front();
            dropped = true;
        }
        self->commandsChanged();
        if (dropped) self->emitState();
        return G_SOURCE_REMOVE;
    }

    // After commands were named or dropped: once none waits, what waited behind them goes on.
    void commandsChanged() {
        if (!commands.empty()) {
            if (commandTimer == 0) armCommandTimer();
            return;
        }
        if (commandTimer != 0) g_source_remove(commandTimer);
        commandTimer = 0;
        if (startHeld) releaseStart();
        releaseFlushes();
    }

    // The rights have the answers they asked for: the commands asked for meanwhile have
    // their doubt, and those named go to the view.
    void rightsSettled() {
        if (rightsTimer != 0) g_source_remove(rightsTimer);
        rightsTimer = 0;
        for (Command& command : commands) {
            if (!command.doubt) command.doubt = rights.doubt(command.round);
        }
        for (Named& waiting : named) {
            if (!waiting.doubt) waiting.doubt = rights.doubt(waiting.round);
        }
        releaseNamed();
        releaseFlushes();
    }

    // The named commands whose doubt is known go to the view, in order.
    void releaseNamed() {
        while (!named.empty() && named.front().doubt) {
            Named next = std::move(named.front());
            named.pop_front();
            // The engine names the frame that navigates, not the one that asked: a frame
            // the page embeds may have sent the page's own there.
            if (next.main && !next.event.redirect && !next.doubt->empty()) {
                next.event.frame = PageFrame::Embedded;
                next.event.frameDoubt = *next.doubt;
            }
            emit(std::move(next.event));
        }
    }

    // Flushes wait for the commands not yet named or decided, for the navigations waiting
    // for the guard and for what the page's rights still ask of its top document.
    void releaseFlushes() {
        if (decisionsWait()) return;
        std::vector<PageEvent> flushes = std::move(heldFlushes);
        heldFlushes.clear();
        for (PageEvent& event : flushes) emit(std::move(event));
    }

    // The engine loads url in a frame, the page's own when main (redirectedFrom: the
    // address whose server sent the load there): a command waiting for its frame is put
    // to the view. False when url is no such command.
    bool nameFrame(const std::string& url, bool main, const std::string& redirectedFrom = {}) {
        const auto it = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.url == url; });
        if (it == commands.end()) return false;
        const Command command = *it;
        commands.erase(it);
        if (main && !command.redirect) {
            // The main frame's own load of the command: it started for it.
            startHeld = false;
            commandLoad = command.url;
        }
        PageEvent event;
        event.kind = PageEvent::Decide;
        event.id = nextDecision++;
        event.url = command.url;
        event.navigation = command.navigation;
        event.redirect = command.redirect;
        event.frame = main ? PageFrame::Main : PageFrame::Embedded;
        // A redirect speaks for the server that answered with it.
        if (command.redirect) event.redirectedFrom = redirectedFrom;
        decisions[event.id] = nullptr;  // nothing to answer: the engine fails the command by itself
        named.push_back({std::move(event), main, command.doubt, command.round});
        releaseNamed();
        commandsChanged();
        return true;
    }

    // ---- The size of a page that does not say it ----

    void startSizing() {
        stopSizing();
        sizeTimer = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds(WebPage::kSizeCheckSeconds), onSizeTimer, this,
                                       nullptr);
    }

    void stopSizing() {
        if (sizeTimer != 0) g_source_remove(sizeTimer);
        sizeTimer = 0;
        sizing = false;
        ++sizeLoad;
    }

    static gboolean onSizeTimer(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        WebKitWebResource* resource = self->api.webkit_web_view_get_main_resource(self->view);
        if (self->sizing || resource == nullptr) return G_SOURCE_CONTINUE;
        self->sizing = true;
        self->api.webkit_web_resource_get_data(resource, self->cancellable, onSized,
                                               new SizeCall{self, self->sizeLoad});
        return G_SOURCE_CONTINUE;
    }

    static void onSized(GObject* resource, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SizeCall> call(static_cast<SizeCall*>(data));
        gsize length = 0;
        GError* error = nullptr;
        guchar* bytes = webKitApi()->webkit_web_resource_get_data_finish(reinterpret_cast<WebKitWebResource*>(resource),
                                                                         result, &length, &error);
        g_free(bytes);
        const bool gone = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error != nullptr) g_error_free(error);
        if (gone) return;  // the page has gone
        Impl& page = *call->page;
        if (call->load != page.sizeLoad) return;  // the load ended meanwhile
        page.sizing = false;
        if (WebView::pageFits(length)) return;
        page.stopSizing();
        page.tooLarge = true;
        page.api.webkit_web_view_stop_loading(page.view);
    }

    // ---- A page fetched as a download ----

    void startFetch(WebKitURIResponse* response) {
        static unsigned next = 0;
        dropFetch();
        fetching = true;
        fetched = 0;
        const char* uri = api.webkit_uri_response_get_uri(response);
        fetchURL = uri != nullptr ? uri : loadURL;
        fetchStatus = static_cast<long>(api.webkit_uri_response_get_status_code(response));
        const char* mime = api.webkit_uri_response_get_mime_type(response);
        fetchMime = mime != nullptr ? mime : "text/html";
        fetchCharset.clear();
        if (SoupMessageHeaders* headers = api.webkit_uri_response_get_http_headers(response)) {
            GHashTable* params = nullptr;
            if (api.soup_message_headers_get_content_type(headers, &params) != nullptr && params != nullptr) {
                if (const auto* charset = static_cast<const char*>(g_hash_table_lookup(params, "charset"))) {
                    fetchCharset = charset;
                }
            }
            if (params != nullptr) g_hash_table_destroy(params);
        }
        WebKitBackForwardListItem* current =
            api.webkit_back_forward_list_get_current_item(api.webkit_web_view_get_back_forward_list(view));
        fetchListed = current != nullptr && fetchURL == api.webkit_back_forward_list_item_get_uri(current);
        fetchPath = fetchDirectory() + "/page-" + std::to_string(getpid()) + "-" + std::to_string(++next);
    }

    // The download goes, and its file; cancelled unless it finished.
    void dropFetch(bool cancel = true) {
        fetching = false;
        if (fetch != nullptr) {
            g_signal_handlers_disconnect_by_data(fetch, this);
            if (cancel) api.webkit_download_cancel(fetch);
            g_object_unref(fetch);
            fetch = nullptr;
        }
        if (!fetchPath.empty()) std::remove(fetchPath.c_str());
        fetchPath.clear();
    }

    // The fetched page ends unshown, as its load would have failed; replaced: by a load
    // that is starting, whose request stays open.
    void fetchFailed(int code, const std::string& text, bool replaced) {
        dropFetch();
        stopTimer();
        started = false;
        if (!replaced) {
            requested = false;
            awaited = 0;
        }
        PageEvent event;
        event.kind = PageEvent::Failed;
        event.url = loadURL;
        event.code = code;
        event.text = text;
        emit(std::move(event));
        emitState();
    }

    static void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // The fetch is the download of the page's own reply: another download of the view
        // (a frame's attachment) is not.
        const WebKitApi& api = self->api;
        WebKitURIRequest* request = api.webkit_download_get_request(download);
        const char* uri = request != nullptr ? api.webkit_uri_request_get_uri(request) : nullptr;
        if (!self->fetching || self->fetch != nullptr || api.webkit_download_get_web_view(download) != self->view ||
            uri == nullptr || self->fetchURL != uri) {
            return;
        }
        StrayDownloads::take(download);
        self->fetch = static_cast<WebKitDownload*>(g_object_ref(download));
        g_signal_connect(download, "decide-destination", G_CALLBACK(onFetchDestination), self);
        g_signal_connect(download, "received-data", G_CALLBACK(onFetchData), self);
        g_signal_connect(download, "failed", G_CALLBACK(onFetchFailed), self);
        g_signal_connect(download, "finished", G_CALLBACK(onFetchFinished), self);
    }

    static gboolean onFetchDestination(WebKitDownload* download, gchar*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->api.webkit_download_set_allow_overwrite(download, TRUE);
        self->api.webkit_download_set_destination(download, self->fetchPath.c_str());
        return TRUE;
    }

    static void onFetchData(WebKitDownload*, guint64 length, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->fetched += length;
        if (!WebView::pageFits(static_cast<size_t>(std::min<guint64>(self->fetched, SIZE_MAX)))) {
            self->fetchFailed(kTooLarge, tooLargeText(), false);
        }
    }

    static void onFetchFailed(WebKitDownload*, GError* error, gpointer data) {
        static_cast<Impl*>(data)->fetchFailed(error->code, error->message, false);
    }

    static void onFetchFinished(WebKitDownload*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        gchar* contents = nullptr;
        gsize length = 0;
        GError* error = nullptr;
        if (!g_file_get_contents(self->fetchPath.c_str(), &contents, &length, &error)) {
            const std::string why = error->message;
            g_error_free(error);
            self->fetchFailed(WebView::kNotWebPageCode, why, false);
            return;
        }
        std::string text(contents, length);
        g_free(contents);
        self->dropFetch(false);
        self->show(std::move(text));
    }

    // Shows the fetched text at its URL. An HTML page new to the history is loaded as the
    // page of its URL, which the history keeps (its text in UTF-8, from its charset);
    // anything else, one the history's current entry is already, or a text its charset
    // does not read, as itself (its MIME type and charset said) in the current entry.
    void show(std::string text) {
        showing = true;
        decided = true;
        std::string utf8;
        if (text.empty()) {
            if (fetchListed) {
                api.webkit_web_view_load_html(view, "", fetchURL.c_str());
            } else {
                api.webkit_web_view_load_alternate_html(view, "", fetchURL.c_str(), fetchURL.c_str());
            }
        } else if (!fetchListed && sameLabel(fetchMime, "text/html") &&
                   pageTextAsUTF8(text, pageCharset(fetchCharset, text), utf8)) {
            api.webkit_web_view_load_alternate_html(view, utf8.c_str(), fetchURL.c_str(), fetchURL.c_str());
        } else {
            GBytes* bytes = g_bytes_new(text.data(), text.size());
            api.webkit_web_view_load_bytes(view, bytes, fetchMime.c_str(),
                                           fetchCharset.empty() ? nullptr : fetchCharset.c_str(), fetchURL.c_str());
            g_bytes_unref(bytes);
        }
        shownText = std::move(text);
    }

    // ---- WebKit's signals ----

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitApi& api = self->api;
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* policy = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
            WebKitURIResponse* response = api.webkit_response_policy_decision_get_response(policy);
            // A command the engine can show after all is not shown either.
            const char* uri = api.webkit_uri_response_get_uri(response);
            if (uri != nullptr && commandAddress(uri)) {
                api.webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            // A size said (0: none) is the page's, or, where the reply is encoded (gzip), its
            // encoded size, less than the page's.
            const guint64 length = api.webkit_uri_response_get_content_length(response);
            if (!api.webkit_response_policy_decision_is_main_frame_main_resource(policy)) {
                // A frame's page that says too large a size is stopped on its reply.
                if (WebView::pageFits(static_cast<size_t>(length))) return FALSE;
                std::fprintf(stderr, "web view: a frame's page %s did not load: %s\n",
                             WebView::forLog(uri != nullptr ? uri : "").c_str(), tooLargeText().c_str());
                api.webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            if (!WebView::pageFits(static_cast<size_t>(length))) {
                self->tooLarge = true;
                api.webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            if ((length == 0 || mayDecodePastBound(api, response, length)) && !self->showing) {
                // Without its own size (none said, or gzip's, which may decode past the
                // bound), a page the engine can show is fetched as a download, counted as it
                // is decoded. The engine downloads no error page: its text is counted as the
                // web process takes it.
                const guint status = api.webkit_uri_response_get_status_code(response);
                if (status >= 200 && status < 300 &&
                    api.webkit_response_policy_decision_is_mime_type_supported(policy)) {
                    self->startFetch(response);
                    self->converting = true;
                    api.webkit_policy_decision_download(decision);
                    return TRUE;
                }
                self->unsized = true;
                self->startSizing();
            }
            return FALSE;  // WebKit's own choice: show what it can show
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            // A page's new window opens nothing.
            api.webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        WebKitNavigationAction* action = api.webkit_navigation_policy_decision_get_navigation_action(
            reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
        // A load asked for stays unanswered until it starts or the view refuses it.
        if (std::exchange(self->decided, false) && !api.webkit_navigation_action_is_redirect(action)) {
            api.webkit_policy_decision_use(decision);
            return TRUE;
        }
        PageEvent event;
        event.kind = PageEvent::Decide;
        event.url = api.webkit_uri_request_get_uri(api.webkit_navigation_action_get_request(action));
        event.navigation = navigationOf(api.webkit_navigation_action_get_navigation_type(action));
        event.redirect = api.webkit_navigation_action_is_redirect(action) != FALSE;
        // The engine names the frame only of a load it makes: a command's navigation goes
        // on, to fail in the engine, and is put to the view once its frame is named.
        if (commandAddress(event.url)) {
            self->addCommand(std::move(event.url), event.navigation, event.redirect);
            api.webkit_policy_decision_use(decision);
            return TRUE;
        }
        event.id = self->nextDecision++;
        self->decisions[event.id] = static_cast<WebKitPolicyDecision*>(g_object_ref(decision));
        if (!self->sandboxFrames) {
            self->emit(std::move(event));
            return TRUE;
        }
        // Whichever frame navigates, the document it goes on to starts once the frames of
        // other origins are sandboxed: the view hears of the navigation then.
        ++self->guarding;
        self->rights.guardFrames([self, event = std::move(event)]() mutable {
            --self->guarding;
            // Unless the view stopped the page meanwhile, which let the navigation go.
            if (self->decisions.count(event.id) > 0) self->emit(std::move(event));
            self->releaseFlushes();
        });
        return TRUE;
    }

    static void onResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                      gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitApi& api = self->api;
        // A redirect to a command shows as the resource's next request.
        g_signal_connect_object(resource, "sent-request", G_CALLBACK(onSentRequest), view,
                                static_cast<GConnectFlags>(0));
        const char* uri = api.webkit_uri_request_get_uri(request);
        const bool main = resource == api.webkit_web_view_get_main_resource(view);
        if (uri != nullptr && self->nameFrame(uri, main)) return;
        // The page's frame loads a document (not a copy of ours of one it fetched, which
        // stands where that load did): the rights hear who may have sent it there.
        if (main && uri != nullptr && !(self->showing && self->fetchURL == uri)) {
            const bool own = !self->ownLoad.empty() && self->ownLoad == uri;
            if (own) self->ownLoad.clear();
            self->rights.pageLoadStarts(own);
        }
        if (main && self->startHeld) self->releaseStart();
    }

    static void onSentRequest(WebKitWebResource* resource, WebKitURIRequest* request, WebKitURIResponse* redirected,
                              gpointer view) {
        // The first request was seen as the resource started.
        auto* self = static_cast<Impl*>(g_object_get_data(G_OBJECT(view), kPageKey));
        if (self == nullptr || redirected == nullptr) return;
        const char* uri = self->api.webkit_uri_request_get_uri(request);
        if (uri != nullptr) {
            WebKitWebView* web = reinterpret_cast<WebKitWebView*>(view);
            // The reply that redirected is that of the address the request went to before.
            const char* from = self->api.webkit_uri_response_get_uri(redirected);
            self->nameFrame(uri, resource == self->api.webkit_web_view_get_main_resource(web),
                            from != nullptr ? from : "");
        }
    }

    // The documents' watcher tells what the page holds.
    static void onDocumentMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        JSCValue* value = self->api.webkit_javascript_result_get_js_value(result);
        if (value == nullptr || !self->api.jsc_value_is_string(value)) return;
        char* text = self->api.jsc_value_to_string(value);
        if (text == nullptr) return;
        self->rights.take(text);
        g_free(text);
        if (self->rights.settled() || self->rightsTimer != 0) return;
        self->rightsTimer = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds(WebPage::kFrameBoundSeconds),
                                               onRightsTimer, self, nullptr);
    }

    // The top document's watcher tells of a frame at once, unless its document runs no
    // listener: what waited for it goes on, the frame taken for one it could not look at.
    static gboolean onRightsTimer(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->rightsTimer = 0;
        std::fprintf(stderr,
                     "web view: the page's top document did not tell of its frames: a command of the page's "
                     "own frame is taken for a frame's till the page changes\n");
        self->rights.giveUp();
        return G_SOURCE_REMOVE;
    }

    // Runs a script of ours in the page's own document, in our world; done hears its
    // result as text (empty when the script failed), unless the page goes first.
    void runOwn(const std::string& script, std::function<void(const std::string&)> done) {
        api.webkit_web_view_evaluate_javascript(
            view, script.c_str(), static_cast<gssize>(script.size()), kOwnWorld, nullptr, cancellable,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::function<void(const std::string&)>> done(
                    static_cast<std::function<void(const std::string&)>*>(data));
                const WebKitApi& api = *webKitApi();
                GError* error = nullptr;
                JSCValue* value = api.webkit_web_view_evaluate_javascript_finish(reinterpret_cast<WebKitWebView*>(view),
                                                                                 result, &error);
                const bool gone = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (error != nullptr) g_error_free(error);
                if (gone) return;
                // A script that failed (its process ended, or no watcher ran) answers nothing.
                std::string answer;
                if (value != nullptr) {
                    char* text = api.jsc_value_to_string(value);
                    g_object_unref(value);
                    if (text != nullptr) answer = text;
                    g_free(text);
                }
                (*done)(answer);
            },
            new std::function<void(const std::string&)>(std::move(done)));
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitApi& api = self->api;
        PageEvent event;
        const char* uri = api.webkit_web_view_get_uri(view);
        event.url = uri != nullptr ? uri : "";
        if (load == WEBKIT_LOAD_STARTED) {
            // The fetched page's own load goes on the one told; another ends the fetch.
            if (self->showing) return;
            if (self->fetching) self->fetchFailed(kCancelled, "cancelled", true);
            // While a command has not named its frame, this may be the command's load.
            if (!self->commands.empty()) {
                self->startHeld = true;
                self->heldStartURL = event.url;
                return;
            }
            self->start(event.url);
            return;
        }
        if (self->startHeld) self->releaseStart();
        switch (load) {
            case WEBKIT_LOAD_STARTED: return;  // told above
            case WEBKIT_LOAD_REDIRECTED:
                // Sent on to a command: the load fails with it, at the address asked for.
                if (commandAddress(event.url)) return;
                self->loadURL = event.url;
                event.kind = PageEvent::Redirected;
                break;
            case WEBKIT_LOAD_COMMITTED:
                self->committed = true;
                self->restricted = event.url == "about:blank" && (self->loadURL.rfind("http://", 0) == 0 ||
                                                                   self->loadURL.rfind("https://", 0) == 0);
                event.kind = PageEvent::Committed;
                break;
            case WEBKIT_LOAD_FINISHED: {
                // The load that became a download ends here: the download goes on, or has
                // ended already.
                if (std::exchange(self->convertedEnd, false)) return;
                self->stopTimer();
                self->stopSizing();
                // After a failure WebKit finishes the load too: told already. A command's
                // own load ends here: the page is no longer busy with it.
                if (!std::exchange(self->started, false)) {
                    if (std::exchange(self->commandEnded, false)) self->emitState();
                    return;
                }
                if (std::exchange(self->showing, false)) {
                    event.kind = PageEvent::Finished;
                    event.status = self->fetchStatus;
                    event.text = std::move(self->shownText);
                    self->shownText.clear();
                    self->emit(std::move(event));
                    self->emitState();
                    return;
                }
                // Refused on its reply: the page that was stays. Refused for its port: the
                // engine's empty page shows.
                if (self->tooLarge || self->restricted) {
                    event.kind = PageEvent::Failed;
                    if (std::exchange(self->tooLarge, false)) {
                        event.code = kTooLarge;
                        event.text = tooLargeText();
                    } else {
                        self->restricted = false;
                        event.url = self->loadURL;
                        event.code = kRestrictedPort;
                        event.text = "not allowed to use a restricted network port";
                    }
                    self->emit(std::move(event));
                    self->emitState();
                    return;
                }
                event.kind = PageEvent::Finished;
                WebKitWebResource* resource = api.webkit_web_view_get_main_resource(view);
                WebKitURIResponse* response =
                    resource != nullptr ? api.webkit_web_resource_get_response(resource) : nullptr;
                // An HTML text has no HTTP status.
                if (response != nullptr) event.status = static_cast<long>(api.webkit_uri_response_get_status_code(response));
                if (resource == nullptr) break;
                // The page's text comes later: what happens meanwhile waits behind it.
                self->holding = true;
                self->readingUnsized = std::exchange(self->unsized, false);
                self->held.push_front(std::move(event));
                api.webkit_web_resource_get_data(resource, self->cancellable, onData, self);
                return;
            }
        }
        self->emit(std::move(event));
    }

    static void onData(GObject* resource, GAsyncResult* result, gpointer data) {
        gsize length = 0;
        GError* error = nullptr;
        const WebKitApi* api = webKitApi();
        guchar* bytes = api->webkit_web_resource_get_data_finish(reinterpret_cast<WebKitWebResource*>(resource), result,
                                                                 &length, &error);
        if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);  // the page has gone
            return;
        }
        auto* self = static_cast<Impl*>(data);
        PageEvent finished = std::move(self->held.front());
        self->held.pop_front();
        if (self->readingUnsized && !WebView::pageFits(length)) {
            // It all came before it was counted.
            finished.kind = PageEvent::Failed;
            finished.status = 0;
            finished.code = kTooLarge;
            finished.text = tooLargeText();
        } else if (bytes != nullptr) {
            finished.text.assign(reinterpret_cast<const char*>(bytes), length);
        }
        // An HTML text comes back with the terminating zero it was handed over with.
        if (finished.kind == PageEvent::Finished && !finished.text.empty() && finished.text.back() == '\0') {
            finished.text.pop_back();
        }
        g_free(bytes);
        if (error != nullptr) g_error_free(error);
        self->holding = false;
        std::deque<PageEvent> later = std::move(self->held);
        self->held.clear();
        self->emit(std::move(finished));
        for (PageEvent& event : later) self->emit(std::move(event));
        self->emitState();
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitApi& api = self->api;
        // The load became a download: it goes on there.
        if (self->converting && g_error_matches(error, api.webkit_policy_error_quark(),
                                                WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            self->converting = false;
            self->convertedEnd = true;
            return TRUE;
        }
        self->showing = false;
        self->shownText.clear();
        if (uri != nullptr && !self->commandLoad.empty() && self->commandLoad == uri) {
            self->commandLoad.clear();
            self->commandEnded = true;
            return TRUE;
        }
        if (self->startHeld) self->releaseStart();
        self->stopTimer();
        self->stopSizing();
        self->requested = false;
        self->awaited = 0;
        const bool wasStarted = std::exchange(self->started, false);
        PageEvent event;
        event.kind = PageEvent::Failed;
        event.url = uri != nullptr ? uri : "";
        if (self->timedOut) {
            event.code = kTimedOut;
            event.text = kTimedOutText;
        } else if (self->tooLarge) {
            event.code = kTooLarge;
            event.text = tooLargeText();
        } else if (g_error_matches(error, api.webkit_network_error_quark(), WEBKIT_NETWORK_ERROR_CANCELLED)) {
            event.code = kCancelled;
            event.text = "cancelled";
        } else if (g_error_matches(error, api.webkit_policy_error_quark(),
                                   WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
                   !wasStarted) {
            // A navigation the view refused before it started: nothing to report.
            self->emitState();
            return TRUE;
        } else if (uri != nullptr && commandAddress(uri)) {
            // The server sent the load on to a command.
            event.code = WebView::kNotWebPageCode;
            event.text = WebView::kNotWebPageError;
        } else {
            event.code = error->code;
            event.text = error->message;
        }
        self->timedOut = self->tooLarge = false;
        self->emit(std::move(event));
        self->emitState();
        return TRUE;  // no error page of the engine's own
    }

    static void onProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // One the program's memory watch ended reads as one that crashed.
        if (self->engine.memoryWatch().takeEnded()) reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
        self->stopTimer();
        self->stopSizing();
        // The view ends the load it waits for with the process.
        self->dropFetch();
        self->showing = false;
        self->shownText.clear();
        self->requested = false;
        self->started = false;
        self->ended = true;
        // Commands of the ended process name no frame now, and those named wait for no
        // doubt: its documents have gone.
        self->commands.clear();
        for (const Named& waiting : self->named) self->decisions.erase(waiting.event.id);
        self->named.clear();
        self->rights.clear();
        self->startHeld = false;
        self->commandLoad.clear();
        self->commandsChanged();
        PageEvent event;
        event.kind = PageEvent::Ended;
        event.text = std::exchange(self->stalled, false) ? "did not answer" : endedReason(reason);
        self->emit(std::move(event));
    }

    static void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
        static_cast<Impl*>(data)->emitState();
    }

    // ---- Pixels ----

    static gboolean onDamage(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Copied once the engine is idle: one copy for a burst of damage. The empty page
        // the engine draws first is not: its copy (pixels read back from the X server)
        // would hold up the engine's thread while the first web process starts.
        if (self->committed && self->paintSource == 0) {
            self->paintSource = g_idle_add_full(G_PRIORITY_LOW, onPaint, self, nullptr);
        }
        return FALSE;
    }

    static gboolean onPaint(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->paintSource = 0;
        const WebKitApi& api = self->api;
        GdkPixbuf* pixbuf = api.gtk_offscreen_window_get_pixbuf(reinterpret_cast<GtkOffscreenWindow*>(self->window));
        if (pixbuf == nullptr) return G_SOURCE_REMOVE;
        const int width = api.gdk_pixbuf_get_width(pixbuf);
        const int height = api.gdk_pixbuf_get_height(pixbuf);
        const int stride = api.gdk_pixbuf_get_rowstride(pixbuf);
        const int channels = api.gdk_pixbuf_get_n_channels(pixbuf);
        const guchar* pixels = api.gdk_pixbuf_get_pixels(pixbuf);
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        uint8_t* out = rgba.data();
        for (int y = 0; y < height; ++y) {
            const guchar* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (int x = 0; x < width; ++x, row += channels, out += 4) {
                out[0] = row[0];
                out[1] = row[1];
                out[2] = row[2];
                out[3] = channels == 4 ? row[3] : 255;
            }
        }
        g_object_unref(pixbuf);
        PageEvent event;
        event.kind = PageEvent::Painted;
        event.image = std::make_shared<const Image>(width, height, std::move(rgba));
        self->emit(std::move(event));
        return G_SOURCE_REMOVE;
    }

    // ---- Input ----

    GdkDevice* device(bool keyboard) {
        GdkSeat* seat = api.gdk_display_get_default_seat(api.gtk_widget_get_display(reinterpret_cast<GtkWidget*>(view)));
        return keyboard ? api.gdk_seat_get_keyboard(seat) : api.gdk_seat_get_pointer(seat);
    }

    static void flushRound(FlushCall* call) {
        static const char kNextTurn[] = "await new Promise(resolve => setTimeout(resolve, 0));";
        Impl& p = *call->page;
        p.api.webkit_web_view_call_async_javascript_function(
            p.view, kNextTurn, -1, nullptr, kOwnWorld, nullptr, p.cancellable,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* call = static_cast<FlushCall*>(data);
                GError* error = nullptr;
                JSCValue* value = webKitApi()->webkit_web_view_call_async_javascript_function_finish(
                    reinterpret_cast<WebKitWebView*>(view), result, &error);
                if (value != nullptr) g_object_unref(value);
                // A page that has gone hears nothing; a failed round (a process that ended) counts.
                const bool gone = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (error != nullptr) g_error_free(error);
                if (gone) {
                    delete call;
                    return;
                }
                if (--call->rounds > 0) {
                    flushRound(call);
                    return;
                }
                if (call->done) {
                    call->done();
                    delete call;
                    return;
                }
                PageEvent event;
                event.kind = PageEvent::Flushed;
                event.id = call->id;
                call->page->emit(std::move(event));
                delete call;
            },
            call);
    }

    // Gives the page the keyboard's focus, as a click on it does on a screen.
    void focus() {
        auto* widget = reinterpret_cast<GtkWidget*>(view);
        api.gtk_widget_grab_focus(widget);
        GdkEvent* event = api.gdk_event_new(GDK_FOCUS_CHANGE);
        event->focus_change.window = static_cast<GdkWindow*>(g_object_ref(api.gtk_widget_get_window(widget)));
        event->focus_change.send_event = TRUE;
        event->focus_change.in = TRUE;
        api.gdk_event_set_device(event, device(true));
        api.gtk_widget_send_focus_change(widget, event);
        api.gdk_event_free(event);
    }
};

WebPage::WebPage(WebEngine& engine, Sink sink, double width, double height, double scale, bool javaScript,
                 bool scriptWindows, bool sandboxFrames)
    : m_pImpl(std::make_unique<Impl>(engine, std::move(sink))) {
    Impl& p = *m_pImpl;
    p.sandboxFrames = sandboxFrames;
    const WebKitApi& api = p.api;
    WebKitSettings* settings = api.webkit_settings_new();
    // Drawn by the processor into memory: no GPU, no GL surface on the private display.
    api.webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    api.webkit_settings_set_enable_javascript(settings, javaScript);
    api.webkit_settings_set_javascript_can_open_windows_automatically(settings, scriptWindows);
    // Going back loads the page again (its replies may come from the URL cache): no
    // page gone by is kept whole in memory.
    api.webkit_settings_set_enable_page_cache(settings, FALSE);
    WebKitUserContentManager* content = api.webkit_user_content_manager_new();
    g_signal_connect(content, (std::string("script-message-received::") + TopNavigationRights::kChannel).c_str(),
                     G_CALLBACK(Impl::onDocumentMessage), &p);
    api.webkit_user_content_manager_register_script_message_handler_in_world(content, TopNavigationRights::kChannel,
                                                                             kOwnWorld);
    p.watcher = api.webkit_user_script_new_for_world(
        TopNavigationRights::watcherScript(sandboxFrames).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnWorld, nullptr, nullptr);
    api.webkit_user_content_manager_add_script(content, p.watcher);
    p.view = static_cast<WebKitWebView*>(g_object_new(api.webkit_web_view_get_type(), "web-context", engine.context(),
                                                      "settings", settings, "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    p.window = api.gtk_offscreen_window_new();
    api.gtk_container_add(reinterpret_cast<GtkContainer*>(p.window), reinterpret_cast<GtkWidget*>(p.view));
    g_object_set_data(G_OBJECT(p.view), kPageKey, &p);
    g_signal_connect(p.view, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), &p);
    g_signal_connect(p.view, "resource-load-started", G_CALLBACK(Impl::onResourceLoadStarted), &p);
    g_signal_connect(p.view, "load-changed", G_CALLBACK(Impl::onLoadChanged), &p);
    g_signal_connect(p.view, "load-failed", G_CALLBACK(Impl::onLoadFailed), &p);
    g_signal_connect(p.view, "web-process-terminated", G_CALLBACK(Impl::onProcessEnded), &p);
    g_signal_connect(api.webkit_web_view_get_back_forward_list(p.view), "changed", G_CALLBACK(Impl::onHistoryChanged),
                     &p);
    g_signal_connect(p.window, "damage-event", G_CALLBACK(Impl::onDamage), &p);
    g_signal_connect(engine.context(), "download-started", G_CALLBACK(Impl::onDownloadStarted), &p);
    resize(width, height, scale);
    api.gtk_widget_show_all(p.window);
}

WebPage::~WebPage() {
    Impl& p = *m_pImpl;
    g_object_set_data(G_OBJECT(p.view), kPageKey, nullptr);
    g_cancellable_cancel(p.cancellable);
    g_object_unref(p.cancellable);
    p.stopTimer();
    p.stopSizing();
    p.dropFetch();
    g_signal_handlers_disconnect_by_data(p.engine.context(), &p);
    if (p.commandTimer != 0) g_source_remove(p.commandTimer);
    if (p.rightsTimer != 0) g_source_remove(p.rightsTimer);
    if (p.paintSource != 0) g_source_remove(p.paintSource);
    g_signal_handlers_disconnect_by_data(p.api.webkit_web_view_get_back_forward_list(p.view), &p);
    g_signal_handlers_disconnect_by_data(p.api.webkit_web_view_get_user_content_manager(p.view), &p);
    g_signal_handlers_disconnect_by_data(p.view, &p);
    g_signal_handlers_disconnect_by_data(p.window, &p);
    for (auto& [id, decision] : p.decisions) {
        if (decision == nullptr) continue;
        p.api.webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    p.api.gtk_widget_destroy(p.window);
    p.api.webkit_user_script_unref(p.watcher);
}

void WebPage::load(uint64_t request, const std::string& url,
                   const std::vector<std::pair<std::string, std::string>>& headers, double timeoutSeconds,
                   const std::string& userAgent, bool decided) {
    Impl& p = *m_pImpl;
    const WebKitApi& api = p.api;
    p.request = request;
    p.requested = true;
    p.decided = decided;
    p.loadSeconds = loadSecondsFor(timeoutSeconds);
    p.setUserAgent(userAgent);
    p.engine.useURLCache();
    WebKitURIRequest* uriRequest = api.webkit_uri_request_new(url.c_str());
    p.ownLoad = api.webkit_uri_request_get_uri(uriRequest);
    if (SoupMessageHeaders* fields = api.webkit_uri_request_get_http_headers(uriRequest)) {
        for (const auto& [name, value] : headers) {
            if (sendable(name, value)) api.soup_message_headers_replace(fields, name.c_str(), value.c_str());
        }
    }
    api.webkit_web_view_load_request(p.view, uriRequest);
    g_object_unref(uriRequest);
}

void WebPage::loadHTML(uint64_t request, const std::string& html, const std::string& baseURL,
                       const std::string& userAgent) {
    Impl& p = *m_pImpl;
    p.request = request;
    p.requested = true;
    p.decided = false;
    p.loadSeconds = WebView::kPageTimeoutSeconds;
    p.setUserAgent(userAgent);
    p.ownLoad = baseURL.empty() ? "about:blank" : baseURL;
    p.api.webkit_web_view_load_html(p.view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebPage::goBack(uint64_t request) {
    Impl& p = *m_pImpl;
    p.request = request;
    p.requested = p.api.webkit_web_view_can_go_back(p.view) != FALSE;
    p.decided = false;
    GList* back = p.api.webkit_back_forward_list_get_back_list(p.api.webkit_web_view_get_back_forward_list(p.view));
    if (back != nullptr) {
        p.ownLoad = p.api.webkit_back_forward_list_item_get_uri(static_cast<WebKitBackForwardListItem*>(back->data));
    }
    g_list_free(back);
    p.loadSeconds = WebView::kPageTimeoutSeconds;
    p.api.webkit_web_view_go_back(p.view);
    p.emitState();
}

void WebPage::stop(uint64_t request) {
    Impl& p = *m_pImpl;
    p.request = request;
    p.requested = false;
    p.awaited = 0;
    for (auto& [id, decision] : p.decisions) {
        if (decision == nullptr) continue;
        p.api.webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    p.decisions.clear();
    if (p.fetching) p.fetchFailed(kCancelled, "cancelled", false);
    p.api.webkit_web_view_stop_loading(p.view);
    p.emitState();
}

void WebPage::decide(uint64_t id, bool allow) {
    Impl& p = *m_pImpl;
    auto it = p.decisions.find(id);
    if (it == p.decisions.end()) return;
    WebKitPolicyDecision* decision = it->second;
    p.decisions.erase(it);
    // A command's decision has nothing to give back to the engine.
    if (decision != nullptr) {
        if (allow) {
            p.api.webkit_policy_decision_use(decision);
            // The load it lets go has started by the page's next turn (or there is none, as
            // for a move within the page): busy till then, so that no one takes the page for
            // idle in between.
            const uint64_t awaited = p.awaited = id;
            Impl::flushRound(new FlushCall{&p, 0, 1, [&p, awaited] {
                                               if (p.awaited != awaited) return;
                                               p.awaited = 0;
                                               p.emitState();
                                           }});
        } else {
            p.api.webkit_policy_decision_ignore(decision);
            p.requested = false;
        }
        g_object_unref(decision);
    }
    p.emitState();
}

namespace {

// What a script's call hands back: the page and the id its answer carries.
struct ScriptCall {
    WebPage::Impl* page;
    uint64_t id;
};

}  // namespace

void WebPage::evaluate(uint64_t id, const std::string& script, const std::string& userAgent) {
    Impl& p = *m_pImpl;
    p.setUserAgent(userAgent);
    p.api.webkit_web_view_evaluate_javascript(
        p.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, p.cancellable,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
            const WebKitApi& api = *webKitApi();
            GError* error = nullptr;
            JSCValue* value =
                api.webkit_web_view_evaluate_javascript_finish(reinterpret_cast<WebKitWebView*>(view), result, &error);
            if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                g_error_free(error);  // the page has gone
                return;
            }
            PageEvent event;
            event.kind = PageEvent::Script;
            event.id = call->id;
            if (value != nullptr) {
                char* text = nullptr;
                if (api.jsc_value_is_string(value) || api.jsc_value_is_undefined(value)) {
                    text = api.jsc_value_to_string(value);
                } else {
                    text = api.jsc_value_to_json(value, 0);
                }
                if (text != nullptr) event.text = text;
                g_free(text);
                g_object_unref(value);
            } else {
                event.error = error != nullptr ? error->message : "the script failed";
            }
            if (error != nullptr) g_error_free(error);
            call->page->emit(std::move(event));
        },
        new ScriptCall{&p, id});
}

void WebPage::flush(uint64_t id, unsigned rounds) {
    // Each round trip goes to the page's process behind what was handed over before it:
    // a script of our own (in a world of its own, out of the page's reach) that waits for
    // the page's next turn, by when a navigation that the input set off (a script's
    // location change, a form's post) has been put to the view. The engine hands the
    // page its next queued input event once the page took the one before, and that
    // answer comes before the round trip's: one round trip for each event that may
    // still wait.
    Impl::flushRound(new FlushCall{m_pImpl.get(), id, std::max(1u, rounds), nullptr});
}

void WebPage::resize(double width, double height, double scale) {
    Impl& p = *m_pImpl;
    p.scale = scale > 0 ? scale : 1;
    const int w = std::max(1, static_cast<int>(std::lround(width * p.scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * p.scale)));
    p.api.gtk_widget_set_size_request(reinterpret_cast<GtkWidget*>(p.view), w, h);
    p.api.gtk_window_resize(reinterpret_cast<GtkWindow*>(p.window), w, h);
    // The page lays out in points; each point takes scale pixels.
    p.api.webkit_web_view_set_zoom_level(p.view, p.scale);
}

void WebPage::pointer(Pointer phase, double x, double y) {
    Impl& p = *m_pImpl;
    const WebKitApi& api = p.api;
    auto* widget = reinterpret_cast<GtkWidget*>(p.view);
    if (phase == Pointer::Down) p.focus();
    const GdkEventType type = phase == Pointer::Down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE;
    GdkEvent* event = api.gdk_event_new(type);
    event->button.window = static_cast<GdkWindow*>(g_object_ref(api.gtk_widget_get_window(widget)));
    event->button.send_event = TRUE;
    event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->button.x = event->button.x_root = x * p.scale;
    event->button.y = event->button.y_root = y * p.scale;
    event->button.button = 1;
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    api.gdk_event_set_device(event, p.device(false));
    api.gtk_widget_event(widget, event);
    api.gdk_event_free(event);
}

void WebPage::scroll(double x, double y, double dx, double dy) {
    // What scrolls under the point, the nearest first: each box that scrolls along an
    // axis (its overflow "auto" or "scroll") takes what it can of the move, the page the
    // rest, at once even where the page asks for smooth scrolling; over a frame, the
    // page around it scrolls. Run in a world of its own, which the page's scripts neither
    // see nor change, as the flushes that follow are.
    static const char kDrag[] = R"((x, y, dx, dy) => {
  const takes = (overflow, by) => by !== 0 && (overflow === 'auto' || overflow === 'scroll');
  for (let e = document.elementFromPoint(x, y); e && e !== document.scrollingElement && (dx || dy);
       e = e.parentElement) {
    const style = getComputedStyle(e);
    const left = takes(style.overflowX, dx) ? dx : 0, top = takes(style.overflowY, dy) ? dy : 0;
    if (!left && !top) continue;
    const fromLeft = e.scrollLeft, fromTop = e.scrollTop;
    e.scrollBy({left, top, behavior: 'instant'});
    dx -= e.scrollLeft - fromLeft;
    dy -= e.scrollTop - fromTop;
  }
  if (dx || dy) window.scrollBy({left: dx, top: dy, behavior: 'instant'});
})";
    Impl& p = *m_pImpl;
    // The content follows the finger: it scrolls the other way, by whole points (the
    // page's pixels), the rest kept for the next move.
    p.dragX -= dx;
    p.dragY -= dy;
    const double byX = std::trunc(p.dragX), byY = std::trunc(p.dragY);
    if (byX == 0 && byY == 0) return;
    p.dragX -= byX;
    p.dragY -= byY;
    const std::string script = std::string("(") + kDrag + ")(" + nlohmann::json(x).dump() + ", " +
                               nlohmann::json(y).dump() + ", " + nlohmann::json(byX).dump() + ", " +
                               nlohmann::json(byY).dump() + ");";
    p.api.webkit_web_view_evaluate_javascript(p.view, script.c_str(), static_cast<gssize>(script.size()), kOwnWorld,
                                              nullptr, nullptr, nullptr, nullptr);
}

void WebPage::type(const std::string& text) {
    Impl& p = *m_pImpl;
    const WebKitApi& api = p.api;
    // As the editor takes typing: text as an input method commits it, Backspace as a
    // delete, Return as a new line; the page hears the input events.
    std::string run;
    const auto flush = [&] {
        if (run.empty()) return;
        api.webkit_web_view_execute_editing_command_with_argument(p.view, "InsertText", run.c_str());
        run.clear();
    };
    for (const char c : text) {
        if (c == '\b') {
            flush();
            api.webkit_web_view_execute_editing_command(p.view, "DeleteBackward");
        } else if (c == '\n') {
            flush();
            api.webkit_web_view_execute_editing_command(p.view, "InsertNewline");
            // A one-line field has no new line: its form is posted, as a browser posts
            // it on Return (the submit event and the form's checks run).
            static const char kSubmit[] =
                "(() => { const e = document.activeElement;"
                " if (e instanceof HTMLInputElement && e.form) e.form.requestSubmit(); })()";
            api.webkit_web_view_evaluate_javascript(p.view, kSubmit, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        } else {
            run.push_back(c);
        }
    }
    flush();
}

}  // namespace oskit::web
