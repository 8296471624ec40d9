// The platform cashier in process, against the platform mock: the amount texts and what
// an order sends, the pay ways' rows, the voucher picker, each pay way's reply and what
// reaches the opener, the Alipay bridge and the result poll on the main loop's clock.
#include <gtest/gtest.h>

#include <chrono>

#include "ApiFixture.h"
#include "oskit/AlipayClient.h"
#include "oskit/Application.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsCell.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsVC.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayCell.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayMoney.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayNoticeView.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayVC.h"
#include "sdk/ZUGAMESDK/TCPay/TCWebPayVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "support/LogCapture.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using namespace std::chrono_literals;

// ---- amounts

TEST(TCPayMoney, AmountsMustBeWellFormedDecimals) {
    // A point may lead or trail as long as there is at least one digit, so ".5" and "6." are
    // amounts.
    for (const char* good : {"6", "6.5", "0.01", ".5", "6.", "100"}) EXPECT_TRUE(TCPayMoney::isAmount(good)) << good;
    // What fails: no digit at all, a second point, a sign, a unit, a leading blank, an exponent.
    // The last one matters because a general number parser would take "1e3" as 1000.
    for (const char* bad : {"", ".", "abc", "1.2.3", "-1", "6元", " 6", "1e3"}) {
        EXPECT_FALSE(TCPayMoney::isAmount(bad)) << bad;
    }
}

// Each row follows one amount through the texts the player reads and the values the order carries.
// Coins count ten to the yuan, so "6" lists as 60 and the order says "60.00"; the other ways keep
// the amount as the game wrote it, "12.50" included.
TEST(TCPayMoney, TextsAndOrderValuesByType) {
    struct Case {
        TCPayWay type;
        const char* money;
        // The part of the price left to pay: 0.5 halves it, and 1 is no discount and has an empty
        // discount text.
        double factor;
        const char* list;      // the list price
        const char* toPay;     // the amount to pay
        const char* discount;  // its text
        const char* p;         // the order's money
        const char* b;         // the order's realMoney
    };
    const Case cases[] = {
        {TCPayWay::Coins, "6", 0.5, "60平台币", "30平台币", "（5.0折）", "60.00", "30"},
        {TCPayWay::Coins, "6", 1, "60平台币", "60平台币", "", "60.00", "60"},
        // 0.29 × 0.5 is 0.145, rounded up to 0.15: 1.5 coins, rounded up to 2.
        {TCPayWay::Coins, "0.29", 0.5, "3平台币", "2平台币", "（5.0折）", "2.90", "2"},
        // 5.85 yuan to pay: whole yuan rounded up.
        {TCPayWay::Vouchers, "6.5", 0.9, "6.5元", "6元", "（9.0折）", "6.5", "6"},
        {TCPayWay::Stars, "6.5", 0.9, "6.5元", "5.85元", "（9.0折）", "6.5", "5.85"},
        {TCPayWay::Wallet, "100", 0.88, "100元", "88元", "（8.8折）", "100", "88"},
        {TCPayWay::Alipay, "0.1", 0.33, "0.1元", "0.04元", "（3.3折）", "0.1", "0.04"},
        {TCPayWay::WeChat, "12.50", 0.95, "12.50元", "11.88元", "（9.5折）", "12.50", "11.88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<uint64_t>(c.type)) + " " + c.money);
        // The list price and p come from the undiscounted money, the amount to pay and b from this
        // product. It is rounded up to the cent: 0.1 × 0.33 is 0.033 and gives 0.04, 12.50 × 0.95
        // is 11.875 and gives 11.88.
        const std::string real = TCPayMoney::times(c.money, c.factor);
        EXPECT_EQ(TCPayMoney::listPrice(c.type, c.money), c.list);
        EXPECT_EQ(TCPayMoney::toPay(c.type, real), c.toPay);
        EXPECT_EQ(TCPayMoney::discountText(c.factor), c.discount);
        EXPECT_EQ(TCPayMoney::orderMoney(c.type, c.money), c.p);
        // Must agree with the text of the amount to pay checked above: what the player reads,
        // without its unit, is what the order sends.
        EXPECT_EQ(TCPayMoney::orderRealMoney(c.type, real), c.b);
    }
    EXPECT_EQ(TCPayMoney::orderDiscount(0.5), "0.50");
    // A voucher larger than the price stops at zero, so no negative amount can come out of the
    // subtraction.
    EXPECT_EQ(TCPayMoney::minus("6", "10"), "0");
    EXPECT_EQ(TCPayMoney::minus("6.5", "5"), "1.5");
    // The text names what is taken off, not what remains: a factor of 0.9 reads as 10%.
    EXPECT_EQ(TCPayMoney::billionText(0.9), "优惠10%");
    // Each way reads its own balance out of the four passed. Coins and vouchers show whole
    // numbers, rounded to the nearest (123.4 gives 123, 7.6 gives 8), unlike prices, which round
    // up; stars and wallet show two decimals.
    EXPECT_EQ(TCPayMoney::balanceText(TCPayWay::Coins, 123.4, 0, 0, 0), "（余额:123平台币）");
    EXPECT_EQ(TCPayMoney::balanceText(TCPayWay::Vouchers, 0, 7.6, 0, 0), "（余额:8元）");
    EXPECT_EQ(TCPayMoney::balanceText(TCPayWay::Stars, 0, 0, 5, 0), "（余额:5.00元）");
    EXPECT_EQ(TCPayMoney::balanceText(TCPayWay::Wallet, 0, 0, 0, 2.5), "（余额:2.50元）");
    // Alipay has no balance here, so the text stays empty even with all four balances given.
    EXPECT_EQ(TCPayMoney::balanceText(TCPayWay::Alipay, 1, 1, 1, 1), "");
}

// ---- widgets

TEST(PayWidgets, VoucherRows) {
    // The replies mix strings and numbers for the same key, so the rows do too: gid is "0" in one
    // and 202 in another, and the amounts come both ways. A gid of zero makes the general voucher,
    // another value the one for a single game.
    struct Case {
        json voucher;
        bool enabled;
        const char* amount;
        const char* least;
        const char* kind;
    };
    const Case cases[] = {
        {{{"av", "1"}, {"gid", "0"}, {"coupon_money", 5}, {"pay_money", 100}}, true, "5元", "满100元可用", "通用券"},
        {{{"av", "0"}, {"gid", 202}, {"coupon_money", "2.5"}, {"pay_money", "10"}}, false, "2.5元", "满10元可用", "专用券"},
        {{{"gid", "7"}, {"coupon_money", 1}, {"pay_money", 0}}, false, "1元", "满0元可用", "专用券"},
    };
    // The last row has no av key and must come out disabled, the same as av "0": a voucher can be
    // tapped only when the reply says so.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voucher.dump());
        // The table is const, so each pass works on a copy and adds the name and date that are the
        // same for all rows.
        json v = c.voucher;
        v["coupon_name"] = "新人券";
        v["av_time"] = "2026-12-31";
        TCCouponsCell cell;
        cell.setModel(std::make_shared<TCCouponsModel>(v));
        EXPECT_EQ(cell.btn().isEnabled(), c.enabled);
        EXPECT_EQ(cell.nameL().text(), "新人券");
        EXPECT_EQ(cell.couponsL().text(), c.amount);
        EXPECT_EQ(cell.moneyL().text(), c.least);
        EXPECT_EQ(cell.timeL().text(), "有效期:2026-12-31");
        EXPECT_EQ(cell.showL().text(), c.kind);
    }
}

// Types 31 and 32 share the icons of 5 and 6. The balance label is shown just for the ways that
// have a balance; a type without an icon, such as 2, still gets its name.
TEST(PayWidgets, PayWayRows) {
    struct Case {
        int type;
        const char* icon;
        bool balance;
    };
    const Case cases[] = {{1, "tev_pay_ptbIcon.png", true},    {4, "tev_pay_djqIcon.png", true},
                          {5, "tev_pay_alipayIcon.png", false}, {31, "tev_pay_alipayIcon.png", false},
                          {6, "tev_pay_wxIcon.png", false},     {32, "tev_pay_wxIcon.png", false},
                          {8, "tev_pay_walletIcon.png", true},  {10, "tc_tabbar_xin.png", true},
                          {2, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TCPayCell cell;
        cell.setDic({{"z", c.type}, {"b", "way"}});
        EXPECT_EQ(cell.nameL().text(), "way");
        EXPECT_EQ(cell.moneyL().isHidden(), !c.balance);
        // Null for a type without an icon; it is compared as an empty name.
        const auto& image = cell.iconView().image();
        EXPECT_EQ(image ? image->name() : "", c.icon);
        // The cell's selection has to reach its status button, which is what marks the chosen way.
        cell.setSelected(true);
        EXPECT_TRUE(cell.statusBtn().isSelected());
    }
}

// The notice hands over the error and status it holds at the moment of the tap, so the test
// changes both between two taps and expects the second callback to get the new ones. The cover
// view is there to show whether a tap removes the notice.
TEST(PayWidgets, NoticeButtonsHandTheirCallbacksErrorAndStatus) {
    auto notice = TCPayNoticeView::ViewFromXib();
    auto cover = std::make_shared<oskit::View>();
    cover->addSubview(notice);
    // Without callbacks the buttons do nothing.
    notice->doCancel();
    notice->doGo();
    // Still attached: without a callback, cancelling does not even take the notice away.
    EXPECT_EQ(notice->superview(), cover.get());
    std::vector<std::string> seen;
    notice->setPayError(TCPayError{"支付失败", 1, ""});
    notice->setPayStatus("支付失败");
    notice->setGoToApplyBlock([&](const std::optional<TCPayError>& e, const std::string& s) {
        seen.push_back("apply " + s + (e ? " error" : ""));
    });
    notice->setGoToGameBlock([&](const std::optional<TCPayError>& e, const std::string& s) {
        seen.push_back("game " + s + (e ? " error" : ""));
    });
    notice->doGo();
    EXPECT_EQ(notice->superview(), cover.get());  // the rebate leaves it where it is
    // Clearing the error has to show in the next callback, which then comes without " error".
    notice->setPayError(std::nullopt);
    notice->setPayStatus("支付成功");
    notice->doCancel();
    EXPECT_EQ(notice->superview(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"apply 支付失败 error", "game 支付成功"}));
}

// ---- the Alipay bridge

struct PlugResult {
    // No way used in this test has the number 99, so a result that still holds it was never
    // reported to.
    uint64_t way = 99;
    std::string message;
    std::optional<TCPayError> error;
};

// The bridge is one shared object that keeps a single callback: a second doPay replaces the first.
// Statuses are fed in directly, as the app's return would bring them, and each must arrive as a
// way, a message and an error.
TEST(TCPayPlug, ResultStatusesReachTheLastOwner) {
    TCPayPlug& plug = TCPayPlug::sharedInstance();
    struct Case {
        const char* status;
        const char* message;
        std::optional<TCPayError> error;
    };
    const Case cases[] = {
        {"9000", "充值成功", std::nullopt},
        {"6001", "取消充值", TCPayError{"支付失败,用户取消支付", 6001, "memo text"}},
        {"4000", "充值失败", TCPayError{"支付失败", 4000, "memo text"}},
        {"abc", "充值失败", TCPayError{"支付失败", 0, "memo text"}},
    };
    PlugResult first, second;
    // The client is shared by the whole process, so orders are counted from here and not from
    // zero.
    const size_t orders = oskit::AlipayClient::shared().orderCount();
    plug.setPayWay(1);
    plug.doPay([&](uint64_t w, const std::string& m, const std::optional<TCPayError>& e) { first = {w, m, e}; });
    EXPECT_EQ(oskit::AlipayClient::shared().orderCount(), orders);  // way 1 starts nothing
    plug.setPayWay(0);
    // Way 0 starts an order even with no order info set; the count goes up by one.
    plug.setAlipayInfo(nullptr);
    plug.doPay([&](uint64_t w, const std::string& m, const std::optional<TCPayError>& e) { second = {w, m, e}; });
    EXPECT_EQ(oskit::AlipayClient::shared().orderCount(), orders + 1);
    // Only 9000 comes without an error. Another status gives its number as the code, and one that
    // is no number, "abc", gives 0; the memo travels in the error as its detail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        plug.setAlipayResultDic({{"resultStatus", c.status}, {"memo", "memo text"}});
        EXPECT_EQ(second.way, 0u);
        EXPECT_EQ(second.message, c.message);
        EXPECT_EQ(second.error, c.error);
        EXPECT_EQ(plug.alipayResultDic().at("resultStatus"), c.status);
    }
    EXPECT_EQ(first.way, 99u);  // only the last owner hears
    // The callback holds references to locals of this test, and the shared bridge outlives them.
    // It must be dropped before the test returns, or a later result would write to dead stack
    // memory.
    plug.setBlock(nullptr);
    plug.setAlipayResultDic({{"resultStatus", "9000"}});  // kept, reported to nobody
    EXPECT_EQ(plug.alipayResultDic().at("resultStatus"), "9000");
}

// The memo holds a blank, an ampersand and Chinese text, which would break the query if they were
// not escaped; building the URL and reading it back must give the same memo.
TEST(AlipayClient, ResultURLsRoundTrip) {
    const std::string url = oskit::AlipayClient::resultURL("TevCmsAliPayScheme7", "6001", "用户 取消&");
    EXPECT_EQ(url.rfind("TevCmsAliPayScheme7://safepay?resultStatus=6001&memo=", 0), 0u);
    oskit::AlipayClient::Result got;
    oskit::AlipayClient::shared().processOrderWithPaymentResult(url, [&](const auto& r) { got = r; });
    EXPECT_EQ(got, (oskit::AlipayClient::Result{{"resultStatus", "6001"}, {"memo", "用户 取消&"}}));
    // Emptied first, so that the check below cannot pass or fail on the result of the previous
    // URL.
    got.clear();
    oskit::AlipayClient::shared().processOrderWithPaymentResult("TevCmsAliPayScheme7://other?resultStatus=9000",
                                                                [&](const auto& r) { got = r; });
    // Only the safepay host is a payment result: the same scheme with another host does not call
    // the handler, 9000 or not.
    EXPECT_TRUE(got.empty());
}

// ---- the cashier

class CashierTest : public omsa_test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        m_kMain.run([this] {
            // Stands for the game's own window. It is the key window before the cashier opens and
            // has to be the key window again once it has closed.
            m_pGame = oskit::Window::create({0, 0, 1024, 768});
            m_pGame->makeKeyAndVisible();
        });
    }
    // The order counts. Replies still under way are handled first, then the cashier is closed and
    // its closing given a second of loop time, and only then are the bridge's callback, the helper
    // button and the game window dropped, all on the main thread. Shared objects left set would
    // leak into the next test.
    void TearDown() override {
        settle();
        m_kMain.run([this] {
            // Tests that end with the cashier closed have none here.
            if (auto cashier = TCPayVC::current()) cashier->popAction();
            ASSERT_TRUE(m_kMain.loop().advance(1s));
            TCPayPlug::sharedInstance().setBlock(nullptr);
            QDLHelperBtn::distroyShared();
            m_pGame.reset();
        });
        ApiFixture::TearDown();
    }
    // Every reply handled, and what the handlers posted run.
    void settle() { EXPECT_TRUE(sdkIdle()); }
    // Timers run on the loop's clock and not on real time, so a test moves it by hand. What fires
    // may send requests, hence the settling afterwards.
    void advance(std::chrono::seconds s) {
        m_kMain.run([this, s] { ASSERT_TRUE(m_kMain.loop().advance(s)); });
        settle();
    }
    // Opens the cashier through the platform entry; outcomes go to m_kReports.
    void open(const std::string& money) {
        // A success is kept as tag, message, amount and a failure as tag, message, code, amount,
        // so a test can compare the whole list, its order and its length at once. The amount is
        // the one the game passed, not the discounted one.
        m_kMain.run([this, money] {
            TCmsSDK::loadToPayVCWithroleid(
                "r1", money, "s1", "Gems", "60 gems", "order-9_202",
                [this](const std::string& m, const std::string& paid) { m_kReports.push_back({"success", m, paid}); },
                [this](const std::string& m, int64_t code, const std::string& paid) {
                    m_kReports.push_back({"failed", m, code, paid});
                });
        });
        settle();
    }
    // Opens it on the pay ways of the reply (with discount and billion keys merged in).
    void openWith(const std::string& money, const json& ways, const json& extra = json::object()) {
        // Balances for the tests that name none: 120 coins, vouchers for 8, 3 in stars and 2.5 in
        // the wallet.
        json reply = {{"code", 1}, {"data", ways}, {"ttb", 120}, {"djq", 8}, {"starcoin", 3}, {"wallet", 2.5}};
        // Replaces keys that are already there, so a test can spoil one balance by passing, say, a
        // ttb of -120.
        reply.update(extra);
        // Has to be queued before opening: the cashier asks for its ways at once.
        m_kMock.queue("PayBillionv2/getPayWayios", PlatformMock::coded(reply));
        open(money);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(cashier());
    }
    // Null when no cashier is open, which is how the tests see that it has closed.
    std::shared_ptr<TCPayVC> cashier() {
        return m_kMain.run([] { return TCPayVC::current(); });
    }
    // Needs an open cashier: the current one is dereferenced without a check. The function runs on
    // the main thread, where the views live, and its result comes back to the test.
    template <class Fn>
    auto onCashier(Fn fn) {
        return m_kMain.run([fn] { return fn(*TCPayVC::current()); });
    }
    // Goes through the table as a player's tap would, so the cashier's own selection handling
    // runs. The rows follow the order of the ways in the reply.
    void selectRow(size_t row) {
        m_kMain.run([row] { TCPayVC::current()->tableView().userSelectRow({0, row}); });
    }
    // Queue the order's reply before calling this: it returns when the reply has been handled.
    void pay() {
        m_kMain.run([] { TCPayVC::current()->payBtn().sendTouchUpInside(); });
        settle();
    }
    // In the order the mock received them, matched on the whole path.
    std::vector<PlatformMock::Request> sentTo(const std::string& path) {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // Whether a label or button on the window shows the text.
    static bool shows(const oskit::View& v, const std::string& text) {
        // Hidden is checked on the label itself, and on the window by the caller, not on the views
        // in between.
        if (auto* l = dynamic_cast<const oskit::Label*>(&v); l && l->text() == text && !l->isHidden()) return true;
        for (const auto& sub : v.subviews()) {
            if (shows(*sub, text)) return true;
        }
        return false;
    }
    // Messages need not be on the cashier's window, and with a bad amount there is no cashier at
    // all, so every visible window is searched.
    bool anyWindowShows(const std::string& text) {
        return m_kMain.run([&text] {
            for (const auto& w : oskit::Window::windows()) {
                if (!w->isHidden() && shows(*w, text)) return true;
            }
            return false;
        });
    }
    std::string noticeStatus() {
        return onCashier([](TCPayVC& c) {
            return c.noticeView()->superview() != nullptr ? c.noticeView()->statusL().text() : std::string("<none>");
        });
    }

    std::shared_ptr<oskit::Window> m_pGame;  // main thread
    // Filled by the callbacks given in open; read it after settling.
    std::vector<json> m_kReports;            // main thread
};

// Tests pick ways by position: 0 coins, 1 vouchers, 2 a type that pays nothing, 3 Alipay, 4
// WeChat. The key c says whether the way takes the subsidy. A change of order here changes what
// selectRow chooses below.
const json kWays = json::array({{{"z", 1}, {"b", "平台币"}, {"c", 1}},
                                {{"z", 4}, {"b", "代金券"}, {"c", 0}},
                                {{"z", 2}, {"b", "其他"}, {"c", 0}},
                                {{"z", 5}, {"b", "支付宝"}, {"c", 1}},
                                {{"z", 6}, {"b", "微信"}, {"c", 1}}});

// The amount is checked before anything else happens: no window, no request for the ways and no
// report to the game, just a message.
TEST_F(CashierTest, BadAmountsOpenNothing) {
    for (const char* money : {"abc", "1.2.3", ".", ""}) {
        SCOPED_TRACE(money);
        const size_t windows = m_kMain.run([] { return oskit::Window::windows().size(); });
        open(money);
        EXPECT_FALSE(cashier());
        EXPECT_EQ(m_kMain.run([] { return oskit::Window::windows().size(); }), windows);
        EXPECT_TRUE(anyWindowShows("金额格式异常"));
        // Lets the message go before the next amount; otherwise the check above could find the old
        // one.
        m_kMain.run([this] { ASSERT_TRUE(m_kMain.loop().advance(3s)); });
    }
    EXPECT_TRUE(sentTo("PayBillionv2/getPayWayios").empty());
    EXPECT_TRUE(m_kReports.empty());
}

// A balance or discount that is negative, endless or no number is no amount: the
// cashier says so and nothing can be paid with it.
TEST_F(CashierTest, BalancesAndDiscountsThatAreNoAmountsPayNothing) {
    // Covers wrong values as numbers, as strings with a tail or without digits, as "NaN" and
    // "inf", and as an object. 1e300 is finite but far beyond any amount.
    const json bad[] = {
        {{"discount", -2}},        {{"discount", 1e300}},   {{"discount", "0.5x"}}, {{"discount", "abc"}},
        {{"b_discount", -0.5}},    {{"ttb", -120}},         {{"wallet", "NaN"}},    {{"djq", "inf"}},
        {{"starcoin", json::object()}}, {{"ttb", 1e300}},
    };
    for (const json& extra : bad) {
        SCOPED_TRACE(extra.dump());
        openWith("6", kWays, extra);
        EXPECT_TRUE(anyWindowShows("数据格式错误"));
        EXPECT_EQ(onCashier([](TCPayVC& c) { return c.realMoneyL().text(); }).find('-'), std::string::npos);
        // Coins are chosen by hand, so the tap on pay is not refused merely because no way is
        // selected.
        selectRow(0);
        pay();
        m_kMain.run([] { TCPayVC::current()->popAction(); });
        settle();
        m_kMain.run([this] { ASSERT_TRUE(m_kMain.loop().advance(3s)); });
    }
    // Checked over the whole test: if any bad value had let an order through, its path would be
    // among these.
    for (const auto& r : m_kMock.requests()) EXPECT_EQ(r.path, "PayBillionv2/getPayWayios");
}

// The cashier lives on a window of its own above the status bar, takes the key status and hides
// the helper button; all three must be undone when it closes. In between, one order is refused and
// a second one paid.
TEST_F(CashierTest, OpensOnItsOwnWindowAndPaysWithCoinsAtTheDiscount) {
    openWith("6", kWays, {{"discount", 0.5}});
    const auto list = sentTo("PayBillionv2/getPayWayios");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fields, json({{"zz", "u1"}, {"z", "101"}, {"b", "202"}, {"bb", "agent7"}}));
    onCashier([](TCPayVC& c) {
        EXPECT_EQ(c.keyWindow()->windowLevel(), oskit::Window::kLevelStatusBar + 1);
        EXPECT_TRUE(c.keyWindow()->isKeyWindow());
        EXPECT_FALSE(c.keyWindow()->isHidden());
        EXPECT_TRUE(QDLHelperBtn::shared()->isHidden());
        EXPECT_EQ(c.payStyle(), TCPayWay::Coins);
        EXPECT_EQ(c.moneyL().text(), "60平台币");
        EXPECT_TRUE(c.moneyL().isStrikethrough());
        EXPECT_EQ(c.realMoneyL().text(), "30平台币");
        EXPECT_EQ(c.discountL().text(), "（5.0折）");
        // The balance is the ttb of the default reply.
        EXPECT_TRUE(shows(*c.view(), "（余额:120平台币）"));
        return 0;
    });
    EXPECT_TRUE(anyWindowShows("充值中心"));
    // A refusal is reported to the game but leaves the cashier open, so the player can tap pay
    // again; the second reply closes it.
    m_kMock.queue("TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 2}, {"c", "余额不足"}}));
    pay();
    m_kMock.queue("TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 1}, {"c", "ok"}}));
    pay();
    const auto orders = sentTo("TtbpayBillion/ttbnew");
    ASSERT_EQ(orders.size(), 2u);
    // 6 yuan are 60 coins at full price; at 0.5 there are 3 yuan left, sent as 30 coins.
    EXPECT_EQ(orders[1].fields["p"], "60.00");
    EXPECT_EQ(orders[1].fields["b"], "30");
    EXPECT_EQ(orders[1].fields["xx"], "0.50");
    EXPECT_EQ(orders[1].fields["sb"], "0");
    // The game hears both outcomes, each with its own amount "6" and not the 30 coins paid.
    EXPECT_EQ(m_kReports, (std::vector<json>{{"failed", "余额不足", 2, "6"}, {"success", "ok", "6"}}));
    EXPECT_FALSE(cashier());
    // Closing takes loop time: the helper button and the key window come back only after it.
    advance(1s);
    EXPECT_FALSE(QDLHelperBtn::shared()->isHidden());
    EXPECT_EQ(m_kMain.run([] { return oskit::Window::keyWindow(); }), m_pGame);
}

// The message of the server reaches the game unchanged, but codes do not always: the wallet's 5
// arrives as 3, while vouchers and stars pass theirs on. An unreachable server gives code 501 and
// a fixed text.
TEST_F(CashierTest, EachShopWayReportsTheServersWord) {
    struct Case {
        size_t row;
        const char* path;
        json reply;  // null: the server is not reached
        json report;
    };
    const json ways = json::array({{{"z", 4}, {"b", "代金券"}}, {{"z", 10}, {"b", "星币"}}, {{"z", 8}, {"b", "钱包"}}});
    const Case cases[] = {
        {0, "TtbpayBillion/djqpay", {{"z", 3}, {"c", "不可用"}}, {"failed", "不可用", 3, "6.5"}},
        {0, "TtbpayBillion/djqpay", nullptr, {"failed", "服务器错误", 501, "6.5"}},
        {1, "TtbpayBillion/starcoinpay", {{"z", 0}, {"c", "no"}}, {"failed", "no", 0, "6.5"}},
        {2, "TtbpayBillionv2/wallet", {{"z", 5}, {"c", "钱包不足"}}, {"failed", "钱包不足", 3, "6.5"}},
        {1, "TtbpayBillion/starcoinpay", {{"z", 1}, {"c", "星币已付"}}, {"success", "星币已付", "6.5"}},
    };
    openWith("6.5", ways, {{"discount", 0.9}});
    // Vouchers are the first way and so preselected: 6.5 × 0.9 is 5.85, rounded up to whole yuan.
    EXPECT_EQ(onCashier([](TCPayVC& c) { return c.realMoneyL().text(); }), "6元");
    // All cases use the same open cashier, since a failure does not close it. The success has to
    // stay last, as nothing could be selected after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_kReports.clear();
        selectRow(c.row);
        // A null reply becomes a connection closed without an answer.
        m_kMock.queue(c.path, c.reply.is_null() ? PlatformMock::closed() : PlatformMock::coded(c.reply));
        pay();
        ASSERT_EQ(m_kReports.size(), 1u);
        EXPECT_EQ(m_kReports[0], c.report);
    }
    EXPECT_EQ(sentTo("TtbpayBillion/djqpay")[0].fields["b"], "6");
    EXPECT_FALSE(cashier());  // closed by the success
}

// The reply brings two discounts. While the subsidy is on, b_discount applies and vouchers are
// barred; when it is off, the ordinary discount applies and vouchers may be picked. For 10 yuan
// that is 80 coins at 0.8 against 9 yuan at 0.9.
TEST_F(CashierTest, SubsidyAndVoucherRules) {
    openWith("10", kWays, {{"discount", 0.9}, {"billion", true}, {"b_discount", 0.8}, {"coupon", false}});
    onCashier([](TCPayVC& c) {
        // The subsidy starts on for the first way, which has it.
        EXPECT_TRUE(c.billionBtn().isSelected());
        EXPECT_EQ(c.finalDiscount(), 0.8);
        EXPECT_EQ(c.couponBtn().currentTitle(), "不可使用");
        EXPECT_EQ(c.couponBtn().currentTitleColor(), oskit::colorWithHexString("#969696"));
        EXPECT_EQ(c.realMoneyL().text(), "80平台币");
        EXPECT_TRUE(shows(*c.view(), "优惠20%"));
        // Refused with a message: the picker must not be presented while the subsidy is on.
        c.goToCoupons();
        EXPECT_EQ(c.navigationController()->presentedViewController(), nullptr);
        return 0;
    });
    EXPECT_TRUE(anyWindowShows("百亿补贴不支持抵扣券"));
    // A way without the subsidy turns it off.
    selectRow(1);
    onCashier([](TCPayVC& c) {
        EXPECT_FALSE(c.billionBtn().isSelected());
        EXPECT_EQ(c.couponBtn().currentTitle(), "选择抵扣券");
        EXPECT_EQ(c.couponBtn().currentTitleColor(), oskit::colorWithHexString("#6137E7"));
        EXPECT_EQ(c.realMoneyL().text(), "9元");
        // Tapping the subsidy on a way that lacks it leaves it off and says why.
        c.doBillionBtnClick();
        EXPECT_FALSE(c.billionBtn().isSelected());
        return 0;
    });
    EXPECT_TRUE(anyWindowShows("该支付不支持百亿补贴"));
    EXPECT_TRUE(anyWindowShows("当前支付不支持百亿补贴"));
    // A type 2 way is listed and pays nothing.
    selectRow(2);
    // The count is taken right before the tap, so the requests of opening do not matter.
    const size_t before = m_kMock.requests().size();
    pay();
    EXPECT_EQ(m_kMock.requests().size(), before);
    // A tap that pays nothing must not leave the button disabled, or the player could not pay
    // another way.
    EXPECT_TRUE(onCashier([](TCPayVC& c) { return c.payBtn().isEnabled(); }));
}

// The voucher asks for an order of at least 5 and takes off 10, from an order of 6. The difference
// would be -4; the cashier has to show and send 0 and still place the order with the voucher's id.
TEST_F(CashierTest, AVoucherWorthMoreThanTheOrderLeavesNothingToPay) {
    openWith("6", kWays);
    m_kMock.queue("payxiao/getcoupons",
                  PlatformMock::coded({{"code", 1},
                                       {"data", json::array({{{"cid", 77}, {"pay_money", 5}, {"coupon_money", 10},
                                                              {"av", "1"}, {"gid", 0}, {"coupon_name", "大券"}}})}}));
    m_kMain.run([] { TCPayVC::current()->goToCoupons(); });
    settle();
    // Whole objects are compared, so a field too many fails as well: no xiaohao_id was set here,
    // and none may be sent.
    EXPECT_EQ(sentTo("payxiao/getcoupons").at(0).fields,
              json({{"z", "u1"}, {"b", "101"}, {"e", "202"}, {"f", "agent7"}, {"mm", "6"}}));
    m_kMain.run([] {
        // Presented over the cashier's navigation, as the topmost controller presents.
        auto picker = std::dynamic_pointer_cast<TCCouponsVC>(
            TCPayVC::current()->navigationController()->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->dataSource().size(), 1u);
        auto cell = std::dynamic_pointer_cast<TCCouponsCell>(picker->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        // Taps the button inside the row, which is what chooses the voucher and dismisses the
        // picker.
        cell->btn().sendTouchUpInside();
    });
    advance(1s);
    onCashier([](TCPayVC& c) {
        EXPECT_EQ(c.navigationController()->presentedViewController(), nullptr);
        // The title is made of the voucher's two amounts, the least order and the reduction.
        EXPECT_EQ(c.couponBtn().currentTitle(), "满5减10");
        EXPECT_EQ(c.realMoneyL().text(), "0平台币");
        return 0;
    });
    m_kMock.queue("TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 1}, {"c", "ok"}}));
    pay();
    // The voucher is named in the order even though nothing is left to pay, so the server can tell
    // which one was used.
    EXPECT_EQ(sentTo("TtbpayBillion/ttbnew").at(0).fields["cid"], "77");
    EXPECT_EQ(sentTo("TtbpayBillion/ttbnew").at(0).fields["b"], "0");
}

TEST_F(CashierTest, WeChatPageThenThePollConfirmsThisOrder) {
    openWith("6", kWays);
    selectRow(4);
    // The page is served by the mock as well, so the web view's request for it can be inspected.
    const std::string page = m_kMock.loopback().url("/wxpay.html");
    m_kMock.queue("/wxpay.html", PlatformMock::raw(200, "<html>pay</html>"));
    m_kMock.queue("Wxh5Billion/h5pay", PlatformMock::coded({{"code", 1}, {"data", page + "?prepay=abc"}}));
    pay();
    const omsa_test::Watched<TCWebPayVC> web = m_kMain.run([] {
        auto* nav = TCPayVC::current()->navigationController();
        return std::dynamic_pointer_cast<TCWebPayVC>(nav->viewControllers().back());
    });
    ASSERT_TRUE(web);
    // The web view loads the page by itself, so the test waits for the request to arrive before
    // reading it.
    ASSERT_TRUE(m_kMock.waitForRequests(3));  // the list, the order, the page
    const auto get = sentTo("/wxpay.html");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].method, "GET");
    // The Referer is the page's host and port followed by "://", with no scheme before it.
    EXPECT_EQ(get[0].headers.at("Referer"), "127.0.0.1:" + std::to_string(m_kMock.loopback().port()) + "://");
    // The order number is taken from the order request: the poll must ask about this very number.
    const std::string number = sentTo("Wxh5Billion/h5pay").at(0).fields["x"];
    // Back from WeChat: the page goes, the notice waits for the server.
    m_kMock.queue("Pay/getUserSuccess", PlatformMock::coded({{"z", 0}}));
    // Coming back to the foreground is the signal that the player has left WeChat. The first poll
    // goes out at once, without waiting for the timer.
    m_kMain.run([] { oskit::Application::shared().becomeActive(); });
    settle();
    EXPECT_EQ(noticeStatus(), "支付中...");
    auto polls = sentTo("Pay/getUserSuccess");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].fields, json({{"z", "u1"}, {"x", number}}));
    // Another user's payment or another order confirms nothing; this one does.
    m_kMock.queue("Pay/getUserSuccess", PlatformMock::coded({{"z", 1}, {"x", "other"}}));
    // Two seconds are one step of the poll, so each advance lets exactly one more queued reply be
    // read.
    advance(2s);
    EXPECT_EQ(noticeStatus(), "支付中...");
    // A status that only reads as 1 is no payment.
    for (const json& z : {json("1abc"), json(true), json(" 1")}) {
        m_kMock.queue("Pay/getUserSuccess", PlatformMock::coded({{"z", z}}));
        advance(2s);
        EXPECT_EQ(noticeStatus(), "支付中...") << z.dump();
    }
    // The string "1" counts as paid just like the number, while "1abc", true and " 1" above do
    // not.
    m_kMock.queue("Pay/getUserSuccess", PlatformMock::coded({{"z", "1"}}));
    advance(2s);
    EXPECT_EQ(noticeStatus(), "支付成功");
    advance(10s);
    // One poll on return, one answered for another order, three with odd statuses and the one that
    // confirmed: six, and ten more seconds add none.
    EXPECT_EQ(sentTo("Pay/getUserSuccess").size(), 6u);  // stopped
    m_kMain.run([] { TCPayVC::current()->noticeView()->doCancel(); });
    // The game hears the success when the notice is closed, not when the poll confirms it.
    EXPECT_EQ(m_kReports, (std::vector<json>{{"success", "支付成功", "6"}}));
    EXPECT_FALSE(cashier());
}

// One poll at once and then one every two seconds: after 58 seconds 1 + 29 = 30, after 60 seconds
// 31, and then no more. Nothing is queued for the polls, so none of them confirms the order.
TEST_F(CashierTest, ThePollAsksThirtyOneTimesAndTheNoticeThenReportsFailure) {
    openWith("6", kWays);
    selectRow(4);
    m_kMock.queue("Wxh5Billion/h5pay", PlatformMock::coded({{"code", 1}, {"data", "http://127.0.0.1:9/none"}}));
    pay();
    m_kMain.run([] { oskit::Application::shared().becomeActive(); });
    settle();
    EXPECT_EQ(sentTo("Pay/getUserSuccess").size(), 1u);
    advance(58s);
    EXPECT_EQ(sentTo("Pay/getUserSuccess").size(), 30u);
    advance(2s);
    EXPECT_EQ(sentTo("Pay/getUserSuccess").size(), 31u);
    advance(2s);
    advance(20s);
    EXPECT_EQ(sentTo("Pay/getUserSuccess").size(), 31u);
    // Running out of polls does not change the notice; the failure is reported only when the
    // player closes it.
    EXPECT_EQ(noticeStatus(), "支付中...");
    m_kMain.run([] { TCPayVC::current()->noticeView()->doCancel(); });
    EXPECT_EQ(m_kReports, (std::vector<json>{{"failed", "支付失败", 1, "6"}}));
}

// A 9000 from the app only starts the poll. As the server does not confirm, closing the notice
// reports a failure, whatever the URL claimed.
TEST_F(CashierTest, AlipayResultIsAHintUntilTheServerConfirms) {
    openWith("6", kWays);
    selectRow(3);
    m_kMock.queue("AlipayappBillion/apppay", PlatformMock::coded({{"z", 1}, {"c", "SIGNED-ORDER"}}));
    pay();
    // The client keeps the last order handed to it, which shows that the server's string was
    // passed on unchanged, with the scheme the app is to return by.
    const auto order = oskit::AlipayClient::shared().lastOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderString, "SIGNED-ORDER");
    EXPECT_EQ(order->scheme, "TevCmsAliPayScheme202");
    const std::string number = sentTo("AlipayappBillion/apppay").at(0).fields["x"];
    // The app says paid: the cashier asks the server, which has not seen it yet.
    m_kMain.run([] { TCmsSDK::handleOpenURL("TevCmsAliPayScheme202://safepay?resultStatus=9000&memo="); });
    settle();
    EXPECT_EQ(noticeStatus(), "支付中...");
    // Asked at once, and about the number that went out with the order.
    ASSERT_EQ(sentTo("Pay/getUserSuccess").size(), 1u);
    EXPECT_EQ(sentTo("Pay/getUserSuccess")[0].fields["x"], number);
    m_kMain.run([] { TCPayVC::current()->noticeView()->doCancel(); });
    EXPECT_EQ(m_kReports, (std::vector<json>{{"failed", "支付失败", 1, "6"}}));
}

// Four ways an Alipay order can end. A cancelled or failed one reaches the game with code 1, not
// with the app's 6001 or 4000, and the message is the one on the notice. An order answered with z
// 11 is paid without the app being opened.
TEST_F(CashierTest, AlipayConfirmedCancelledAndFree) {
    struct Case {
        const char* status;     // the app's result, empty for an order that needs no payment
        bool confirmed;         // the server's word on the poll
        const char* notice;     // the notice's status line
        json report;
    };
    const Case cases[] = {
        {"9000", true, "充值成功", {"success", "充值成功", "6"}},
        {"6001", false, "取消充值", {"failed", "取消充值", 1, "6"}},
        {"4000", false, "充值失败", {"failed", "充值失败", 1, "6"}},
        {"", false, "支付成功", {"success", "支付成功", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_kReports.clear();
        openWith("6", kWays);
        selectRow(3);
        if (*c.status == '\0') {
            m_kMock.queue("AlipayappBillion/apppay", PlatformMock::coded({{"z", 11}}));
            pay();
        } else {
            m_kMock.queue("AlipayappBillion/apppay", PlatformMock::coded({{"z", 1}, {"c", "S"}}));
            pay();
            // Queued before the URL is handled, because the poll asks straight away and would
            // otherwise find no confirmation.
            if (c.confirmed) m_kMock.queue("Pay/getUserSuccess", PlatformMock::coded({{"z", 1}}));
            m_kMain.run([&c] {
                TCmsSDK::handleOpenURL(std::string("TevCmsAliPayScheme202://safepay?resultStatus=") + c.status);
            });
            settle();
        }
        EXPECT_EQ(noticeStatus(), c.notice);
        m_kMain.run([] { TCPayVC::current()->noticeView()->doCancel(); });
        EXPECT_EQ(m_kReports, std::vector<json>{c.report});
        // Lets the closing finish, so the next case opens a new cashier and not one on its way
        // out.
        advance(1s);
    }
}

// The page does not close itself: on each return to the foreground and on the back button it just
// calls its owner, which decides. Two returns and one tap on back make three calls.
TEST_F(CashierTest, WebPayPageCallsItsOwnerOnEveryReturnAndOnBack) {
    omsa_test::LogCapture log;
    m_kMock.queue("/p.html", PlatformMock::raw(200, "<html>pay</html>"));
    const std::string url = m_kMock.loopback().url("/p.html");
    m_kMain.run([&url] {
        // The callback refers to this local, so the page must be gone when the block ends; the
        // page is held by a local too.
        int calls = 0;
        auto page = std::make_shared<TCWebPayVC>();
        page->setUrl(url);
        page->setWebViewCallBack([&calls](TCWebPayVC&) { ++calls; });
        ASSERT_TRUE(page->view());
        EXPECT_TRUE(page->avi()->isAnimating());
        oskit::Application::shared().becomeActive();
        oskit::Application::shared().becomeActive();
        page->popAction();  // the back button: the owner decides
        EXPECT_EQ(calls, 3);
    });
    // Logged once when the page is destroyed, which shows that neither its callback nor its wait
    // for the foreground keeps it alive.
    EXPECT_EQ(log.count("web销毁了"), 1u);
    m_kMain.run([] { oskit::Application::shared().becomeActive(); });  // no page: nothing
}

// An order that needs no payment, code 11 for WeChat, goes straight to the success notice. The
// rebate button then reports to the game, closes the cashier and opens the page, so the game does
// not miss the outcome.
TEST_F(CashierTest, TheRebateButtonReportsThenOpensTheGameBoxPage) {
    openWith("6", kWays);
    selectRow(4);
    m_kMock.queue("Wxh5Billion/h5pay", PlatformMock::coded({{"code", 11}}));
    pay();
    EXPECT_EQ(noticeStatus(), "支付成功");
    m_kMain.run([] { TCPayVC::current()->noticeView()->doGo(); });
    EXPECT_EQ(m_kReports, (std::vector<json>{{"success", "支付成功", "6"}}));
    EXPECT_FALSE(cashier());
    // No game box on this system: its download page, with the channel.
    const std::vector<std::string> opened = oskit::Application::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    // The ag value is the channel that also goes out as bb with the request for the ways.
    EXPECT_EQ(opened.back(), m_kMock.server() + "/cdcloud/welcome/box?ag=agent7");
}

// When an order cannot be created, the player reads the server's words while the game gets a fixed
// message with code 3. The cashier stays open with its button enabled.
TEST_F(CashierTest, OrdersTheServerWouldNotCreateAndTheBackButton) {
    openWith("6", kWays);
    selectRow(3);
    m_kMock.queue("AlipayappBillion/apppay", PlatformMock::coded({{"z", 0}, {"b", "下单失败"}}));
    pay();
    EXPECT_TRUE(anyWindowShows("下单失败"));
    EXPECT_EQ(m_kReports, (std::vector<json>{{"failed", "无法通知服务器", 3, "6"}}));
    EXPECT_TRUE(onCashier([](TCPayVC& c) { return c.payBtn().isEnabled(); }));
    // Leaving by the back button reports nothing more: the count below stays at the one failure.
    m_kMain.run([] { TCPayVC::current()->popAction(); });
    advance(1s);
    EXPECT_FALSE(cashier());
    EXPECT_EQ(m_kReports.size(), 1u);
    // A result that comes after the cashier went reaches nobody.
    m_kMain.run([] { TCmsSDK::handleOpenURL("TevCmsAliPayScheme202://safepay?resultStatus=9000"); });
    settle();
    EXPECT_EQ(m_kReports.size(), 1u);
    // The late 9000 finds no cashier, so it must not start a poll either.
    EXPECT_TRUE(sentTo("Pay/getUserSuccess").empty());
}

}  // namespace OMSA_UNITY_ID
