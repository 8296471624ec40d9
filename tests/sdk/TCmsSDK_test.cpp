// The platform entry's own work: the role report, the URL routine and the orientation
// answer.
#include <gtest/gtest.h>

#include "ApiFixture.h"
#include "oskit/Keychain.h"
#include "oskit/NotificationCenter.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using Report = omsa_test::ApiFixture::Report;
using json = nlohmann::json;
using Text = std::optional<std::string>;

// Drives the static TCmsSDK entry points and checks what they leave behind: the number given to
// the callback, the requests the mock platform received, the login kept in ShareVale, the posted
// notifications and the log. The URL entry points are called inside m_kMain.run, as are the reads
// of ShareVale that check them. ShareVale, the notification centre and the mock's request list
// outlive a table row, so the URL rows reset the first two before acting and the role rows compare
// request counts instead.
class TCmsSDKTest : public omsa_test::ApiFixture {};

TEST_F(TCmsSDKTest, RoleReport) {
    struct Case {
        const char* name;
        std::array<Text, 6> role;  // id, name, level, zone id, zone name, attach
        std::optional<PlatformMock::Reply> reply;  // none: nothing may be sent
        int64_t result;
    };
    // The attach is present but empty here, which must stay distinct from an absent one; the "no
    // attach" row covers the latter.
    const std::array<Text, 6> full = {"r1", "hero", "9", "z1", "east", ""};
    // Works on a copy, so a row differs from the full role in one field only. nullopt makes the
    // field absent, "" makes it empty.
    auto without = [&full](size_t i, Text v) {
        std::array<Text, 6> r = full;
        r[i] = std::move(v);
        return r;
    };
    // 1 is the platform's acceptance. 0 covers both a refusal and a connection closed without a
    // reply. 2 means a required field was absent or empty and nothing was sent. A missing attach
    // still sends the report.
    const Case cases[] = {
        {"accepted", full, PlatformMock::coded({{"code", 1}}), 1},
        {"refused", full, PlatformMock::coded({{"code", 0}}), 0},
        {"unreached", full, PlatformMock::closed(), 0},
        {"no role id", without(0, std::nullopt), std::nullopt, 2},
        {"empty role name", without(1, ""), std::nullopt, 2},
        {"empty level", without(2, ""), std::nullopt, 2},
        {"no zone id", without(3, std::nullopt), std::nullopt, 2},
        {"empty zone name", without(4, ""), std::nullopt, 2},
        {"no attach", without(5, std::nullopt), PlatformMock::coded({{"code", 1}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued only for rows that should send; a reply left unused could be taken by a later
        // row.
        if (c.reply) m_kMock.queue("User/setRole", *c.reply);
        const size_t before = m_kMock.requests().size();
        const json seen = reports([&c](const Report& r) {
            const auto& v = c.role;
            TCmsSDK::SetUserInfoDataWithRoleId(v[0], v[1], v[2], v[3], v[4], v[5], [r](int64_t n) { r(n); });
        });
        // json({n}) builds a one-element array, not a bare number, so the collected reports must
        // be exactly that one result.
        EXPECT_EQ(seen, json({c.result}));
        EXPECT_EQ(m_kMock.requests().size(), before + (c.reply ? 1 : 0));
        if (c.reply) {
            // The fallback "(none)" tells an absent field from an empty one: the full role must
            // send h as "", while the row without attach must send no h at all.
            EXPECT_EQ(lastFields().value("h", "(none)"), c.role[5].value_or("(none)"));
        }
    }
}

TEST_F(TCmsSDKTest, UrlRoutine) {
    struct Case {
        const char* name;
        const char* url;
        Text userName, passWord;  // stored afterwards
        bool posted;
    };
    // The name is the first part after TEV_QUICK and the password the last. "p%202&x&pw/later?q=1"
    // gives "p 2" after unescaping and "pw": the middle part x is ignored, and the path and query
    // are not taken into the password. With "solo" alone, first and last are the same part, so it
    // fills both.
    const Case cases[] = {
        {"quick login", "TevCmsAliPayScheme202://TEV_QUICK&player&pw-9", "player", "pw-9", true},
        {"quick login with a path", "TevCmsAliPayScheme202://TEV_QUICK&p%202&x&pw/later?q=1", "p 2", "pw", true},
        {"name only", "TevCmsAliPayScheme202://TEV_QUICK&solo", "solo", "solo", true},
        {"no parts", "TevCmsAliPayScheme202://TEV_QUICK", "before", "old", false},
        {"another game", "TevCmsAliPayScheme203://TEV_QUICK&player&pw", "before", "old", false},
        {"another scheme", "https://TEV_QUICK&player&pw", "before", "old", false},
        {"another host", "TevCmsAliPayScheme202://login&player&pw", "before", "old", false},
        {"Alipay result", "TevCmsAliPayScheme202://safepay/?ResultStatus=9000", "before", "old", false},
        {"no URL", "TEV_QUICK&player&pw", "before", "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre keeps what earlier rows posted, so without this the count below would include
        // their notifications.
        oskit::NotificationCenter::defaultCenter().clearPostedNotifications();
        m_kMain.run([&c] {
            ShareVale& store = ShareVale::sharedInstance();
            // Known values go in first, so a URL that must be ignored shows up as "before" and
            // "old" left untouched.
            store.setUserName("before");
            store.setPassWord("old");
            TCmsSDK::handleOpenURL(c.url);
            EXPECT_EQ(store.userName(), c.userName);
            EXPECT_EQ(store.passWord(), c.passWord);
        });
        const auto posted = oskit::NotificationCenter::defaultCenter().postedNotifications();
        EXPECT_EQ(posted.size(), c.posted ? 1u : 0u);
        // EXPECT_EQ does not stop the test on a wrong count, so the index needs its own emptiness
        // check.
        if (c.posted && !posted.empty()) {
            EXPECT_EQ(posted[0], (oskit::Notification{"SendQuickLogin", ""}));
        }
    }
    // The password went to the keychain only.
    EXPECT_TRUE(oskit::UserDefaults::standard().objectForKey("TC_pwd").is_null());
    json stored;
    ASSERT_TRUE(oskit::Keychain::shared().load("TC_pwd", stored));
    // The last row is one that must be ignored, so the keychain holds the password its setup
    // stored, not one from a URL.
    EXPECT_EQ(stored, "old");
}

TEST_F(TCmsSDKTest, TheSiblingsTakeTheSameRoutineAndAnAlipayResultIsNotLogged) {
    // Has to exist before the URLs are opened, since it is what the final check searches.
    omsa_test::LogCapture log;
    m_kMain.run([] {
        TCmsSDK::openURL("TevCmsAliPayScheme202://TEV_QUICK&a&b", "com.other.app", nullptr);
        // The two sibling calls use different names, a and c, so the second check cannot pass on
        // what the first call stored.
        EXPECT_EQ(ShareVale::sharedInstance().userName(), "a");
        TCmsSDK::openURLWithOptions("TevCmsAliPayScheme202://TEV_QUICK&c&d", json::object());
        EXPECT_EQ(ShareVale::sharedInstance().userName(), "c");
        TCmsSDK::handleOpenURL("TevCmsAliPayScheme202://safepay/?result=SECRET-PAYLOAD");
    });
    // The result reaches the payment bridge, and not the log.
    EXPECT_EQ(m_kMain.run([] { return TCPayPlug::sharedInstance().alipayResultDic(); }),
              (oskit::AlipayClient::Result{{"result", "SECRET-PAYLOAD"}}));
    EXPECT_FALSE(log.contains("SECRET-PAYLOAD"));
}

TEST_F(TCmsSDKTest, WithoutAGameIdNoUrlIsTaken) {
    writeTCPlist({{"TEVCMS_APPID", "101"}});
    // Dropping the instance after the new settings are written makes the next sharedInstance()
    // build a fresh one; the old one could still hold the game id it was created with.
    ShareVale::distroyInstance();
    m_kMain.run([] {
        ShareVale::sharedInstance().setUserName("before");
        TCmsSDK::handleOpenURL("TevCmsAliPayScheme://TEV_QUICK&a&b");
        // "(null)" is what Objective-C formatting prints for a nil value. A missing id must match
        // neither that text nor the bare scheme.
        TCmsSDK::handleOpenURL("TevCmsAliPayScheme(null)://TEV_QUICK&a&b");
        EXPECT_EQ(ShareVale::sharedInstance().userName(), "before");
    });
}

TEST_F(TCmsSDKTest, Orientation) {
    struct Case {
        const char* info;
        uint64_t mask;
    };
    // The masks are UIKit's bits: portrait 2, landscape right 8, landscape left 16. Upside down
    // (4) is dropped even when listed, so all four orientations give 2 + 8 + 16 = 26. One
    // landscape side gives both, 24, which is also the answer for an empty list, a text in place
    // of the list, or no entry.
    const Case cases[] = {
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait",
              "UIInterfaceOrientationPortraitUpsideDown"]})", 2},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeLeft",
              "UIInterfaceOrientationLandscapeRight"]})", 24},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait",
              "UIInterfaceOrientationPortraitUpsideDown", "UIInterfaceOrientationLandscapeLeft",
              "UIInterfaceOrientationLandscapeRight"]})", 26},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeRight"]})", 24},
        {R"({"UISupportedInterfaceOrientations": []})", 24},
        {R"({"UISupportedInterfaceOrientations": "UIInterfaceOrientationPortrait"})", 24},
        {R"({})", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // The same Info.json is rewritten for every row, so the answer has to follow its current
        // content, not a value remembered from the first call.
        writeBundleFile("Info.json", c.info);
        EXPECT_EQ(m_kMain.run([] { return TCmsSDK::supportedInterfaceOrientationsForWindow(); }), c.mask);
    }
}

}  // namespace OMSA_UNITY_ID
