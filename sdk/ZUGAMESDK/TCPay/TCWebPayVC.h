#pragma once
// The WeChat pay page: a web view that fills the screen below the navigation bar, with a
// red spinner while the page loads. With isGFWXH5 the page is fetched as a WeChat pay page: the URL
// percent-escaped as UTF-8, GET, a 60 s timeout and the header "Referer" set to the
// platform's referer. Every time the application becomes active again (the player comes
// back from WeChat) and when the back button is pressed, the callback gets the
// controller; the page never closes itself, its owner decides. Each load writes "开始加载"
// and the "webview" event {"action": "load", "url", "frame"} (the URL without its
// query); a failed one "加载失败"; going away "web销毁了". Set url, isGFWXH5 and the
// callback before the view loads. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/ActivityIndicator.h"
#include "oskit/WebView.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"

class TCWebPayVC : public TCBaseVC, public oskit::WebViewNavigationDelegate {
public:
    using Callback = std::function<void(TCWebPayVC& page)>;

    ~TCWebPayVC() override;
    const char* className() const override { return "TCWebPayVC"; }
    void viewDidLoad() override;
    // The page fills what the navigation bar leaves.
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    int preferredInterfaceOrientationForPresentation() const override { return 1; }

    const std::string& url() const { return m_sUrl; }
    void setUrl(std::string url) { m_sUrl = std::move(url); }
    bool isGFWXH5() const { return m_bGFWXH5; }
    void setIsGFWXH5(bool on) { m_bGFWXH5 = on; }
    void setWebViewCallBack(Callback callback) { m_fnCallback = std::move(callback); }

    // Made on first use.
    const std::shared_ptr<oskit::WebView>& webView();
    const std::shared_ptr<oskit::ActivityIndicator>& avi();

    void loadUrl();
    // The back button: tells the owner, as cancelBtnClick does.
    void popAction() override;
    void cancelBtnClick();

    void didStartProvisionalNavigation(oskit::WebView& web, const std::string& url) override;
    void didFinishNavigation(oskit::WebView&, const std::string&) override;
    void didFailNavigation(oskit::WebView&, const std::string&, const std::string&) override;

private:
    std::string m_sUrl;
    bool m_bGFWXH5 = false;
    Callback m_fnCallback;
    std::shared_ptr<oskit::WebView> m_pWebView;
    std::shared_ptr<oskit::ActivityIndicator> m_pAvi;
    uint64_t m_nActiveObserver = 0;
};
