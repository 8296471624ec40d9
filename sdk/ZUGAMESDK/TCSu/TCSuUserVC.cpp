// The user centre's account tab; see TCSuUserVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/util/WhileAlive.h"
#include "oskit/AlertController.h"
#include "oskit/Application.h"
#include "oskit/GestureRecognizer.h"
#include "oskit/NavigationController.h"
#include "oskit/Pasteboard.h"
#include "oskit/RunLoop.h"
#include "oskit/TabBarController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuPtbVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Builds the account page as a scrolling column of cards and fills it from one server reply.
// viewDidLoad creates the controls with start values and calls loadData; the reply's "c" object is
// kept in m_kDic, from which setUpUI fills the labels and later actions read again. Some taps push
// a page on the navigation, others show a panel on a shared dimmed cover. The panels report
// success through blocks that change the phone and real-name rows at once, without a new request.
// Each appearance after the first asks the server again.
const char* const kGrey = "#999999";
const oskit::Color kDarkGrey{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
const oskit::Color kText{0.2, 0.2, 0.2, 1};

// The object under key, empty when absent or of another type.
nlohmann::json objectAt(const nlohmann::json& v, const char* key) {
    nlohmann::json o = JSONValue::at(v, key);
    // Handing back an object in either case lets callers look up keys in "uinfo" or "coupon"
    // before the first reply, or when the server sends null there.
    return o.is_object() ? o : nlohmann::json::object();
}

// A text that is an address: anything else is none.
std::string urlAt(const nlohmann::json& v, const char* key) {
    const nlohmann::json u = JSONValue::at(v, key);
    // setUpUI takes the empty text as "no picture" and hides the badge, so a null or a number must
    // not become a text here.
    return u.is_string() ? u.get<std::string>() : "";
}

// A number, or a text that reads as one; 0 for anything else.
double doubleAt(const nlohmann::json& v, const char* key) {
    const nlohmann::json n = JSONValue::at(v, key);
    if (n.is_number()) return n.get<double>();
    // strtod gives 0 when the text does not begin with a number: "12.5" reads as 12.5 and "abc" as
    // 0.
    if (n.is_string()) return std::strtod(n.get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

// The label comes without a text and without a parent; the caller sets both.
std::shared_ptr<oskit::Label> label(const oskit::Rect& frame, double size, bool bold, const oskit::Color& color,
                                    const char* id) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setFont({size, bold});
    l->setTextColor(color);
    l->setAccessibilityIdentifier(id);
    return l;
}

}  // namespace

// Makes a button in the page's common look; the caller adds it to a view. The action gets the
// screen as its first argument, so that callers can pass lambdas that capture no this, and the
// weak hold on the screen is handled in this one place.
std::shared_ptr<oskit::Button> TCSuUserVC::button(const oskit::Rect& frame, const std::string& title,
                                                  std::function<void(TCSuUserVC&, oskit::Button&)> action) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
    b->setTitleFont({14, false}, oskit::ControlState::Normal);
    // The button belongs to this screen: its action must not keep the screen.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The handler keeps its own copy of action, which has to outlive this call.
    b->addTouchUpInsideAction(
        omsa::whileAlive(weak, [self = this, action](oskit::Button& sender) { action(*self, sender); }));
    return b;
}

// A tappable region without a title: callers lay labels on it as subviews. Its identifier is the
// name of the method it starts.
std::shared_ptr<oskit::Button> TCSuUserVC::area(const oskit::Rect& frame, const char* id,
                                                std::function<void(TCSuUserVC&, oskit::Button&)> action) {
    std::shared_ptr<oskit::Button> b = button(frame, "", std::move(action));
    b->setAccessibilityIdentifier(id);
    return b;
}

// Adds the card to m_pScrollView itself, so the scroll view has to exist before the first build
// method runs.
std::shared_ptr<oskit::View> TCSuUserVC::card(const oskit::Rect& frame) {
    auto v = std::make_shared<oskit::View>(frame);
    v->setBackgroundColor({1, 1, 1, 1});
    v->setCornerRadius(10);
    m_pScrollView->addSubview(v);
    return v;
}

// The order matters: the scroll view first, then the cards that add themselves to it, then the
// shadows and start values, which need the cards and their labels, and loadData last.
void TCSuUserVC::viewDidLoad() {
    const std::shared_ptr<oskit::View>& v = view();
    v->setBackgroundColor(UIColorXTExtention::colorWithHexString("#F9F9F9"));
    const oskit::Rect bounds = v->bounds();
    const double width = bounds.width;
    // The offsets below count from here. The 44 of a navigation bar is taken off because
    // viewWillAppear hides the bar on this page.
    const double top = TCSuLayout::navigationBarBottom() - 44;  // under the status bar
    m_pScrollView = std::make_shared<oskit::ScrollView>(bounds);
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    v->addSubview(m_pScrollView);
    m_pOnePic = std::make_shared<oskit::ImageView>(
        UIImageTCColor::imageWithColor(UIColorXTExtention::colorWithHexString("#6036E7")));
    // The coloured band is added before the cards, so it lies behind them. It ends at top + 120,
    // in the middle of the user card, which runs from top + 45 to top + 155.
    m_pOnePic->setFrame({0, 0, width, top + 120});
    m_pScrollView->addSubview(m_pOnePic);

    std::shared_ptr<oskit::Button> back = button({10, top + 10, 60, 25}, "返回",
                                                 [](TCSuUserVC& self, oskit::Button&) { self.goBack(); });
    back->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    back->setAccessibilityIdentifier("goBack");
    m_pScrollView->addSubview(back);
    std::shared_ptr<oskit::Button> topUp = button({width - 70, top + 10, 60, 25}, "充值",
                                                  [](TCSuUserVC& self, oskit::Button&) { self.showPtbTopUp(); });
    topUp->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    topUp->setAccessibilityIdentifier("showPtbTopUp");
    m_pScrollView->addSubview(topUp);

    // These offsets follow from the cards' heights. The user card starts at 45 and is 110 high, so
    // it ends at 155 and the next starts at 165; the last card ends at 519 + 132 = 651, the logout
    // button runs from 663 to 707 and the content ends at 727. When a card changes its height,
    // everything after it has to move, the content size included.
    buildUserView(width, top + 45);
    buildCouponView(width, top + 165);
    buildBtnsView(width, top + 285);
    buildInfoView(width, top + 375);
    buildSetView(width, top + 519);
    // The cards stand off the page on their shadows.
    UIViewExtension::setShadowWithCornerRadius(*m_pUserView, 10, 3, {0, 2});
    for (const auto& v : {m_pCouponView, m_pBtnsView, m_pInfoView, m_pSetView}) UIViewExtension::setShadowWithRadius(*v, 10);
    std::shared_ptr<oskit::Button> logout = button({15, top + 663, width - 30, 44}, "退出登录",
                                                   [](TCSuUserVC& self, oskit::Button&) { self.doLogout(); });
    logout->setBackgroundColor({1, 1, 1, 1});
    logout->setCornerRadius(10);
    logout->setAccessibilityIdentifier("doLogout");
    m_pScrollView->addSubview(logout);
    m_pScrollView->setContentSize({width, top + 727});

    m_pVersionL->setText(VURizVersion);
    // The store keeps the negative (not logging in automatically) while the switch is selected
    // when on, hence the inversion here and in doAutoLoginBtnClick.
    m_pAutoLoginBtn->setSelected(!ShareVale::sharedInstance().isNotAutoLogin());
    // Until a reply arrives the page counts as having no bound phone and no real name. This also
    // puts kNoPhone into the phone label, which showForgetView tests.
    setIsBang(false);
    setIsRz(false);
    loadData();
}

void TCSuUserVC::buildUserView(double width, double top) {
    m_pUserView = card({15, top, width - 30, 110});
    m_pIconView = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_noPic.png"));
    m_pIconView->setFrame({15, 15, 60, 60});
    // Half of the side of 60, which makes the avatar round.
    m_pIconView->setCornerRadius(30);
    m_pIconView->setClipsToBounds(true);
    m_pIconView->setAccessibilityIdentifier("iconView");
    m_pUserView->addSubview(m_pIconView);
    m_pNickL = label({85, 15, 120, 22}, 16, true, kText, "nickL");
    m_pUserView->addSubview(m_pNickL);
    m_pVipPic = std::make_shared<oskit::ImageView>(nullptr);
    m_pVipPic->setFrame({210, 18, 50, 16});
    m_pVipPic->setAccessibilityIdentifier("vipPic");
    m_pVipPic->setHidden(true);
    m_pUserView->addSubview(m_pVipPic);
    m_pPayPic = std::make_shared<oskit::ImageView>(nullptr);
    // A starting place only: setUpUI moves the badge once it knows whether there is a vip picture
    // beside it.
    m_pPayPic->setFrame({210 + m_dPayPicLeft, 18, 50, 16});
    m_pPayPic->setAccessibilityIdentifier("payPic");
    m_pPayPic->setHidden(true);
    // The handler captures nothing and finds the screen from the tapped view, climbing the
    // superviews until one belongs to a TCSuUserVC. If none does, the loop ends at null and the
    // tap has no effect.
    TCPingFill::makeTappable(m_pPayPic, [](oskit::View& sender) {
        for (oskit::View* v = &sender; v != nullptr; v = v->superview()) {
            if (auto* self = dynamic_cast<TCSuUserVC*>(v->viewController())) {
                self->goToWebVc();
                return;
            }
        }
    });
    m_pUserView->addSubview(m_pPayPic);
    m_pNameL = label({85, 43, 150, 18}, 13, false, kDarkGrey, "nameL");
    m_pUserView->addSubview(m_pNameL);
    std::shared_ptr<oskit::Button> copy =
        button({240, 41, 50, 22}, "复制", [](TCSuUserVC& self, oskit::Button&) { self.doCopy(); });
    copy->setTitleFont({12, false}, oskit::ControlState::Normal);
    copy->setAccessibilityIdentifier("doCopy");
    m_pUserView->addSubview(copy);
    m_pXiaohaoNickL = label({85, 68, width - 200, 18}, 13, false, kDarkGrey, "xiaohao_nickL");
    m_pUserView->addSubview(m_pXiaohaoNickL);
    std::shared_ptr<oskit::Button> subs =
        button({width - 110, 66, 70, 22}, "小号管理", [](TCSuUserVC& self, oskit::Button&) { self.goToSubNameVC(); });
    subs->setTitleFont({12, false}, oskit::ControlState::Normal);
    subs->setAccessibilityIdentifier("goToSubNameVC");
    m_pUserView->addSubview(subs);
}

void TCSuUserVC::buildCouponView(double width, double top) {
    m_pCouponView = card({15, top, width - 30, 110});
    // Four equal columns: on a page 390 wide each is (390 - 30) / 4 = 90, and they start at 0, 90,
    // 180 and 270.
    const double column = (width - 30) / 4;
    // Each balance column opens its records; the wallet's opens its top-up.
    using Action = void (TCSuUserVC::*)();
    // Each row ties a label member to its title and to the method its column calls. The member's
    // address is kept so that the loop can store the new label where setUpUI later looks for it.
    const struct {
        std::shared_ptr<oskit::Label>* value;
        const char* id;
        const char* title;
        const char* action;
        Action fn;
    } balances[] = {{&m_pPtbL, "ptbL", "平台币", "goToPtbVc", &TCSuUserVC::goToPtbVc},
                    {&m_pDjqL, "djqL", "代金券", "goToBillVc", &TCSuUserVC::goToBillVc},
                    {&m_pXinL, "xinL", "星币", "goToStarsVc", &TCSuUserVC::goToStarsVc},
                    {&m_pWalletL, "walletL", "钱包", "doShowWalletVC", &TCSuUserVC::doShowWalletVC}};
    for (size_t i = 0; i < 4; ++i) {
        const auto& balance = balances[i];
        const double x = column * double(i);
        // fn is copied out of the row, because the table is gone when this method returns and the
        // tap comes later.
        std::shared_ptr<oskit::Button> tapArea =
            area({x, 0, column, 60}, balance.action, [fn = balance.fn](TCSuUserVC& self, oskit::Button&) { (self.*fn)(); });
        m_pCouponView->addSubview(tapArea);
        *balance.value = label({0, 12, column, 22}, 16, true, kText, balance.id);
        (*balance.value)->setTextAlignment(oskit::TextAlignment::Center);
        tapArea->addSubview(*balance.value);
        auto title = label({0, 36, column, 16}, 12, false, UIColorXTExtention::colorWithHexString(kGrey), "");
        title->setText(balance.title);
        title->setTextAlignment(oskit::TextAlignment::Center);
        tapArea->addSubview(title);
    }
    // The voucher summary opens the vouchers to claim.
    std::shared_ptr<oskit::Button> vouchers = area({0, 60, width - 30, 50}, "goToCouponVc",
                                                   [](TCSuUserVC& self, oskit::Button&) { self.goToCouponVc(); });
    m_pCouponView->addSubview(vouchers);
    auto title = label({15, 10, 100, 24}, 14, false, kText, "");
    title->setText("我的抵扣券");
    vouchers->addSubview(title);
    m_pCouponMoneyL =
        label({120, 10, 100, 24}, 18, true, UIColorXTExtention::colorWithHexString("#FF5A3C"), "couponMoneyL");
    vouchers->addSubview(m_pCouponMoneyL);
    m_pCouponNumL = label({width - 150, 10, 100, 24}, 13, false, kDarkGrey, "couponNumL");
    m_pCouponNumL->setTextAlignment(oskit::TextAlignment::Right);
    vouchers->addSubview(m_pCouponNumL);
}

// The four buttons share one handler, goToOtherVC, which tells them apart by tag. The tags run
// from 10 to 13 in the order of titles, so reordering the titles means changing the cases there as
// well.
void TCSuUserVC::buildBtnsView(double width, double top) {
    m_pBtnsView = card({15, top, width - 30, 80});
    const double w = (width - 30) / 4;
    const char* titles[] = {"游戏盒子", "消息", "客服", "预约"};
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<oskit::Button> b =
            button({w * double(i), 0, w, 80}, titles[i],
                   [](TCSuUserVC& self, oskit::Button& sender) { self.goToOtherVC(sender); });
        b->setTag(10 + i);
        m_pBtnsView->addSubview(b);
    }
    // The unread badge sits over the second column, "消息": it starts 30 before that column's right
    // edge and is 24 wide, which leaves 6. It stays hidden until setUpUI finds an unread count
    // above 0.
    m_pMsgNumL = label({2 * w - 30, 10, 24, 16}, 11, false, {1, 1, 1, 1}, "msgNumL");
    m_pMsgNumL->setBackgroundColor(UIColorXTExtention::colorWithHexString("#FF4D4F"));
    m_pMsgNumL->setTextAlignment(oskit::TextAlignment::Center);
    m_pMsgNumL->setCornerRadius(8);
    m_pMsgNumL->setHidden(true);
    m_pBtnsView->addSubview(m_pMsgNumL);
}

// Three rows of 44 make up the card's 132. The phone title and the two states at the right are
// members, because setIsBang and setIsRz rewrite them; the other titles are fixed.
void TCSuUserVC::buildInfoView(double width, double top) {
    m_pInfoView = card({15, top, width - 30, 132});
    const double w = width - 30;
    std::shared_ptr<oskit::Button> phone =
        area({0, 0, w, 44}, "showBangView", [](TCSuUserVC& self, oskit::Button&) { self.showBangView(); });
    m_pInfoView->addSubview(phone);
    m_pMobileTitleL = label({15, 0, 150, 44}, 14, false, kText, "mobileTitleL");
    phone->addSubview(m_pMobileTitleL);
    m_pMobileL = label({w - 175, 0, 160, 44}, 14, false, kText, "mobileL");
    m_pMobileL->setTextAlignment(oskit::TextAlignment::Right);
    phone->addSubview(m_pMobileL);
    // The password and real-name rows read as the phone row does: the title at the left,
    // the real-name state at the right.
    const auto rowTitle = [](const char* text) {
        auto l = label({15, 0, 150, 44}, 14, false, kText, "");
        l->setText(text);
        return l;
    };
    std::shared_ptr<oskit::Button> forget =
        area({0, 44, w, 44}, "showForgetView", [](TCSuUserVC& self, oskit::Button&) { self.showForgetView(); });
    forget->addSubview(rowTitle("修改密码"));
    m_pInfoView->addSubview(forget);
    std::shared_ptr<oskit::Button> rz =
        area({0, 88, w, 44}, "goToRz", [](TCSuUserVC& self, oskit::Button&) { self.goToRz(); });
    rz->addSubview(rowTitle("实名认证"));
    m_pInfoView->addSubview(rz);
    m_pRzL = label({w - 115, 88, 100, 44}, 14, false, kText, "rzL");
    m_pRzL->setTextAlignment(oskit::TextAlignment::Right);
    m_pInfoView->addSubview(m_pRzL);
}

// Three rows of 44 again: two switches and the version, whose text viewDidLoad sets after the
// cards are built.
void TCSuUserVC::buildSetView(double width, double top) {
    m_pSetView = card({15, top, width - 30, 132});
    const double w = width - 30;
    const struct {
        const char* title;
        double y;
    } rows[] = {{"自动登录", 0}, {"悬浮窗", 44}, {"版本", 88}};
    for (const auto& row : rows) {
        auto l = label({15, row.y, 150, 44}, 14, false, kText, "");
        l->setText(row.title);
        m_pSetView->addSubview(l);
    }
    // Switches: selected is on.
    auto makeSwitch = [&](double y, const char* id, void (TCSuUserVC::*fn)(oskit::Button&)) {
        // Places a switch of 51 by 30 in a row of 44: y + 7 centres it, as (44 - 30) / 2 = 7, and
        // w - 66 leaves 15 at the right. The picture goes with the selected state, so setSelected
        // is all it takes to flip the switch.
        std::shared_ptr<oskit::Button> b =
            button({w - 66, y + 7, 51, 30}, "", [fn](TCSuUserVC& self, oskit::Button& sender) { (self.*fn)(sender); });
        b->setImage(UIImageTCColor::sdkImageNamed("tc_su_switch0.png"), oskit::ControlState::Normal);
        b->setImage(UIImageTCColor::sdkImageNamed("tc_su_switch1.png"), oskit::ControlState::Selected);
        b->setAccessibilityIdentifier(id);
        m_pSetView->addSubview(b);
        return b;
    };
    m_pAutoLoginBtn = makeSwitch(0, "autoLoginBtn", &TCSuUserVC::doAutoLoginBtnClick);
    // The helper button shows unless switched off here.
    m_pSuspendStatusBtn = makeSwitch(44, "suspendStatusBtn", &TCSuUserVC::doShowOrHideSuspenBtn);
    m_pSuspendStatusBtn->setSelected(true);
    m_pVersionL = label({w - 115, 88, 100, 44}, 14, false, kDarkGrey, "versionL");
    m_pVersionL->setTextAlignment(oskit::TextAlignment::Right);
    m_pSetView->addSubview(m_pVersionL);
}

void TCSuUserVC::viewWillAppear(bool animated) {
    if (oskit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // The scroll view ends where the tab bar begins (the bar lies over the bottom of this
    // view, which starts at the top of the tab bar controller's), so that its end, the
    // logout button, scrolls into sight above the bar.
    oskit::Rect frame = view()->bounds();
    // Without a tab bar controller, or with its bar hidden, the scroll view takes the whole view.
    if (oskit::TabBarController* tabs = tabBarController(); tabs != nullptr && !tabs->tabBar()->isHidden()) {
        const double above = tabs->view()->bounds().height - oskit::TabBarController::kBarHeight;
        // Takes the smaller height, so that a view already ending above the bar is not stretched
        // under it; the 0 keeps the height from turning negative when the tab view is lower than
        // its bar.
        frame.height = std::max(0.0, std::min(frame.height, above));
    }
    m_pScrollView->setFrame(frame);
    // The set-up asked already: only later appearances ask again.
    if (!m_bFirst) {
        // Set at the first appearance and left so: from then on the flag says that the first
        // appearance is over.
        m_bFirst = true;
        return;
    }
    // Picks up what may have changed while another page was on top, such as a balance after a
    // top-up.
    loadData();
}

// The bar is shared with the pages pushed from here, which would come up without it if it stayed
// hidden.
void TCSuUserVC::viewWillDisappear(bool animated) {
    if (oskit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// Asks for the page's data as the current player and sub-account; values missing from the store go
// out as "". A refused or failed request leaves m_kDic and the labels alone, so the page keeps
// showing what it had.
void TCSuUserVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    // xiaohao_id is passed on as the JSON value the store holds, with only null turned into "";
    // the other values are texts.
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"appid", store.appID().value_or("")},
                                 {"gid", store.gameID().value_or("")},
                                 {"xiaohao_id", store.xiaohao_id().is_null() ? nlohmann::json("") : store.xiaohao_id()},
                                 {"cpsId", store.chanelid().value_or("")}};
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        SuUserHomeURL, keys,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (TCSuRequest::refused(reply, self->view().get())) return;
                             // Has to come before setUpUI, which takes no argument and reads the
                             // reply from m_kDic. A reply without an object under "c" leaves an
                             // empty one here, which clears the balances.
                             self->m_kDic = objectAt(reply, "c");
                             self->setUpUI();
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) {
            // The error text handed to this callback is not used; the player sees one fixed
            // message.
            QDLMessage::showMessage(std::string("服务器错误"), self->view().get());
        }));
}

// Runs after each accepted reply, not just once, so each setting has to work both ways: a badge
// shown for the last reply is hidden again if the new one brings no picture.
void TCSuUserVC::setUpUI() {
    const nlohmann::json u = objectAt(m_kDic, "uinfo");
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pIconView, urlAt(u, "avatar"), "tc_noPic.png");
    const std::string vip = urlAt(u, "vippic");
    m_pVipPic->setHidden(vip.empty());
    // The distance of the pay badge from the left edge of the vip badge, which stands at 210 and
    // is 50 wide. With a vip picture the pay badge goes to 270, 10 after it; without one it moves
    // up to 215.
    m_dPayPicLeft = vip.empty() ? 5 : 60;
    if (!vip.empty()) UIImageViewTCExtension::setGameIconWithUrlStr(m_pVipPic, vip, "");
    const std::string pay = urlAt(u, "paypic");
    oskit::Rect payFrame = m_pPayPic->frame();
    payFrame.x = m_pVipPic->frame().x + m_dPayPicLeft;
    m_pPayPic->setFrame(payFrame);
    // No badge to show: nothing to tap either.
    m_pPayPic->setHidden(pay.empty());
    if (!pay.empty()) UIImageViewTCExtension::setGameIconWithUrlStr(m_pPayPic, pay, "");
    m_pXiaohaoNickL->setText("小号名：" + ShareVale::sharedInstance().xiaohao_nickName().value_or(""));
    const std::string nick = JSONValue::textAt(u, "nicename");
    m_pNickL->setText(nick.empty() ? "昵称" : nick);
    m_pNameL->setText("账号：" + JSONValue::textAt(u, "user_login"));
    m_pPtbL->setText(JSONValue::textAt(u, "money"));
    m_pDjqL->setText(JSONValue::textAt(u, "djq"));
    m_pXinL->setText(JSONValue::textAt(u, "starcoin"));
    // snprintf cuts off what does not fit. A wallet of 12.5 shows as "12.50" and a missing one as
    // "0.00".
    char wallet[64];
    std::snprintf(wallet, sizeof wallet, "%.2f", doubleAt(u, "wallet"));
    m_pWalletL->setText(wallet);
    // setIsBang takes the phone number from m_kDic, so it relies on the new reply being stored
    // already.
    setIsBang(JSONValue::boolValue(JSONValue::at(u, "ismobile")));
    setIsRz(JSONValue::boolValue(JSONValue::at(u, "id_card")));
    const nlohmann::json coupon = objectAt(m_kDic, "coupon");
    m_pCouponMoneyL->setText("￥" + JSONValue::textAt(coupon, "money"));
    // The runs are made from the label's finished text, so they have to be set after it.
    m_pCouponMoneyL->setTextRuns(URLEncode::getPriceAttribute(m_pCouponMoneyL->text(), {14, false}));
    m_pCouponNumL->setText("共" + JSONValue::textAt(coupon, "count") + "张");
    // Without unread messages the badge is only hidden; its old text stays until the next count
    // above 0.
    const bool unread = JSONValue::intValue(JSONValue::at(u, "weidu")) > 0;
    m_pMsgNumL->setHidden(!unread);
    if (unread) m_pMsgNumL->setText(JSONValue::textAt(u, "weidu"));
}

// Switches the phone row between changing and binding a number, and with it the panel that
// showBangView opens. It leaves m_kDic as the server sent it.
void TCSuUserVC::setIsBang(bool bound) {
    m_bBang = bound;
    if (bound) {
        m_pMobileTitleL->setText("更换手机号");
        // Right after a binding this is still the value from the last reply; the binding panel's
        // block then writes the new number over it.
        m_pMobileL->setText(JSONValue::textAt(objectAt(m_kDic, "uinfo"), "mobile"));
        m_pMobileL->setTextColor(kDarkGrey);
    } else {
        m_pMobileTitleL->setText("手机绑定");
        // This text is also a marker: showForgetView compares the label with kNoPhone, so another
        // placeholder here would let the password panel open without a bound phone.
        m_pMobileL->setText(kNoPhone);
        m_pMobileL->setTextColor(UIColorXTExtention::colorWithHexString(kGrey));
    }
}

// Once done is true, goToRz no longer opens its panel. The state comes from the server's reply or,
// right after a successful check, from the panel's own block.
void TCSuUserVC::setIsRz(bool done) {
    m_bRz = done;
    m_pRzL->setText(done ? "已认证" : "未认证");
    m_pRzL->setTextColor(done ? kDarkGrey : UIColorXTExtention::colorWithHexString(kGrey));
}

void TCSuUserVC::doLogout() {
    // A copy: the callback takes the user centre, and this screen, down.
    if (std::function<void()> fn = m_fnLogout) fn();
}

// Calls a local copy for the same reason as doLogout; with no block set, nothing happens.
void TCSuUserVC::goBack() {
    if (std::function<void()> fn = m_fnBack) fn();
}

// Copies two lines, the account name behind its prefix and the sub-account's nickname. The name is
// read from m_kDic and not from m_pNameL, whose text already has the prefix.
void TCSuUserVC::doCopy() {
    const std::string name = JSONValue::textAt(objectAt(m_kDic, "uinfo"), "user_login");
    const std::string sub = ShareVale::sharedInstance().xiaohao_nickName().value_or("");
    oskit::Pasteboard::general().setPrivateString("账号：" + name + "\n" + sub);
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    // The text is on the pasteboard by now; without a main run loop only the toast is left out.
    if (!loop) return;
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The toast waits 100 ms after the copying and holds the screen weakly, so a pending timer
    // does not keep a closed page alive.
    loop->addTimer(std::chrono::milliseconds(100), false, omsa::whileAlive(weak, [self = this](oskit::Timer&) {
                       QDLMessage::showMessage(std::string("账号复制成功"), self->view().get());
                   }));
}

// Flips the switch first and then stores the opposite of its new state: switched on, the stored
// flag becomes false.
void TCSuUserVC::doAutoLoginBtnClick(oskit::Button& sender) {
    sender.setSelected(!sender.isSelected());
    ShareVale::sharedInstance().setIsNotAutoLogin(!sender.isSelected());
}

// Switching on takes effect at once, switching off only after the player confirms. Until then, and
// after a cancel, the switch stays selected and the stored flag stays as it was.
void TCSuUserVC::doShowOrHideSuspenBtn(oskit::Button& sender) {
    if (!sender.isSelected()) {
        // Switched on again: the helper button comes back when the centre closes.
        sender.setSelected(true);
        ShareVale::sharedInstance().setIsHideSuspend(false);
        return;
    }
    std::shared_ptr<oskit::AlertController> alert =
        oskit::AlertController::create("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    // Tied to the button and not to the screen, since the button is what the action touches; the
    // alert does not keep it alive.
    alert->addAction({"确定", oskit::AlertAction::Style::Default,
                      omsa::whileAlive(sender.weak_from_this(), [button = &sender](const oskit::AlertAction&) {
                          button->setSelected(false);
                          ShareVale::sharedInstance().setIsHideSuspend(true);
                      })});
    alert->addAction({"取消", oskit::AlertAction::Style::Cancel, {}});
    presentViewController(alert, true);
}

// Handles the four buttons made in buildBtnsView. Tag 10 goes through openURL and needs no
// navigation, but does nothing when the store has no address; the others push a page and do
// nothing without a navigation.
void TCSuUserVC::goToOtherVC(const oskit::Button& sender) {
    oskit::NavigationController* nav = navigationController();
    switch (sender.tag()) {
        case 10:
            if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) {
                oskit::Application::shared().openURL(*box);
            }
            return;
        case 11: {
            if (nav == nullptr) return;
            auto messages = std::make_shared<TCUserMsgVC>();
            std::weak_ptr<oskit::ViewController> weak = weak_from_this();
            // Each call from the message page takes one off the unread badge of this page.
            messages->setRefreshBlock(omsa::whileAlive(weak, [self = this] { self->countUnreadDown(); }));
            nav->pushViewController(messages, true);
            return;
        }
        case 12: {
            if (nav == nullptr) return;
            auto chat = std::make_shared<TCSuWebVC>();
            chat->setName(kChatPageName);
            chat->setUrl(chatPageURL());
            chat->setIsShowSuperVc(true);
            nav->pushViewController(chat, true);
            return;
        }
        // Reached by the fourth button, "预约", whose tag is 13.
        default:
            if (nav != nullptr) nav->pushViewController(std::make_shared<TCSuOrderVC>(), true);
    }
}

// Adds three query parameters to the settings' page address. The two values from the settings are
// escaped, so that a "&" or "=" in them does not start another parameter. The page address goes in
// as it is and must not have a query of its own, because the "?" is added here.
std::string TCSuUserVC::chatPageURL() {
    const SDKSettings& settings = SDKSettings::shared();
    return settings.chatPage() + "?sysNum=" + URLEncode::percentEscaped(settings.chatSysNum(), "-._~") +
           "&sourceId=" + URLEncode::percentEscaped(settings.chatSourceId(), "-._~") + "&lang=zh_CN";
}

void TCSuUserVC::goToWebVc() { TCPingFill::openTitlesPage(this); }

// The new page starts with the avatar address of the last reply, which is empty before the first
// one.
void TCSuUserVC::goToSubNameVC() {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto subs = std::make_shared<TCSuSubNameVC>();
    subs->setIconUrl(urlAt(objectAt(m_kDic, "uinfo"), "avatar"));
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // A logout from the sub-account page goes through doLogout and so ends in the same callback as
    // the button on this page.
    subs->setLogoutBlock(omsa::whileAlive(weak, [self = this] { self->doLogout(); }));
    nav->pushViewController(subs, true);
}

// Hands over the whole "uinfo" object of the last reply, or an empty object if there was none. It
// is set before the push, so that the page has it when its view loads.
void TCSuUserVC::doShowWalletVC() {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto wallet = std::make_shared<TCSuWalletVC>();
    wallet->setDataDic(objectAt(m_kDic, "uinfo"));
    nav->pushViewController(wallet, true);
}

void TCSuUserVC::showPtbTopUp() {
    if (oskit::NavigationController* nav = navigationController()) {
        nav->pushViewController(std::make_shared<TCSuPtbVC>(), true);
    }
}

void TCSuUserVC::goToCouponVc() {
    if (oskit::NavigationController* nav = navigationController()) {
        nav->pushViewController(std::make_shared<TCSuCouponVC>(), true);
    }
}

// One page serves three kinds of records: ptb picks the platform coins, stars the star coins, and
// with both false it is the vouchers, as goToBillVc asks for.
void TCSuUserVC::pushBill(bool ptb, bool stars) {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    // Which balance is read when the view loads: set before the push.
    auto records = std::make_shared<TCSuBillVC>();
    records->setIsPtb(ptb);
    records->setIsStars(stars);
    nav->pushViewController(records, true);
}

void TCSuUserVC::goToPtbVc() { pushBill(true, false); }

void TCSuUserVC::goToBillVc() { pushBill(false, false); }

void TCSuUserVC::goToStarsVc() { pushBill(false, true); }

// Counts on the label's own text, while m_kDic keeps the server's number: "3" becomes "2", and "1"
// becomes "0" and hides the badge. The next accepted reply sets the label afresh.
void TCSuUserVC::countUnreadDown() {
    const int64_t old = JSONValue::intValue(m_pMsgNumL->text());
    m_pMsgNumL->setText(std::to_string(old - 1));
    if (old == 1) m_pMsgNumL->setHidden(true);
}

// Made on first use and then shared by the panels. The frame given here is provisional, as
// showInCover sets it again at each showing.
const std::shared_ptr<oskit::View>& TCSuUserVC::coverView() {
    if (!m_pCoverView) {
        m_pCoverView = std::make_shared<oskit::View>(view()->frame());
        m_pCoverView->setBackgroundColor({0, 0, 0, 0.2});
        m_pCoverView->setAccessibilityIdentifier("cover");
    }
    return m_pCoverView;
}

void TCSuUserVC::showInCover(const std::shared_ptr<oskit::View>& panel) {
    // On the tab bar controller's view, so that the tab bar is dimmed and out of reach
    // with the page while a panel is up.
    oskit::TabBarController* tabs = tabBarController();
    // Outside a tab bar controller the screen's own view takes the cover.
    const std::shared_ptr<oskit::View>& over = tabs != nullptr ? tabs->view() : view();
    const std::shared_ptr<oskit::View>& cover = coverView();
    // Has to come before the panel is centred, because the centre is taken from the cover's
    // bounds. It is done at each showing, since the view underneath may have another size by then.
    cover->setFrame(over->bounds());
    panel->setCenter(cover->bounds().center());
    cover->addSubview(panel);
    over->addSubview(cover);
}

// Opens the unbinding panel when a phone is bound and the binding panel otherwise. Each is built
// on first use and kept. Their blocks update m_bBang, so after a successful unbinding the next tap
// opens the other panel, with no reply in between.
void TCSuUserVC::showBangView() {
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    if (m_bBang) {
        if (!m_pJieView) {
            m_pJieView = TCSuJieView::ViewFromXib();
            m_pJieView->setBackBlock(omsa::whileAlive(weak, [self = this] {
                QDLMessage::showMessage(std::string("解绑成功"), self->view().get());
                self->setIsBang(false);
            }));
        }
        showInCover(m_pJieView);
        return;
    }
    if (!m_pBangView) {
        m_pBangView = TCSuBangView::ViewFromXib();
        m_pBangView->setBackBlock(omsa::whileAlive(weak, [self = this](const std::string& masked) {
            QDLMessage::showMessage(std::string("绑定成功"), self->view().get());
            // Has to come before the next line: setIsBang writes the number from m_kDic, which
            // dates from before the binding, and the masked number then replaces it.
            self->setIsBang(true);
            self->m_pMobileL->setText(masked);
        }));
    }
    showInCover(m_pBangView);
}

void TCSuUserVC::showForgetView() {
    // True from the set-up until a reply or a binding brings a number, and again after an
    // unbinding, because setIsBang(false) puts kNoPhone back.
    if (m_pMobileL->text() == kNoPhone) {
        QDLMessage::showMessage(std::string("请先绑定手机号"), view().get());
        return;
    }
    if (!m_pForgetView) {
        m_pForgetView = TCSuForgetView::ViewFromXib();
        m_pForgetView->setIsShowCover(true);
    }
    showInCover(m_pForgetView);
}

// Does nothing once the real name is confirmed. The screen owns the panel through m_pRzView, so
// the panel's blocks hold the screen weakly; a strong hold would keep both alive.
void TCSuUserVC::goToRz() {
    if (m_bRz) return;
    if (!m_pRzView) {
        m_pRzView = TCLoginRzView::ViewFromXib();
        m_pRzView->setIsShowCover(true);
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        m_pRzView->setRzBlock(omsa::whileAlive(weak, [self = this] {
            QDLMessage::showMessage(std::string("认证成功"), self->view().get());
            self->setIsRz(true);
        }));
        m_pRzView->setGoToDetail(omsa::whileAlive(weak, [self = this] {
            if (!self->m_pRzView) return;
            // Built when the details are first asked for and kept for the next time, so its name
            // and address are set just once.
            if (!self->m_pWebView) {
                self->m_pWebView = TCLoginWebView::ViewFromXib();
                self->m_pWebView->setName("防沉迷系统详情");
                self->m_pWebView->setUrl(SerVerURL() + "Agreement/Information2");
                self->m_pWebView->setIsShowMore(false);
            }
            // Laid on the real-name panel and not on the cover, so the details lie over the panel
            // and leave the screen together with it.
            self->m_pRzView->addSubview(self->m_pWebView);
        }));
    }
    showInCover(m_pRzView);
}
