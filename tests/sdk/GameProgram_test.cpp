// The game SDK facade in tarkoBT as a player meets it: the gamesdk bundle calls the
// script bridge while --sim drives the platform's windows, against the publisher mock
// and the platform mock. What the game heard is read from the file its script writes,
// what the facade reported from the "sdk" events, what was sent from the mocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "servers/PlatformMock.h"
#include "servers/PublisherMock.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::PlatformMock;
using omsa_test::PublisherMock;

const std::string kSignKey = "0123456789abcdef0123456789abcdef";
const std::string kPublisherToken = "PUB-TOKEN-7f3a";
const std::string kPageKey = "K3y-of-12chr";

const json kAccepted = {{"z", 1},       {"b", "player01"}, {"c", "secret-pw"}, {"d", "sign-main"},
                        {"sid", "s-9"}, {"rz", 0},         {"isck", "0"},       {"nrz", "1"}};
const json kSubAccounts = json::array({{{"id", 11},
                                        {"nickname", "小号一"},
                                        {"username", "sub-a"},
                                        {"sign", "sign-of-a"},
                                        {"login_time", "1700000000"},
                                        {"lasttime", 1}}});

// The script's bridge call as a --sim line: the arguments as JSON.
std::string bridge(const std::string& method, const json& args) {
    return "eval bridge(" + json(method).dump() + ", " + args.dump() + ")\n";
}

// Once the platform has taken the login: the chooser comes a second later, the player
// picks the only sub-account, the window goes and the publisher's requests are answered.
const std::string kPickSubAccount = "sdk idle\n"
                                    "advance 1\n"
                                    "sdk idle\n"
                                    "row tableView 0\n"
                                    "sdk idle\n"
                                    "advance 1\n"
                                    "sdk idle\n";

// The player's stored account logs in by itself and picks the only sub-account.
const std::string kLogin = "sdk set userName player01\n"
                           "sdk set passWord secret-pw\n"
                           "sdk set loginStyle 1\n"
                           "sdk set noticeId 7\n" +
                           bridge("loginSdk", json::array()) + kPickSubAccount;

class GameProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kPlatform.start());
        ASSERT_TRUE(m_kPublisher.start());
        omsa_test::copyGameBundle(bundle(), m_kPlatform.server(), omsa_test::kTestTable, m_kPublisher.server(),
                                  kSignKey);
    }

    std::string bundle() const { return m_kDir / "bundle"; }
    std::string home() const { return m_kDir / "home"; }

    // Plays the script (quit added) and expects a clean end.
    void run(const std::string& script, const std::string& size = "480x320") {
        m_kRun = omsa_test::playScript(m_kDir, bundle(), home(), size, script);
        ASSERT_EQ(m_kRun.status, 0) << m_kRun.output;
    }
    // What the game's script heard: [name, value] entries in order.
    json heard() const {
        const std::string path = home() + "/Library/Caches/appCache/sdk.json";
        if (!std::filesystem::exists(path)) return json::array();
        return json::parse(omsa_test::readFile(path));
    }
    // The facade's messages as [selector, dictionary], in order.
    json facade() const {
        json out = json::array();
        for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "sdk")) {
            if (e["source"] == "ZUGameSDK") out.push_back(json::array({e["callback"], e["args"][0]}));
        }
        return out;
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "toast")) out.push_back(e["text"]);
        return out;
    }
    size_t sentToPlatform(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : m_kPlatform.requests()) n += r.path == path;
        return n;
    }
    // The start-up, then the replies to the first login.
    void queueLogin(const json& accepted = kAccepted) {
        m_kPublisher.queue("/api/packageConfig/getConfigInfo", PublisherMock::json({{"code", 1}}));
        queueLoginReplies(accepted,
                          {{"code", 1}, {"data", "P77"}, {"token", kPublisherToken}, {"realNameInfo", {{"age", "20"}}}});
    }
    // The platform's replies to a login through its window, and the publisher's sync.
    void queueLoginReplies(const json& accepted, const json& sync) {
        m_kPlatform.queue("login/dologin", PlatformMock::coded(accepted));
        m_kPlatform.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}));
        m_kPlatform.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kSubAccounts}}));
        m_kPlatform.queue("Index/adddllog", PlatformMock::plain({{"a", 1}}));
        m_kPublisher.queue("/api/mix/userInfoV2", PublisherMock::json(sync));
    }
    // No secret in the output, the events or any file of the home but the keychain.
    void expectKeptSecret(const std::string& secret) const {
        EXPECT_EQ(m_kRun.output.find(secret), std::string::npos) << secret;
        EXPECT_EQ(omsa_test::readFile(m_kDir / "events.jsonl").find(secret), std::string::npos) << secret;
        const std::filesystem::path keychain = std::filesystem::path(home()) / "Keychain" / "keychain.json";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
            if (!entry.is_regular_file() || entry.path() == keychain) continue;
            EXPECT_EQ(omsa_test::readFile(entry.path().string()).find(secret), std::string::npos)
                << secret << " in " << entry.path();
        }
    }

    // The login through the platform window, whose sync (or, afterCheck, whose identity
    // check after a good sync) the publisher's server fails with status 500.
    void expectLoginFailsAtThePublisher(bool afterCheck) {
        m_kPublisher.queue("/api/packageConfig/getConfigInfo", PublisherMock::json({{"code", 1}}));
        m_kPlatform.queue("login/dologin", PlatformMock::coded(kAccepted));
        m_kPlatform.queue("Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}));
        m_kPlatform.queue("loginxiao/xiaohao", PlatformMock::coded({{"data", kSubAccounts}}));
        m_kPlatform.queue("Index/adddllog", PlatformMock::plain({{"a", 1}}));
        if (afterCheck) {
            m_kPublisher.queue("/api/mix/userInfoV2",
                               PublisherMock::json({{"code", 1}, {"data", "P77"}, {"token", kPublisherToken}}));
        }
        m_kPublisher.queue(afterCheck ? "/api/mix/zuSecondRealName" : "/api/mix/userInfoV2",
                           PublisherMock::raw(500, "down"));
        run("probe up\nsdk idle\n" + kLogin);
        EXPECT_EQ(facade(), json::array({json::array({"onInitSuccess:", {{"code", "1"}}}),
                                         json::array({"onLoginFailure:", {{"code", "0"}, {"msg", "服务器错误"}}})}))
            << m_kRun.output;
        ASSERT_FALSE(toasts().empty());
        EXPECT_EQ(toasts().back(), "服务器错误");
        EXPECT_EQ(heard(), json::array()) << "no login reached the game";
    }

    PlatformMock m_kPlatform{omsa_test::kTestTable};
    PublisherMock m_kPublisher;
    omsa_test::TempDir m_kDir;
    omsa_test::RunResult m_kRun;
};

// Probe up initialises the facade against the publisher; the game's loginSdk opens the
// platform login, whose picked account is synced and checked with the publisher, and the
// game's loginSuccessCallBack gets the login. Its token lives in the 0600 keychain only.
TEST_F(GameProgram, InitThenLoginReachesTheGamesCallback) {
    queueLogin();
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
    run("eval note(\"before\", window.isSDKinit === undefined)\n"
        "probe up\n"
        "sdk idle\n"
        "eval note(\"isSDKinit\", window.isSDKinit)\n" +
        kLogin);
    const json login = {{"code", "1"},
                        {"msg", "success"},
                        {"userId", "P77"},
                        {"username", "sub-a"},
                        {"token", {{"length", kPublisherToken.size()}}},
                        {"age", "20"},
                        {"channelUserId", "sub-a"},
                        {"isAuthenticated", "YES"}};
    EXPECT_EQ(heard(), json::array({json::array({"before", true}), json::array({"isSDKinit", true}),
                                    json::array({"loginSuccessCallBack", login})}))
        << m_kRun.output;
    EXPECT_EQ(facade(), json::array({json::array({"onInitSuccess:", {{"code", "1"}}}),
                                     json::array({"onLoginSuccess:", login})}));
    EXPECT_EQ(m_kRun.count("ZUGameSDK is not available"), 0u) << m_kRun.output;

    const auto config = m_kPublisher.requests("/api/packageConfig/getConfigInfo");
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].keys(), (std::vector<std::string>{"thirdType", "gameId"}));
    EXPECT_EQ(config[0].field("gameId"), "A1");
    const auto sync = m_kPublisher.requests("/api/mix/userInfoV2");
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].field("userName"), "sub-a");
    EXPECT_EQ(sync[0].field("token"), "1700000000");
    EXPECT_EQ(m_kPublisher.requests("/api/mix/zuSecondRealName").size(), 1u);

    struct stat st {};
    const std::string keychain = home() + "/Keychain/keychain.json";
    ASSERT_EQ(stat(keychain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(omsa_test::readFile(keychain).find(kPublisherToken), std::string::npos);
    for (const std::string& secret : {kPublisherToken, kSignKey, std::string("key-not-for-logs")}) {
        expectKeptSecret(secret);
    }
}

// An unverified player fills in the publisher's identity form on the game's window; its
// accepted card completes the login. The card number is sent, never kept or shown.
TEST_F(GameProgram, AnUnverifiedPlayerCompletesTheLoginInTheIdentityForm) {
    queueLogin();
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 1}, {"msg", "请实名认证"}}));
    m_kPublisher.queue("/api/member/realName", PublisherMock::json({{"code", "1"}, {"msg", "ok"}}));
    run("probe up\nsdk idle\n" + kLogin +
        "tap NameField\n"
        "keyboard type 0 0 张三\n"
        "tap payPwdField\n"
        "keyboard type 0 0 11010119900101123X\n"
        "tap 确认\n"
        "sdk idle\n");
    ASSERT_EQ(heard().size(), 1u) << m_kRun.output;
    EXPECT_EQ(heard()[0][0], "loginSuccessCallBack");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"请实名认证", "实名认证成功"}));
    const auto sent = m_kPublisher.requests("/api/member/realName");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"cardId", "realName", "timestamp", "token", "sign"}));
    for (const std::string& secret : {kPublisherToken, std::string("11010119900101123X")}) expectKeptSecret(secret);
}

// A check with the publisher after the platform login that does not reach its server
// (here a status 500) still ends the login for the game: it hears onLoginFailure:, and
// the player sees why.
TEST_F(GameProgram, ALoginWhosePublisherSyncFailsEndsInTheGamesFailureCallback) {
    expectLoginFailsAtThePublisher(false);
}

TEST_F(GameProgram, ALoginWhosePublisherCheckFailsEndsInTheGamesFailureCallback) {
    expectLoginFailsAtThePublisher(true);
}

// After the login the game pays: the order goes to the publisher, the cashier opens and
// the platform's server confirms the coin payment; the role goes to both servers; the
// player's logout in the platform's user centre logs out of the publisher and takes the
// game to its login; the game's own logout reaches the platform.
TEST_F(GameProgram, PayRoleAndLogouts) {
    queueLogin();
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
    m_kPublisher.queue("/api/mix/orderInfoV2", PublisherMock::json({{"code", 1}, {"data", "ORD-1"}}));
    m_kPlatform.queue("PayBillionv2/getPayWayios",
                      PlatformMock::coded({{"code", 1},
                                           {"ttb", 100},
                                           {"data", json::array({{{"z", 1}, {"b", "平台币"}, {"c", 1}}})}}));
    m_kPlatform.queue("TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 1}, {"c", "ok"}}));
    m_kPublisher.queue("/api/mix/memRoleInfo", PublisherMock::json({{"code", 1}}));
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "退出成功"}}));
    // The account tab asks for the account when the user centre opens.
    m_kPlatform.queue("sdkhomexiaov2/index", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", json::object()}}}}));
    const json order = {{"cpOrderID", "cp1"},    {"amount", "6"},      {"productName", "Gems"},
                        {"productDesc", "60 gems"}, {"gameRoleID", 22}, {"serverId", 3},
                        {"serverName", "S3"},    {"gameRoleName", "hero"}};
    const json role = {{"gameRoleID", 22},   {"gameRoleName", "hero"}, {"serverId", 3},
                       {"serverName", "S3"}, {"gameUserLevel", 40},   {"type", 1}};
    run("probe up\nsdk idle\n" + kLogin + bridge("zuShowPay:", json::array({order.dump()})) +
        "sdk idle\n"
        "tap payBtn\n"
        "sdk idle\n"
        "advance 1\n"
        "sdk idle\n"
        "advance 1\n" +
        bridge("zuSyncPlayerData:", json::array({role.dump()})) +
        "sdk idle\n"
        "tap QDLHelperBtn\n"
        "tap tab0\n"
        "sdk idle\n"
        "tap doLogout\n"
        "sdk idle\n" +
        bridge("logoutSdk", json::array()) + "sdk idle\n",
        "390x844");  // a phone upright: the account tab's logout button shows without scrolling
    json selectors = json::array();
    for (const json& m : facade()) selectors.push_back(m[0]);
    EXPECT_EQ(selectors, json({"onInitSuccess:", "onLoginSuccess:", "onCreatedOrderSuccess:", "onPaySuccessCallback:",
                               "onLogoutLoginSuccess:"}))
        << m_kRun.output;
    // The order gave no area and no remark: only those keys are left out.
    const json paid = {{"code", "1"},           {"msg", "success"},           {"orderId", "ORD-1"},
                       {"gameRole", "22"},      {"productName", "Gems"},      {"productDesc", "60 gems"},
                       {"cpOrderId", "cp1"}};
    EXPECT_EQ(facade()[3][1], paid);

    const auto orders = m_kPublisher.requests("/api/mix/orderInfoV2");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].field("cpOrderNo"), "Y3AxX0Ex");  // base64 of "cp1_A1"
    EXPECT_EQ(sentToPlatform("TtbpayBillion/ttbnew"), 1u);
    const auto roles = m_kPublisher.requests("/api/mix/memRoleInfo");
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].field("level"), "40");
    const auto logout = m_kPublisher.requests("/api/member/loginOut");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].field("from"), "NQ==");
    const json heardNow = heard();
    ASSERT_FALSE(heardNow.empty());
    EXPECT_EQ(heardNow.back(), json::array({"switchToLogin", nullptr}));
    // The user centre's logout is the platform's own; the game's logoutSdk sends its logout.
    EXPECT_EQ(sentToPlatform("login/logout"), 1u) << m_kRun.output;
    expectKeptSecret(kPublisherToken);
}

// The account switch logs out of the platform and the publisher and opens the login
// again; the player logs in with the password, and the game hears the new login as a
// login.
TEST_F(GameProgram, TheAccountSwitchEndsInANewLogin) {
    queueLogin();
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "退出成功"}}));
    queueLoginReplies(kAccepted, {{"code", 1}, {"data", "P78"}, {"token", "PUB-TOKEN-2"}});
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
    run("probe up\nsdk idle\n" + kLogin +
        "sdk switch-account\n"
        "sdk idle\n"
        "tap 账号登录\n"
        "tap pwdF\n"
        "keyboard type 0 0 secret-pw\n"
        "tap loginBtnClick\n" +
        kPickSubAccount);
    json users = json::array();
    for (const json& entry : heard()) {
        if (entry[0] == "loginSuccessCallBack") users.push_back(entry[1]["userId"]);
    }
    EXPECT_EQ(users, json({"P77", "P78"})) << m_kRun.output;
    json selectors = json::array();
    for (const json& m : facade()) selectors.push_back(m[0]);
    EXPECT_EQ(selectors, json({"onInitSuccess:", "onLoginSuccess:", "onLogoutLoginSuccess:", "onLoginSuccess:"}));
    const auto logout = m_kPublisher.requests("/api/member/loginOut");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].field("token"), "UFVCLVRPS0VOLTdmM2E=");  // base64 of the first token
    // The second login was typed: the platform's automatic one ended with the logout.
    EXPECT_EQ(sentToPlatform("login/dologin"), 2u);
    expectKeptSecret("PUB-TOKEN-2");
}

// The user centre end to end: the game logs in through the platform window, the player
// opens the centre with the helper button, shows each tab, goes from the account tab to
// the screen of each shortcut and back, reads a message (the account tab's unread badge
// counts down), and logs out; the game hears the logout once and logs in again, and the
// helper button comes back after the centre is opened and left once more.
TEST_F(GameProgram, TheUserCentreFromLoginToLogout) {
    const std::string pages = m_kPlatform.server() + "/pages/";
    const std::string chatPage = "https" + m_kPlatform.server().substr(4) + "/chat";  // no TLS there: fails at once
    omsa_test::writeFile(bundle() + "/ZUGameSDK.json", json{{"platformServer", m_kPlatform.server()},
                                                           {"scrambleTable", omsa_test::kTestTable},
                                                           {"publisherServer", m_kPublisher.server()},
                                                           {"publisherSignKey", kSignKey},
                                                           {"pageSignKey", kPageKey},
                                                           {"chatPage", chatPage}}
                                                          .dump());
    // The login's reply names the game box's address.
    json accepted = kAccepted;
    accepted["url"] = "https://box.test/get?ch=7";
    queueLogin(accepted);
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "退出成功"}}));
    queueLoginReplies(accepted, {{"code", 1}, {"data", "P78"}, {"token", "PUB-TOKEN-2"}});
    m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));

    const auto account = [](int unread) {
        const json uinfo = {{"nicename", "阿七"}, {"user_login", "player01"}, {"money", 100},  {"djq", 5},
                            {"starcoin", 0},     {"wallet", 12.5},         {"ismobile", 0}, {"id_card", 0},
                            {"weidu", unread}};
        return PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", uinfo}, {"coupon", {{"money", 30}, {"count", 3}}}}}});
    };
    // The account at the opening and on the return from the tabs; refused on the return
    // from the messages (the tab keeps what it shows); then on the returns from the chat
    // page and the reservations, and at the second opening.
    const PlatformMock::Reply refused = PlatformMock::coded({{"a", 0}, {"b", "请稍后再试"}});
    for (const PlatformMock::Reply& reply : {account(2), account(2), refused, account(1), account(1), account(1)}) {
        m_kPlatform.queue("sdkhomexiaov2/index", reply);
    }
    m_kPlatform.queue("Sdkdetail/fuli", PlatformMock::plain({{"a", 1},
                                                             {"c", {{"fanli", "充值返利10%"},
                                                                    {"vipList", json::array()},
                                                                    {"box_content", "福利说明"}}}}));
    const json guide = {{"post_title", "新手攻略"}, {"post_date", "2026-12-01"}, {"openurl", pages + "guide"}};
    m_kPlatform.queue("Sdkdetail/gonglue",
                      PlatformMock::plain({{"lists", json::array({guide})}, {"now_page", 1}, {"total_page", 1}}));
    const std::string page = "<html><body>page</body></html>";
    m_kPlatform.serve("Agreement/rw", PlatformMock::raw(200, page));
    m_kPlatform.serve("sdkservicesdk/sdk_kefu_index", PlatformMock::raw(200, page));
    m_kPlatform.serve("pages/news", PlatformMock::raw(200, page));
    const auto message = [&](int id) {
        return json{{"id", id},         {"status", false},          {"title", "消息" + std::to_string(id)},
                    {"content", "text"}, {"addtime", "2026-12-01"}, {"url", pages + "news"}};
    };
    m_kPlatform.queue("Mynews/listnews",
                      PlatformMock::plain({{"a", 1}, {"c", {message(5), message(6)}}, {"nowpage", 1}, {"allnum", 1}}));
    m_kPlatform.queue("Mynews/news", PlatformMock::plain({{"a", 1}}));
    m_kPlatform.queue("Sdkhome/bookinglist",
                      PlatformMock::plain({{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}}));

    const auto dump = [&](const std::string& name) { return "dump " + (m_kDir / (name + ".json")) + "\n"; };
    run("probe up\nsdk idle\n" + kLogin +
        // Each tab in turn.
        "tap QDLHelperBtn\nsdk idle\n" + dump("account") +
        "tap tab1\nsdk idle\n" + dump("welfare") +
        "tap tab2\nwebview idle\n"
        "tap tab3\nsdk idle\n" + dump("strategy") +
        "tap tab4\nwebview idle\n"
        "tap tab0\nsdk idle\n"
        // The shortcuts: the game box, then the messages, one read.
        "tap @10\n"
        "tap @11\nsdk idle\nadvance 1\n"
        "row TableView 0\nsdk idle\nwebview idle\nadvance 1\n"
        "tap backBtn\nadvance 1\n"
        "tap backBtnClick\nsdk idle\nadvance 1\n" + dump("counted") +
        // The chat page and the reservations.
        "tap @12\nwebview idle\nadvance 1\n"
        "tap backBtn\nsdk idle\nadvance 1\n"
        "tap @13\nsdk idle\nadvance 1\n"
        "tap backBtnClick\nsdk idle\nadvance 1\n"
        "tap doLogout\nsdk idle\nadvance 1\n" + dump("loggedOut") +
        // The game logs in again (the stored account, by itself); the centre is opened and left.
        bridge("loginSdk", json::array()) + kPickSubAccount + "tap QDLHelperBtn\nsdk idle\ntap goBack\nadvance 1\n" +
        dump("left"),
        "390x844");
    EXPECT_EQ(m_kRun.output.find("refused"), std::string::npos) << m_kRun.output;

    // The game heard the logout once, between its two logins.
    json heardNames = json::array();
    for (const json& entry : heard()) heardNames.push_back(entry[0]);
    EXPECT_EQ(heardNames, json({"loginSuccessCallBack", "switchToLogin", "loginSuccessCallBack"}));
    json selectors = json::array();
    for (const json& m : facade()) selectors.push_back(m[0]);
    ASSERT_EQ(selectors, json({"onInitSuccess:", "onLoginSuccess:", "onLogoutLoginSuccess:", "onLoginSuccess:"}));
    EXPECT_EQ(facade()[2][1], json({{"code", 1}, {"msg", "退出成功"}}));

    // The screens as they came and went (the helper window's own root aside).
    std::vector<std::string> screens;
    for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "screen")) {
        if (e["name"] == "ViewController") continue;
        screens.push_back(e["name"].get<std::string>() + " " + e["action"].get<std::string>());
    }
    const std::vector<std::string> expected = {
        "TCLoginVC show", "TCSubView show", "TCLoginVC hide", "TCSubView hide",     // the sub-account
        "TCSuUserVC show",                                                           // the opening
        "TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show",                 // tab 1
        "TCWelfareVC hide", "TCSuWelfareVC hide", "TCSuWebVC show",                  // tab 2
        "TCSuWebVC hide", "TCStrategyVC show", "TCSuStrategyVC show",                // tab 3
        "TCStrategyVC hide", "TCSuStrategyVC hide", "TCSuWebVC show",                // tab 4
        "TCSuWebVC hide", "TCSuUserVC show",                                         // tab 0
        "TCSuUserVC hide", "TCUserMsgVC show", "TCUserMsgVC hide", "TCSuWebVC show",  // a message
        "TCSuWebVC hide", "TCUserMsgVC show", "TCUserMsgVC hide", "TCSuUserVC show",
        "TCSuUserVC hide", "TCSuWebVC show", "TCSuWebVC hide", "TCSuUserVC show",    // the chat page
        "TCSuUserVC hide", "TCSuOrderVC show", "TCSuOrderVC hide", "TCSuUserVC show",  // reservations
        "TCSuUserVC hide",                                                           // the logout
        "TCLoginVC show", "TCSubView show", "TCLoginVC hide", "TCSubView hide",
        "TCSuUserVC show", "TCSuUserVC hide",                                        // opened and left
    };
    EXPECT_EQ(screens, expected);

    // What the screens showed.
    const auto shown = [&](const std::string& dumpName, const std::string& target) {
        json found;
        for (const json& n : omsa_test::nodesOf(m_kDir / (dumpName + ".json"))) {
            if ((n.value("id", "") == target || n.value("kind", "") == target || n.value("text", "") == target) &&
                !n.value("hidden", false)) {
                found = n;
            }
        }
        return found;
    };
    EXPECT_EQ(shown("account", "nickL")["text"], "阿七");
    EXPECT_EQ(shown("account", "msgNumL")["text"], "2");
    EXPECT_TRUE(shown("account", "QDLHelperBtn").is_null());
    EXPECT_EQ(shown("welfare", "fanliL")["text"], "充值返利10%");
    EXPECT_FALSE(shown("strategy", "新手攻略").is_null());
    EXPECT_EQ(shown("counted", "msgNumL")["text"], "1");  // counted down; the refused refresh kept it
    EXPECT_TRUE(shown("loggedOut", "tab0").is_null());
    EXPECT_TRUE(shown("loggedOut", "QDLHelperBtn").is_null());
    EXPECT_TRUE(shown("left", "tab0").is_null());
    EXPECT_FALSE(shown("left", "QDLHelperBtn").is_null());
    EXPECT_EQ(toasts(), std::vector<std::string>{"请稍后再试"});
    std::vector<std::string> opened;
    for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "openURL")) opened.push_back(e["url"]);
    EXPECT_EQ(opened, std::vector<std::string>{"https://box.test/get"});
    std::vector<std::string> loads;
    for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "webview")) loads.push_back(e["url"]);
    const std::string base = m_kPlatform.server() + "/sdkapicoupon2/";
    EXPECT_EQ(loads, (std::vector<std::string>{base + "Agreement/rw", base + "sdkservicesdk/sdk_kefu_index",
                                               pages + "news", chatPage}));

    // What the platform was asked.
    EXPECT_EQ(sentToPlatform("sdkhomexiaov2/index"), 6u);
    for (const char* path : {"Sdkdetail/fuli", "Sdkdetail/gonglue", "Agreement/rw", "sdkservicesdk/sdk_kefu_index",
                             "Mynews/listnews", "Sdkhome/bookinglist"}) {
        EXPECT_EQ(sentToPlatform(path), 1u) << path;
    }
    std::vector<json> marked;
    for (const auto& r : m_kPlatform.requests()) {
        if (r.path == "Mynews/news") marked.push_back(r.fields["id"]);
    }
    EXPECT_EQ(marked, std::vector<json>{"5"});
    EXPECT_EQ(m_kPublisher.requests("/api/member/loginOut").size(), 1u);
    for (const std::string& secret : {kPublisherToken, std::string("PUB-TOKEN-2"), kSignKey, kPageKey,
                                      std::string("secret-pw"), std::string("sign-main"), std::string("sign-of-a")}) {
        expectKeptSecret(secret);
    }
}

}  // namespace OMSA_UNITY_ID
