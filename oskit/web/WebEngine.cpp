// The web engine's thread, display and context; see WebEngine.h.
#include "oskit/web/WebEngine.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

#include "oskit/Home.h"
#include "oskit/URLCache.h"
#include "oskit/web/MemoryWatch.h"
#include "oskit/web/PrivateDisplay.h"
#include "oskit/web/ProcessReaper.h"
#include "oskit/web/StrayDownloads.h"
#include "oskit/web/WebKitApi.h"

namespace oskit::web {

namespace {

std::once_flag g_kStartOnce;
std::unique_ptr<WebEngine> g_pEngine;  // set once started; ended at exit
// The engine that takes posted work: from its start until it begins to end.
std::mutex g_kRunningLock;
WebEngine* g_pRunning = nullptr;  // guarded by g_kRunningLock

// A closure handed to the engine's thread.
gboolean runPosted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void dropPosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// The engine ends first thing at exit. exit() calls the handlers registered while the
// program runs before it destroys the static objects of the libraries (g_pEngine, in
// this one, among them), and a sanitized build's leak check comes before those too: left
// to g_pEngine, the engine's thread would still be running its loop and starting threads
// (its own, GTK's, WebKit's) while the check stops and scans every thread.
void endAtExit() { g_pEngine.reset(); }

}  // namespace

WebEngine* WebEngine::shared() {
    std::call_once(g_kStartOnce, [] {
        std::unique_ptr<WebEngine> engine(new WebEngine());
        std::string error;
        if (engine->start(error)) {
            g_pEngine = std::move(engine);
            {
                std::lock_guard<std::mutex> lock(g_kRunningLock);
                g_pRunning = g_pEngine.get();
            }
            std::atexit(endAtExit);
        } else {
            std::fprintf(stderr, "web view: the web engine cannot start: %s\n", error.c_str());
        }
    });
    return g_pEngine.get();
}

bool WebEngine::started() { return g_pEngine != nullptr; }

unsigned WebEngine::memoryLimitMB() {
    static const unsigned limit = [] {
        const char* text = std::getenv(kMemoryLimitVariable);
        if (text == nullptr || *text == '\0') return kMemoryLimitMB;
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (errno != 0 || *end != '\0' || value == 0 || value > 1u << 20 || *text < '0' || *text > '9') {
            std::fprintf(stderr, "web view: %s=%s is no number of megabytes: a web process may take %u MB\n",
                         kMemoryLimitVariable, text, kMemoryLimitMB);
            return kMemoryLimitMB;
        }
        return static_cast<unsigned>(value);
    }();
    return limit;
}

bool WebEngine::start(std::string& error) {
    m_pApi = webKitApi();
    if (m_pApi == nullptr) {
        error = "WebKitGTK 4.1 (libwebkit2gtk-4.1) cannot be loaded";
        return false;
    }
    // GSettings, which GTK and WebKit read here and in the engine's processes, keeps its
    // values in memory: its default backend (dconf) writes under the user's cache or
    // runtime directory, outside the application home.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // No D-Bus session bus for the engine: it draws offscreen and needs none of the
    // user's services. Where none is named, GLib would run dbus-launch to find or start
    // one, each time forking the program (a fork marks every page of the game's to be
    // copied on its next write) and, where dbus-launch is installed, leaving a bus
    // running and its address under the user's home.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // GStreamer, which the engine's processes start to learn what media they can play
    // (once a reply is no HTML page), keeps its registry of plug-ins under the home's
    // caches, not the user's (without a home: the temporary directory).
    const std::string home = homeDirectory();
    const std::string registry =
        (home.empty() ? std::string(g_get_tmp_dir()) : home + "/Library/Caches") + "/gstreamer-1.0/registry.bin";
    setenv("GST_REGISTRY", registry.c_str(), 1);
    // Before the engine starts a process: each carries the mark.
    if (!ProcessReaper::start(error)) return false;
    m_pMemoryWatch = std::make_unique<MemoryWatch>(
        std::string(ProcessReaper::kMarkName) + "=" + std::getenv(ProcessReaper::kMarkName), memoryLimitMB());
    m_pDisplay = std::make_unique<PrivateDisplay>();
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    m_pLoop = g_main_loop_new(nullptr, FALSE);
    m_kThread = std::thread([this, &started, &error] {
        // The threads GTK and WebKit start from here take its name too.
        pthread_setname_np(pthread_self(), "WebEngine");
        run(error, started);
    });
    if (!result.get()) {
        m_kThread.join();
        return false;
    }
    return true;
}

void WebEngine::run(std::string& error, std::promise<bool>& started) {
    const WebKitApi& api = *m_pApi;
    if (!m_pDisplay->start(error)) {
        started.set_value(false);
        return;
    }
    std::string display = m_pDisplay->name();
    // WebKit's web processes open the display that DISPLAY names: ours.
    setenv("DISPLAY", display.c_str(), 1);
    char program[] = "tarkoBT";
    char option[] = "--display";
    char* argv[] = {program, option, display.data(), nullptr};
    int argc = 3;
    char** args = argv;
    if (!api.gtk_init_check(&argc, &args)) {
        error = "GTK cannot open the engine's display " + display;
        started.set_value(false);
        return;
    }
    // Past the limit a web process is ended: left at its default, the kill threshold is
    // none, and the engine only frees what it can while a page grows on. The network
    // process, which holds what a page's process has not taken yet, has the same bound.
    WebKitMemoryPressureSettings* memory = api.webkit_memory_pressure_settings_new();
    api.webkit_memory_pressure_settings_set_memory_limit(memory, memoryLimitMB());
    api.webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    api.webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
    api.webkit_website_data_manager_set_memory_pressure_settings(memory);
    // The pages' data under the application home; in memory only without one.
    const std::string home = homeDirectory();
    WebKitWebsiteDataManager* manager = nullptr;
    if (home.empty()) {
        manager = api.webkit_website_data_manager_new_ephemeral();
    } else {
        const std::string data = home + "/Library/WebKit";
        const std::string caches = home + "/Library/Caches/WebKit";
        const std::shared_ptr<const URLCache> cache = URLCache::shared();
        m_sDiskCache = cache && !cache->diskDirectory().empty() ? cache->diskDirectory() : caches + "/WebKitCache";
        std::error_code ignored;
        std::filesystem::create_directories(data, ignored);
        manager =
            api.webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                caches.c_str(), "disk-cache-directory", m_sDiskCache.c_str(), nullptr);
        api.webkit_cookie_manager_set_persistent_storage(api.webkit_website_data_manager_get_cookie_manager(manager),
                                                         (data + "/cookies.sqlite").c_str(),
                                                         WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    api.webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    m_pContext = static_cast<WebKitWebContext*>(g_object_new(api.webkit_web_context_get_type(), "website-data-manager",
                                                             manager, "memory-pressure-settings", memory, nullptr));
    api.webkit_memory_pressure_settings_free(memory);
    g_object_unref(manager);
    api.webkit_web_context_set_cache_model(m_pContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    StrayDownloads::watch(m_pContext);
    useURLCache();
    started.set_value(true);  // what is posted from now on waits in the context for the loop
    g_main_loop_run(m_pLoop);
    // The loop ends only as the program ends. The thread does not return: its end would
    // run WebKit's cleanup of the thread, which can wait for a thread of WebKit's that in
    // turn waits to hand work to this one, and the program would never end.
    {
        // Told under the lock: the destructor, which then destroys the condition, cannot
        // see the end before the telling is over.
        std::lock_guard<std::mutex> lock(m_kEndLock);
        m_bLoopEnded = true;
        m_kLoopEnded.notify_all();
    }
    for (;;) pause();
}

void WebEngine::useURLCache() {
    const WebKitApi& api = *m_pApi;
    std::shared_ptr<const URLCache> cache = URLCache::shared();
    if (cache != m_pURLCache) {
        m_pURLCache = cache;
        const bool keep = cache && (cache->memoryCapacity() > 0 || cache->diskCapacity() > 0);
        api.webkit_web_context_set_cache_model(
            m_pContext, keep ? WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER : WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    if (!cache || m_sDiskCache.empty()) return;
    // WebKit bounds its disk cache by its own measure: past the capacity it is emptied.
    uintmax_t used = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(m_sDiskCache, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code unread;
        if (!it->is_regular_file(unread)) continue;
        const uintmax_t size = it->file_size(unread);
        if (!unread) used += size;
    }
    if (used <= cache->diskCapacity()) return;
    api.webkit_website_data_manager_clear(api.webkit_web_context_get_website_data_manager(m_pContext),
                                          WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr, nullptr, nullptr);
}

bool WebEngine::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(g_kRunningLock);
    if (g_pRunning == nullptr) return false;
    // A source of its own: the closure waits for the engine's thread (invoke would run
    // it on the caller's thread while the context is free).
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runPosted, new std::function<void()>(std::move(fn)), dropPosted);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
}

WebEngine::~WebEngine() {
    {
        std::lock_guard<std::mutex> lock(g_kRunningLock);
        if (g_pRunning == this) g_pRunning = nullptr;
    }
    if (m_kThread.joinable()) {
        // Quit from within the loop: a quit before the loop runs would be lost.
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_HIGH);
        g_source_set_callback(
            source,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_pLoop, nullptr);
        g_source_attach(source, nullptr);
        g_source_unref(source);
        std::unique_lock<std::mutex> lock(m_kEndLock);
        m_kLoopEnded.wait(lock, [this] { return m_bLoopEnded; });
        m_kThread.detach();  // it sleeps until the process ends
    }
    if (m_pLoop != nullptr) g_main_loop_unref(m_pLoop);
    m_pMemoryWatch.reset();
    m_pDisplay.reset();
}

}  // namespace oskit::web
