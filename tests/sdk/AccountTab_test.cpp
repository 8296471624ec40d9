// The account tab against the platform mock, opened as a player opens it: the account's
// coded request and how its reply fills the screen (missing, null and mistyped values
// included), refused and failed replies, the copy, the two switches, the shortcuts, the
// screens its balances and vouchers open, and the phone and real-name panels.
#include <gtest/gtest.h>

#include "CentreFixture.h"
#include "oskit/Application.h"
#include "oskit/Pasteboard.h"
#include "oskit/TextField.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginWebView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using namespace std::chrono_literals;

class AccountTabTest : public omsa_test::CentreFixture {
protected:
    // Opens the centre with the account's first reply.
    std::shared_ptr<TCSuUserVC> openAccount(const PlatformMock::Reply& reply) {
        m_kMock.queue("sdkhomexiaov2/index", reply);
        m_kMain.run([] {
            ShareVale::sharedInstance().setXiaohao_id(json(42));
            ShareVale::sharedInstance().setXiaohao_nickName(std::string("小号一"));
        });
        open();
        settle();
        return topOf<TCSuUserVC>(0);
    }
    // Asks for the account again, answered by reply.
    void reload(const std::shared_ptr<TCSuUserVC>& account, const PlatformMock::Reply& reply) {
        m_kMock.queue("sdkhomexiaov2/index", reply);
        m_kMain.run([&] { account->loadData(); });
        settle();
    }
    // The toasts shown so far have faded: what they covered takes touches again.
    void toastGone() {
        m_kMain.run([this] {
            ASSERT_TRUE(m_kMain.loop().advance(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(
                    QDLMessage::kHoldSeconds + QDLMessage::kFadeSeconds))));
        });
    }
    // Types into the frontmost field named id, as the keyboard would leave it.
    void type(const std::string& id, const std::string& text) {
        m_kMain.run([&] {
            auto* field = dynamic_cast<oskit::TextField*>(m_pDriver->find(id).view);
            ASSERT_NE(field, nullptr) << id;
            field->setText(text);
        });
    }
};

json account(json uinfo) {
    json u = {{"avatar", ""},      {"vippic", ""},   {"paypic", ""},     {"nicename", "Nick"}, {"user_login", "player7"},
              {"money", 100},      {"djq", "5"},     {"starcoin", 0},    {"wallet", 12.5},     {"ismobile", 0},
              {"mobile", "138****0000"}, {"id_card", 0}, {"weidu", 2}};
    u.update(uinfo);
    return {{"a", 1}, {"b", "ok"}, {"c", {{"uinfo", u}, {"coupon", {{"money", 30}, {"count", "3"}}}}}};
}

TEST_F(AccountTabTest, TheAccountIsAskedForAtSetUpAndAtEachLaterAppearance) {
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
    ASSERT_TRUE(tab);
    ASSERT_EQ(sent("sdkhomexiaov2/index").size(), 1u);
    EXPECT_EQ(sent("sdkhomexiaov2/index")[0].fields,
              json({{"username", "u1"}, {"appid", "101"}, {"gid", "202"}, {"xiaohao_id", 42}, {"cpsId", "agent7"}}));
    m_kMain.run([&] {
        EXPECT_EQ(tab->nickL()->text(), "Nick");
        EXPECT_EQ(tab->nameL()->text(), "账号：player7");
        EXPECT_EQ(tab->xiaohao_nickL()->text(), "小号名：小号一");
        EXPECT_EQ(tab->ptbL()->text(), "100");
        EXPECT_EQ(tab->djqL()->text(), "5");
        EXPECT_EQ(tab->xinL()->text(), "0");
        EXPECT_EQ(tab->walletL()->text(), "12.50");
        EXPECT_EQ(tab->couponMoneyL()->text(), "￥30");
        EXPECT_EQ(tab->couponNumL()->text(), "共3张");
        EXPECT_EQ(tab->msgNumL()->text(), "2");
        EXPECT_FALSE(tab->msgNumL()->isHidden());
        EXPECT_EQ(tab->versionL()->text(), "8");
        EXPECT_EQ(tab->mobileTitleL()->text(), "手机绑定");
        EXPECT_EQ(tab->mobileL()->text(), "去绑定");
        EXPECT_EQ(oskit::hexString(tab->mobileL()->textColor()), "#999999");
        EXPECT_EQ(tab->rzL()->text(), "未认证");
    });
    // Another tab and back; a pushed screen and back.
    tap("tab1");
    tap("tab0");
    settle();
    EXPECT_EQ(sent("sdkhomexiaov2/index").size(), 2u);
    tap("@13");
    settle();
    tap("backBtnClick");
    settle();
    EXPECT_EQ(sent("sdkhomexiaov2/index").size(), 3u);
}

TEST_F(AccountTabTest, TheReplyFillsTheScreenAndABadReplyKeepsIt) {
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
    ASSERT_TRUE(tab);
    struct Case {
        const char* name;
        PlatformMock::Reply reply;
        const char* nick;
        const char* ptb;
        const char* wallet;
        bool vip;
        double payPicLeft;
        bool pay;
        bool unread;
        const char* mobileTitle;
        const char* mobile;
        const char* rz;
        const char* toast;  // "" for none
    };
    const Case cases[] = {
        {"empty nickname, no badges, nothing unread",
         PlatformMock::coded(account({{"nicename", ""}, {"weidu", 0}})), "昵称", "100", "12.50", false, 5, false, false,
         "手机绑定", "去绑定", "未认证", ""},
        {"both badges, a phone, checked, wallet as text",
         PlatformMock::coded(account({{"vippic", "https://pic.test/v.png"}, {"paypic", "https://pic.test/p.png"},
                                      {"ismobile", 1}, {"id_card", "1"}, {"wallet", "3.456"}, {"weidu", "7"}})),
         "Nick", "100", "3.46", true, 60, true, true, "更换手机号", "138****0000", "已认证", ""},
        {"refused: kept", PlatformMock::coded({{"a", 0}, {"b", "账号异常"}}), "Nick", "100", "3.46", true, 60, true, true,
         "更换手机号", "138****0000", "已认证", "账号异常"},
        {"unreachable: kept", PlatformMock::closed(), "Nick", "100", "3.46", true, 60, true, true, "更换手机号",
         "138****0000", "已认证", "服务器错误"},
        {"null, missing and mistyped values",
         PlatformMock::coded(account({{"money", nullptr}, {"paypic", json::array()}, {"vippic", json::object()},
                                      {"weidu", -1}, {"wallet", nullptr}})),
         "Nick", "", "0.00", false, 5, false, false, "手机绑定", "去绑定", "未认证", ""},
        {"no uinfo at all", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", "x"}}}}), "昵称", "", "0.00", false, 5, false,
         false, "手机绑定", "去绑定", "未认证", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reload(tab, c.reply);
        m_kMain.run([&] {
            EXPECT_EQ(tab->nickL()->text(), c.nick);
            EXPECT_EQ(tab->ptbL()->text(), c.ptb);
            EXPECT_EQ(tab->walletL()->text(), c.wallet);
            EXPECT_EQ(tab->vipPic()->isHidden(), !c.vip);
            EXPECT_EQ(tab->payPicLeft(), c.payPicLeft);
            EXPECT_EQ(tab->payPic()->isHidden(), !c.pay);
            EXPECT_EQ(tab->msgNumL()->isHidden(), !c.unread);
            EXPECT_EQ(tab->mobileTitleL()->text(), c.mobileTitle);
            EXPECT_EQ(tab->mobileL()->text(), c.mobile);
            EXPECT_EQ(tab->rzL()->text(), c.rz);
        });
        if (*c.toast != '\0') {
            EXPECT_TRUE(shows(c.toast));
        }
    }
}

TEST_F(AccountTabTest, CopySwitchesAndShortcuts) {
    m_kMain.run([] { ShareVale::sharedInstance().setIosWapBoxUrl(std::string("https://box.test/get")); });
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
    ASSERT_TRUE(tab);
    // The copy: the toast comes a tenth of a second later.
    tap("doCopy");
    EXPECT_EQ(m_kMain.run([] { return oskit::Pasteboard::general().string(); }), "账号：player7\n小号一");
    EXPECT_FALSE(shows("账号复制成功"));
    m_kMain.run([&] { ASSERT_TRUE(m_kMain.loop().advance(100ms)); });
    EXPECT_TRUE(shows("账号复制成功"));
    // A password reset needs a bound phone.
    tap("showForgetView");
    EXPECT_TRUE(shows("请先绑定手机号"));
    EXPECT_FALSE(shows("cover"));
    // Auto-login.
    tap("autoLoginBtn");
    EXPECT_TRUE(m_kMain.run([] { return ShareVale::sharedInstance().isNotAutoLogin(); }));
    tap("autoLoginBtn");
    EXPECT_FALSE(m_kMain.run([] { return ShareVale::sharedInstance().isNotAutoLogin(); }));
    // The helper switch: cancelled, confirmed, switched on again.
    struct Step {
        const char* answer;  // "" for no alert
        bool on;
        bool hidden;
    };
    const Step steps[] = {{"取消", true, false}, {"确定", false, true}, {"", true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        tap("suspendStatusBtn");
        settle();
        if (*s.answer != '\0') {
            EXPECT_TRUE(shows("温馨提示"));
            tap(s.answer);
            settle();
        }
        EXPECT_EQ(m_kMain.run([&] { return tab->suspendStatusBtn()->isSelected(); }), s.on);
        EXPECT_EQ(ShareVale::sharedInstance().isHideSuspend(), s.hidden);
    }
    // Shortcuts: the game box with the system, the chat page on https.
    tap("@10");
    EXPECT_EQ(oskit::Application::shared().openedURLs().back(), "https://box.test/get");
    tap("@12");
    settle();
    const omsa_test::Watched<TCSuWebVC> chat = topOf<TCSuWebVC>(0);
    ASSERT_TRUE(chat);
    m_kMain.run([&] {
        EXPECT_EQ(chat->name(), "智能客服");
        EXPECT_EQ(chat->url().rfind("https://", 0), 0u);
        EXPECT_NE(chat->url().find("&lang=zh_CN"), std::string::npos);
    });
    tap("backBtn");
    settle();
    // The sub-accounts.
    tap("goToSubNameVC");
    settle();
    const omsa_test::Watched<TCSuSubNameVC> subs = topOf<TCSuSubNameVC>(0);
    ASSERT_TRUE(subs);
}

// Each balance, the voucher summary and the top-up button push their screen on the tab's
// navigation, made as the tab makes it (which balance, the account handed over), and
// the screen's back button brings the tab back, which asks for the account again.
TEST_F(AccountTabTest, BalancesAndVouchersPushTheirScreensAndComeBack) {
    const json reply = account({{"avatar", "https://pic.test/a.png"}});
    m_kMock.serve("sdkhomexiaov2/index", PlatformMock::coded(reply));
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(reply));
    ASSERT_TRUE(tab);
    struct Push {
        const char* tap;
        const char* screen;   // its class
        const char* title;    // as the navigation bar shows it
        const char* request;  // what it asks for once opened ("" for nothing)
        bool ptb, stars;      // records only
        const char* back;
    };
    const Push pushes[] = {
        {"doShowWalletVC", "TCSuWalletVC", "钱包充值", "", false, false, "popAction"},
        {"showPtbTopUp", "TCSuPtbVC", "平台币充值", "Ttbpay/getTTB", false, false, "popAction"},
        {"goToPtbVc", "TCSuBillVC", "平台币明细", "Userexpand/getptblog", true, false, "backBtnClick"},
        {"goToBillVc", "TCSuBillVC", "代金券明细", "Sdkhome/getdjqlog", false, false, "backBtnClick"},
        {"goToStarsVc", "TCSuBillVC", "星币明细", "Sdkhome/getstarcoinlog", false, true, "backBtnClick"},
        {"goToCouponVc", "TCSuCouponVC", "抵扣券领取", "Sdkdetailxiaov2/couponlists", false, false, "backBtnClick"},
    };
    for (const Push& p : pushes) {
        SCOPED_TRACE(p.tap);
        const size_t asked = *p.request ? sent(p.request).size() : 0;
        const size_t accounts = sent("sdkhomexiaov2/index").size();
        tap(p.tap);
        settle();
        const std::shared_ptr<oskit::ViewController> shown = topOf<oskit::ViewController>(0);
        ASSERT_TRUE(shown);
        EXPECT_STREQ(m_kMain.run([&] { return shown->className(); }), p.screen);
        EXPECT_TRUE(shows(p.title));
        if (auto records = std::dynamic_pointer_cast<TCSuBillVC>(shown)) {
            m_kMain.run([&] {
                EXPECT_EQ(records->isPtb(), p.ptb);
                EXPECT_EQ(records->isStars(), p.stars);
            });
        }
        if (auto wallet = std::dynamic_pointer_cast<TCSuWalletVC>(shown)) {
            EXPECT_EQ(m_kMain.run([&] { return wallet->dataDic(); }), reply["c"]["uinfo"]);
        }
        tap(p.back);
        settle();
        EXPECT_EQ(topOf<TCSuUserVC>(0), tab);
        if (*p.request) {
            EXPECT_EQ(sent(p.request).size(), asked + 1);
        }
        EXPECT_EQ(sent("sdkhomexiaov2/index").size(), accounts + 1);
    }
}

// The phone row opens the binding panel while no phone is bound and the unbinding one
// once bound; each is made once, shown over the cover and takes the cover with it when
// it closes. A refused binding keeps the panel and the row; an accepted one says
// "绑定成功" and shows the masked number; an accepted unbinding says "解绑成功".
TEST_F(AccountTabTest, ThePhoneRowBindsAndUnbindsInItsPanels) {
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
    ASSERT_TRUE(tab);
    auto row = [&] {
        return m_kMain.run([&] { return std::make_pair(tab->mobileTitleL()->text(), tab->mobileL()->text()); });
    };

    tap("showBangView");
    EXPECT_TRUE(shows("cover"));
    EXPECT_TRUE(shows("numF"));
    type("numF", "13812345678");
    type("codeF", "1234");
    m_kMock.queue("Sdkhome/bdtel", PlatformMock::coded({{"a", 0}, {"b", "验证码错误"}}));
    tap("doCommit");
    settle();
    EXPECT_TRUE(shows("验证码错误"));
    EXPECT_TRUE(shows("cover"));
    EXPECT_EQ(row(), std::make_pair(std::string("手机绑定"), std::string("去绑定")));
    toastGone();

    m_kMock.queue("Sdkhome/bdtel", PlatformMock::coded({{"a", 1}}));
    tap("doCommit");
    settle();
    EXPECT_TRUE(shows("绑定成功"));
    EXPECT_FALSE(shows("cover"));
    EXPECT_TRUE(m_kMain.run([&] { return tab->isBang(); }));
    EXPECT_EQ(row(), std::make_pair(std::string("更换手机号"), std::string("138****5678")));

    // Bound: the same row unbinds, with a code sent to the bound number.
    tap("showBangView");
    EXPECT_TRUE(shows("doGetCode"));
    EXPECT_FALSE(shows("numF"));
    type("codeF", "5678");
    m_kMock.queue("Sdkhome/jiebang", PlatformMock::coded({{"a", 1}}));
    tap("doCommit");
    settle();
    EXPECT_TRUE(shows("解绑成功"));
    EXPECT_FALSE(shows("cover"));
    EXPECT_FALSE(m_kMain.run([&] { return tab->isBang(); }));
    EXPECT_EQ(row(), std::make_pair(std::string("手机绑定"), std::string("去绑定")));
    ASSERT_EQ(sent("Sdkhome/jiebang").size(), 1u);
    EXPECT_EQ(sent("Sdkhome/jiebang")[0].fields["code"], "5678");
    // With no phone the password reset is refused again.
    tap("showForgetView");
    EXPECT_TRUE(shows("请先绑定手机号"));

    // The binding panel comes back as it was left: empty. Closing takes the cover.
    tap("showBangView");
    EXPECT_TRUE(shows("numF"));
    EXPECT_EQ(m_kMain.run([&] {
                  auto* field = dynamic_cast<oskit::TextField*>(m_pDriver->find("numF").view);
                  return field ? field->text() : std::string("none");
              }),
              "");
    tap("doClose");
    EXPECT_FALSE(shows("cover"));
    EXPECT_EQ(sent("Sdkhome/bdtel").size(), 2u);
}

// The real-name row opens the check over the cover; its details page opens on the form;
// a passed check says "认证成功", marks the row and leaves nothing to open again.
TEST_F(AccountTabTest, TheRealNameCheckPassesOnceInItsPanel) {
    const omsa_test::Watched<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
    ASSERT_TRUE(tab);
    tap("goToRz");
    EXPECT_TRUE(shows("cover"));
    tap("showDetail");
    m_kMain.run([&] {
        auto* page = dynamic_cast<TCLoginWebView*>(m_pDriver->find("TCLoginWebView").view);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->name(), "防沉迷系统详情");
        EXPECT_EQ(page->url(), SerVerURL() + "Agreement/Information2");
    });
    tap("goBack");
    EXPECT_TRUE(shows("cover"));
    EXPECT_FALSE(shows("TCLoginWebView"));
    type("nameF", "张三");
    type("codeF", "110101199001011234");
    m_kMock.queue("login/idcheck", PlatformMock::coded({{"z", 1}, {"b", "ok"}}));
    tap("doCommit");
    settle();
    EXPECT_TRUE(shows("认证成功"));
    EXPECT_FALSE(shows("cover"));
    EXPECT_EQ(m_kMain.run([&] { return tab->rzL()->text(); }), "已认证");
    tap("goToRz");
    EXPECT_FALSE(shows("cover"));
}

}  // namespace OMSA_UNITY_ID
