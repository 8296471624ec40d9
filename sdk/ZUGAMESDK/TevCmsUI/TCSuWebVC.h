#pragma once
// A titled web page of the platform: `name` on the navigation bar, `url` in its web view,
// a back button ("backBtn") that goes back in the page, else pops the screen (with
// isShowSuperVc), else runs its close callback when it has one, else dismisses its
// navigation controller and brings the helper button back (unless the settings hide
// it); with isShowMore a button ("moreBtn") that opens the page with the system.
// Requests for "tevcms://rw" are refused and open the box's download page (ShareVale
// iosWapBoxUrl) with the system instead, also when `url` is one; a `url` that is neither
// a "tevcms:" address nor an http or https page is not asked for. Each load writes
// "开始加载" to the log and the "webview" event {"action": "load", "url", "frame"} (the
// URL without its query); a failed one "加载失败". Set the four inputs before the view
// loads. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ViewController.h"
#include "oskit/WebView.h"

class TCSuWebVC : public oskit::ViewController, public oskit::WebViewNavigationDelegate {
public:
    static constexpr double kButtonSize = 25;

    const char* className() const override { return "TCSuWebVC"; }
    void loadView() override;
    void viewDidLoad() override;
    // The page fills what the bars leave: below the navigation bar, above a shown tab bar.
    void viewDidLayoutSubviews() override;

    const std::string& name() const { return m_sName; }
    void setName(std::string name) { m_sName = std::move(name); }
    const std::string& url() const { return m_sUrl; }
    void setUrl(std::string url) { m_sUrl = std::move(url); }
    bool isShowSuperVc() const { return m_bShowSuperVc; }
    void setIsShowSuperVc(bool on) { m_bShowSuperVc = on; }
    bool isShowMore() const { return m_bShowMore; }
    void setIsShowMore(bool on) { m_bShowMore = on; }
    // What the back button does at the first page in place of the dismissal (a tab of
    // the user centre leaves it its own way).
    void setCloseBlock(std::function<void()> block) { m_fnClose = std::move(block); }

    const std::shared_ptr<oskit::WebView>& webView() const { return m_pWebView; }
    // Made on first use.
    const std::shared_ptr<oskit::Button>& backBtn();
    const std::shared_ptr<oskit::Button>& moreBtn();

    void goBack();
    void goToSafari();

    void decidePolicyForNavigationAction(oskit::WebView&, const oskit::NavigationAction& action,
                                         std::function<void(bool allow)> decisionHandler) override;
    void didStartProvisionalNavigation(oskit::WebView& web, const std::string& url) override;
    void didFailNavigation(oskit::WebView&, const std::string& url, const std::string& error) override;
    // A load of the SDK's web pages starts: "开始加载" and the "webview" load event.
    static void recordLoad(const oskit::WebView& web, const std::string& url);

private:
    // A button of the bar with the picture, found by identifier, running fn on this screen.
    std::shared_ptr<oskit::Button> barButton(const std::string& identifier, const std::string& image,
                                             void (TCSuWebVC::*fn)());

    std::string m_sName;
    std::string m_sUrl;
    bool m_bShowSuperVc = false;
    bool m_bShowMore = false;
    std::function<void()> m_fnClose;
    std::shared_ptr<oskit::WebView> m_pWebView;
    std::shared_ptr<oskit::Button> m_pBackBtn;
    std::shared_ptr<oskit::Button> m_pMoreBtn;
};
