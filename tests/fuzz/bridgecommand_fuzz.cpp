// The publisher page's commands to the SDK's web view: the input is the address a page
// navigates to, from the publisher's own page. An address of the "zusdk" scheme is split
// into its command and arguments (joined again by "?" they are the address's rest), is
// never loaded, and runs its command without fault; any other address is not a command.
// Commands that load an address ("wxPay") are only split here: a load would reach out.
//
// The address reaches the view as the engine's navigation policy hands it over: as the
// page's events on the main thread, after those of a publisher's page that loaded. The
// engine itself never starts: its X server is not found (PATH names no directory), as on
// a machine without one, so the view's question for the user agent, which would start
// it, is answered with an error.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "oskit/WebView.h"
#include "oskit/web/WebEngine.h"
#include "oskit/web/WebPage.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

using omsa_fuzz::check;

// Named, not anonymous: the corpus runner compiles the targets in batches.
namespace bridgecommand_fuzz {

// Whether the view said it runs a command since the flag was cleared.
bool g_bRan = false;

void deliver(oskit::WebView& web, oskit::web::PageEvent::Kind kind, const std::string& url,
             oskit::web::PageNavigation navigation = oskit::web::PageNavigation::Other,
             oskit::web::PageFrame frame = oskit::web::PageFrame::Main, const std::string& doubt = "") {
    oskit::web::PageEvent e;
    e.kind = kind;
    e.url = url;
    e.navigation = navigation;
    e.frame = frame;  // as the engine names it
    e.frameDoubt = doubt;
    e.status = kind == oskit::web::PageEvent::Finished ? 200 : 0;
    web.receive(e);
}

}  // namespace bridgecommand_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sink = [] {
        setenv("PATH", "/nonexistent", 1);
        omsa::setLogSink([](omsa::LogLevel, std::string_view text, bool) {
            if (text.rfind("ZUGameSDKWebView: command ", 0) == 0) bridgecommand_fuzz::g_bRan = true;
        });
        return true;
    }();
    static_cast<void>(sink);
    if (size > (1u << 14)) return 0;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = ZUGameSDKWebView::commandParts(url);
    const bool command = url.rfind(ZUGameSDKWebView::kScheme, 0) == 0;
    check(parts.empty() != command, "a zusdk address is a command, any other is not");
    if (!command) return 0;
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i == 0 ? "" : "?") + parts[i];
    check(joined == url.substr(8), "the parts are the address's rest");
    if (parts.front() == "wxPay") return 0;

    static const std::string home = [] {
        const std::string d = omsa_fuzz::scratchDirectory() + "/bridge";
        std::filesystem::create_directories(d);
        return d;
    }();
    oskit::setHomeDirectory(home);
    auto view = std::make_shared<ZUGameSDKWebView>();
    view->initWithUrl("about:blank");
    const std::shared_ptr<oskit::WebView> web = view->webView();
    // The publisher's page loads: decided on, started, committed, finished.
    const std::string page = SDKSettings::shared().publisherServer() + "/view/html/userCenter.html";
    using Kind = oskit::web::PageEvent::Kind;
    for (const Kind kind : {Kind::Decide, Kind::Started, Kind::Committed, Kind::Finished}) {
        bridgecommand_fuzz::deliver(*web, kind, page);
    }
    check(web->URL() == page, "the publisher's page is shown");
    // A frame the page embeds navigates to the address: it speaks for nobody.
    bridgecommand_fuzz::g_bRan = false;
    bridgecommand_fuzz::deliver(*web, Kind::Decide, url, oskit::web::PageNavigation::Link,
                                oskit::web::PageFrame::Embedded);
    check(!bridgecommand_fuzz::g_bRan, "a command from a frame inside the page does not run");
    // The page's own frame navigates to it, but a frame may have asked for it: only a
    // command that closes the view runs.
    bridgecommand_fuzz::g_bRan = false;
    bridgecommand_fuzz::deliver(*web, Kind::Decide, url, oskit::web::PageNavigation::Link,
                                oskit::web::PageFrame::Embedded, "a frame may have asked");
    const bool closes =
        parts.front() == "closeView" || parts.front() == "changePwdSuccess" || parts.front() == "iosPayOut";
    check(bridgecommand_fuzz::g_bRan == closes, "under doubt only a command that closes the view runs");
    // Its script navigates to the address.
    bridgecommand_fuzz::g_bRan = false;
    bridgecommand_fuzz::deliver(*web, Kind::Decide, url, oskit::web::PageNavigation::Link);
    check(bridgecommand_fuzz::g_bRan, "a command from the publisher's page runs");
    for (const oskit::WebView::Navigation& nav : web->navigations()) {
        check(nav.url != url, "a command is never loaded");
    }
    check(!oskit::web::WebEngine::started(), "the engine is not started");
    return 0;
}
