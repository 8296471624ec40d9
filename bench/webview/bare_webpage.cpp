// The bare program of the web page benchmark: WebKitGTK alone shows one page, as the
// web view does (an X server of its own, GTK on it, a context whose data lies under the
// directory given, with the same cache model, TLS policy and memory limit, the page in an
// offscreen window drawn without the GPU), and says "page shown" once the page, loaded,
// was first drawn; it keeps the page shown until it is ended. Nothing else: no game,
// no script engine of its own. With --watch it also watches the page's frames as the web
// view does: the documents' watcher in its own script world, and the guard of the frames
// before every navigation goes on (the watcher's messages are taken and dropped).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oskit/web/TopNavigationRights.h"

namespace {

bool g_bFinished = false;
bool g_bPainted = false;  // drawn since the page committed
bool g_bShown = false;
GtkWidget* g_pWindow = nullptr;

// Xvfb on a display it picks; its number, or empty.
std::string startServer() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string fd = std::to_string(fds[1]);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "64x64x24", nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number;
}

void shown() {
    if (g_bShown || !g_bFinished || !g_bPainted) return;
    GdkPixbuf* pixbuf = gtk_offscreen_window_get_pixbuf(GTK_OFFSCREEN_WINDOW(g_pWindow));
    if (pixbuf == nullptr) return;
    g_object_unref(pixbuf);
    g_bShown = true;
    std::fprintf(stderr, "page shown\n");
}

}  // namespace

// The guard of the frames runs before the navigation goes on.
gboolean guardThenDecide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    webkit_web_view_evaluate_javascript(
        view, "oskitSweep()", -1, oskit::web::TopNavigationRights::kWorld, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value != nullptr) g_object_unref(value);
            auto* decision = static_cast<WebKitPolicyDecision*>(data);
            webkit_policy_decision_use(decision);
            g_object_unref(decision);
        },
        g_object_ref(decision));
    return TRUE;
}

int main(int argc, char** argv) {
    const bool watch = argc == 4 && std::strcmp(argv[3], "--watch") == 0;
    if (argc != 3 && !watch) {
        std::fprintf(stderr, "usage: bare_webpage URL DATA_DIRECTORY [--watch]\n");
        return 2;
    }
    const std::string display = startServer();
    if (display.empty()) return 1;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    const std::string data = std::string(argv[2]) + "/WebKit";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", (std::string(argv[2]) + "/Caches").c_str(), nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 (data + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, 1024);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                    "memory-pressure-settings", memory, nullptr));
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (watch) {
        using oskit::web::TopNavigationRights;
        webkit_user_content_manager_register_script_message_handler_in_world(content, TopNavigationRights::kChannel,
                                                                             TopNavigationRights::kWorld);
        WebKitUserScript* watcher = webkit_user_script_new_for_world(
            TopNavigationRights::watcherScript(true).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, TopNavigationRights::kWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, watcher);
        webkit_user_script_unref(watcher);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", content, nullptr));
    if (watch) g_signal_connect(view, "decide-policy", G_CALLBACK(guardThenDecide), nullptr);
    g_pWindow = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(g_pWindow), GTK_WIDGET(view));
    gtk_window_resize(GTK_WINDOW(g_pWindow), 1024, 768);
    gtk_widget_show_all(g_pWindow);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_COMMITTED) g_bPainted = false;
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         g_bFinished = true;
                         shown();
                     }),
                     nullptr);
    g_signal_connect(g_pWindow, "damage-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         g_bPainted = true;
                         g_idle_add(+[](gpointer) -> gboolean {
                             shown();
                             return G_SOURCE_REMOVE;
                         },
                                    nullptr);
                         return FALSE;
                     }),
                     nullptr);
    webkit_web_view_load_uri(view, argv[1]);
    gtk_main();
    return 0;
}
