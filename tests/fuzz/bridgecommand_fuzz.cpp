// The publisher page's commands to the SDK's web view: the input is the address a page
// navigates to, from the publisher's own page. An address of the "zusdk" scheme is split
// into its command and arguments (joined again by "?" they are the address's rest), is
// never loaded, and runs its command without fault; any other address is not a command.
// Commands that load an address ("wxPay") are only split here: a load would reach out.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "oskit/WebView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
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
    web->loadHTMLString("<p>page</p>", SDKSettings::shared().publisherServer() + "/view/html/userCenter.html");
    bool allowed = true;
    view->decidePolicyForNavigationAction(*web, {url, oskit::NavigationType::LinkActivated},
                                          [&allowed](bool allow) { allowed = allow; });
    check(!allowed, "a command is never loaded");
    return 0;
}
