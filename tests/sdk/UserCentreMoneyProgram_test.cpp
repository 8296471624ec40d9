// The user centre's phone forms, coin top-up and records in tarkoBT, driven by --sim as
// a player would, against the platform mock: the forms' callbacks as events with no
// number or code in the clear, the Alipay app's results coming back through the harness,
// and the records' filter tapped by its option's text.
#include <gtest/gtest.h>

#include "SdkProgram.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::PlatformMock;
using Strings = std::vector<std::string>;

class UserCentreMoneyProgram : public omsa_test::SdkProgram {};

// The account tab's logout lies above the tab bar once scrolled to the end, on a small
// phone upright and on its side: the tap reaches it and the user centre goes.
TEST_F(UserCentreMoneyProgram, TheAccountTabsLogoutIsReachableOnSmallScreens) {
    for (const char* size : {"375x667", "667x375", "320x480"}) {
        SCOPED_TRACE(size);
        const omsa_test::RunResult r = run("sdk show QDLHelperBtn\ntap QDLHelperBtn\nsdk idle\n"
                                           "drag scrollView 0,-2000\ntap doLogout\nadvance 1\n",
                                           size);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
        std::vector<std::string> screens;
        for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "screen")) {
            screens.push_back(e["name"].get<std::string>() + " " + e["action"].get<std::string>());
        }
        EXPECT_EQ(std::count(screens.begin(), screens.end(), "TCSuUserVC hide"), 1) << r.output;
    }
}

TEST_F(UserCentreMoneyProgram, FormsReportThroughTheHarnessAndKeepNumbersOut) {
    m_kMock.queue("Sdkhome/bdtel", PlatformMock::coded({{"a", 1}}));
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 1}}));
    const omsa_test::RunResult r =
        run("sdk show TCSuBangView\n"
            "tap numF\nkeyboard type 0 0 13800135678\n"
            "tap codeF\nkeyboard type 0 0 K9-2468\n"
            "tap doCommit\nsdk idle\n" +
            dumpTo("bound.json") +
            "sdk show TCSuJieView\ntap doGetCode\nsdk idle\nadvance 10\n" + dumpTo("counting.json") +
            "tap doClose\n"
            "sdk show TCSuRzView\ntap doClose\n" +
            dumpTo("closed.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(seen(), (Strings{R"(TCSuBangView backBlock ["138****5678"])", "toast 验证码已发送"}));
    EXPECT_TRUE(node("bound.json", "cover").is_null());
    EXPECT_EQ(node("counting.json", "doGetCode")["text"], "剩余20秒");
    EXPECT_TRUE(node("closed.json", "cover").is_null());
    ASSERT_EQ(sentTo("Sdkhome/yzm").size(), 1u);
    EXPECT_EQ(sentTo("Sdkhome/yzm")[0].fields, (json{{"sj", ""}, {"username", "u1"}, {"type", "7"}}));
    ASSERT_EQ(sentTo("Sdkhome/bdtel").size(), 1u);
    EXPECT_EQ(sentTo("Sdkhome/bdtel")[0].fields["tel"], "13800135678");
    for (const char* secret : {"13800135678", "K9-2468"}) {
        EXPECT_EQ(r.output.find(secret), std::string::npos) << secret;
        EXPECT_EQ(events().find(secret), std::string::npos) << secret;
    }
}

TEST_F(UserCentreMoneyProgram, CoinTopUpShowsEachAlipayResultAndRefreshesOnSuccess) {
    m_kMock.queue("Ttbpay/getTTB", PlatformMock::coded({{"z", 1}, {"b", 88}}));
    m_kMock.serve("Alipay/alipay", PlatformMock::coded({{"z", 1}, {"c", "SIGNED-ORDER-STRING"}}));
    m_kMock.queue("Ttbpay/getTTB", PlatformMock::coded({{"z", 1}, {"b", 98}}));
    std::string script = "sdk show TCSuPtbVC {\"dataDic\": {\"money\": 5}}\nsdk idle\n" +
                         dumpTo("opened.json");
    for (const char* status : {"6001", "9000", "4000"}) {
        script += std::string("tap doPay\nsdk idle\nalipay ") + status + "\nsdk idle\nadvance 3\n";
    }
    const omsa_test::RunResult r = run(script + dumpTo("paid.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(node("opened.json", "ptbL")["text"], "88");
    EXPECT_EQ(seen(), (Strings{"toast 取消充值", "toast 充值成功", "toast 充值失败"}));
    EXPECT_EQ(sentTo("Alipay/alipay").size(), 3u);
    EXPECT_EQ(sentTo("Alipay/alipay").at(0).fields["b"], "10");
    EXPECT_EQ(sentTo("Ttbpay/getTTB").size(), 2u);  // at opening and after the success only
    EXPECT_EQ(node("paid.json", "ptbL")["text"], "98");
    EXPECT_EQ(r.output.find("SIGNED-ORDER-STRING"), std::string::npos);
    EXPECT_EQ(events().find("SIGNED-ORDER-STRING"), std::string::npos);
}

TEST_F(UserCentreMoneyProgram, RecordsFilterIsTappedByItsText) {
    const omsa_test::RunResult r = run("sdk show TCSuBillVC\nsdk idle\n" + dumpTo("opened.json") +
                                       "tap menu\ntap 渠道代充\nsdk idle\ntap twoBtn\nsdk idle\n" + dumpTo("expense.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(node("opened.json", "menu")["text"], "后台代充");
    Strings lists;
    for (const auto& req : m_kMock.requests()) lists.push_back(req.path + " " + req.fields["screen"].get<std::string>());
    EXPECT_EQ(lists, (Strings{"Sdkhome/getdjqlog 0", "Sdkhome/getdjqlog 3", "Sdkhome/paydjqlog 1"}));
    EXPECT_EQ(node("expense.json", "menu")["text"], "游戏充值");
}

}  // namespace OMSA_UNITY_ID
