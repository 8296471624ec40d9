// The WeChat pay page; see TCWebPayVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCPay/TCWebPayVC.h"

#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/NotificationCenter.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Loads one pay address in a web view and passes both the back button and the app's return to the
// foreground to the owner's callback through cancelBtnClick. viewDidLoad registers the observer,
// adds the web view and then starts the load. The web view and the spinner are built on first use;
// the layout and finish handlers test the members instead of calling the getters, so they create
// neither.
TCWebPayVC::~TCWebPayVC() {
    // 0 means the view never loaded, so nothing was registered.
    if (m_nActiveObserver != 0) oskit::NotificationCenter::defaultCenter().removeObserver(m_nActiveObserver);
    SDKLOG("web销毁了");
}

void TCWebPayVC::viewDidLoad() {
    TCBaseVC::viewDidLoad();
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The lambda holds a bare pointer, guarded by the weak reference. A strong one would let the
    // registration keep the page alive, and the destructor that ends it would not run.
    m_nActiveObserver = oskit::NotificationCenter::defaultCenter().addObserver(
        oskit::Application::kDidBecomeActiveNotification,
        omsa::whileAlive(weak, [self = this](const oskit::Notification&) { self->cancelBtnClick(); }));
    view()->setBackgroundColor({1, 1, 1, 1});
    view()->addSubview(webView());
    loadUrl();
}

void TCWebPayVC::viewDidLayoutSubviews() {
    if (m_pWebView) m_pWebView->setFrame(contentArea());
}

const std::shared_ptr<oskit::WebView>& TCWebPayVC::webView() {
    if (!m_pWebView) {
        const oskit::Rect bounds{0, 0, view()->frame().width, view()->frame().height};
        m_pWebView = std::make_shared<oskit::WebView>(bounds);
        m_pWebView->setAccessibilityIdentifier("webView");
        m_pWebView->setBackgroundColor({1, 1, 1, 1});
        m_pWebView->setNavigationDelegate(std::static_pointer_cast<TCWebPayVC>(shared_from_this()));
    }
    return m_pWebView;
}

const std::shared_ptr<oskit::ActivityIndicator>& TCWebPayVC::avi() {
    if (!m_pAvi) {
        const oskit::Screen& screen = oskit::Screen::main();
        // Half of 100 centres the box across; 80 up puts its middle 30 above the screen's, so a
        // height of 800 gives top 320 and middle 370.
        m_pAvi = std::make_shared<oskit::ActivityIndicator>(
            oskit::Rect{screen.width() / 2 - 50, screen.height() / 2 - 80, 100, 100});
        m_pAvi->setColor({1, 0, 0, 1});
    }
    return m_pAvi;
}

void TCWebPayVC::loadUrl() {
    // A refused address ends here, before the spinner is added.
    if (!sdkWebPageAllowed(m_sUrl, "TCWebPayVC")) return;
    view()->addSubview(avi());
    avi()->startAnimating();
    oskit::URLRequest request;
    if (m_bGFWXH5) {
        // Characters a URL may hold stay; everything else is escaped as UTF-8 bytes.
        request.url = URLEncode::percentEscaped(m_sUrl, "-._~:/?#[]@!$&'()*+,;=%");
        request.timeoutSeconds = 60;
        request.headers.emplace_back("Referer", RefererURL());
    } else {
        request.url = m_sUrl;
    }
    webView()->loadRequest(request);
}

void TCWebPayVC::popAction() { cancelBtnClick(); }

void TCWebPayVC::cancelBtnClick() {
    // A copy: the owner may close this page from inside the callback.
    const Callback callback = m_fnCallback;
    if (callback) callback(*this);
}

void TCWebPayVC::didStartProvisionalNavigation(oskit::WebView& web, const std::string& url) {
    TCSuWebVC::recordLoad(web, url);
}

void TCWebPayVC::didFinishNavigation(oskit::WebView&, const std::string&) {
    if (m_pAvi) m_pAvi->stopAnimating();
}

void TCWebPayVC::didFailNavigation(oskit::WebView&, const std::string&, const std::string&) { SDKLOG("加载失败"); }
