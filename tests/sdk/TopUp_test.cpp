// The coin and wallet top-ups against the platform mock: the amounts (fixed and typed),
// the pay ways, the orders and the server's refusals, the WeChat page and what comes
// back from it, the coin balance and its refreshes.
#include <gtest/gtest.h>

#include <optional>

#include "CentreFixture.h"
#include "oskit/AlipayClient.h"
#include "oskit/Application.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "sdk/ZUGAMESDK/TCPay/TCWebPayVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuPtbVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PlatformMock;
using namespace std::chrono_literals;

TEST(TypedAmount, PlainDecimalsAboveZeroWithOneDecimal) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"12.34", "12.3"}, {"5", "5.0"},          {"12.", "12.0"},     {".5", "0.5"},
        {"1e3", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt}, {"0", std::nullopt},
        {"0.04", std::nullopt}, {std::string(400, '9'), std::nullopt}, {"", std::nullopt},
        {"-5", std::nullopt}, {" 5", std::nullopt}, {"５", std::nullopt},
    };
    for (const auto& [text, amount] : cases) EXPECT_EQ(TCSuTopUpVC::typedAmount(text), amount) << text;
}

class TopUp : public omsa_test::CentreFixture {
protected:
    void TearDown() override {
        m_kMain.run([] { TCPayPlug::sharedInstance().setBlock(nullptr); });
        CentreFixture::TearDown();
    }
    template <class Screen>
    std::shared_ptr<Screen> open(const json& dataDic = json::object()) {
        auto screen = m_kMain.run([&dataDic] {
            auto s = std::make_shared<Screen>();
            s->setDataDic(dataDic);
            return s;
        });
        return present(screen);
    }
    // Presses the pay button and lets the order be answered.
    void pay() {
        tap("doPay");
        handleReplies();
    }
    std::string title(const oskit::View* button) {
        return m_kMain.run([button] { return static_cast<const oskit::Button*>(button)->currentTitle(); });
    }
    // The WeChat pay page on top, or null.
    std::shared_ptr<TCWebPayVC> wxPage() {
        oskit::ViewController* top = topScreen();
        return m_kMain.run([top] { return top ? std::dynamic_pointer_cast<TCWebPayVC>(top->shared_from_this()) : nullptr; });
    }
};

TEST_F(TopUp, AmountsChosenOrTypedAndWhatIsSent) {
    const omsa_test::Watched screen = open<TCSuWalletVC>();
    m_kMain.run([&] {
        EXPECT_EQ(screen->title(), "钱包充值");
        EXPECT_EQ(screen->pricesArr(), (std::vector<std::string>{"10", "30", "50", "100", "500", "1000"}));
        ASSERT_NE(screen->priceBtn(), nullptr);
        EXPECT_EQ(screen->priceBtn()->tag(), 10);
        EXPECT_EQ(screen->priceView()->viewWithTag(10)->borderColor(), oskit::colorWithHexString("#6137E7"));
        EXPECT_EQ(screen->priceView()->viewWithTag(11)->borderColor(), (oskit::Color{220 / 255.0, 220 / 255.0, 220 / 255.0, 1}));
        EXPECT_EQ(screen->nameL()->text(), "u1");
        EXPECT_EQ(screen->ptbL()->text(), "");
    });
    // The fixed amount at start, refused by the server.
    m_kMock.queue("Wallet/pay", PlatformMock::coded({{"z", 0}, {"b", "暂停充值"}}));
    pay();
    ASSERT_EQ(sent("Wallet/pay").size(), 1u);
    EXPECT_EQ(sent("Wallet/pay")[0].fields, (json{{"z", "zfb"}, {"b", "10"}, {"c", "u1"}, {"os", "ios"},
                                                  {"h", omsa_test::kAdvertisingId}, {"j", "202"}, {"k", "agent7"}}));
    EXPECT_FALSE(m_kMain.run([&] { return TCLoadingHUD::HUDForView(*screen->view()) != nullptr; }));
    advance(3s);
    handleReplies();

    // Typing takes the selection away; the typed amount goes out with one decimal.
    tap("priceF");
    m_kMain.run([&] {
        EXPECT_EQ(screen->priceBtn(), nullptr);
        EXPECT_EQ(screen->priceView()->viewWithTag(10)->borderColor(), (oskit::Color{220 / 255.0, 220 / 255.0, 220 / 255.0, 1}));
        screen->priceF()->setText("12.34");
    });
    m_kMock.queue("Wallet/pay", PlatformMock::closed());
    pay();
    EXPECT_EQ(sent("Wallet/pay").at(1).fields["b"], "12.3");
    advance(3s);
    handleReplies();
    // A typed amount that is no plain decimal is not sent.
    for (const char* bad : {"1e3", "0.04"}) {
        m_kMain.run([&] { screen->priceF()->setText(bad); });
        pay();
        advance(3s);
        handleReplies();
    }
    EXPECT_EQ(sent("Wallet/pay").size(), 2u);
    // An amount button empties the field and counts again; pressing it twice changes nothing.
    tap("@13");
    tap("@13");
    m_kMain.run([&] {
        EXPECT_EQ(screen->priceF()->text(), "");
        ASSERT_NE(screen->priceBtn(), nullptr);
        EXPECT_EQ(screen->priceBtn()->tag(), 13);
        EXPECT_EQ(screen->money(), "100");
        EXPECT_EQ(screen->priceView()->viewWithTag(13)->borderColor(), oskit::colorWithHexString("#6137E7"));
    });
    m_kMock.queue("Wallet/pay", PlatformMock::coded({{"z", 0}, {"b", "暂停充值"}}));
    pay();
    EXPECT_EQ(sent("Wallet/pay").at(2).fields["b"], "100");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"暂停充值", "服务器错误", "请输入有效金额", "请输入有效金额", "暂停充值"}));
}

TEST_F(TopUp, WalletWeChatPageIsTheSignedStringAndPopsOnReturn) {
    const omsa_test::Watched screen = open<TCSuWalletVC>();
    tap("wxBtn");
    tap("wxBtn");
    m_kMain.run([&] {
        EXPECT_EQ(screen->nowBtn(), screen->wxBtn().get());
        EXPECT_TRUE(screen->wxBtn()->isSelected());
        EXPECT_FALSE(screen->alipayBtn()->isSelected());
        EXPECT_EQ(screen->wxIcon()->image()->name(), "tev_pay_btnSelectedBg.png");
        EXPECT_EQ(screen->alipayIcon()->image()->name(), "tev_pay_btnNormalBg.png");
    });
    const std::string page = m_kMock.loopback().url("/wx.html");
    m_kMock.serve("/wx.html", PlatformMock::raw(200, "<html>pay</html>"));
    m_kMock.queue("Wallet/pay", PlatformMock::coded({{"z", 1}, {"c", page + "?prepay=1"}}));
    pay();
    EXPECT_EQ(sent("Wallet/pay").at(0).fields["z"], "wx");
    const omsa_test::Watched<TCWebPayVC> web = wxPage();
    ASSERT_TRUE(web);
    EXPECT_EQ(m_kMain.run([&] { return web->title(); }), "微信支付");
    EXPECT_EQ(m_kMain.run([&] { return web->url(); }), page + "?prepay=1");
    // The page is fetched with the platform's referer.
    for (size_t n = m_kMock.requests().size(); sent("/wx.html").empty(); ++n) ASSERT_TRUE(m_kMock.waitForRequests(n + 1));
    EXPECT_EQ(sent("/wx.html")[0].headers.at("Referer"), "127.0.0.1:" + std::to_string(m_kMock.loopback().port()) + "://");
    m_kMain.run([] { oskit::Application::shared().becomeActive(); });
    advance(1s);
    handleReplies();
    EXPECT_EQ(topScreen(), screen.get());
    EXPECT_TRUE(sent("Ttbpay/getTTB").empty());
}

TEST_F(TopUp, CoinBalanceAtOpeningAndAfterEachPayment) {
    // What the opener passed shows until the server's balance comes.
    const std::pair<json, std::string> shown[] = {
        {json::object(), ""}, {{{"money", nullptr}}, ""}, {{{"money", 12.5}}, "12.5"}, {{{"money", "30"}}, "30"}};
    for (const auto& [dic, text] : shown) {
        auto s = m_kMain.run([&dic = dic] {
            auto c = std::make_shared<TCSuPtbVC>();
            c->setDataDic(dic);
            c->view();  // loads it; the balance request waits for the next pass
            return c;
        });
        EXPECT_EQ(m_kMain.run([&] { return s->ptbL()->text(); }), text) << dic;
        handleReplies();
    }
    const size_t asked = sent("Ttbpay/getTTB").size();
    EXPECT_EQ(asked, 4u);

    m_kMock.queue("Ttbpay/getTTB", PlatformMock::coded({{"z", 1}, {"b", 88}}));
    std::vector<std::string> refreshed;
    auto screen = m_kMain.run([&] {
        auto c = std::make_shared<TCSuPtbVC>();
        c->setDoRefreshBlock([&refreshed](const std::string& b) { refreshed.push_back(b); });
        return c;
    });
    present(screen);
    EXPECT_EQ(sent("Ttbpay/getTTB").back().fields, (json{{"z", "101"}, {"b", "u1"}}));
    EXPECT_EQ(m_kMain.run([&] { return screen->title(); }), "平台币充值");
    EXPECT_EQ(m_kMain.run([&] { return screen->ptbL()->text(); }), "88");

    // Alipay: the order string goes to the app with the game's scheme; only success asks again.
    m_kMock.queue("Alipay/alipay", PlatformMock::coded({{"z", 1}, {"c", "SIGNED-ORDER"}}));
    pay();
    EXPECT_EQ(sent("Alipay/alipay").at(0).fields["z"], "zfb");
    const auto order = oskit::AlipayClient::shared().lastOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderString, "SIGNED-ORDER");
    EXPECT_EQ(order->scheme, "TevCmsAliPayScheme202");
    m_kMain.run([] { TCmsSDK::handleOpenURL("TevCmsAliPayScheme202://safepay?resultStatus=6001"); });
    handleReplies();
    EXPECT_EQ(sent("Ttbpay/getTTB").size(), asked + 1);
    // A refused refresh keeps the balance.
    m_kMock.queue("Ttbpay/getTTB", PlatformMock::coded({{"z", 0}, {"b", "9"}}));
    m_kMain.run([] { TCmsSDK::handleOpenURL("TevCmsAliPayScheme202://safepay?resultStatus=9000"); });
    handleReplies();
    EXPECT_EQ(sent("Ttbpay/getTTB").size(), asked + 2);
    EXPECT_EQ(m_kMain.run([&] { return screen->ptbL()->text(); }), "88");

    // WeChat: the order's page; coming back pops it and asks again.
    tap("wxBtn");
    const std::string page = m_kMock.loopback().url("/ptb.html");
    m_kMock.serve("/ptb.html", PlatformMock::raw(200, "<html>pay</html>"));
    m_kMock.queue("Wxh5ptb/wxpay", PlatformMock::coded({{"z", 1}, {"c", page}, {"b", "ok"}}));
    m_kMock.queue("Ttbpay/getTTB", PlatformMock::coded({{"z", "1"}, {"b", "98.5"}}));
    advance(3s);
    handleReplies();
    pay();
    EXPECT_EQ(sent("Wxh5ptb/wxpay").at(0).fields["z"], "wx");
    const omsa_test::Watched<TCWebPayVC> web = wxPage();
    ASSERT_TRUE(web);
    EXPECT_EQ(m_kMain.run([&] { return web->url(); }), page);
    m_kMain.run([&] { web->popAction(); });
    advance(1s);
    handleReplies();
    EXPECT_EQ(topScreen(), screen.get());
    EXPECT_EQ(sent("Ttbpay/getTTB").size(), asked + 3);
    EXPECT_EQ(m_kMain.run([&] { return screen->ptbL()->text(); }), "98.5");
    EXPECT_EQ(m_kMain.run([&] { return refreshed; }), (std::vector<std::string>{"88", "98.5"}));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"取消充值", "充值成功"}));
}

}  // namespace OMSA_UNITY_ID
