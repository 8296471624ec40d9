// The top-up screens' common part; see TCSuTopUpVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuTopUpVC.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "common/util/WhileAlive.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "sdk/ZUGAMESDK/TCPay/TCWebPayVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Lays out one scrolling top-up form and turns what the player chose on it into an order. The form
// holds two choices: the selected amount button, or none while an amount is typed, and the
// selected pay way. doPay settles the amount from the first, sends the derived screen's Alipay or
// WeChat order by the second and puts up a loading HUD, which the order's callbacks take down. An
// Alipay order then runs through the shared TCPayPlug, a WeChat address through a pushed web page,
// and both can end in paySuccess.
oskit::Color chosenColor() { return UIColorXTExtention::colorWithHexString("#6137E7"); }
constexpr oskit::Color kUnchosen{220 / 255.0, 220 / 255.0, 220 / 255.0, 1};

// A card of the screen: white, rounded, on its shadow.
std::shared_ptr<oskit::View> card(const oskit::Rect& frame) {
    auto v = std::make_shared<oskit::View>(frame);
    v->setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setShadowWithCornerRadius(*v, 5, 5, {0, 0});
    return v;
}

}  // namespace

// Parses the text to a float and prints it back with one decimal, so that the amount has one form
// whatever was typed: "50" becomes "50.0", "12.34" becomes "12.3" and "0.05" becomes "0.1". An
// empty text or a lone "." gives none, since from_chars finds no digits in it.
std::optional<std::string> TCSuTopUpVC::typedAmount(const std::string& text) {
    // A second point makes find and rfind differ, as in "1.2.3" with 1 and 3.
    if (!URLEncode::isNumber(text) || text.find('.') != text.rfind('.')) return std::nullopt;
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars stops at the first character it cannot use and still reports success for the part
    // before it, so stop has to reach the end. A value too large for a float comes back as an
    // error.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    // The largest float has 39 digits before the point, so 64 characters hold any finite value
    // with one decimal.
    char out[64];
    const auto written = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, 1);
    if (written.ec != std::errc()) return std::nullopt;
    std::string amount(out, written.ptr);
    // "0.04" would go out as "0.0": nothing to pay.
    if (amount == "0.0") return std::nullopt;
    return amount;
}

// Builds the form from top to bottom. y is the top edge of the next block, and each block moves it
// on by its height and a gap: the account card is 80 high and adds 95. The first amount and Alipay
// are chosen in the fields as well as in the looks, so that doPay works on an untouched form.
void TCSuTopUpVC::viewDidLoad() {
    TCBaseVC::viewDidLoad();
    setTitle(m_sTitle);
    view()->setBackgroundColor({245 / 255.0, 245 / 255.0, 245 / 255.0, 1});
    // What the screen shows scrolls, so that a short (landscape) screen brings the pay
    // ways and the pay button into sight.
    m_pScrollView = makeScrollView();
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    m_pScrollView->setFrame(view()->bounds());
    view()->addSubview(m_pScrollView);
    const std::shared_ptr<oskit::ScrollView>& v = m_pScrollView;
    const double width = v->frame().width;
    double y = TCSuLayout::navigationBarBottom() + 10;
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // Makes a touch handler from a member function. It holds the screen weakly, because the
    // buttons belong to the screen and must not keep it alive.
    auto on = [this, weak](void (TCSuTopUpVC::*fn)(oskit::Button&)) {
        return omsa::whileAlive(weak, [self = this, fn](oskit::Button& sender) { ((*self).*fn)(sender); });
    };

    // The account: avatar, name and (on the coin screen) the balance.
    m_pMoneyView = card({15, y, width - 30, 80});
    m_pIconView = std::make_shared<oskit::ImageView>(nullptr);
    m_pIconView->setFrame({15, 15, 50, 50});
    m_pIconView->setAccessibilityIdentifier("iconView");
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pIconView, JSONValue::textAt(m_kDataDic, "avatar"), "tc_noPic.png");
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{80, 15, width - 125, 22});
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pNameL->setFont({15, true});
    m_pNameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    // Nothing here gives this label a text; a derived screen can reach it through ptbL().
    m_pPtbL = std::make_shared<oskit::Label>(oskit::Rect{80, 43, width - 125, 22});
    m_pPtbL->setAccessibilityIdentifier("ptbL");
    m_pPtbL->setFont({13, false});
    m_pPtbL->setTextColor(chosenColor());
    for (const std::shared_ptr<oskit::View>& sub :
         std::initializer_list<std::shared_ptr<oskit::View>>{m_pIconView, m_pNameL, m_pPtbL}) {
        m_pMoneyView->addSubview(sub);
    }
    v->addSubview(m_pMoneyView);
    y += 95;

    // The amounts, three to a row, and the typed amount below them.
    m_vPrices = {"10", "30", "50", "100", "500", "1000"};
    m_sMoney = m_vPrices[0];
    // Three cells and two gaps of 10 fill the width between the margins. At a width of 380 a cell
    // is (380 - 30 - 20) / 3 = 110, the columns start at 0, 120 and 240, and the fourth amount (i
    // = 3) opens the second row at 55.
    const double cell = (width - 30 - 20) / 3;
    m_pPriceView = std::make_shared<oskit::View>(oskit::Rect{15, y, width - 30, 100});
    for (size_t i = 0; i < m_vPrices.size(); ++i) {
        auto b = std::make_shared<oskit::Button>(
            oskit::Rect{double(i % 3) * (cell + 10), double(i / 3) * 55, cell, 45});
        // The tag carries the index into m_vPrices; doSelectedPriceBtn and doPay subtract
        // kFirstPriceTag to get it back.
        b->setTag(kFirstPriceTag + int(i));
        b->setTitle(m_vPrices[i] + "元", oskit::ControlState::Normal);
        b->setTitleColor({0.2, 0.2, 0.2, 1}, oskit::ControlState::Normal);
        b->setBackgroundColor({1, 1, 1, 1});
        b->setCornerRadius(5);
        b->setBorderWidth(1);
        b->setBorderColor(i == 0 ? chosenColor() : kUnchosen);
        b->addTouchUpInsideAction(on(&TCSuTopUpVC::doSelectedPriceBtn));
        m_pPriceView->addSubview(b);
    }
    // A raw pointer to a button that m_pPriceView owns, so it is good only while that view keeps
    // its buttons.
    m_pPriceBtn = dynamic_cast<oskit::Button*>(m_pPriceView->viewWithTag(kFirstPriceTag));
    v->addSubview(m_pPriceView);
    y += 110;
    m_pPriceF = std::make_shared<oskit::TextField>(oskit::Rect{15, y, width - 30, 40});
    m_pPriceF->setAccessibilityIdentifier("priceF");
    m_pPriceF->setPlaceholder("请输入其他金额");
    m_pPriceF->setBackgroundColor({1, 1, 1, 1});
    m_pPriceF->setFieldDelegate(fieldDelegate());
    v->addSubview(m_pPriceF);
    y += 55;

    // The pay ways, each a card with its selection mark.
    auto way = [&](std::shared_ptr<oskit::View>& wayView, std::shared_ptr<oskit::Button>& button,
                   std::shared_ptr<oskit::ImageView>& icon, const char* name, const char* title, bool chosen) {
        // Fills the members passed by reference and then moves y by 60, so the order of the calls
        // is the order on the screen.
        wayView = card({15, y, width - 30, 50});
        button = std::make_shared<oskit::Button>(oskit::Rect{0, 0, width - 30, 50});
        button->setAccessibilityIdentifier(name);
        button->setTitle(title, oskit::ControlState::Normal);
        button->setTitleColor({0.2, 0.2, 0.2, 1}, oskit::ControlState::Normal);
        button->setSelected(chosen);
        button->addTouchUpInsideAction(on(&TCSuTopUpVC::payTypeBtnClick));
        icon = std::make_shared<oskit::ImageView>(
            UIImageTCColor::sdkImageNamed(chosen ? "tev_pay_btnSelectedBg.png" : "tev_pay_btnNormalBg.png"));
        icon->setFrame({width - 30 - 35, 15, 20, 20});
        // The mark lies over the button that fills the card. It takes no touches, so that a tap on
        // it still reaches the button.
        icon->setUserInteractionEnabled(false);
        wayView->addSubview(button);
        wayView->addSubview(icon);
        v->addSubview(wayView);
        y += 60;
    };
    way(m_pAliView, m_pAlipayBtn, m_pAlipayIcon, "alipayBtn", "支付宝支付", true);
    way(m_pWxView, m_pWxBtn, m_pWxIcon, "wxBtn", "微信支付", false);
    m_pAlipayIcon->setAccessibilityIdentifier("alipayIcon");
    m_pWxIcon->setAccessibilityIdentifier("wxIcon");
    // Has to agree with the chosen flags above: payTypeBtnClick ignores a press on the button
    // stored here.
    m_pNowBtn = m_pAlipayBtn.get();

    auto pay = std::make_shared<oskit::Button>(oskit::Rect{15, y + 10, width - 30, 46});
    pay->setAccessibilityIdentifier("doPay");
    pay->setTitle("立即充值", oskit::ControlState::Normal);
    pay->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    pay->setBackgroundColor(chosenColor());
    pay->setCornerRadius(23);
    pay->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->doPay(); }));
    v->addSubview(pay);
    // The pay button's top, its height of 46 and 20 of space below. A block added under it has to
    // raise this height to be reachable by scrolling.
    v->setContentSize({width, y + 10 + 46 + 20});
}

// Once pushed, the view has the size its navigation gives it.
void TCSuTopUpVC::viewWillAppear(bool animated) {
    TCBaseVC::viewWillAppear(animated);
    // Only the scroll view's frame follows; the blocks inside keep the widths computed in
    // viewDidLoad.
    m_pScrollView->setFrame(view()->bounds());
}

// Accepts null, because no amount button is selected while an amount is typed.
void TCSuTopUpVC::setPriceBorder(oskit::Button* button, bool chosen) {
    if (button != nullptr) button->setBorderColor(chosen ? chosenColor() : kUnchosen);
}

// Leaves and empties the field first, even if the pressed button is already the chosen one. After
// typing, m_pPriceBtn is null, so the button chosen before passes the comparison below and is
// selected anew.
void TCSuTopUpVC::doSelectedPriceBtn(oskit::Button& sender) {
    m_pPriceF->resignFirstResponder();
    if (!m_pPriceF->text().empty()) m_pPriceF->setText("");
    if (&sender == m_pPriceBtn) return;
    // The button tagged 12 gives index 2 and so the amount "50".
    const int index = sender.tag() - kFirstPriceTag;
    if (index < 0 || size_t(index) >= m_vPrices.size()) return;
    setPriceBorder(&sender, true);
    setPriceBorder(m_pPriceBtn, false);
    m_pPriceBtn = &sender;
    m_sMoney = m_vPrices[size_t(index)];
}

// m_sMoney keeps its former amount here; doPay takes the new one from the field, and a field left
// empty ends there in the toast.
void TCSuTopUpVC::textFieldDidBeginEditing(oskit::TextField&) {
    setPriceBorder(m_pPriceBtn, false);
    m_pPriceBtn = nullptr;
}

bool TCSuTopUpVC::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Works as a pair of radio buttons: pressing the current way changes nothing, so one of the two
// stays selected.
void TCSuTopUpVC::payTypeBtnClick(oskit::Button& sender) {
    if (&sender == m_pNowBtn) return;
    sender.setSelected(true);
    if (m_pNowBtn != nullptr) m_pNowBtn->setSelected(false);
    const bool alipay = &sender == m_pAlipayBtn.get();
    m_pAlipayIcon->setImage(UIImageTCColor::sdkImageNamed(alipay ? "tev_pay_btnSelectedBg.png" : "tev_pay_btnNormalBg.png"));
    m_pWxIcon->setImage(UIImageTCColor::sdkImageNamed(alipay ? "tev_pay_btnNormalBg.png" : "tev_pay_btnSelectedBg.png"));
    m_pNowBtn = &sender;
}

void TCSuTopUpVC::message(const nlohmann::json& text) { QDLMessage::showMessage(JSONValue::text(text), view().get()); }

// Settles the amount before the HUD goes up, so that an invalid text returns with nothing to take
// down. A null m_pPriceBtn is what marks the amount as typed.
void TCSuTopUpVC::doPay() {
    endEditing();
    if (m_pPriceBtn != nullptr) {
        m_sMoney = m_vPrices[size_t(m_pPriceBtn->tag() - kFirstPriceTag)];
    } else if (std::optional<std::string> amount = typedAmount(m_pPriceF->text())) {
        m_sMoney = *amount;
    } else {
        message("请输入有效金额");
        return;
    }
    TCLoadingHUD::showHUDAddedTo(*view());
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // Shared by both kinds of order; it hides the HUD before the toast appears.
    auto failed = omsa::whileAlive(weak, [self = this](const nlohmann::json& text) {
        TCLoadingHUD::hideHUDForView(*self->view());
        self->message(JSONValue::messageOr(text, "下单失败"));
    });
    if (m_pNowBtn == m_pAlipayBtn.get()) {
        sendAlipayOrder(
            m_sMoney,
            omsa::whileAlive(weak, [self = this](const std::shared_ptr<AlipayInfo>& order) { self->paid(order); }),
            failed);
    } else {
        sendWxOrder(m_sMoney, omsa::whileAlive(weak, [self = this](const std::string& url) { self->openWxPage(url); }),
                    failed);
    }
}

// The plug is shared and its doPay takes only the callback, so the pay way and the order have to
// be set on it first.
void TCSuTopUpVC::paid(const std::shared_ptr<AlipayInfo>& order) {
    TCLoadingHUD::hideHUDForView(*view());
    TCPayPlug& plug = TCPayPlug::sharedInstance();
    plug.setPayWay(0);
    plug.setAlipayInfo(order);
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    plug.doPay(omsa::whileAlive(
        weak, [self = this](uint64_t, const std::string& status, const std::optional<TCPayError>& error) {
            // The status is shown for failures too; only a result without an error goes on to
            // paySuccess.
            self->message(status);
            if (!error) self->paySuccess();
        }));
}

// Hides the HUD before looking at the navigation, so that it does not stay up when there is
// nowhere to push the page.
void TCSuTopUpVC::openWxPage(const std::string& url) {
    TCLoadingHUD::hideHUDForView(*view());
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto page = std::make_shared<TCWebPayVC>();
    page->setUrl(url);
    page->setIsGFWXH5(true);
    page->setTitle("微信支付");
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The navigation is looked up again when the page calls back. A page that has been popped is
    // no longer on top, so a second call from it neither pops the screen below nor repeats
    // paySuccess.
    page->setWebViewCallBack(omsa::whileAlive(weak, [self = this](TCWebPayVC& shown) {
        oskit::NavigationController* n = self->navigationController();
        // Only the page on top counts: one that is already going is done.
        if (n == nullptr || n->topViewController() != &shown) return;
        n->popViewController(true);
        self->paySuccess();
    }));
    nav->pushViewController(page, true);
}
