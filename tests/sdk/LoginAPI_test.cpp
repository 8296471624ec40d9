// The platform's account requests against the mock: the keys each sends, the callback
// each reply leads to, and what the requests store.
#include <gtest/gtest.h>

#include "ApiFixture.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace OMSA_UNITY_ID {

using omsa_test::kAdvertisingId;
using omsa_test::PlatformMock;
using Report = omsa_test::ApiFixture::Report;
using json = nlohmann::json;

// Adds nothing to the fixture. The expected keys below rely on values already in place when a test
// starts, such as the stored user "u1" and "agent7", so a change to those defaults shows up here
// as failed key comparisons.
class LoginAPITest : public omsa_test::ApiFixture {};

// Reports {"ok": user name}. The Report is captured by value because the callback runs when the
// reply comes, not while the request is being made.
TCLoginAPI::LoginSuccess loginOk(const Report& r) {
    return [r](const std::shared_ptr<LoginResult>& result) { r({{"ok", result->userName}}); };
}
// Puts message and code together in one array, so a refusal reads {"failed": [message, code]}.
// Both stay JSON values, which lets the table tell a numeric code from a textual one and see
// nulls.
TCLoginAPI::FailedCode failedCode(const Report& r) {
    return [r](const json& message, const json& code) { r({{"failed", {message, code}}}); };
}
// For the requests whose failure callback has a message and no code: the outcome is {"failed":
// message}, without the inner array.
TCLoginAPI::Failed failed(const Report& r) {
    return [r](const json& message) { r({{"failed", message}}); };
}

// The keys every login-type request shares.
json loginKeys(json z) {
    // Only z changes from one request to the next; the other values are what the fixture's state
    // should produce. Fields particular to one request, such as a password or a token, are added
    // through with().
    return {{"z", std::move(z)}, {"c", "3"}, {"d", "202"}, {"e", kAdvertisingId}, {"f", "agent7"}, {"x", "101"}};
}
// Takes keys by value, so the caller's object is left alone. On a key present in both, the value
// from more wins.
json with(json keys, const json& more) {
    keys.update(more);
    return keys;
}

TEST_F(LoginAPITest, RequestKeysAndOutcomes) {
    // Each sender takes the Report as a parameter, so one request can be paired in the table with
    // several replies: accepted, refused, unreached.
    auto password = [](const Report& r) { TCLoginAPI::LonginWithUsername("name1", "pw1", loginOk(r), failedCode(r)); };
    auto phone = [](const Report& r) {
        TCLoginAPI::doPhoneYzmLoginWithNumber("13800000000", "5678", loginOk(r), failedCode(r));
    };
    // Takes no credentials: the request is built from the stored user "u1" and the stored token,
    // and its "b" goes out as an empty string rather than being left out.
    auto automatic = [](const Report& r) { TCLoginAPI::doNoPwdLoginWithSuccess(loginOk(r), failedCode(r)); };
    auto registration = [](const Report& r) {
        TCLoginAPI::registerNewWithUsername(
            "name2", "pw2", [r](const std::shared_ptr<RegisterResult>& res) { r({{"ok", res->userName}}); },
            failed(r));
    };
    // The second argument is absent on purpose. The expected fields are just "sj" and "type", so a
    // missing value must not show up as an empty field.
    auto sms = [](const Report& r) {
        TCLoginAPI::getSdkCodeWithNumber(
            "13800000000", std::nullopt, "8", [r](const std::shared_ptr<TCBaseResponse>& res) { r({{"ok", res->mesage}}); },
            failed(r));
    };
    auto realName = [](const Report& r) {
        TCLoginAPI::postRealNameToServerWithRealName(
            "张三", "110101199001011234", [r](const std::shared_ptr<rzResult>& res) { r({{"ok", res->isMustRZ}}); },
            failed(r));
    };
    // The reply gives status as the number 1 while the expected outcome is the text "1", so the
    // row also covers that conversion.
    auto notice = [](const Report& r) {
        TCLoginAPI::GetNoticeWithSuccess([r](const std::shared_ptr<GetNotice>& res) { r({{"ok", res->status}}); },
                                         failedCode(r));
    };
    // Only part of the expected fields comes from this dictionary: zoneName goes out as "x" and
    // ext as "h", while "z", "b", "i" and "xh" are taken from the SDK's own state.
    auto role = [](const Report& r) {
        TCLoginAPI::SetRoleInfoWithInfoDic(
            {{"roleId", "r1"}, {"roleName", "hero"}, {"roleLevel", "9"}, {"zoneId", "z1"}, {"zoneName", "east"},
             {"ext", "x"}},
            [r] { r("ok"); }, failed(r));
    };
    // Besides leaving out ext, this passes roleLevel as the number 9 instead of text. The expected
    // field is still "9", so both forms must be sent alike.
    auto roleWithoutExt = [](const Report& r) {
        TCLoginAPI::SetRoleInfoWithInfoDic(
            {{"roleId", "r1"}, {"roleName", "hero"}, {"roleLevel", 9}, {"zoneId", "z1"}, {"zoneName", "east"}},
            [r] { r("ok"); }, failed(r));
    };
    // The one callback is for the limit. It runs when z is -2, as a number or as text, and gets
    // null if the reply has no "b"; an accepted, refused or unreached report calls nothing, hence
    // the empty outcome.
    auto upload = [](const Report& r) { TCLoginAPI::doUploadUserOlineTimeBlock([r](const json& m) { r({{"limit", m}}); }); };

    const json passwordKeys = with(loginKeys("name1"), {{"b", "pw1"}});
    const json roleKeys = {{"z", "u1"}, {"b", "202"}, {"c", "r1"}, {"d", "hero"}, {"e", "9"}, {"f", "z1"},
                           {"x", "east"}, {"h", "x"},  {"i", "101"}, {"xh", "sub1"}};
    // Copies the full set and drops "h", because an absent ext must leave its key out of the
    // request.
    json roleKeysWithoutExt = roleKeys;
    roleKeysWithoutExt.erase("h");
    // An explicit empty array, meaning that no callback ran.
    const json none = json::array();
    struct Case {
        const char* name;
        const char* path;
        PlatformMock::Reply reply;
        std::function<void(const Report&)> send;
        json keys;      // null: not checked
        json outcome;   // what the callbacks reported
    };
    // The outcome is an array with one entry per callback, so {{{"ok", "name1"}}} reads as [{"ok":
    // "name1"}]. JSON comparison is strict about types: a refused login passes on the server's
    // number 0, while an unreached server gives the text "501". The rows share one fixture, and
    // "u1" is still expected after the successful logins, so those requests alone must not change
    // the stored user name.
    const Case cases[] = {
        {"password login", "login/dologin", PlatformMock::coded({{"z", 1}, {"b", "name1"}}), password, passwordKeys,
         {{{"ok", "name1"}}}},
        {"password refused", "login/dologin", PlatformMock::coded({{"z", 0}, {"x", "密码错误"}}), password, nullptr,
         {{{"failed", {"密码错误", 0}}}}},
        {"status as text", "login/dologin", PlatformMock::coded({{"z", "1"}, {"b", "n"}}), password, nullptr,
         {{{"ok", "n"}}}},
        {"login unreached", "login/dologin", PlatformMock::closed(), password, nullptr,
         {{{"failed", {"服务器错误", "501"}}}}},
        {"login undecodable", "login/dologin", PlatformMock::raw(200, "not a coded body"), password, nullptr,
         {{{"failed", {nullptr, nullptr}}}}},
        {"phone-code login", "Login/telregister", PlatformMock::coded({{"z", 1}, {"b", "p"}}), phone,
         with(loginKeys("13800000000"), {{"h", "12.0"}, {"i", "5678"}}), {{{"ok", "p"}}}},
        {"automatic login", "Login/auto_login", PlatformMock::coded({{"z", 2}, {"x", "过期"}}), automatic,
         with(loginKeys("u1"), {{"b", ""}, {"tk", "tok-0"}}), {{{"failed", {"过期", 2}}}}},
        {"automatic login unreached", "Login/auto_login", PlatformMock::closed(), automatic, nullptr,
         {{{"failed", {"无法连接服务器", "501"}}}}},
        {"registration", "login/register", PlatformMock::coded({{"z", 1}, {"b", "name2"}}), registration,
         with(loginKeys("name2"), {{"b", "pw2"}, {"h", "12.0"}}), {{{"ok", "name2"}}}},
        {"registration refused", "login/register", PlatformMock::coded({{"z", 0}, {"d", "已存在"}}), registration,
         nullptr, {{{"failed", "已存在"}}}},
        {"registration unreached", "login/register", PlatformMock::closed(), registration, nullptr,
         {{{"failed", "服务器错误"}}}},
        {"SMS code", "Sdkhome/yzm", PlatformMock::plain({{"a", 1}}), sms, {{"sj", "13800000000"}, {"type", "8"}},
         {{{"ok", "验证码已发送"}}}},
        {"SMS code refused", "Sdkhome/yzm", PlatformMock::plain({{"a", 0}, {"b", "频繁"}}), sms, nullptr,
         {{{"failed", "频繁"}}}},
        {"SMS code unreached", "Sdkhome/yzm", PlatformMock::closed(), sms, nullptr, {{{"failed", "服务器错误"}}}},
        {"real name", "login/idcheck", PlatformMock::coded({{"z", 1}, {"frz", "1"}}), realName,
         {{"id", "110101199001011234"}, {"r", "张三"}, {"i", "u1"}, {"g", "202"}}, {{{"ok", true}}}},
        {"real name refused", "login/idcheck", PlatformMock::coded({{"z", 0}, {"b", "号码有误"}}), realName, nullptr,
         {{{"failed", "号码有误"}}}},
        {"announcement", "Sdkmsg/getmsg", PlatformMock::coded({{"code", 1}, {"data", {{"status", 1}}}}), notice,
         {{"z", "u1"}, {"b", "agent7"}, {"c", "202"}}, {{{"ok", "1"}}}},
        {"no announcement", "Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}), notice, nullptr,
         {{{"failed", {"获取失败", 0}}}}},
        {"announcement unreached", "Sdkmsg/getmsg", PlatformMock::closed(), notice, nullptr,
         {{{"failed", {"服务器错误", "501"}}}}},
        {"role", "User/setRole", PlatformMock::coded({{"code", "1"}}), role, roleKeys, {"ok"}},
        {"role without ext", "User/setRole", PlatformMock::coded({{"code", 0}}), roleWithoutExt,
         roleKeysWithoutExt, {{{"failed", "信息错误"}}}},
        {"role unreached", "User/setRole", PlatformMock::closed(), role, nullptr, {{{"failed", "服务器错误"}}}},
        {"time limit", "login/setTime", PlatformMock::coded({{"z", -2}, {"b", "今日时长已满"}}), upload,
         {{"n", "u1"}, {"g", "202"}}, {{{"limit", "今日时长已满"}}}},
        {"time limit without text", "login/setTime", PlatformMock::coded({{"z", "-2"}}), upload, nullptr,
         {{{"limit", nullptr}}}},
        {"time accepted", "login/setTime", PlatformMock::coded({{"z", 1}, {"b", "x"}}), upload, nullptr, none},
        {"time refused", "login/setTime", PlatformMock::coded({{"z", 0}}), upload, nullptr, none},
        {"time unreached", "login/setTime", PlatformMock::closed(), upload, nullptr, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logins can replace the stored token, so it is put back before each row; the automatic
        // login expects to send "tok-0".
        m_kMain.run([] { ShareVale::sharedInstance().setLoginToken("tok-0"); });
        m_kMock.queue(c.path, c.reply);
        // The mock keeps the requests of earlier rows, so the count is taken first. Exactly one
        // more must follow, even when the connection is closed, which rules out a silent retry.
        const size_t before = m_kMock.requests().size();
        // Compares the whole list, so a callback that runs twice, or success and failure both
        // running, fails the row.
        EXPECT_EQ(reports(c.send), c.outcome);
        ASSERT_EQ(m_kMock.requests().size(), before + 1);
        EXPECT_EQ(m_kMock.requests().back().path, c.path);
        if (!c.keys.is_null()) {
            // An exact comparison: an unexpected extra field fails just as a missing one does.
            EXPECT_EQ(lastFields(), c.keys);
        }
    }
}

TEST_F(LoginAPITest, LoginsStoreTheBoxPageAndTheToken) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(const Report&)> send;
        // What must be stored after the login; nullopt means that the value is still absent.
        std::optional<std::string> boxUrl, token;
    };
    // All three requests get the same reply, so the differences lie in the requests: the password
    // login stores the page but keeps "tok-0", the phone code stores both, and the automatic login
    // stores the token but not the page.
    const Case cases[] = {
        {"password", "login/dologin",
         [](const Report& r) { TCLoginAPI::LonginWithUsername("n", "p", loginOk(r), failedCode(r)); },
         "https://box.test/", "tok-0"},
        {"phone code", "Login/telregister",
         [](const Report& r) { TCLoginAPI::doPhoneYzmLoginWithNumber("1", "2", loginOk(r), failedCode(r)); },
         "https://box.test/", "tok-new"},
        {"automatic", "Login/auto_login",
         [](const Report& r) { TCLoginAPI::doNoPwdLoginWithSuccess(loginOk(r), failedCode(r)); }, std::nullopt,
         "tok-new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, values left by the previous row could satisfy the checks of the next
        // one.
        m_kMain.run([] {
            ShareVale::sharedInstance().setLoginToken("tok-0");
            ShareVale::sharedInstance().setIosWapBoxUrl(std::nullopt);
        });
        m_kMock.queue(c.path, PlatformMock::coded({{"z", 1}, {"url", "https://box.test/"}, {"tk", "tok-new"}}));
        ASSERT_EQ(reports(c.send).size(), 1u);
        m_kMain.run([&c] {
            EXPECT_EQ(ShareVale::sharedInstance().iosWapBoxUrl(), c.boxUrl);
            EXPECT_EQ(ShareVale::sharedInstance().loginToken(), c.token);
        });
    }
    // The token lives in the keychain, not in the defaults.
    EXPECT_TRUE(oskit::UserDefaults::standard().objectForKey("TC_loginToken").is_null());
}

// Any answer empties the user name, even a 500 whose body can't be decoded. With no answer at all,
// the connection being closed, the name stays "u1".
TEST_F(LoginAPITest, LogoutClearsTheUserWhateverTheServerSays) {
    struct Case {
        const char* name;
        PlatformMock::Reply reply;
        std::optional<std::string> userAfter;
    };
    const Case cases[] = {
        {"accepted", PlatformMock::coded({{"z", 1}}), ""},
        {"refused", PlatformMock::coded({{"z", 0}}), ""},
        {"undecodable", PlatformMock::raw(500, "<html>"), ""},
        {"unreached", PlatformMock::closed(), "u1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have emptied the name, so each one starts from "u1" again.
        m_kMain.run([] { ShareVale::sharedInstance().setUserName("u1"); });
        m_kMock.queue("login/logout", c.reply);
        // Logging out has no callback, so the Report goes unused; reports() serves to send the
        // request and see its reply handled before the name is read.
        reports([](const Report&) { TCLoginAPI::LonginOutSendToService(); });
        EXPECT_EQ(m_kMain.run([] { return ShareVale::sharedInstance().userName(); }), c.userAfter);
    }
    // These are the fields of the last row, whose connection was closed; the mock records a
    // request even when it doesn't answer.
    EXPECT_EQ(lastFields(), json({{"z", "u1"},
                                  {"b", "3"},
                                  {"c", "202"},
                                  {"e", "agent7"},
                                  {"f", "101"},
                                  {"h", "12.0"},
                                  {"d", kAdvertisingId}}));
}

TEST_F(LoginAPITest, AbsentValuesLeaveTheirKeysOutAndTheIdentifierIsReadAfresh) {
    m_kMain.run([] { ShareVale::sharedInstance().setUserName(std::nullopt); });
    m_kMock.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 1}}));
    // Only the fields sent matter here. With no user name "z" is missing altogether, neither empty
    // nor null.
    reports([](const Report& r) { TCLoginAPI::GetNoticeWithSuccess(nullptr, failedCode(r)); });
    EXPECT_EQ(lastFields(), json({{"b", "agent7"}, {"c", "202"}}));

    // Tracking is turned off between two requests of the same test. The next login must send the
    // zero identifier, which fails if an earlier value was cached.
    oskit::AdvertisingIdentifier::shared().disableTracking();
    m_kMock.queue("login/dologin", PlatformMock::coded({{"z", 1}}));
    reports([](const Report& r) { TCLoginAPI::LonginWithUsername(std::nullopt, "p", loginOk(r), failedCode(r)); });
    EXPECT_FALSE(lastFields().contains("z"));
    EXPECT_EQ(lastFields()["e"], oskit::AdvertisingIdentifier::kZero);
}

TEST_F(LoginAPITest, SavedAccountsKeepOnePairPerUserInTheKeychain) {
    // Writes straight to the saved accounts, without a request to the mock.
    auto login = [](const char* user, const char* pwd) {
        LoginResult r;
        r.userName = user;
        r.urserPwd = pwd;
        TCLoginAPI::userLoginInfoWriteToLocal(r);
    };
    const json accounts = m_kMain.run([&] {
        login("a", "1");
        login("b", "2");
        login("a", "3");  // moves to the end with its new password
        return ShareVale::sharedInstance().accounts();
    });
    // The list goes from [a,1], [b,2] to [b,2], [a,3]. The json::array calls are needed because
    // plain braces around pairs that start with text would build an object instead, losing the
    // order being checked.
    EXPECT_EQ(accounts, json::array({json::array({"b", "2"}), json::array({"a", "3"})}));
    EXPECT_TRUE(oskit::UserDefaults::standard().objectForKey("TC_accounts").is_null());
}

}  // namespace OMSA_UNITY_ID
