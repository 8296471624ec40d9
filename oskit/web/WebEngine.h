#pragma once
// The web engine that web views show their pages with: WebKitGTK 4.1, the same WebKit
// release as the program's scripting engine, mapped when the first web view needs it.
//
// Starting it brings up, once for the program: an X server of its own (PrivateDisplay)
// for GTK to open (the pages are drawn offscreen, never on a screen of the user's: the
// web processes inherit DISPLAY naming that server), and a thread that runs GLib's
// default main context, where GTK, WebKit and every page live ("WebEngine"; the threads
// GTK and WebKit start from it take that name, or GLib's "gmain", "gdbus", "pool-*", or
// WebKit's own such as "ebsiteDataStore"; all are kept for the life of the program), and the
// thread of its MemoryWatch ("WebMemoryWatch"). The program's main thread
// keeps its own run loop and never waits on the engine: it hands work over with post(),
// and pages hand their events back by posting to the main run loop. The script thread
// never sees GLib.
//
// The pages' data (cookies, local storage) lies under the application home (as it is
// when the engine starts): Library/WebKit and Library/Caches/WebKit; without a home it
// is kept in memory only. Their HTTP replies are cached while a shared URL cache is
// installed (URLCache.h): on disk in its directory (the one installed when the engine
// starts; Library/Caches/WebKit/WebKitCache when none was yet), emptied before a load
// once it has grown past the disk capacity; in memory as much as WebKit keeps for a
// document browser. TLS errors fail a load. A web process, or the network process, that
// uses more than memoryLimitMB() is ended (its page reports the end): WebKit looks at its
// memory every kMemoryPollSeconds from within, and the program's MemoryWatch from
// outside, whatever the process is busy with.
//
// The engine ends with the program: its loop is stopped (its thread then sleeps until the
// process ends), the X server ended; WebKit's own processes end as their connection to
// the program closes. Should the program die, or they not end, its ProcessReaper ends
// them.
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _GMainLoop GMainLoop;

namespace oskit {
class URLCache;
}

namespace oskit::web {

struct WebKitApi;
class MemoryWatch;
class PrivateDisplay;

class WebEngine {
public:
    // A web process may take this much memory (MB) before it is ended, unless the
    // environment's kMemoryLimitVariable says another number of MB (a test lowers it).
    static constexpr unsigned kMemoryLimitMB = 1024;
    static constexpr const char* kMemoryLimitVariable = "TARKOBT_WEB_MEMORY_MB";
    static constexpr double kMemoryPollSeconds = 0.5;
    // The limit, read once; a value that is no whole number from 1 is said on standard
    // error and the default kept.
    static unsigned memoryLimitMB();

    // The engine, started by the first call (any thread; the caller waits until it runs);
    // null when it cannot start, the reason said once on standard error.
    static WebEngine* shared();
    // Whether the engine was started; starts nothing.
    static bool started();

    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    // Runs fn on the engine's thread after what was posted before; dropped (false) when
    // the engine is not running (never started, or ending). Any thread.
    static bool post(std::function<void()> fn);

    // Engine thread only.
    const WebKitApi& api() const { return *m_pApi; }
    WebKitWebContext* context() const { return m_pContext; }
    // Any thread.
    MemoryWatch& memoryWatch() const { return *m_pMemoryWatch; }
    // Before a page's load: caches while a shared URL cache is installed, and empties the
    // disk cache once it holds more than the cache's disk capacity.
    void useURLCache();

private:
    WebEngine() = default;
    bool start(std::string& error);
    // The engine's thread: GTK and the context, then the loop; started says which.
    void run(std::string& error, std::promise<bool>& started);

    const WebKitApi* m_pApi = nullptr;
    std::unique_ptr<MemoryWatch> m_pMemoryWatch;
    std::unique_ptr<PrivateDisplay> m_pDisplay;
    std::thread m_kThread;
    WebKitWebContext* m_pContext = nullptr;  // engine thread
    // The shared URL cache the engine follows, and where it keeps replies: engine thread.
    std::shared_ptr<const URLCache> m_pURLCache;
    std::string m_sDiskCache;
    GMainLoop* m_pLoop = nullptr;            // set before the thread runs it
    // Whether the engine's loop has ended (its thread then sleeps for good).
    std::mutex m_kEndLock;
    std::condition_variable m_kLoopEnded;
    bool m_bLoopEnded = false;  // guarded by m_kEndLock
};

}  // namespace oskit::web
