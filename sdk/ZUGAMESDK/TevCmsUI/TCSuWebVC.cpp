// The platform's titled web page; see TCSuWebVC.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/util/JCMaskCredentials.h"
#include "common/util/WhileAlive.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// Runs a web page screen in three stages: loadView makes the web view, viewDidLoad fills the
// navigation bar and asks for the page, and the delegate methods then judge and log what the web
// view does. The name, address and two switches are plain fields read when the view loads or a
// button is tapped. Both bar buttons come from barButton, which ties a tap to a method of this
// screen for as long as the screen lives.
bool isPlatformAddress(const std::string& url) {
    static constexpr std::string_view kScheme = "tevcms:";
    // The size test comes first because std::equal reads as many characters of the address as the
    // scheme has. Only the address is lowered, so kScheme must stay in lower case; the cast is
    // there because std::tolower takes no negative values.
    return url.size() >= kScheme.size() && std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

void TCSuWebVC::loadView() {
    const oskit::Screen& screen = oskit::Screen::main();
    auto view = std::make_shared<oskit::View>(oskit::Rect{0, 0, screen.width(), screen.height()});
    view->setBackgroundColor({1, 1, 1, 1});
    // Below the navigation bar until the containers lay the screen out (viewDidLayoutSubviews).
    const double top = oskit::NavigationController::kBarHeight;
    m_pWebView = std::make_shared<oskit::WebView>(oskit::Rect{0, top, screen.width(), screen.height() - top});
    m_pWebView->setAccessibilityIdentifier("webView");
    view->addSubview(m_pWebView);
    setView(view);
}

void TCSuWebVC::viewDidLoad() {
    oskit::BarButtonItem back;
    back.customView = backBtn();
    back.identifier = "backBtn";
    navigationItem().leftBarButtonItems = {back};
    navigationItem().title = m_sName;
    setTitle(m_sName);
    // Set before loadRequest, so that the first request already passes through
    // decidePolicyForNavigationAction; a platform address given as the page depends on that.
    m_pWebView->setNavigationDelegate(std::static_pointer_cast<TCSuWebVC>(shared_from_this()));
    // A "tevcms:" address is the platform's own, never loaded: the web view hands it to
    // this screen's navigation policy as any other request.
    if (isPlatformAddress(m_sUrl) || sdkWebPageAllowed(m_sUrl, "TCSuWebVC")) m_pWebView->loadRequest(m_sUrl);
    // Read once here: turning the switch on after the view has loaded adds no button.
    if (m_bShowMore) {
        oskit::BarButtonItem more;
        more.customView = moreBtn();
        more.identifier = "moreBtn";
        navigationItem().rightBarButtonItems = {more};
    }
    // The bar belongs to the screen on top, so a screen lower in the stack leaves it alone.
    if (oskit::NavigationController* nav = navigationController(); nav != nullptr && nav->topViewController() == this) {
        nav->updateNavigationBar();
    }
}

void TCSuWebVC::viewDidLayoutSubviews() {
    // The web view exists only from loadView on.
    if (m_pWebView) m_pWebView->setFrame(contentArea());
}

std::shared_ptr<oskit::Button> TCSuWebVC::barButton(const std::string& identifier, const std::string& image,
                                                    void (TCSuWebVC::*fn)()) {
    auto button = std::make_shared<oskit::Button>(oskit::Rect{0, 0, kButtonSize, kButtonSize});
    button->setImage(UIImageTCColor::sdkImageNamed(image), oskit::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    // The button belongs to this screen: the action must not keep it.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The raw self is used only behind the weak guard. The buttons are handed out as shared
    // pointers, so one may outlive this screen, and its tap must then do nothing.
    button->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this, fn](oskit::Button&) { (self->*fn)(); }));
    return button;
}

const std::shared_ptr<oskit::Button>& TCSuWebVC::backBtn() {
    if (!m_pBackBtn) m_pBackBtn = barButton("backBtn", "TC_nav_back.png", &TCSuWebVC::goBack);
    return m_pBackBtn;
}

const std::shared_ptr<oskit::Button>& TCSuWebVC::moreBtn() {
    if (!m_pMoreBtn) m_pMoreBtn = barButton("moreBtn", "tc_tab_webMore.png", &TCSuWebVC::goToSafari);
    return m_pMoreBtn;
}

void TCSuWebVC::goBack() {
    // The page's own history goes first; the screen is left only from the first page.
    if (m_pWebView && m_pWebView->canGoBack()) {
        m_pWebView->goBack();
        return;
    }
    oskit::NavigationController* nav = navigationController();
    // This stands before the close callback too, so without a navigation controller none of the
    // ways out below is taken.
    if (nav == nullptr) return;
    // Popping wins over a close callback when both are set.
    if (m_bShowSuperVc) {
        nav->popViewController(true);
        return;
    }
    if (m_fnClose) {
        // A copy: the callback may take this screen down.
        std::function<void()> close = m_fnClose;
        close();
        return;
    }
    // The helper button comes back only while this screen still exists once the
    // navigation controller has gone.
    nav->dismissViewController(true, omsa::whileAlive(weak_from_this(), [] {
                                   // The setting is read when the dismissal has finished, not at
                                   // the tap.
                                   if (!ShareVale::sharedInstance().isHideSuspend()) QDLHelperBtnShow::show();
                               }));
}

// Opens the address the screen was given, not the page the user has since moved to.
void TCSuWebVC::goToSafari() { oskit::Application::shared().openURL(m_sUrl); }

void TCSuWebVC::decidePolicyForNavigationAction(oskit::WebView&, const oskit::NavigationAction& action,
                                                std::function<void(bool allow)> decisionHandler) {
    // Looked for anywhere in the address, not just at its start. The return below keeps the
    // handler from being answered twice.
    if (action.url.find("tevcms://rw") != std::string::npos) {
        decisionHandler(false);
        // Without a box address the request is still refused, and nothing opens.
        if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) {
            oskit::Application::shared().openURL(*box);
        }
        return;
    }
    decisionHandler(true);
}

void TCSuWebVC::didStartProvisionalNavigation(oskit::WebView& web, const std::string& url) { recordLoad(web, url); }

void TCSuWebVC::recordLoad(const oskit::WebView& web, const std::string& url) {
    SDKLOG("开始加载");
    const oskit::Rect frame = web.frame();
    // The inner pairs become one JSON object, while the four frame numbers become an array in the
    // order x, y, width, height.
    oskit::EventLog::shared().record("webview", {{"action", "load"},
                                                 {"url", omsa::urlForLog(url.c_str())},
                                                 {"frame", {frame.x, frame.y, frame.width, frame.height}}});
}

void TCSuWebVC::didFailNavigation(oskit::WebView&, const std::string&, const std::string&) { SDKLOG("加载失败"); }
