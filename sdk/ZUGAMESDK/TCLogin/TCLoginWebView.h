#pragma once
// A titled web page inside a panel (the anti-addiction details over the real-name form):
// the title in titleL, the page loaded as soon as url is set, a back button ("goBack")
// that removes the page, and, with isShowMore, a button ("doMoreBtnClick") that opens
// the address with the system when it is a URL. Every navigation is allowed; a load
// writes "开始加载" to the log, a failed one "加载失败". Main thread.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/WebView.h"

class TCLoginWebView : public oskit::View, public oskit::WebViewNavigationDelegate {
public:
    static std::shared_ptr<TCLoginWebView> ViewFromXib();
    const char* className() const override { return "TCLoginWebView"; }

    const std::string& name() const { return m_sName; }
    void setName(const std::string& name);
    const std::string& url() const { return m_sUrl; }
    void setUrl(const std::string& url);
    bool isShowMore() const { return m_bShowMore; }
    void setIsShowMore(bool on);

    void goBack();
    void doMoreBtnClick();

    const std::shared_ptr<oskit::WebView>& webView() const { return m_pWebView; }
    const std::shared_ptr<oskit::Label>& titleL() const { return m_pTitle; }
    const std::shared_ptr<oskit::Button>& moreBtn() const { return m_pMore; }

    void didStartProvisionalNavigation(oskit::WebView&, const std::string& url) override;
    void didFailNavigation(oskit::WebView&, const std::string& url, const std::string& error) override;

private:
    TCLoginWebView();
    std::shared_ptr<oskit::WebView> m_pWebView;
    std::shared_ptr<oskit::Label> m_pTitle;
    std::shared_ptr<oskit::Button> m_pMore;
    std::string m_sName, m_sUrl;
    bool m_bShowMore = true;
};
