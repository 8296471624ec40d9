// The in-panel web page; see TCLoginWebView.h.
#include "sdk/ZUGAMESDK/TCLogin/TCLoginWebView.h"

#include "oskit/Application.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Fills a white 300 by 310 panel with a title, a web view and buttons, and takes its content
// through setName and setUrl. The constructor builds the parts that need no owner; ViewFromXib
// then connects what needs a shared pointer to the page, namely the button actions and the
// navigation delegate.
TCLoginWebView::TCLoginWebView() : oskit::View({0, 0, 300, 310}) {
    setBackgroundColor({1, 1, 1, 1});
    m_pTitle = TCFormKit::title("");
    addSubview(m_pTitle);
    m_pWebView = std::make_shared<oskit::WebView>(oskit::Rect{0, 45, 300, 265});
    m_pWebView->setOpaque(false);
    addSubview(m_pWebView);
    m_pMore = TCFormKit::button("doMoreBtnClick", "打开", {245, 10, 50, 30}, false);
    addSubview(m_pMore);
}

std::shared_ptr<TCLoginWebView> TCLoginWebView::ViewFromXib() {
    std::shared_ptr<TCLoginWebView> page(new TCLoginWebView());
    page->setScreenName(page->className());
    // The page holds its buttons, so their actions hold the page weakly; a strong pointer would
    // form a circle.
    std::weak_ptr<TCLoginWebView> weak = page;
    auto back = TCFormKit::button("goBack", "返回", {5, 10, 50, 30}, false);
    back->addTouchUpInsideAction([weak](oskit::Button&) {
        if (std::shared_ptr<TCLoginWebView> self = weak.lock()) self->goBack();
    });
    page->addSubview(back);
    page->m_pMore->addTouchUpInsideAction([weak](oskit::Button&) {
        if (std::shared_ptr<TCLoginWebView> self = weak.lock()) self->doMoreBtnClick();
    });
    page->m_pWebView->setNavigationDelegate(page);
    return page;
}

void TCLoginWebView::setName(const std::string& name) {
    m_sName = name;
    m_pTitle->setText(name);
}

void TCLoginWebView::setUrl(const std::string& url) {
    m_sUrl = url;
    // The address is kept even when the page may not load it, and doMoreBtnClick works from that
    // kept address.
    if (sdkWebPageAllowed(url, "TCLoginWebView")) m_pWebView->loadRequest(url);
}

void TCLoginWebView::setIsShowMore(bool on) {
    m_bShowMore = on;
    m_pMore->setHidden(!on);
}

// Only leaves the parent view; an owner that still holds the page can add it again.
void TCLoginWebView::goBack() { removeFromSuperview(); }

void TCLoginWebView::doMoreBtnClick() {
    if (URLEncode::isURL(m_sUrl)) oskit::Application::shared().openURL(m_sUrl);
}

void TCLoginWebView::didStartProvisionalNavigation(oskit::WebView&, const std::string&) { SDKLOG("开始加载"); }

void TCLoginWebView::didFailNavigation(oskit::WebView&, const std::string&, const std::string&) { SDKLOG("加载失败"); }
