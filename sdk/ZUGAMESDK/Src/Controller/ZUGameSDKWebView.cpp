// The publisher's web page and its command bridge; see ZUGameSDKWebView.h.
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"

#include <nlohmann/json.hpp>

#include <set>
#include <utility>

#include "common/util/JCMaskCredentials.h"
#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/Pasteboard.h"
#include "oskit/RunLoop.h"
#include "oskit/URLComponents.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/Tool/SDKEvent.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKNotification.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

std::string forLog(const std::string& url) { return omsa::urlForLog(url.c_str()); }

}  // namespace

ZUGameSDKWebView::ZUGameSDKWebView()
    : oskit::View({0, 0, oskit::Screen::main().width(), oskit::Screen::main().height()}) {
    setScreenName("ZUGameSDKWebView");
}

ZUGameSDKWebView::~ZUGameSDKWebView() {
    // The web view may outlive this view for a moment (a closure holding it): it must not
    // ask a view that has gone.
    if (m_pWebView) m_pWebView->setNavigationDelegate(nullptr);
}

void ZUGameSDKWebView::initWithUrl(const std::string& url) {
    m_nOrien = oskit::Device::current().orientation();
    m_sWebUrl = url;
    configUI();
    setBackgroundColor({1, 1, 1, 1});
    m_nViewHeight = Tools::isSmallScreen() ? 35 : 50;
}

void ZUGameSDKWebView::configUI() {
    const oskit::Screen& screen = oskit::Screen::main();
    // Its page's own frame speaks for the publisher: no frame of another origin may send it on.
    oskit::WebViewConfiguration configuration;
    configuration.sandboxFramesOfOtherOrigins = true;
    m_pWebView = std::make_shared<oskit::WebView>(oskit::Rect{0, 0, screen.width(), screen.height()}, configuration);
    m_pWebView->setBackgroundColor({248 / 255.0, 248 / 255.0, 248 / 255.0, 1});
    m_pWebView->setNavigationDelegate(std::static_pointer_cast<ZUGameSDKWebView>(shared_from_this()));
    // The page engine names its user agent later; the first load goes out before.
    std::weak_ptr<oskit::WebView> web = m_pWebView;
    m_pWebView->evaluateJavaScript(
        "navigator.userAgent",
        omsa::whileAlive(web, [view = m_pWebView.get()](const std::string& result, const std::string& error) {
            if (!error.empty()) return;
            view->setCustomUserAgent(result + kUserAgentSuffix);
        }));
    addSubview(m_pWebView);
    m_pProgress = std::make_shared<oskit::ActivityIndicator>(
        oskit::Rect{screen.width() / 2 - 18, screen.height() / 2 - 18, 37, 37});
    m_pProgress->setAccessibilityIdentifier("progress");
    m_pProgress->setHidesWhenStopped(true);
    addSubview(m_pProgress);
    webViewRequest(m_sWebUrl);
}

void ZUGameSDKWebView::webViewRequest(const std::string& url) {
    if (sdkWebPageAllowed(url, "ZUGameSDKWebView")) m_pWebView->loadRequest(url);
}

void ZUGameSDKWebView::pasteboard(const std::string& text) {
    oskit::Pasteboard::general().setString(oskit::URLComponents::percentDecoded(text));
}

// ---- Navigation.

std::vector<std::string> ZUGameSDKWebView::commandParts(const std::string& url) {
    std::vector<std::string> parts;
    if (url.rfind(kScheme, 0) != 0) return parts;
    const std::string rest = url.substr(std::char_traits<char>::length(kScheme));
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('?', start);
        parts.push_back(rest.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

bool ZUGameSDKWebView::isPublisherPage(const std::string& url) {
    const std::string server = SDKSettings::shared().publisherServer();
    std::string why;
    if (server.empty() || !SDKSettings::isAllowedServer(server, why)) return false;
    if (url.compare(0, server.size(), server) != 0) return false;
    // The server's address must end where the page's host and port do.
    return url.size() == server.size() || url[server.size()] == '/' || url[server.size()] == '?' ||
           url[server.size()] == '#';
}

void ZUGameSDKWebView::decidePolicyForNavigationAction(oskit::WebView& web, const oskit::NavigationAction& action,
                                                       std::function<void(bool allow)> decisionHandler) {
    std::vector<std::string> parts = commandParts(action.url);
    if (parts.empty()) {
        SDKLOG("ZUGameSDKWebView: %s", forLog(oskit::URLComponents::percentDecoded(action.url)).c_str());
        decisionHandler(true);
        return;
    }
    // A command is never loaded.
    decisionHandler(false);
    // Only the page's own frame speaks for the page: not a frame it embeds (an advert, a
    // comment box), whatever its address, nor the page's frame sent on by one. Where a
    // frame may have sent it on, a command that only takes the view away still does: the
    // view has no other way out.
    const std::string& page = web.URL();
    const bool publishers = !m_bPageFromArgument && isPublisherPage(page);
    const bool closes =
        parts.front() == "closeView" || parts.front() == "changePwdSuccess" || parts.front() == "iosPayOut";
    if (publishers && !action.doubt.empty() && closes) {
        SDKLOG(
            "ZUGameSDKWebView: the command %s is taken though a frame may have asked for it: it only removes the view",
            parts.front().c_str());
    } else if (action.frame != oskit::NavigationFrame::Main || !publishers) {
        SDKLOG("ZUGameSDKWebView: the command %s from %s%s is ignored: only the publisher's pages may send commands",
               parts.front().c_str(), action.frame == oskit::NavigationFrame::Main ? "" : "a frame inside ",
               page.empty() ? "no page" : forLog(page).c_str());
        return;
    }
    // A redirect speaks for the server that answered with it, which need not be the page
    // on screen's: the page may have gone on to another host, whose page has not come yet.
    if (action.redirect && !isPublisherPage(action.redirectedFrom)) {
        SDKLOG(
            "ZUGameSDKWebView: the command %s redirected from %s is ignored: only the publisher's server may "
            "redirect to a command",
            parts.front().c_str(),
            action.redirectedFrom.empty() ? "an unknown address" : forLog(action.redirectedFrom).c_str());
        return;
    }
    SDKLOG("ZUGameSDKWebView: command %s", parts.front().c_str());
    m_vSepStrs = std::move(parts);
    runCommand();
}

void ZUGameSDKWebView::didStartProvisionalNavigation(oskit::WebView&, const std::string&) {
    // The page's own load starts (a frame it embeds starts none of the view's).
    m_bLoadFromArgument = std::exchange(m_bNextFromArgument, false);
    showProgress(true);
}

void ZUGameSDKWebView::didFinishNavigation(oskit::WebView&, const std::string&) {
    m_bPageFromArgument = m_bLoadFromArgument;
    showProgress(false);
}

void ZUGameSDKWebView::didFailNavigation(oskit::WebView&, const std::string& url, const std::string& error) {
    showProgress(false);
    if (error != "cancelled") {
        SDKLOG("页面加载失败：%s", error.c_str());
        return;
    }
    SDKLOG("提交发生错误：%s", forLog(url).c_str());
    // Once the stop has run its course, load the address again; not when another load
    // took its place, which a reload would cancel in turn, and so on for ever.
    const bool fromArgument = m_bLoadFromArgument;
    std::weak_ptr<oskit::View> weak = weak_from_this();
    oskit::View::afterDelay(0, omsa::whileAlive(weak, [self = this, url, fromArgument] {
                                if (self->m_pWebView->isLoading()) return;
                                self->m_bNextFromArgument = fromArgument;
                                self->webViewRequest(url);
                            }));
}

void ZUGameSDKWebView::showProgress(bool on) {
    if (!m_pProgress) return;
    if (on) {
        m_pProgress->startAnimating();
    } else {
        m_pProgress->stopAnimating();
    }
}

// ---- Commands.

ZUGameSDKWebView::Text ZUGameSDKWebView::argument(size_t index) const {
    return index < m_vSepStrs.size() ? Text(m_vSepStrs[index]) : Text();
}

oskit::Value ZUGameSDKWebView::argumentDictionary(std::initializer_list<const char*> keys) const {
    oskit::Value out = oskit::Value::object();
    size_t index = 1;
    for (const char* key : keys) {
        if (Text value = argument(index++)) out[key] = *value;
    }
    return out;
}

void ZUGameSDKWebView::send(void (ZUGameSDKDelegate::*operation)(const oskit::Value&), const char* selector,
                            const oskit::Value& result) {
    SDKLOG("ZUGameSDKWebView %s %s", selector, ZUGameSDK::keyNames(result).c_str());
    SDKEvent::record("ZUGameSDKWebView", selector, nlohmann::json::array({result}));
    if (m_pDelegate != nullptr) (m_pDelegate->*operation)(result);
}

void ZUGameSDKWebView::postPaymentNotice(const oskit::Value& object) {
    nlohmann::ordered_json text = nlohmann::ordered_json::object();
    for (const char* key : {"orderId", "code", "msg"}) {
        if (object.contains(key)) text[key] = object[key];
    }
    // The arguments are the page's text: bytes that are no UTF-8 are replaced, not thrown on.
    SDKNotification::post(kPaymentNotice, text.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool ZUGameSDKWebView::reportedBefore() const {
    const Text orderId = argument(1);
    if (!orderId) return false;
    // The reports heard in this run, by command and order (main thread only).
    static std::set<std::pair<std::string, std::string>> s_vHeard;
    if (s_vHeard.emplace(m_vSepStrs.front(), *orderId).second) return false;
    SDKLOG("ZUGameSDKWebView: %s reports an order that was reported before: the game is not told again",
           m_vSepStrs.front().c_str());
    return true;
}

void ZUGameSDKWebView::runCommand() {
    // A command may take the view out of the tree, and with it the last reference.
    std::shared_ptr<oskit::View> keep = shared_from_this();
    const std::string& command = m_vSepStrs.front();
    oskit::UserDefaults& defaults = oskit::UserDefaults::standard();
    if (command == "closeView" || command == "changePwdSuccess" || command == "iosPayOut") {
        removeFromWebView();
    } else if (command == "copyText") {
        if (Text text = argument(1)) {
            pasteboard(*text);
        } else {
            SDKLOG("ZUGameSDKWebView: copyText without a text: the pasteboard is left as it is");
        }
    } else if (command == "cancellationLogin") {
        SuspendBall::removeSuspendBall();
        for (const char* key : {"userId", "username", "token", "mobile", "isProve"}) defaults.removeObjectForKey(key);
        removeFromWebView();
        send(&ZUGameSDKDelegate::onLogoutLoginSuccess, "onLogoutLoginSuccess:", {{"code", "1"}, {"msg", "退出成功"}});
    } else if (command == "creatOrderSuccess") {
        if (reportedBefore()) return;
        send(&ZUGameSDKDelegate::onCreatedOrderSuccess, "onCreatedOrderSuccess:",
             argumentDictionary({"orderId", "gameRole", "gameArea", "productName", "productDesc", "remark"}));
    } else if (command == "wxPay") {
        const Text address = argument(1);
        if (!address) {
            SDKLOG("ZUGameSDKWebView: wxPay without an address: nothing is loaded");
            return;
        }
        const Text query = argument(2);
        // The engine asks for the load's decision later; a load refused at once asks none.
        m_bNextFromArgument = true;
        webViewRequest(query ? *address + "?" + *query : *address);
        if (!m_pWebView->isLoading()) m_bNextFromArgument = false;
    } else if (command == "wxpaySuccess") {
        if (reportedBefore()) {
            removeFromWebView();
            return;
        }
        send(&ZUGameSDKDelegate::onPaySuccessCallback, "onPaySuccessCallback:",
             argumentDictionary({"orderId", "gameRole", "gameArea", "productName", "productDesc", "remark"}));
        removeFromWebView();
        oskit::Value notice = oskit::Value::object();
        if (Text orderId = argument(1)) notice["orderId"] = *orderId;
        notice["code"] = "1";
        postPaymentNotice(notice);
    } else if (command == "wxPayFaild") {
        const oskit::Value failure = {{"code", "0"}, {"msg", "支付失败"}};
        send(&ZUGameSDKDelegate::onPayFaildCallback, "onPayFaildCallback:", failure);
        removeFromWebView();
        postPaymentNotice(failure);
    } else if (command == "payPwdSetSuccess") {
        defaults.setObject("hasPayPwd", "1");
        removeFromWebView();
    } else if (command == "updateMobileSuccess") {
        if (Text mobile = argument(1)) {
            defaults.setObject("mobile", *mobile);
        } else {
            SDKLOG("ZUGameSDKWebView: updateMobileSuccess without a number: the stored one is kept");
        }
        removeFromWebView();
    } else if (command == "openGamePayPage") {
        send(&ZUGameSDKDelegate::openRechargePageSuccess, "openRechargePageSuccess:",
             {{"code", "1"}, {"msg", "success"}});
    } else if (command == "iosToZuPay") {
        if (!m_kUserId || m_kUserId->empty()) {
            m_pPayAlert = std::make_unique<oskit::AlertView>("通知", "请先登录成功再进行支付测试", nullptr, "確定");
            m_pPayAlert->show();
        } else {
            SDKLOG("ZUGameSDKWebView: iosToZuPay: the payment test has nothing to do for a known user");
        }
    } else {
        SDKLOG("ZUGameSDKWebView: unknown command %s", command.c_str());
    }
}
