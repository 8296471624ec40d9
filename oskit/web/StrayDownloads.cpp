// The downloads no page started are cancelled; see StrayDownloads.h.
#include "oskit/web/StrayDownloads.h"

#include <cstdio>
#include <string>

#include "oskit/WebView.h"
#include "oskit/web/WebKitApi.h"

namespace oskit::web {

namespace {

// The data that marks a download a page took.
constexpr const char* kTakenKey = "oskit-download-taken";

// Said where a download is asked for: the page's URL as the log says it.
std::string addressOf(WebKitDownload* download) {
    const WebKitApi& api = *webKitApi();
    WebKitURIRequest* request = api.webkit_download_get_request(download);
    const char* uri = request != nullptr ? api.webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? WebView::forLog(uri) : std::string("a page");
}

// No destination for a cancelled download: the engine's own choice would be the user's
// download folder.
gboolean noDestination(WebKitDownload*, gchar*, gpointer) { return TRUE; }

// After the pages' own handlers: a download none of them took is cancelled.
void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kTakenKey) != nullptr) return;
    std::fprintf(stderr, "web view: a download of %s is cancelled: pages save nothing\n", addressOf(download).c_str());
    g_signal_connect(download, "decide-destination", G_CALLBACK(noDestination), nullptr);
    webKitApi()->webkit_download_cancel(download);
}

}  // namespace

void StrayDownloads::watch(WebKitWebContext* context) {
    g_signal_connect_after(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

void StrayDownloads::take(WebKitDownload* download) {
    g_object_set_data(G_OBJECT(download), kTakenKey, GINT_TO_POINTER(1));
}

}  // namespace oskit::web
