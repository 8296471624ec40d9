// The harness's SDK commands; see SdkHarness.h.
#include "tarkoBT/SdkHarness.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <type_traits>

#include "oskit/AlipayClient.h"
#include "oskit/Device.h"
#include "oskit/JsonText.h"
#include "oskit/UserDefaults.h"
#include "oskit/WebView.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Src/Controller/ProtocolAlerView.h"
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKRealNameView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginRzView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginWebView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCNoticeVC.h"
#include "sdk/ZUGAMESDK/TCLogin/TCPhoneLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCPwdLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCQuickLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCRandomLoginView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSuForgetView.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCInputView.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCStrategyVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBangView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponSubView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuJieView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuPtbVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRzView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCGameOverView.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"
#include "sdk/ZUGAMESDK/Tool/SDKEvent.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

namespace {

// Makes a screen that is a view from its inputs and puts it on the window; false with
// the reason when the inputs do not fit.
using ShowView = std::function<bool(const nlohmann::json& inputs, oskit::View& window, std::string& error)>;
// Makes a screen that is a view controller from its inputs; null with the reason when
// they do not fit.
using MakeController =
    std::function<std::shared_ptr<oskit::ViewController>(const nlohmann::json& inputs, std::string& error)>;

struct Screen {
    std::string name;
    ShowView showView;              // set for a view
    MakeController makeController;  // set for a view controller
};

// The window's root: it holds the screen's navigation controller as presented, and is
// no screen itself.
class ScreenHost : public oskit::ViewController {
public:
    const char* className() const override { return "SdkScreenHost"; }
    bool isScreen() const override { return false; }
};

// The input into out (a text or a flag), left as it is when absent; false with the
// reason when the input is of another kind.
template <class T>
bool input(const nlohmann::json& inputs, const std::string& screen, const char* key, T& out, std::string& error) {
    constexpr bool isText = std::is_same_v<T, std::string>;
    auto it = inputs.find(key);
    if (it == inputs.end()) return true;
    if (isText ? !it->is_string() : !it->is_boolean()) {
        error = screen + "'s \"" + key + (isText ? "\" is a text" : "\" is true or false");
        return false;
    }
    out = it->get<T>();
    return true;
}

bool showUpdateView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string url;
    if (!input(inputs, "TCUpdateView", "updateUrl", url, error)) return false;
    if (inputs.contains("updateUrl")) VURizInitUtil::sharedInstance().setUpdateUrl(url);
    TCUpdateView::showIn(window, TCUpdateView::ViewFromXib());
    return true;
}

// ---- The platform's base screens.
std::shared_ptr<oskit::ViewController> makeSuWebVC(const nlohmann::json& inputs, std::string& error) {
    std::string url, name;
    bool showSuperVc = false, showMore = false;
    if (!input(inputs, "TCSuWebVC", "url", url, error) || !input(inputs, "TCSuWebVC", "name", name, error) ||
        !input(inputs, "TCSuWebVC", "isShowSuperVc", showSuperVc, error) ||
        !input(inputs, "TCSuWebVC", "isShowMore", showMore, error)) {
        return nullptr;
    }
    auto page = std::make_shared<TCSuWebVC>();
    page->setUrl(url);
    page->setName(name);
    page->setIsShowSuperVc(showSuperVc);
    page->setIsShowMore(showMore);
    return page;
}

// ---- The platform login's pages and forms: each callback they hand back is an event
// of the screen's own name.
void recordOf(const char* source, const char* callback, const nlohmann::json& args) {
    SdkHarness::recordCallback(source, callback, args);
}

// A page or form in the middle of the window.
void centred(oskit::View& window, const std::shared_ptr<oskit::View>& view) {
    view->setCenter(window.bounds().center());
    window.addSubview(view);
}

// A login page whose callbacks write events; the password page's recovery form goes on
// the window.
template <class Page>
ShowView showPage(const char* source, const char* first, const char* second) {
    return [source, first, second](const nlohmann::json&, oskit::View& window, std::string&) {
        std::shared_ptr<Page> page = Page::ViewFromXib();
        page->setLoginBlock([source, first, second](const std::string& a, const std::string& b) {
            recordOf(source, "loginBlock", {{first, a}, {second, b}});
        });
        page->setProtocolBlock([source](const std::string& url, const std::string& title) {
            recordOf(source, "protocolBlock", {{"url", url}, {"title", title}});
        });
        if constexpr (std::is_same_v<Page, TCPwdLoginView>) page->setLoginView(window.shared_from_this());
        centred(window, page);
        return true;
    };
}

bool showQuickLoginView(const nlohmann::json&, oskit::View& window, std::string&) {
    centred(window, TCQuickLoginView::ViewFromXib());
    return true;
}

// A form alone, or in a dimming cover of the window's size with {"isShowCover": true}.
void showForm(oskit::View& window, const std::shared_ptr<oskit::View>& form, bool cover) {
    if (!cover) {
        centred(window, form);
        return;
    }
    auto dim = std::make_shared<oskit::View>(window.bounds());
    dim->setAccessibilityIdentifier("cover");
    dim->setBackgroundColor({0, 0, 0, 0.5});
    centred(*dim, form);
    window.addSubview(dim);
}

bool showLoginRzView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    bool mustRz = false, cover = false;
    if (!input(inputs, "TCLoginRzView", "isMustRZ", mustRz, error) ||
        !input(inputs, "TCLoginRzView", "isShowCover", cover, error)) {
        return false;
    }
    std::shared_ptr<TCLoginRzView> form = TCLoginRzView::ViewFromXib();
    if (inputs.contains("isMustRZ")) {
        auto data = std::make_shared<LoginResult>();
        data->isMustRZ = mustRz;
        form->setLoginData(data);
    }
    form->setIsShowCover(cover);
    form->setRzBlock([] { recordOf("TCLoginRzView", "rzBlock", nlohmann::json::array()); });
    form->setGoToDetail([] { recordOf("TCLoginRzView", "goToDetail", nlohmann::json::array()); });
    showForm(window, form, cover);
    return true;
}

bool showSuForgetView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    bool cover = false;
    if (!input(inputs, "TCSuForgetView", "isShowCover", cover, error)) return false;
    std::shared_ptr<TCSuForgetView> form = TCSuForgetView::ViewFromXib();
    form->setIsShowCover(cover);
    showForm(window, form, cover);
    return true;
}

bool showLoginWebView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string name, url;
    bool more = true;
    if (!input(inputs, "TCLoginWebView", "name", name, error) || !input(inputs, "TCLoginWebView", "url", url, error) ||
        !input(inputs, "TCLoginWebView", "isShowMore", more, error)) {
        return false;
    }
    std::shared_ptr<TCLoginWebView> page = TCLoginWebView::ViewFromXib();
    page->setName(name);
    page->setUrl(url);
    page->setIsShowMore(more);
    centred(window, page);
    return true;
}

std::shared_ptr<oskit::ViewController> makeNoticeVC(const nlohmann::json& inputs, std::string& error) {
    std::string content;
    if (!input(inputs, "TCNoticeVC", "content", content, error)) return nullptr;
    auto notice = std::make_shared<TCNoticeVC>();
    notice->textView()->setText(content);
    notice->setNoticeHiddenBlock([](TCNoticeVC&) { recordOf("TCNoticeVC", "noticeHiddenBlock", nlohmann::json::array()); });
    return notice;
}

// ---- The game SDK facade's views.
// The identity form over the window; its callbacks write "sdk" events of the source
// "ZUGameSDKRealNameView" ("success" or "failure", with the reply).
bool showRealNameView(const nlohmann::json&, oskit::View& window, std::string&) {
    std::shared_ptr<ZUGameSDKRealNameView> form = ZUGameSDKRealNameView::create();
    form->setSuccess([](const nlohmann::json& reply) {
        SdkHarness::recordCallback("ZUGameSDKRealNameView", "success", nlohmann::json::array({reply}));
    });
    form->setFailure([](const nlohmann::json& failure) {
        SdkHarness::recordCallback("ZUGameSDKRealNameView", "failure", nlohmann::json::array({failure}));
    });
    form->initWithView(window);
    return true;
}

// The publisher's page for "url" with the facade's "userId"; its commands write their
// own events.
bool showWebView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string url, userId;
    if (!input(inputs, "ZUGameSDKWebView", "url", url, error) ||
        !input(inputs, "ZUGameSDKWebView", "userId", userId, error)) {
        return false;
    }
    auto page = std::make_shared<ZUGameSDKWebView>();
    if (inputs.contains("userId")) page->setUserId(userId);
    page->initWithUrl(url);
    window.addSubview(page);
    return true;
}

// The shared menu ball on the window; {"bbsSwitch": "1"} stores the forum's switch in
// the user defaults first (the ball reads it once, when it is made).
bool showSuspendBall(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string bbsSwitch;
    if (!input(inputs, "SuspendBall", "bbsSwitch", bbsSwitch, error)) return false;
    if (inputs.contains("bbsSwitch")) oskit::UserDefaults::standard().setObject("bbsSwitch", bbsSwitch);
    SuspendBall::createBall()->addToView(window);
    return true;
}

// The agreement alert with the text "text"; its callbacks, should one run, write events.
bool showProtocolAlerView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string text;
    if (!input(inputs, "ProtocolAlerView", "text", text, error)) return false;
    std::shared_ptr<ProtocolAlerView> alert = ProtocolAlerView::create();
    alert->setStrContent(text);
    const auto callback = [](const char* name) {
        return [name] { SdkHarness::recordCallback("ProtocolAlerView", name, nlohmann::json::array()); };
    };
    alert->showAlert(window, callback("cancelAction"), callback("privateAction"), callback("delegateAction"));
    return true;
}

// ---- The cashier's screens.
// The voucher picker for the order amount "money"; a chosen voucher is the event "sdk"
// {"source": "TCCouponsVC", "callback": "coupons", "args": [{"cid", "pay_money", "coupon_money"}]}.
std::shared_ptr<oskit::ViewController> makeCouponsVC(const nlohmann::json& inputs, std::string& error) {
    std::string money;
    if (!input(inputs, "TCCouponsVC", "money", money, error)) return nullptr;
    auto picker = std::make_shared<TCCouponsVC>();
    picker->setMoney(money);
    picker->setCouponsBlock([](const std::shared_ptr<TCCouponsModel>& model) {
        SdkHarness::recordCallback(
            "TCCouponsVC", "coupons",
            nlohmann::json::array(
                {{{"cid", model->cid}, {"pay_money", model->pay_money}, {"coupon_money", model->coupon_money}}}));
    });
    return picker;
}

// ---- The user centre's phone and real-name forms, each in a dimming cover; their
// callbacks are events of the form's name.
bool showSuBangView(const nlohmann::json&, oskit::View& window, std::string&) {
    std::shared_ptr<TCSuBangView> form = TCSuBangView::ViewFromXib();
    form->setBackBlock([](const std::string& masked) { recordOf("TCSuBangView", "backBlock", nlohmann::json::array({masked})); });
    showForm(window, form, true);
    return true;
}

bool showSuJieView(const nlohmann::json&, oskit::View& window, std::string&) {
    std::shared_ptr<TCSuJieView> form = TCSuJieView::ViewFromXib();
    form->setBackBlock([] { recordOf("TCSuJieView", "backBlock", nlohmann::json::array()); });
    showForm(window, form, true);
    return true;
}

bool showSuRzView(const nlohmann::json&, oskit::View& window, std::string&) {
    std::shared_ptr<TCSuRzView> form = TCSuRzView::ViewFromXib();
    form->setIsShowCover(true);
    form->setRzBlock([] { recordOf("TCSuRzView", "rzBlock", nlohmann::json::array()); });
    showForm(window, form, true);
    return true;
}

// ---- The user centre's top-ups and records.
// A top-up screen with the account dictionary {"dataDic": {...}}.
template <class Screen>
MakeController makeTopUp(const char* name) {
    return [name](const nlohmann::json& inputs, std::string& error) -> std::shared_ptr<oskit::ViewController> {
        auto it = inputs.find("dataDic");
        if (it != inputs.end() && !it->is_object()) {
            error = std::string(name) + "'s \"dataDic\" is a JSON object";
            return nullptr;
        }
        auto screen = std::make_shared<Screen>();
        if (it != inputs.end()) screen->setDataDic(*it);
        return screen;
    };
}

std::shared_ptr<oskit::ViewController> makeSuBillVC(const nlohmann::json& inputs, std::string& error) {
    bool ptb = false, stars = false;
    if (!input(inputs, "TCSuBillVC", "isPtb", ptb, error) || !input(inputs, "TCSuBillVC", "isStars", stars, error)) {
        return nullptr;
    }
    auto records = std::make_shared<TCSuBillVC>();
    records->setIsPtb(ptb);
    records->setIsStars(stars);
    return records;
}

// ---- The user centre's screens.
// The sub-account screen with the avatar "iconUrl"; its logout is the event "sdk"
// {"source": "TCSuSubNameVC", "callback": "logoutBlock", "args": []}.
std::shared_ptr<oskit::ViewController> makeSubNameVC(const nlohmann::json& inputs, std::string& error) {
    std::string iconUrl;
    if (!input(inputs, "TCSuSubNameVC", "iconUrl", iconUrl, error)) return nullptr;
    auto screen = std::make_shared<TCSuSubNameVC>();
    screen->setIconUrl(iconUrl);
    screen->setLogoutBlock([] { recordOf("TCSuSubNameVC", "logoutBlock", nlohmann::json::array()); });
    return screen;
}

// A 375 by 667 white view with the comment input bar alone at its bottom, at the
// window's top left. The view is the bar's delegate: each call is the event "sdk"
// {"source": "TCInputView", "callback": "send"|"change"|"endEditing", "args":
// {"length": n}}, n the text's length in UTF-16 units (the text itself is the player's).
class InputViewHost : public oskit::View, public TCInputViewDelegate {
public:
    explicit InputViewHost(const oskit::Rect& frame) : oskit::View(frame) { setBackgroundColor({1, 1, 1, 1}); }
    void inputViewDidClickSendButton(TCInputView& bar) override { report(bar, "send"); }
    void inputViewDidChange(TCInputView& bar) override { report(bar, "change"); }
    void inputViewDidEndEditing(TCInputView& bar) override { report(bar, "endEditing"); }

private:
    static void report(TCInputView& bar, const char* callback) {
        recordOf("TCInputView", callback, {{"length", bar.textView()->text16().size()}});
    }
};

bool showInputView(const nlohmann::json&, oskit::View& window, std::string&) {
    // The bar sits at the foot of the window, whichever way the screen is turned.
    auto host = std::make_shared<InputViewHost>(window.bounds());
    std::shared_ptr<TCInputView> bar = TCInputView::create();
    bar->setDelegate(host);
    host->addSubview(bar);
    const double h = bar->heightThatFits();
    bar->setFrame({0, host->frame().height - h, host->frame().width, h});
    window.addSubview(host);
    return true;
}

// A screen that takes no inputs.
template <class Screen>
std::shared_ptr<oskit::ViewController> makePlain(const nlohmann::json&, std::string&) {
    return std::make_shared<Screen>();
}

// ---- The user centre's vouchers.
// The sub-account claim picker for the voucher "cid" ("0" or none: all vouchers), on a
// dimming cover, loading its list.
bool showCouponSubView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    std::string cid;
    if (!input(inputs, "TCSuCouponSubView", "cid", cid, error)) return false;
    std::shared_ptr<TCSuCouponSubView> picker = TCSuCouponSubView::create();
    picker->setCid(cid);
    showForm(window, picker, true);
    picker->loadData();
    return true;
}

// ---- The strategy tab's pages.
// A comment's thread; the JSON object is the comment's record as the server sends it.
std::shared_ptr<oskit::ViewController> makePingTwoVC(const nlohmann::json& inputs, std::string&) {
    auto thread = std::make_shared<TCPingTwoVC>();
    thread->setHeadModel(TCPingModel::fromJSON(inputs));
    return thread;
}

// The SDK screens the harness shows, by class name.
const std::vector<Screen>& screens() {
    static const std::vector<Screen> table = {
        {"TCUpdateView", showUpdateView, {}},
        // The platform's base screens.
        {"TCSuWebVC", {}, makeSuWebVC},
        // The platform login's pages and forms.
        {"TCPhoneLoginView", showPage<TCPhoneLoginView>("TCPhoneLoginView", "phone", "code"), {}},
        {"TCPwdLoginView", showPage<TCPwdLoginView>("TCPwdLoginView", "name", "password"), {}},
        {"TCRandomLoginView", showPage<TCRandomLoginView>("TCRandomLoginView", "name", "password"), {}},
        {"TCQuickLoginView", showQuickLoginView, {}},
        {"TCLoginRzView", showLoginRzView, {}},
        {"TCSuForgetView", showSuForgetView, {}},
        {"TCLoginWebView", showLoginWebView, {}},
        {"TCNoticeVC", {}, makeNoticeVC},
        // The game SDK facade's views.
        {"ZUGameSDKRealNameView", showRealNameView, {}},
        {"ZUGameSDKWebView", showWebView, {}},
        {"SuspendBall", showSuspendBall, {}},
        {"ProtocolAlerView", showProtocolAlerView, {}},
        // The cashier's screens.
        {"TCCouponsVC", {}, makeCouponsVC},
        // The user centre's phone and real-name forms.
        {"TCSuBangView", showSuBangView, {}},
        {"TCSuJieView", showSuJieView, {}},
        {"TCSuRzView", showSuRzView, {}},
        // The user centre's top-ups and records.
        {"TCSuWalletVC", {}, makeTopUp<TCSuWalletVC>("TCSuWalletVC")},
        {"TCSuPtbVC", {}, makeTopUp<TCSuPtbVC>("TCSuPtbVC")},
        {"TCSuBillVC", {}, makeSuBillVC},
        // The user centre's screens.
        {"TCSuSubNameVC", {}, makeSubNameVC},
        {"TCInputView", showInputView, {}},
        // The user centre's vouchers.
        {"TCSuCouponVC", {}, makePlain<TCSuCouponVC>},
        {"TCSuMyCouponVC", {}, makePlain<TCSuMyCouponVC>},
        {"TCSuCouponSubView", showCouponSubView, {}},
        // The strategy tab's pages.
        {"TCStrategyVC", {}, makePlain<TCStrategyVC>},
        {"TCPingVC", {}, makePlain<TCPingVC>},
        {"TCPingTwoVC", {}, makePingTwoVC},
    };
    return table;
}

// Shows an SDK overlay on the top window (no window of its own); false with the reason
// when the inputs do not fit.
using ShowOverlay = std::function<bool(const nlohmann::json& inputs, std::string& error)>;

// The shared helper button, shown, with a failure callback that writes an event;
// {"timer": true} starts its online-time timer.
bool showHelperButton(const nlohmann::json& inputs, std::string& error) {
    auto timer = inputs.find("timer");
    if (timer != inputs.end() && !timer->is_boolean()) {
        error = "QDLHelperBtn's \"timer\" is true or false";
        return false;
    }
    std::shared_ptr<QDLHelperBtn> button = QDLHelperBtn::shared();
    button->setFailedBlock([](const std::string& message, const std::string& code) {
        SdkHarness::recordCallback("QDLHelperBtn", "failed", nlohmann::json::array({message, code}));
    });
    QDLHelperBtn::show();
    if (timer != inputs.end() && timer->get<bool>()) button->startTimer();
    return true;
}

bool showGameOverView(const nlohmann::json&, std::string& error) {
    std::shared_ptr<oskit::Window> top = QDLWindowManager::topWindow();
    if (!top) {
        error = "TCGameOverView: there is no window to cover";
        return false;
    }
    TCGameOverView::showIn(*top);
    return true;
}

const std::vector<std::pair<std::string, ShowOverlay>>& overlays() {
    static const std::vector<std::pair<std::string, ShowOverlay>> table = {
        {"QDLHelperBtn", showHelperButton},
        {"TCGameOverView", showGameOverView},
    };
    return table;
}

const Screen* findScreen(const std::string& name) {
    for (const Screen& screen : screens()) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}

// The inputs as a JSON object; null with the reason when they are none.
bool parseInputs(const std::string& command, const std::string& json, nlohmann::json& inputs, std::string& error) {
    inputs = json.empty() ? nlohmann::json::object() : oskit::parseJson(json);
    if (inputs.is_object()) return true;
    error = command + ": the inputs are no JSON object";
    return false;
}

bool sixTexts(const std::string& command, const char* what, const std::string& json, const char* const (&keys)[6],
              std::optional<std::string> (&values)[6], std::string& error) {
    const nlohmann::json inputs = oskit::parseJson(json);
    if (!inputs.is_object()) {
        error = command + ": " + what + " is no JSON object";
        return false;
    }
    for (size_t i = 0; i < 6; ++i) {
        auto it = inputs.find(keys[i]);
        if (it == inputs.end() || it->is_null()) continue;
        if (!it->is_string()) {
            error = command + ": \"" + keys[i] + "\" is a text";
            return false;
        }
        values[i] = it->get<std::string>();
    }
    return true;
}

}  // namespace

void SdkHarness::init() { TCmsSDK::didFinishLaunching(); }

bool SdkHarness::set(const std::string& key, const std::string& value, std::string& error) {
    if (ShareVale::sharedInstance().setByName(key, value)) return true;
    error = "sdk set " + key + ": no such property of the settings store, or the value does not fit it";
    return false;
}

bool SdkHarness::show(const std::string& name, const std::string& json, std::string& error) {
    nlohmann::json inputs;
    if (!parseInputs("sdk show " + name, json, inputs, error)) return false;
    for (const auto& [overlay, showOverlay] : overlays()) {
        if (overlay == name) return showOverlay(inputs, error);
    }
    const Screen* screen = findScreen(name);
    if (screen == nullptr) {
        error = "sdk show: no SDK screen named " + name;
        return false;
    }
    const oskit::Screen& main = oskit::Screen::main();
    std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, main.width(), main.height()});
    if (screen->showView) {
        if (!screen->showView(inputs, *window, error)) return false;
    } else {
        std::shared_ptr<oskit::ViewController> controller = screen->makeController(inputs, error);
        if (!controller) return false;
        auto host = std::make_shared<ScreenHost>();
        window->setRootViewController(host);
        host->presentViewController(std::make_shared<TCNavigationController>(controller), false);
    }
    window->makeKeyAndVisible();
    m_vWindows.push_back(window);
    return true;
}

bool SdkHarness::role(const std::string& json, std::string& error) {
    std::optional<std::string> values[6];
    static const char* const keys[6] = {"roleId", "roleName", "roleLevel", "zoneId", "zoneName", "attach"};
    if (!sixTexts("sdk role", "the role", json, keys, values, error)) return false;
    TCmsSDK::SetUserInfoDataWithRoleId(values[0], values[1], values[2], values[3], values[4], values[5],
                                       [](int64_t result) {
                                           recordCallback("TCmsSDK", "role", nlohmann::json::array({result}));
                                       });
    return true;
}

void SdkHarness::logout() { TCmsSDK::LoginOut(); }

void SdkHarness::login() {
    TCmsSDK::loadLoginViewResultSuccess(
        [](const std::string& loginTime, const std::string& userName, const std::string& sign,
           const std::string& rzStatus) {
            recordCallback("TCmsSDK", "success",
                           {{"loginTime", loginTime}, {"userName", userName}, {"sign", sign}, {"rzStatus", rzStatus}});
        },
        [](int64_t code, const std::string& message) {
            recordCallback("TCmsSDK", "failed", nlohmann::json::array({code, message}));
        });
}

bool SdkHarness::pay(const std::string& json, std::string& error) {
    std::optional<std::string> values[6];
    static const char* const keys[6] = {"roleid", "money", "serverid", "productName", "productDesc", "attach"};
    if (!sixTexts("sdk pay", "the order", json, keys, values, error)) return false;
    TCmsSDK::loadToPayVCWithroleid(
        values[0], values[1], values[2], values[3], values[4], values[5],
        [](const std::string& message, const std::string& money) {
            recordCallback("TCmsSDK", "success", nlohmann::json::array({message, money}));
        },
        [](const std::string& message, int64_t code, const std::string& money) {
            recordCallback("TCmsSDK", "failed", nlohmann::json::array({message, code, money}));
        });
    return true;
}

bool SdkHarness::activity(const std::string& json, std::string& error) {
    const nlohmann::json inputs = oskit::parseJson(json);
    if (!inputs.is_object()) {
        error = "sdk activity: the inputs are no JSON object";
        return false;
    }
    std::string entryId, entryType, showScreen;
    if (!input(inputs, "sdk activity", "entryId", entryId, error) ||
        !input(inputs, "sdk activity", "entryType", entryType, error) ||
        !input(inputs, "sdk activity", "showScreen", showScreen, error)) {
        return false;
    }
    ZUGameSDK* facade = ZUGameSDK::shareInstance();
    if (facade == nullptr) {
        if (!m_pFacade) m_pFacade = std::make_shared<ZUGameSDK>();
        facade = m_pFacade.get();
    }
    facade->openActPageWithController(nullptr, entryId, entryType, showScreen, nullptr);
    return true;
}

void SdkHarness::idle(std::function<void()> done) {
    // Replies come from loopback servers; the bound only keeps a silent one from holding
    // the run for good.
    SDKHttp::shared().whenIdle(
        [this, done = std::move(done)](bool settled) mutable {
            if (!settled) {
                std::fprintf(stderr, "tarkoBT: sdk idle: the SDK's requests did not end within 30 seconds\n");
                done();
                return;
            }
            // The pages of the screens load as the requests do, and what a page owes or
            // its end sets off may send more (a page's command may send a request).
            if (oskit::WebView::answersOwed() || oskit::WebView::loadsInFlight()) {
                oskit::WebView::whenIdle([this, done = std::move(done)]() mutable { idle(std::move(done)); });
                return;
            }
            done();
        },
        std::chrono::seconds(30));
}

std::string SdkHarness::alipayURL(const std::string& status, const std::string& memo) {
    const std::string scheme = "TevCmsAliPayScheme" + ShareVale::sharedInstance().gameID().value_or("");
    return oskit::AlipayClient::resultURL(scheme, status, memo);
}

void SdkHarness::orientation() {
    recordCallback("TCmsSDK", "orientation",
                   nlohmann::json::array({TCmsSDK::supportedInterfaceOrientationsForWindow()}));
}

bool SdkHarness::push(const std::string& name, const std::string& json, std::string& error) {
    nlohmann::json inputs;
    if (!parseInputs("sdk push " + name, json, inputs, error)) return false;
    const Screen* screen = findScreen(name);
    if (screen == nullptr || !screen->makeController) {
        error = "sdk push: no SDK screen named " + name + " that is a view controller";
        return false;
    }
    oskit::NavigationController* nav = nullptr;
    if (!m_vWindows.empty()) {
        if (const std::shared_ptr<oskit::ViewController>& root = m_vWindows.back()->rootViewController()) {
            nav = dynamic_cast<oskit::NavigationController*>(root->presentedViewController().get());
        }
    }
    if (nav == nullptr) {
        error = "sdk push: no SDK screen with a navigation on screen";
        return false;
    }
    std::shared_ptr<oskit::ViewController> controller = screen->makeController(inputs, error);
    if (!controller) return false;
    nav->pushViewController(controller, true);
    return true;
}

void SdkHarness::toast(const std::string& text) { QDLMessage::showMessage(text); }

nlohmann::json SdkHarness::redacted(const nlohmann::json& args) { return SDKEvent::redacted(args); }

void SdkHarness::recordCallback(const std::string& source, const std::string& callback, const nlohmann::json& args) {
    SDKEvent::record(source, callback, args);
}
