// The web engine's thread, display and context; see WebEngine.h.
#include "oskit/web/WebEngine.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

#include "oskit/Home.h"
#include "oskit/web/PrivateDisplay.h"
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

bool WebEngine::start(std::string& error) {
    m_pApi = webKitApi();
    if (m_pApi == nullptr) {
        error = "WebKitGTK 4.1 (libwebkit2gtk-4.1) cannot be loaded";
        return false;
    }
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
    // The X server is started from this thread, which lives as long as the engine: a
    // child dies with the thread that started it.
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
    // The pages' data under the application home; in memory only without one.
    const std::string home = homeDirectory();
    WebKitWebsiteDataManager* manager = nullptr;
    if (home.empty()) {
        manager = api.webkit_website_data_manager_new_ephemeral();
    } else {
        const std::string data = home + "/Library/WebKit";
        std::error_code ignored;
        std::filesystem::create_directories(data, ignored);
        manager = api.webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                      (home + "/Library/Caches/WebKit").c_str(), nullptr);
        api.webkit_cookie_manager_set_persistent_storage(api.webkit_website_data_manager_get_cookie_manager(manager),
                                                         (data + "/cookies.sqlite").c_str(),
                                                         WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    api.webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    WebKitMemoryPressureSettings* memory = api.webkit_memory_pressure_settings_new();
    api.webkit_memory_pressure_settings_set_memory_limit(memory, kMemoryLimitMB);
    m_pContext = static_cast<WebKitWebContext*>(g_object_new(api.webkit_web_context_get_type(), "website-data-manager",
                                                             manager, "memory-pressure-settings", memory, nullptr));
    api.webkit_memory_pressure_settings_free(memory);
    g_object_unref(manager);
    // Pages are few and small: no cache of pages gone by.
    api.webkit_web_context_set_cache_model(m_pContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    started.set_value(true);  // what is posted from now on waits in the context for the loop
    g_main_loop_run(m_pLoop);
}

void WebEngine::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(g_kRunningLock);
    if (g_pRunning == nullptr) return;
    // A source of its own: the closure waits for the engine's thread (invoke would run
    // it on the caller's thread while the context is free).
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runPosted, new std::function<void()>(std::move(fn)), dropPosted);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

WebEngine::~WebEngine() {
    {
        std::lock_guard<std::mutex> lock(g_kRunningLock);
        if (g_pRunning == this) g_pRunning = nullptr;
    }
    if (m_kThread.joinable()) {
        g_main_loop_quit(m_pLoop);
        m_kThread.join();
    }
    if (m_pLoop != nullptr) g_main_loop_unref(m_pLoop);
    m_pDisplay.reset();
}

}  // namespace oskit::web
