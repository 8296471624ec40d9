#pragma once
// One page of the web engine: WebKit's view of it in an offscreen GTK window, sized to
// the web view's frame at the screen's scale. It lives on the engine's thread (every
// member is called there, through WebEngine::post) and tells its web view what happens
// as events, handed to the sink on the engine's thread; the web view posts them on to
// the main thread.
//
// What it reports are WebKit's own events: every navigation the page is about to make
// (loads asked for, links, form posts, script navigations, redirects) waits for the
// view's decision. A navigation to an address the engine shows nothing for (a page's
// command such as "zusdk://...") is let go on in the engine, where it fails at once,
// until the engine names its frame (the page's own or one it embeds): the view decides
// on it then, and neither its start nor its failure reaches the view. In a page made to
// sandbox its frames, before any other navigation goes on, the frames of other origins
// than the page's are sandboxed away from the page's own frame (see
// TopNavigationRights.h), and the view hears of it then.
// The engine does not say which frame asked for a navigation of the page's own frame: one
// to a command, asked for while a frame the sandbox could not reach may have done so, is
// taken for that frame's, and says why; the view hears of it once what the page holds is
// known. One that a
// server's redirect sent there carries the address that answered with the redirect. A
// load starts, is
// redirected, commits, finishes (with its HTTP status and text) or fails (cancelled:
// code -999; too slow: -1001; too large: -1103; a port the engine will not connect to,
// such as 1, where it shows its empty page: 103); the history changes; the page is drawn
// anew (its pixels); its web process ends.
//
// Loads are bounded: the time a request gives, at most WebView::kPageTimeoutSeconds,
// and the page's size, WebView::kMaxPageBytes: a page that says a larger one is refused
// on its reply. One that does not say its size is fetched as a download, which the
// network process writes to a file under the application home's caches
// (Library/Caches/UnsizedPages; without a home, the temporary directory) and counts
// piece by piece as it comes (the engine tells a page's load no such count): past the
// bound it is cut, and the load fails as for a page that says too large a size; whole,
// it is shown from the file at its URL (an HTML page in the history as any other, its
// text read in its charset: the reply's, else the one the text names, else
// Windows-1252), and the file goes. So is a page whose said size is gzip's or deflate's
// and could decode past the bound. A frame's page that says too large a size is stopped
// on its reply. An error page (status outside 200 to 299) the engine does not download:
// its text so far is looked at every kSizeCheckSeconds, and once more as it finishes,
// and past the bound it is stopped, or fails (while the web process answers: one busy
// taking in a stream does not). A web process (or the network process) that takes too
// much memory is ended, also by the engine's MemoryWatch from outside; one that does not
// stop a load past its time within kStopSeconds is ended too (the load fails as too
// slow, the process as "did not answer").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Image.h"

namespace oskit::web {

class WebEngine;

// How a navigation came about.
enum class PageNavigation { Link, Form, BackForward, Reload, Other };
// The frame a navigation is of, when the engine has named it.
enum class PageFrame { Unknown, Main, Embedded };

struct PageEvent {
    enum Kind {
        Decide,      // id: the decision to give back; url; navigation; redirect; frame;
                     // frameDoubt; redirectedFrom
        Started,     // url
        Redirected,  // url
        Committed,   // url
        Finished,    // url, status, text (the page's source)
        Failed,      // url, text (why), code
        History,     // history, index
        Painted,     // image
        Script,      // id, text (the result), error
        Ended,       // text (why the web process ended)
        Flushed,     // id: what the page was handed before the flush of that id has run
    };
    Kind kind = Started;
    uint64_t id = 0;
    std::string url;
    PageNavigation navigation = PageNavigation::Other;
    bool redirect = false;
    PageFrame frame = PageFrame::Unknown;
    // The page's own frame navigates to a command that a frame it embeds may have asked
    // for (see TopNavigationRights.h): why. The frame is then named Embedded.
    std::string frameDoubt;
    // A command a redirect sent the load to: the address whose server answered with it.
    std::string redirectedFrom;
    long status = 0;
    int code = 0;
    std::string text;
    std::string error;
    std::vector<std::string> history;
    size_t index = 0;
    std::shared_ptr<const Image> image;
    // Whether the page is busy after this event (a load asked for, waiting for a decision
    // or in flight), the last request of the view's it has taken, and whether the engine
    // has yet to answer that request (a load asked for that has not started, been
    // refused or failed).
    bool busy = false;
    uint64_t request = 0;
    bool unanswered = false;
};

// The charset a fetched page's text is read in: the one its reply said, else its byte
// order mark's, else a meta element's within its first 1024 bytes, else Windows-1252
// (the engine's default).
std::string pageCharset(const std::string& said, const std::string& text);
// The text in UTF-8 (a UTF-8 text's invalid bytes as replacement characters); false
// when the charset is unknown or the text is not in it.
bool pageTextAsUTF8(const std::string& text, const std::string& charset, std::string& out);

class WebPage {
public:
    using Sink = std::function<void(PageEvent)>;
    // How often the text of a page that does not say its size is counted while it loads.
    static constexpr double kSizeCheckSeconds = 0.25;
    // How long a load past its time may take to stop before its web process, which does
    // not take the stop (a script that does not return), is ended.
    static constexpr double kStopSeconds = 2;
    // How long a navigation to a command may take to name its frame before it is taken
    // for one that never went on (its frame went away).
    static constexpr double kFrameBoundSeconds = 10;

    // Engine thread: a blank page, width by height points shown at scale. sandboxFrames:
    // the frames of other origins are kept off the page's own frame.
    WebPage(WebEngine& engine, Sink sink, double width, double height, double scale, bool javaScript,
            bool scriptWindows, bool sandboxFrames);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Each request of the view carries its number, reported back as the last one taken.
    // decided: the view has let the load go ahead already (its redirects still wait).
    void load(uint64_t request, const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
              double timeoutSeconds, const std::string& userAgent, bool decided);
    void loadHTML(uint64_t request, const std::string& html, const std::string& baseURL, const std::string& userAgent);
    void goBack(uint64_t request);
    void stop(uint64_t request);
    // The navigation that waits for decision id goes ahead or is dropped.
    void decide(uint64_t id, bool allow);
    // Runs the script in the page; its result comes as a Script event of that id.
    void evaluate(uint64_t id, const std::string& script, const std::string& userAgent);
    void resize(double width, double height, double scale);
    // The mouse's first button goes down or up at a point of the page, in points.
    enum class Pointer { Down, Up };
    void pointer(Pointer phase, double x, double y);
    // A finger that went down at (x, y) and moved by (dx, dy) points drags the page's
    // content along: what scrolls under that point (a scrolling box, those around it,
    // the page) scrolls by as much the other way. The page sees its scroll events, no
    // mouse or wheel.
    void scroll(double x, double y, double dx, double dy);
    // Keys typed into the focused element: text, Backspace ("\b") or Return ("\n").
    void type(const std::string& text);
    // Reports Flushed with id once the page has handled the input handed to it so far
    // (rounds: at most how many input events may still wait in the engine's queue) and
    // what that input set off at once: a navigation it asked for has been put to the
    // view by then, and a script's answer has come.
    void flush(uint64_t id, unsigned rounds);

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace oskit::web
