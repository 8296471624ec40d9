#pragma once
// The downloads of the web engine that no page started. A page's reply may ask to be
// saved (Content-Disposition: attachment, in any frame, an advert's among them), and the
// engine would save it to the user's download folder (HOME itself where there is none):
// outside the application home and outside every bound of the program's. The program
// starts its own downloads only to fetch a page that says no size (WebPage.h), and takes
// each as it starts; any other is cancelled as it starts, before it has a file, with the
// line "web view: a download of URL is cancelled: pages save nothing".
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitDownload WebKitDownload;

namespace oskit::web {

class StrayDownloads {
public:
    // Engine thread: from now on, every download of the context that no page takes as it
    // starts is cancelled.
    static void watch(WebKitWebContext* context);
    // Engine thread, as the download starts: a page takes it (its fetch).
    static void take(WebKitDownload* download);
};

}  // namespace oskit::web
