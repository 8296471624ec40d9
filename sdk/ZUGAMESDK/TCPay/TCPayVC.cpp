// The cashier; see TCPayVC.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayVC.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "oskit/Application.h"
#include "oskit/Device.h"
#include "common/util/WhileAlive.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsVC.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayCell.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayMoney.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "sdk/ZUGAMESDK/TCPay/TCWebPayVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseNav.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// The cashier on screen (main thread).
std::weak_ptr<TCPayVC> g_current;

// This title doubles as state: setPayViewWithPayStyle compares the voucher button's current title
// with it to tell whether the choose prompt has to come back.
const char* const kNoVoucher = "不可使用";
const char* const kChooseVoucher = "选择抵扣券";
const char* const kPaying = "支付中...";
const char* const kChooseWay = "请选择支付方式";
const char* const kWayUnavailable = "暂不支持该支付方式";
// A refusal without a readable message (a reply that does not decode).
const char* const kUnreadableReply = "数据格式错误";
// An Alipay or WeChat order the server refused without a message.
const char* const kOrderRefused = "下单失败";
// The notice carries this error from the moment polling starts until pollOnce gets a confirming
// reply, so leaving the notice earlier is reported to the game as a failure.
const TCPayError kUnconfirmed{"支付失败", 1, ""};

// The largest balance taken from the server; a discount factor lies in [0, 1].
constexpr double kMaxBalance = 1e12;

// A money value of the server's reply: a number, or a text that is a number and nothing
// more, from 0 to most. Absent leaves out as it was; anything else is refused (false).
bool moneyOf(const nlohmann::json& v, double most, double& out) {
    // Returning true with out untouched lets the caller's starting value stand: 0 for a balance,
    // the current factor for a discount.
    if (v.is_null()) return true;
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        char* end = nullptr;
        // strtod stops at the first character it cannot read, so the whole text counts as a number
        // only if end lies at its end: "12.5" passes, "12.5元" does not. An empty text would pass
        // that test too, with end at its start, hence the separate check for it.
        d = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) return false;
    } else {
        return false;
    }
    // The finiteness test is needed beside the range: strtod also reads "nan", and NaN compares
    // false with both bounds, so the range alone would let it through.
    if (!std::isfinite(d) || d < 0 || d > most) return false;
    out = d;
    return true;
}

std::string textOf(const nlohmann::json& v) { return JSONValue::textOrEmpty(v); }

bool supportsBillion(const nlohmann::json& way) { return JSONValue::intValue(JSONValue::at(way, "c")) == 1; }

std::shared_ptr<oskit::Label> label(oskit::View& parent, double size, bool bold) {
    auto l = std::make_shared<oskit::Label>();
    l->setFont({size, bold});
    parent.addSubview(l);
    return l;
}

}  // namespace

// The amount handed back is the money the cashier was opened with, not the discounted sum. A
// missing callback is skipped.
void TCPayVC::reportSuccess(const std::string& message) {
    if (m_kOrder.success) m_kOrder.success(message, m_kOrder.money);
}

void TCPayVC::reportFailure(const std::string& message, const std::string& code) {
    if (m_kOrder.failed) m_kOrder.failed(message, code, m_kOrder.money);
}

// ---- opening and closing

void TCPayVC::loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                    const std::string& aliPayMoney, const std::string& cpExtend,
                                    const std::string& productName, const std::string& productDesc, Success success,
                                    Failed faild) {
    // A malformed amount ends here, before a window is made or the helper button is hidden. The
    // game sees only the toast; neither success nor faild is called.
    if (!TCPayMoney::isAmount(aliPayMoney)) {
        QDLMessage::showMessage("金额格式异常");
        return;
    }
    QDLHelperBtn::hide();
    auto cashier = std::make_shared<TCPayVC>();
    // The values go in by position, so they must follow the order of Order's fields. The same
    // amount is given three times because the list price, the price after a voucher and the price
    // after the discount are equal until a voucher or factor is applied.
    cashier->m_kOrder = Order{roleid,      ServiceID,   aliPayMoney,  aliPayMoney,        aliPayMoney,     cpExtend,
                              productName, productDesc, std::nullopt, std::move(success), std::move(faild)};
    auto nav = std::make_shared<TCBaseNav>(cashier);
    nav->setModalPresentationStyle(oskit::ViewController::PresentationStyle::FullScreen);
    const oskit::Screen& screen = oskit::Screen::main();
    std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, screen.width(), screen.height()});
    // The cashier holds its window while the window holds the cashier through the presented
    // navigation controller. They keep each other alive without any other owner, until
    // destoryWindow drops this pointer.
    cashier->m_pKeyWindow = window;
    window->setBackgroundColor({1, 1, 1, 1});
    window->setRootViewController(std::make_shared<oskit::ViewController>());
    window->setWindowLevel(oskit::Window::kLevelStatusBar + 1);
    // Key while it shows, so that the result notice and toasts on the top window land on
    // it; the game's window is key again once it closes.
    cashier->m_pPreviousKeyWindow = oskit::Window::keyWindow();
    // The previous key window has to be read before this call. Read afterwards, it would be the
    // cashier's own window, and popAction would have no game window to give the key back to.
    window->makeKeyAndVisible();
    g_current = cashier;
    window->rootViewController()->presentViewController(nav, false);
}

std::shared_ptr<TCPayVC> TCPayVC::current() { return g_current.lock(); }

TCPayVC::~TCPayVC() {
    if (m_pTimer) m_pTimer->invalidate();
    SDKLOG("支付被销毁了");
}

// The single way of closing: it stops the poll, gives the key back, tears the window down and
// shows the helper button again unless it is set to stay hidden. It does not report an outcome;
// paid does that before calling it and closeNotice after.
void TCPayVC::popAction() {
    // Cleared only if it still points here, so that a late close of an old cashier does not wipe
    // the entry of one opened since.
    if (g_current.lock().get() == this) g_current.reset();
    hiddenLeftBtn();
    if (m_pIndicator) m_pIndicator->stopAnimating();
    pause();
    // Only the derived amounts and the voucher are dropped. The order's money and callbacks must
    // survive, because closeNotice reports the outcome after this method has run.
    m_kOrder.realCouponsMoney.clear();
    m_kOrder.couponsMoney.clear();
    m_kOrder.couponsId.reset();
    // Kept until the end of this call: the window held the screen.
    std::shared_ptr<oskit::ViewController> keep = shared_from_this();
    // If another window has become key in the meantime, it keeps the key. The previous window is
    // held weakly, so it may be gone by now, and then nothing is made key.
    if (m_pKeyWindow && m_pKeyWindow->isKeyWindow()) {
        if (std::shared_ptr<oskit::Window> previous = m_pPreviousKeyWindow.lock()) previous->makeKeyWindow();
    }
    destoryWindow();
    if (!ShareVale::sharedInstance().isHideSuspend()) QDLHelperBtn::show();
    closeScreen(false);
}

void TCPayVC::destoryWindow() {
    std::shared_ptr<oskit::Window> window = m_pKeyWindow;
    // The completion holds its own reference to the window, and the comparison makes sure it drops
    // the member only while that is still the same window.
    QDLWindowManager::destroyWindow(window, omsa::whileAlive(weak_from_this(), [this, window] {
                                        if (m_pKeyWindow == window) m_pKeyWindow.reset();
                                    }));
}

// ---- screen

void TCPayVC::loadView() {
    // Only builds the views and wires the buttons. Frames are left to layOut, which runs again
    // when the pay ways arrive and change the height of the table and the subsidy row.
    TCBaseVC::loadView();
    // What the cashier shows lies in a scroll view under the navigation bar, so that a
    // short (landscape) screen scrolls its lower rows and the pay button into sight.
    m_pScrollView = std::make_shared<oskit::ScrollView>();
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    view()->addSubview(m_pScrollView);
    oskit::View& v = *m_pScrollView;
    m_pProductNameL = label(v, 16, true);
    m_pProductNameL->setAccessibilityIdentifier("productNameL");
    m_pMoneyL = label(v, 14, false);
    m_pMoneyL->setAccessibilityIdentifier("moneyL");
    m_pMoneyL->setTextColor({0.6, 0.6, 0.6, 1});
    m_pRealMoneyL = label(v, 20, true);
    m_pRealMoneyL->setAccessibilityIdentifier("realMoneyL");
    m_pRealMoneyL->setTextColor(UIColorXTExtention::colorWithHexString("#FF5A00"));
    m_pDiscountL = label(v, 14, false);
    m_pDiscountL->setAccessibilityIdentifier("discountL");

    m_pBillionView = std::make_shared<oskit::View>();
    // The subsidy row is hidden by giving it a height of 0. Without clipping, its label and
    // switch, which keep their own heights, would still be drawn over the voucher button below.
    m_pBillionView->setClipsToBounds(true);
    m_pBillionView->setBackgroundColor({1, 1, 1, 1});
    v.addSubview(m_pBillionView);
    m_pBillionShowL = label(*m_pBillionView, 14, false);
    m_pBillionShowL->setAccessibilityIdentifier("billionShowL");
    m_pBillionBtn = std::make_shared<oskit::Button>();
    m_pBillionBtn->setAccessibilityIdentifier("billionBtn");
    m_pBillionBtn->setImage(UIImageTCColor::sdkImageNamed("tev_pay_switch_off.png"), oskit::ControlState::Normal);
    m_pBillionBtn->setImage(UIImageTCColor::sdkImageNamed("tev_pay_switch_on.png"), oskit::ControlState::Selected);
    m_pBillionView->addSubview(m_pBillionBtn);

    m_pCouponBtn = std::make_shared<oskit::Button>();
    m_pCouponBtn->setAccessibilityIdentifier("couponBtn");
    m_pCouponBtn->setTitle(kChooseVoucher, oskit::ControlState::Normal);
    m_pCouponBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#6137E7"), oskit::ControlState::Normal);
    v.addSubview(m_pCouponBtn);

    m_pTable = std::make_shared<oskit::TableView>();
    m_pTable->setAccessibilityIdentifier("tableView");
    v.addSubview(m_pTable);

    m_pPayBtn = std::make_shared<oskit::Button>();
    m_pPayBtn->setAccessibilityIdentifier("payBtn");
    m_pPayBtn->setTitle("立即支付", oskit::ControlState::Normal);
    m_pPayBtn->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    m_pPayBtn->setBackgroundColor(UIColorXTExtention::colorWithHexString("#6137E7"));
    m_pPayBtn->setCornerRadius(5);
    v.addSubview(m_pPayBtn);

    m_pIndicator = std::make_shared<oskit::ActivityIndicator>();
    // Added to the screen's own view rather than the scroll view, so it stays in place when the
    // content scrolls.
    view()->addSubview(m_pIndicator);

    // The buttons belong to this screen: their actions must not keep it.
    auto on = [this](void (TCPayVC::*fn)()) {
        return omsa::whileAlive(weak_from_this(), [this, fn](oskit::Button&) { (this->*fn)(); });
    };
    m_pBillionBtn->addTouchUpInsideAction(on(&TCPayVC::doBillionBtnClick));
    m_pCouponBtn->addTouchUpInsideAction(on(&TCPayVC::goToCoupons));
    m_pPayBtn->addTouchUpInsideAction(on(&TCPayVC::doPay));
}

// Laid out for the width and height of the screen the cashier is shown on.
void TCPayVC::layOut() {
    // y runs down the page as each row is placed. With three pay ways and the subsidy row at 42,
    // the row starts at 98, the voucher button at 140, the table at 186 and the pay button at 356,
    // giving a content height of 420. With the row at 0, everything below it moves up by 42.
    const oskit::Rect bounds = view()->bounds();
    const double w = bounds.width;
    const double top = oskit::NavigationController::kBarHeight;
    m_pScrollView->setFrame({0, top, w, std::max(0.0, bounds.height - top)});
    double y = 10;
    m_pProductNameL->setFrame({15, y, w - 30, 24});
    y += 30;
    m_pMoneyL->setFrame({15, y, w / 2 - 15, 20});
    m_pDiscountL->setFrame({w / 2, y, w / 2 - 15, 20});
    y += 24;
    m_pRealMoneyL->setFrame({15, y, w - 30, 28});
    y += 34;
    m_pBillionView->setFrame({0, y, w, m_dBillionViewH});
    m_pBillionShowL->setFrame({15, 0, w - 100, 42});
    m_pBillionBtn->setFrame({w - 70, 6, 55, 30});
    y += m_dBillionViewH;
    m_pCouponBtn->setFrame({15, y, w - 30, 40});
    y += 46;
    // The table is exactly as tall as its rows, so the outer scroll view does the scrolling. The
    // 50 has to match the row height set in viewDidLoad.
    m_pTable->setFrame({0, y, w, 50.0 * static_cast<double>(m_kData.size())});
    y += m_pTable->frame().height + 20;
    m_pPayBtn->setFrame({15, y, w - 30, 44});
    m_pScrollView->setContentSize({w, y + 44 + 20});
    // The spinner is centred on the part of the content that is visible, taking the lesser of the
    // pay button's position and the scroll view's height.
    m_pIndicator->setFrame({w / 2 - 20, top + std::min(y, m_pScrollView->frame().height) / 2, 40, 40});
}

void TCPayVC::viewDidLoad() {
    TCBaseVC::viewDidLoad();
    m_kData = nlohmann::json::array();
    SetBarTitleViewWithTitle("充值中心", UIImageTCColor::sdkImageNamed("tev_pay_titleIcon"));
    view()->setBackgroundColor({250.0 / 255, 250.0 / 255, 250.0 / 255, 1});
    m_pTable->setRowHeight(50);
    auto self = std::static_pointer_cast<TCPayVC>(shared_from_this());
    m_pTable->setDataSource(self);
    m_pTable->setTableDelegate(self);
    // Both factors start at 1, so the screen shows the full price while the list is being fetched.
    // takePayWays also uses them as the fallback for factors the reply leaves out.
    m_dDiscount = 1;
    m_dBillionDiscount = 1;
    layOut();
    initUI();
    loadData();
}

void TCPayVC::initUI() {
    m_pProductNameL->setText(m_kOrder.productName);
    m_pMoneyL->setText(m_kOrder.money + "元");
    // Worked out from the full money, without a voucher. It runs once with factor 1 and again with
    // the server's factor; once a way is selected, setPayViewWithPayStyle works the price out anew
    // from couponsMoney.
    m_kOrder.realCouponsMoney = TCPayMoney::times(m_kOrder.money, m_dDiscount);
    m_pRealMoneyL->setText(m_kOrder.realCouponsMoney + "元");
    char buf[64];
    // A 折 is a tenth of the price, so the factor is multiplied by ten: 0.95 gives "（9.5折）" and 1
    // gives "（10.0折）".
    std::snprintf(buf, sizeof buf, "（%.1f折）", m_dDiscount * 10);
    m_pDiscountL->setText(buf);
}

void TCPayVC::message(const std::string& text) { QDLMessage::showMessage(text, view().get()); }

void TCPayVC::loadData() {
    m_pIndicator->startAnimating();
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "zz", store.userName());
    HTTPDictionary::put(p, "z", store.appID());
    HTTPDictionary::put(p, "b", store.gameID());
    HTTPDictionary::put(p, "bb", store.chanelid());
    std::weak_ptr<oskit::ViewController> owner = weak_from_this();
    // After a failed request the way list stays empty, so a later tap on the pay button is
    // answered with the request to choose a way. The list is not asked for again.
    NetWorkManager::sharedInstance().PostCouponURL(
        GetPayWayURL, p, omsa::whileAlive(owner, [this](const nlohmann::json& reply) { takePayWays(reply); }),
        omsa::whileAlive(owner, [this](const std::string&) {
            m_pIndicator->stopAnimating();
            message("服务器错误");
        }));
}

// The pay ways, balances and discounts of the reply; the first way is chosen, with the
// billion subsidy when the server offers it.
void TCPayVC::takePayWays(const nlohmann::json& reply) {
    m_pIndicator->stopAnimating();
    const nlohmann::json data = JSONValue::at(reply, "data");
    // A reply that does not decode (a page, NaN, Infinity) has no code and no message.
    if (!reply.is_object()) {
        SDKLOG("TCPayVC: the pay-way list does not decode: nothing can be paid");
        message(kUnreadableReply);
        return;
    }
    if (JSONValue::intValue(JSONValue::at(reply, "code")) != 1) {
        message(JSONValue::messageOr(JSONValue::at(reply, "msg"), kUnreadableReply));
        return;
    }
    if (!data.is_array()) {
        message(kUnreadableReply);
        return;
    }
    // Balances and discounts are the server's to say, but a negative, endless or
    // unreadable one is no amount: the cashier shows nothing to pay with.
    double djq = 0, ptb = 0, xin = 0, wallet = 0;
    // A factor the server does not send stays 1: a missing key is no discount.
    double discount = m_dDiscount, billionDiscount = m_dBillionDiscount;
    // All six values are read into locals and checked before any member changes, so one bad value
    // leaves the list empty and nothing can be paid. A discount of 0.8 or "0.8" is taken; 1.2 or
    // "8折" refuses the whole reply.
    if (!moneyOf(JSONValue::at(reply, "djq"), kMaxBalance, djq) ||
        !moneyOf(JSONValue::at(reply, "ttb"), kMaxBalance, ptb) ||
        !moneyOf(JSONValue::at(reply, "starcoin"), kMaxBalance, xin) ||
        !moneyOf(JSONValue::at(reply, "wallet"), kMaxBalance, wallet) ||
        !moneyOf(JSONValue::at(reply, "discount"), 1, discount) ||
        !moneyOf(JSONValue::at(reply, "b_discount"), 1, billionDiscount)) {
        SDKLOG("TCPayVC: a balance or discount of the reply is no amount: nothing can be paid");
        message(kUnreadableReply);
        return;
    }
    m_kData = data;
    m_dDjq = djq;
    m_dPtb = ptb;
    m_dXin = xin;
    m_dWallet = wallet;
    m_dDiscount = discount;
    const bool billion = JSONValue::boolValue(JSONValue::at(reply, "billion"));
    m_dBillionViewH = billion ? 42 : 0;
    m_dBillionDiscount = billionDiscount;
    m_bBillionSupportCoupon = JSONValue::boolValue(JSONValue::at(reply, "coupon"));
    m_pBillionShowL->setText(TCPayMoney::billionText(m_dBillionDiscount));
    // The table takes its rows' height first, so that its cells come into view.
    layOut();
    m_pTable->reloadData();
    initUI();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    // The first way is selected in a later turn of the run loop, after the reload requested above.
    // By then the screen may have closed, which whileAlive covers.
    loop->post(omsa::whileAlive(weak_from_this(), [this, billion] {
        if (m_kData.empty()) return;
        m_nSelected = 0;
        m_pTable->selectRowAtIndexPath({0, 0});
        applySelectedWay();
        // This toggles the switch, which starts off, so it turns the subsidy on. It needs
        // m_nSelected set first, since it asks whether the selected way supports the subsidy; if
        // the first way does not, the user gets a message and the switch stays off.
        if (billion) doBillionBtnClick();
    }));
}

const nlohmann::json* TCPayVC::selectedWay() const {
    // A negative or outdated index means no selection, and callers must handle the null. The
    // pointer leads into m_kData, so it must not be kept across a new list.
    if (m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_kData.size()) return nullptr;
    return &m_kData[static_cast<size_t>(m_nSelected)];
}

bool TCPayVC::selectedWaySupportsBillion() const {
    const nlohmann::json* way = selectedWay();
    return way != nullptr && supportsBillion(*way);
}

void TCPayVC::applySelectedWay() {
    if (const nlohmann::json* way = selectedWay()) {
        setPayViewWithPayStyle(TCPayWays::of(*way), supportsBillion(*way));
    }
}

// Everything that depends on the way, the subsidy switch or the voucher rule is worked out again
// here: the factor, whether vouchers are allowed, the struck-out list price and the sum to pay.
// Selecting a way and tapping the switch both arrive here through applySelectedWay.
void TCPayVC::setPayViewWithPayStyle(TCPayWay way, bool supportsBillionNow) {
    m_nPayStyle = way;
    // This must come before the next test of the switch: a way without the subsidy turns it off,
    // and the code below then takes the ordinary discount.
    if (!supportsBillionNow && m_pBillionBtn->isSelected()) {
        message("该支付不支持百亿补贴");
        m_pBillionBtn->setSelected(false);
    }
    if (m_pBillionBtn->isSelected()) {
        m_dFinalDiscount = m_dBillionDiscount;
        if (m_bBillionSupportCoupon) {
            m_bShowCoupon = true;
        } else {
            m_bShowCoupon = false;
            m_pCouponBtn->setTitle(kNoVoucher, oskit::ControlState::Normal);
            m_pCouponBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#969696"), oskit::ControlState::Normal);
            // When the subsidy excludes vouchers, a chosen one is really given up, not just
            // hidden: its id goes and the base price returns to the full money. Turning the
            // subsidy off later does not restore it; the user has to choose again.
            m_kOrder.couponsId.reset();
            m_kOrder.couponsMoney = m_kOrder.money;
        }
    } else {
        m_bShowCoupon = true;
        m_dFinalDiscount = m_dDiscount;
    }
    // The prompt returns only if the title still says vouchers are unusable. A chosen voucher
    // keeps its own "满…减…" title.
    if (m_bShowCoupon && !m_kOrder.couponsId && m_pCouponBtn->currentTitle() == kNoVoucher) {
        m_pCouponBtn->setTitle(kChooseVoucher, oskit::ControlState::Normal);
        m_pCouponBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#6137E7"), oskit::ControlState::Normal);
    }
    m_kOrder.realCouponsMoney = TCPayMoney::times(m_kOrder.couponsMoney, m_dFinalDiscount);
    setLinePrice(TCPayMoney::listPrice(way, m_kOrder.money));
    m_pRealMoneyL->setText(TCPayMoney::toPay(way, m_kOrder.realCouponsMoney));
    m_pDiscountL->setText(TCPayMoney::discountText(m_dFinalDiscount));
}

void TCPayVC::setLinePrice(const std::string& price) {
    m_pMoneyL->setText(price);
    m_pMoneyL->setStrikethrough(true);
}

// ---- pay ways

size_t TCPayVC::numberOfRowsInSection(oskit::TableView&, size_t) { return m_kData.size(); }

std::shared_ptr<oskit::TableViewCell> TCPayVC::cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) {
    // An empty reuse queue or a cell of another class both give null here, and a new cell is made.
    auto cell = std::dynamic_pointer_cast<TCPayCell>(table.dequeueReusableCellWithIdentifier(TCPayCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<TCPayCell>();
    if (path.row >= m_kData.size()) return cell;
    const nlohmann::json& way = m_kData[path.row];
    cell->setDic(way);
    cell->moneyL().setText(TCPayMoney::balanceText(TCPayWays::of(way), m_dPtb, m_dDjq, m_dXin, m_dWallet));
    // Set for every row, not just the last, because a reused cell may come from a position where
    // its line had the other state.
    cell->line().setHidden(path.row + 1 == m_kData.size());
    return cell;
}

void TCPayVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    m_nSelected = static_cast<int64_t>(path.row);
    applySelectedWay();
}

void TCPayVC::doBillionBtnClick() {
    // Checked before the switch moves, so a way without the subsidy leaves both the switch and the
    // price as they were.
    if (!selectedWaySupportsBillion()) {
        message("当前支付不支持百亿补贴");
        return;
    }
    m_pBillionBtn->setSelected(!m_pBillionBtn->isSelected());
    applySelectedWay();
}

void TCPayVC::goToCoupons() {
    if (!m_bShowCoupon) {
        message("百亿补贴不支持抵扣券");
        return;
    }
    // useCoupon multiplies by this factor, and the voucher button can be tapped before any way has
    // been applied. It is therefore set here by the same choice setPayViewWithPayStyle makes.
    m_dFinalDiscount = m_pBillionBtn->isSelected() && selectedWaySupportsBillion() ? m_dBillionDiscount : m_dDiscount;
    auto picker = std::make_shared<TCCouponsVC>();
    // The picker is given the full price, before voucher and discount.
    picker->setMoney(m_kOrder.money);
    picker->setCouponsBlock(
        omsa::whileAlive(weak_from_this(), [this](const std::shared_ptr<TCCouponsModel>& model) { useCoupon(model); }));
    picker->setModalPresentationStyle(oskit::ViewController::PresentationStyle::OverFullScreen);
    presentViewController(picker, true);
}

void TCPayVC::useCoupon(const std::shared_ptr<TCCouponsModel>& model) {
    if (!model) return;
    m_kOrder.couponsId = model->cid;
    m_pCouponBtn->setTitle("满" + model->pay_money + "减" + model->coupon_money, oskit::ControlState::Normal);
    // The voucher comes off first and the factor applies to what is left: 100 with a voucher of 10
    // at 0.8 comes to 72, not the 70 the other order would give. couponsMoney keeps the
    // undiscounted remainder, so a later change of way can apply another factor to it.
    m_kOrder.couponsMoney = TCPayMoney::minus(m_kOrder.money, model->coupon_money);
    m_kOrder.realCouponsMoney = TCPayMoney::times(m_kOrder.couponsMoney, m_dFinalDiscount);
    if (!m_kOrder.realCouponsMoney.empty() && m_kOrder.realCouponsMoney[0] == '-') m_kOrder.realCouponsMoney = "0";
    m_pRealMoneyL->setText(TCPayMoney::toPay(m_nPayStyle, m_kOrder.realCouponsMoney));
}

// ---- paying

void TCPayVC::doPay() {
    const TCPayWay way = m_nPayStyle;
    // A tap that cannot pay says why: no way is chosen (the list has not come, or the
    // server offered none), or the way chosen is one this cashier cannot pay with.
    if (selectedWay() == nullptr) {
        SDKLOG("TCPayVC: pay tapped with no pay way selected (%zu offered)", m_kData.size());
        message(kChooseWay);
        return;
    }
    if (!TCPayWays::isKnown(way)) {
        SDKLOG("TCPayVC: pay tapped with the pay way %llu, which pays nothing here",
               static_cast<unsigned long long>(way));
        message(kWayUnavailable);
        return;
    }
    // Disabled only after both refusals above, so those leave it usable. From here it prevents a
    // second order while one is under way. refused, orderNotCreated and the return from the WeChat
    // page enable it again; the other outcomes lead to closing the cashier.
    m_pPayBtn->setEnabled(false);
    if (TCPayWays::isAlipay(way)) {
        payByAlipay(way);
    } else if (TCPayWays::isWeChat(way)) {
        payByWeChat(way);
    } else {
        payFromBalance(way);
    }
}

TCPayAPI::Order TCPayVC::orderFor(TCPayWay way) const {
    TCPayAPI::Order order;
    order.money = TCPayMoney::orderMoney(way, m_kOrder.money);
    order.realMoney = TCPayMoney::orderRealMoney(way, m_kOrder.realCouponsMoney);
    order.cid = m_kOrder.couponsId;
    order.discount = TCPayMoney::orderDiscount(m_dFinalDiscount);
    order.sb = m_pBillionBtn->isSelected() ? "1" : "0";
    order.roleId = m_kOrder.roleId;
    order.serverId = m_kOrder.serviceId;
    order.productName = m_kOrder.productName;
    order.productDesc = m_kOrder.productDesc;
    order.cpExtend = m_kOrder.cpExtend;
    // Vouchers and Stars orders go without a number. payByAlipay and payByWeChat dereference the
    // number without a check, so their ways must stay out of this exclusion.
    if (way != TCPayWay::Vouchers && way != TCPayWay::Stars) order.orderNumber = URLEncode::getOrderNumber();
    return order;
}

void TCPayVC::paid(const nlohmann::json& message) {
    // The game's callback runs while the cashier is still on screen, and the cashier closes
    // afterwards.
    reportSuccess(textOf(message));
    popAction();
}

void TCPayVC::refused(const nlohmann::json& message, const std::string& code) {
    std::string text = textOf(message);
    if (text.empty()) {
        SDKLOG("TCPayVC: the payment was refused without a message (code \"%s\")", code.c_str());
        text = kUnreadableReply;
    }
    // The parameter hides the method of the same name, hence this->. The cashier stays open after
    // a refusal so the user can try again or pick another way, which means the game's failure
    // callback can run several times before a success.
    this->message(text);
    m_pPayBtn->setEnabled(true);
    reportFailure(text, code);
}

void TCPayVC::payFromBalance(TCPayWay way) {
    TCPayAPI::Order order = orderFor(way);
    std::weak_ptr<oskit::ViewController> owner = weak_from_this();
    auto paid = omsa::whileAlive(owner, [this](const auto& reply) { this->paid(reply->mesage); });
    auto refused = omsa::whileAlive(owner, [this](const nlohmann::json& message, const nlohmann::json& code) {
        this->refused(message, textOf(code));
    });
    switch (way) {
        case TCPayWay::Coins: TCPayAPI::doPtbPayWithMoney(order, paid, refused); break;
        case TCPayWay::Vouchers: TCPayAPI::doDjqPayWithMoney(order, paid, refused); break;
        case TCPayWay::Stars: TCPayAPI::doStarsPayWithMoney(order, paid, refused); break;
        case TCPayWay::Wallet:
            // A wallet order is sent without the subsidy flag that orderFor filled in. Its refusal
            // also brings only a message, so the code reported to the game is fixed at "3".
            order.sb.reset();
            TCPayAPI::doWalletPayWithMoney(order, paid, omsa::whileAlive(owner, [this](const nlohmann::json& message) {
                                               this->refused(message, "3");
                                           }));
            break;
        default: break;
    }
}

void TCPayVC::payByAlipay(TCPayWay way) {
    TCPayAPI::Order order = orderFor(way);
    order.url = way == TCPayWay::Alipay ? AlipayURL : AlipayTwoURL;
    std::weak_ptr<oskit::ViewController> owner = weak_from_this();
    // The number is copied into the callback because the result poll must ask about exactly the
    // order sent here.
    TCPayAPI::doAlipayAppPayWithMoney(
        order,
        omsa::whileAlive(owner, [this, number = *order.orderNumber](
                                    const std::shared_ptr<AlipayInfo>& info) { openAlipay(info, number); }),
        omsa::whileAlive(owner, [this](const nlohmann::json& message) { orderNotCreated(message); }));
}

void TCPayVC::openAlipay(const std::shared_ptr<AlipayInfo>& info, const std::string& number) {
    // The order to poll is set before the app opens, since the callback below leads straight to
    // awaitConfirmation, which polls for it at once.
    m_sPollOrder = number;
    TCPayPlug& plug = TCPayPlug::sharedInstance();
    // The bridge is shared, and doPay reads the order and the way immediately, so both must be set
    // first. 0 is the only way it acts on. It keeps the callback after this payment; whileAlive
    // makes a result that comes after closing do nothing here.
    plug.setAlipayInfo(info);
    plug.setPayWay(0);
    plug.doPay(omsa::whileAlive(weak_from_this(),
                                [this](uint64_t, const std::string& status, const std::optional<TCPayError>& error) {
                                    if (!error) {
                                        // The app's word is no payment: the server confirms it.
                                        awaitConfirmation(status);
                                        return;
                                    }
                                    // A cancelled or failed payment is shown without polling. The
                                    // notice holds the error, so either button closes the cashier
                                    // and reports a failure with this status.
                                    noticeView()->statusL().setText(status);
                                    noticeView()->setPayStatus(status);
                                    noticeView()->setPayError(error);
                                    showNotice();
                                }));
}

void TCPayVC::payByWeChat(TCPayWay way) {
    TCPayAPI::Order order = orderFor(way);
    order.url = way == TCPayWay::WeChat ? GFWXH5URL : GFWXH5TwoURL;
    std::weak_ptr<oskit::ViewController> owner = weak_from_this();
    TCPayAPI::doWxPayWithMoney(
        order,
        omsa::whileAlive(owner,
                         [this, number = *order.orderNumber](const std::shared_ptr<NotifyServer>& page) {
                             openWeChatPage(textOf(page->url), number);
                         }),
        omsa::whileAlive(owner, [this](const nlohmann::json& message) { orderNotCreated(message); }));
}

void TCPayVC::openWeChatPage(const std::string& url, const std::string& number) {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto pay = std::make_shared<TCWebPayVC>();
    pay->setUrl(url);
    pay->setIsGFWXH5(true);
    pay->setTitle("微信支付");
    pay->setWebViewCallBack(omsa::whileAlive(weak_from_this(), [this, number](TCWebPayVC& shown) {
        oskit::NavigationController* n = navigationController();
        // Only the page on top counts: one that is already going is done.
        if (n == nullptr || n->topViewController() != &shown) return;
        m_pPayBtn->setEnabled(true);
        n->popViewController(true);
        m_sPollOrder = number;
        // Coming back from the page does not prove payment. This text is only what the notice will
        // say if the server confirms the order.
        awaitConfirmation("支付成功");
    }));
    nav->pushViewController(pay, true);
}

void TCPayVC::orderNotCreated(const nlohmann::json& message) {
    m_pPayBtn->setEnabled(true);
    const std::string text = JSONValue::messageOr(message, kOrderRefused);
    // The reply "11" is handled as an order with nothing left to pay: no payment client is opened
    // and no result is polled.
    if (text == "11") {
        payWithFree();
        return;
    }
    this->message(text);
    // The user sees the server's own text, while the game gets this fixed message and code.
    reportFailure("无法通知服务器", "3");
}

void TCPayVC::payWithFree() {
    // With no error in the notice, closeNotice reports success whichever button is tapped.
    noticeView()->setPayError(std::nullopt);
    noticeView()->setPayStatus("支付成功");
    noticeView()->statusL().setText("支付成功");
    showNotice();
}

void TCPayVC::awaitConfirmation(const std::string& confirmed) {
    m_sConfirmedStatus = confirmed;
    // Label and status differ on purpose. The label tells the user that payment is in progress,
    // while the stored status and error are what a button passes on, so leaving before
    // confirmation counts as failed. This is set before loadTimer, whose first poll goes out at
    // once.
    noticeView()->setPayError(kUnconfirmed);
    noticeView()->setPayStatus("支付失败");
    noticeView()->statusL().setText(kPaying);
    showNotice();
    loadTimer();
}

// ---- the result notice

const std::shared_ptr<oskit::View>& TCPayVC::coverView() {
    if (!m_pCover) {
        m_pCover = std::make_shared<oskit::View>(view()->frame());
        m_pCover->setBackgroundColor({0, 0, 0, 0.2});
    }
    return m_pCover;
}

const std::shared_ptr<TCPayNoticeView>& TCPayVC::noticeView() {
    // Made once and reused, so each caller sets the error, status and label before showing it. The
    // blocks hold the screen weakly because the screen owns the notice.
    if (!m_pNotice) {
        m_pNotice = TCPayNoticeView::ViewFromXib();
        m_pNotice->setCenter(view()->center());
        std::weak_ptr<oskit::ViewController> owner = weak_from_this();
        m_pNotice->setGoToGameBlock(omsa::whileAlive(
            owner,
            [this](const std::optional<TCPayError>& error, const std::string& status) { closeNotice(error, status); }));
        m_pNotice->setGoToApplyBlock(
            omsa::whileAlive(owner, [this](const std::optional<TCPayError>& error, const std::string& status) {
                closeNotice(error, status);
                openRebatePage();
            }));
    }
    return m_pNotice;
}

void TCPayVC::closeNotice(const std::optional<TCPayError>& error, const std::string& status) {
    // The cover lies on the top window, not in the cashier's view, so closing the cashier would
    // not take it away.
    coverView()->removeFromSuperview();
    popAction();
    if (error) {
        reportFailure(status, "1");
    } else {
        reportSuccess(status);
    }
}

void TCPayVC::showNotice() {
    coverView()->addSubview(noticeView());
    if (std::shared_ptr<oskit::Window> top = QDLWindowManager::topWindow()) top->addSubview(coverView());
}

void TCPayVC::openRebatePage() {
    const std::string box = std::string(GameBoxPushURL) + goToBoxFanli;
    oskit::Application& app = oskit::Application::shared();
    if (app.canOpenURL(box)) {
        app.openURL(box);
    } else {
        // Without the box app, its download page opens instead, with the channel id as "ag", or an
        // empty value if there is none.
        app.openURL(GameBoxDownloadURL() + "?ag=" + ShareVale::sharedInstance().chanelid().value_or(""));
    }
}

// ---- the result poll

void TCPayVC::loadTimer() {
    // Any running timer is stopped first, so a second wait does not leave two polls going side by
    // side.
    pause();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    // The count is shared because the timer works on a copy of tick while the first call below
    // uses the original; both must count down together.
    auto counter = std::make_shared<int>(kPollCount);
    auto tick = omsa::whileAlive(weak_from_this(), [this, counter] {
        // Polls go out for counts from kPollCount down to 0, one more than its value. Were it 2,
        // there would be one poll at once and two from the timer, and the third timer tick would
        // stop it. The notice then still holds its unconfirmed error.
        if (*counter < 0) {
            pause();
            return;
        }
        pollOnce();
        --*counter;
    });
    m_pTimer =
        loop->addTimer(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(kPollSeconds)),
                       true, [tick](oskit::Timer&) mutable { tick(); });
    tick();  // the first at once
}

void TCPayVC::pause() {
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
}

void TCPayVC::pollOnce() {
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", ShareVale::sharedInstance().userName());
    p["x"] = m_sPollOrder;
    // The number is remembered with the request, so a late answer about an earlier order is
    // dropped once m_sPollOrder has moved on.
    const std::string number = m_sPollOrder;
    NetWorkManager::sharedInstance().PostCouponURL(
        PayResultURL, p,
        omsa::whileAlive(weak_from_this(),
                         [this, number](const nlohmann::json& reply) {
                             if (m_sPollOrder != number) return;
                             // Any other code just means not confirmed yet: the notice stays as it
                             // is and the next tick asks again. A network error is likewise only
                             // logged.
                             if (!JSONValue::isCode(JSONValue::at(reply, "z"), 1)) return;
                             // A reply that names another order confirms nothing of this one.
                             const nlohmann::json x = JSONValue::at(reply, "x");
                             if (!x.is_null() && textOf(x) != number) return;
                             // From here the notice's buttons report success. The label changes
                             // together with the stored status, and the poll stops because the
                             // answer is final.
                             noticeView()->setPayError(std::nullopt);
                             noticeView()->setPayStatus(m_sConfirmedStatus);
                             noticeView()->statusL().setText(m_sConfirmedStatus);
                             pause();
                         }),
        [](const std::string& error) { SDKLOG("error = %s", error.c_str()); });
}
