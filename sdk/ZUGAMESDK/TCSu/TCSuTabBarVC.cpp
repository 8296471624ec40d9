// The user centre's tab bar; see TCSuTabBarVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"

#include <vector>

#include "common/util/WhileAlive.h"
#include "oskit/AdvertisingIdentifier.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuStrategyVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWelfareVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// A query value: a name with "&" or "#" must not rewrite the query.
std::string queryValue(const ShareVale::Text& text) { return URLEncode::percentEscaped(text.value_or(""), "-._~"); }

// A page of the platform server only where its requests may go (https, or http on
// loopback); none elsewhere, with the log line that says why.
std::string allowedPage(std::string url) {
    std::string why;
    if (SDKSettings::isAllowedServer(url, why)) return url;
    SDKLOG("%s", why.c_str());
    return "";
}

}  // namespace

std::shared_ptr<oskit::ViewController> TCSuTabBarVC::make(std::function<void()> logoutBlock,
                                                          std::function<void()> backBlock) {
    auto tabs = std::make_shared<TCSuTabBarVC>();
    tabs->setLogoutBlock(std::move(logoutBlock));
    tabs->setBackBlock(std::move(backBlock));
    return tabs;
}

std::string TCSuTabBarVC::taskPageURL() {
    ShareVale& store = ShareVale::sharedInstance();
    const std::string user = store.userName().value_or("");
    const std::string time = URLEncode::getNowTimeTimestamp();
    const std::string sign =
        URLEncode::md5String("username=" + user + "&appkey=" + SDKSettings::shared().pageSignKey() + "&logintime=" + time);
    return SerVerURL() + "Agreement/rw?username=" + queryValue(user) + "&device=ios&imel=" +
           queryValue(oskit::AdvertisingIdentifier::shared().advertisingIdentifier()) +
           "&gameid=" + queryValue(store.gameID()) + "&logintime=" + time + "&sign=" + sign;
}

std::string TCSuTabBarVC::servicePageURL() {
    ShareVale& store = ShareVale::sharedInstance();
    return SerVerURL() + "sdkservicesdk/sdk_kefu_index?username=" + queryValue(store.userName()) +
           "&type=ios&cpsId=" + queryValue(store.chanelid()) + "&appid=" + queryValue(store.appID());
}

void TCSuTabBarVC::viewDidLoad() {
    TabBarController::viewDidLoad();
    // A white bar under a very light grey line, whose chosen tab is titled in blue.
    tabBar()->setBackgroundColor({1, 1, 1, 1});
    setBarShadowImage(UIImageTCColor::imageWithColor({250 / 255.0, 250 / 255.0, 250 / 255.0, 1}));
    setTintColor(UIColorXTExtention::colorWithHexString("#4988FD"));
    view()->setBackgroundColor({1, 1, 1, 1});
    addChildVcs();
}

void TCSuTabBarVC::addChildVcs() {
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    auto account = std::make_shared<TCSuUserVC>();
    account->setLogoutBlock(omsa::whileAlive(weak, [self = this] { self->logout(); }));
    account->setBackBlock(omsa::whileAlive(weak, [self = this] { self->leave(); }));
    // The web tabs leave as the account tab does: their own dismissal would be dropped.
    auto leaveFromWeb = omsa::whileAlive(weak, [self = this] { self->leave(); });
    auto task = std::make_shared<TCSuWebVC>();
    task->setName("任务");
    task->setUrl(allowedPage(taskPageURL()));
    task->setCloseBlock(leaveFromWeb);
    auto service = std::make_shared<TCSuWebVC>();
    service->setName("客服");
    service->setUrl(allowedPage(servicePageURL()));
    service->setCloseBlock(leaveFromWeb);

    const struct {
        std::shared_ptr<oskit::ViewController> root;
        const char* title;
        const char* image;
    } tabs[] = {
        {account, "我的", "tc_tabbar_one"},
        {std::make_shared<TCSuWelfareVC>(), "福利", "tc_tabbar_two"},
        {task, "任务", "tc_tabbar_three"},
        {std::make_shared<TCSuStrategyVC>(), "攻略", "tc_tabbar_four"},
        {service, "客服", "tc_tabbar_five"},
    };
    std::vector<std::shared_ptr<oskit::ViewController>> navs;
    for (const auto& tab : tabs) {
        auto nav = std::make_shared<TCNavigationController>(tab.root);
        // The pictures show in their own colours: the stand-in's images are never tinted.
        nav->tabBarItem().title = tab.title;
        nav->tabBarItem().image = UIImageTCColor::sdkImageNamed(std::string(tab.image) + "0");
        nav->tabBarItem().selectedImage = UIImageTCColor::sdkImageNamed(std::string(tab.image) + "1");
        navs.push_back(nav);
    }
    setViewControllers(navs);
}

bool TCSuTabBarVC::dismissViewController(bool animated, std::function<void()> completion) {
    if (!presentedViewController() && !m_bShouldDismiss) return false;
    return TabBarController::dismissViewController(animated, std::move(completion));
}

void TCSuTabBarVC::logout() {
    m_bShouldDismiss = true;
    // Held: the callback takes the helper's window, and with it this tab bar, down.
    std::shared_ptr<oskit::ViewController> hold = shared_from_this();
    if (std::function<void()> fn = m_fnLogout) fn();
    dismissViewController(true);
}

void TCSuTabBarVC::leave() {
    std::shared_ptr<oskit::ViewController> hold = shared_from_this();
    if (std::function<void()> fn = m_fnBack) fn();
    // Goes through only while something is presented over the tab bar.
    dismissViewController(true);
}
