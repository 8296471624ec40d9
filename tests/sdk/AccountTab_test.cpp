// The account tab against the platform mock, opened as a player opens it: the account's
// coded request and how its reply fills the screen (missing, null and mistyped values
// included), refused and failed replies, the copy, the two switches and the shortcuts.
#include <gtest/gtest.h>

#include "CentreFixture.h"
#include "oskit/Application.h"
#include "oskit/Pasteboard.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"

namespace {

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
};

json account(json uinfo) {
    json u = {{"avatar", ""},      {"vippic", ""},   {"paypic", ""},     {"nicename", "Nick"}, {"user_login", "player7"},
              {"money", 100},      {"djq", "5"},     {"starcoin", 0},    {"wallet", 12.5},     {"ismobile", 0},
              {"mobile", "138****0000"}, {"id_card", 0}, {"weidu", 2}};
    u.update(uinfo);
    return {{"a", 1}, {"b", "ok"}, {"c", {{"uinfo", u}, {"coupon", {{"money", 30}, {"count", "3"}}}}}};
}

TEST_F(AccountTabTest, TheAccountIsAskedForAtSetUpAndAtEachLaterAppearance) {
    const std::shared_ptr<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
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
    const std::shared_ptr<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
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
    const std::shared_ptr<TCSuUserVC> tab = openAccount(PlatformMock::coded(account(json::object())));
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
    const std::shared_ptr<TCSuWebVC> chat = topOf<TCSuWebVC>(0);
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
    const std::shared_ptr<TCSuSubNameVC> subs = topOf<TCSuSubNameVC>(0);
    ASSERT_TRUE(subs);
}

}  // namespace
