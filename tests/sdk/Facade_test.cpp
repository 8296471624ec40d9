// The game SDK facade in process against the publisher mock: each flow is a table of
// the publisher's replies and the delegate messages, toasts and requests they lead to.
#include <gtest/gtest.h>

#include <memory>

#include "PublisherFixture.h"
#include "oskit/UserDefaults.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/SuspendBall.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKRealNameView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKWebView.h"
#include "support/NavigationLog.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"
#include "support/SolidPng.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PublisherMock;

// One message: [selector, dictionary].
json entry(const char* selector, const json& dictionary) { return json::array({json(selector), dictionary}); }

// Writes down every message as [selector, dictionary].
class RecordingDelegate : public ZUGameSDKDelegate {
public:
    // Starts as an empty array because a default-constructed json is null and would not compare
    // equal to the json::array() that tests expect when nothing was sent.
    json seen = json::array();
// Each use overrides one delegate method. The selector is the method's name with a colon appended
// by the preprocessor, so RECORD(onInitSuccess) records "onInitSuccess:". The override keyword
// makes a name that the delegate interface does not have a compile error.
#define RECORD(name) \
    void name(const oskit::Value& r) override { seen.push_back(json::array({json(#name ":"), r})); }
    RECORD(onInitSuccess)
    RECORD(onInitFailure)
    RECORD(onLoginSuccess)
    RECORD(onLoginFailure)
    RECORD(onCreatedOrderSuccess)
    RECORD(onCreatedOrderFailure)
    RECORD(onPaySuccessCallback)
    RECORD(onPayFaildCallback)
    RECORD(onLogoutLoginSuccess)
    RECORD(onLogoutLoginFailure)
    RECORD(onSwitchAccountSuccess)
    RECORD(onSwitchAccountFailure)
    RECORD(openRechargePageSuccess)
#undef RECORD
};

// The tests share one way of working. Replies are queued on the mock first, then the facade is
// driven on the main thread through messages(), and the test thread looks at the result once the
// replies have been handled. Facade, delegate and views belong to the main thread, so tests reach
// them through m_kMain.run.
class Facade : public omsa_test::PublisherFixture {
protected:
    // The base SetUp comes first because the mock's address is used right after it. The settings
    // are written before the facade is built, so the facade finds the mock's address whether it
    // reads them on construction or later.
    void SetUp() override {
        PublisherFixture::SetUp();
        // The platform's own requests go to the mock too, which answers them 404.
        writeSettings({{"publisherServer", m_kPublisher.server()},
                       {"publisherSignKey", omsa_test::kTestSignKey},
                       {"platformServer", m_kPublisher.server()}});
        m_kMain.run([this] { m_pSDK = std::make_shared<ZUGameSDK>(); });
    }
    // The facade is released on the main thread, where it was made and used. m_kMain must
    // therefore still run blocks after the base TearDown has finished.
    void TearDown() override {
        PublisherFixture::TearDown();
        m_kMain.run([this] { m_pSDK.reset(); });
    }

    // Runs fn on the main thread, lets every reply be handled and returns the messages
    // the delegate got meanwhile.
    json messages(const std::function<void(ZUGameSDK&)>& fn) {
        // Clearing the record and calling fn happen in one main-thread block. Messages of earlier
        // steps are dropped, while those that fn causes synchronously are kept.
        m_kMain.run([&] {
            m_kDelegate.seen = json::array();
            fn(*m_pSDK);
        });
        // The second settle covers flows of two requests, such as a login, where the reply to the
        // sync leads to the real-name check. A flow that chains further requests may need more.
        settle();
        settle();  // a reply that started another request
        // The lambda returns by value, so the caller compares a copy and never reads the array
        // while the main thread could append to it.
        return m_kMain.run([this] { return m_kDelegate.seen; });
    }
    // Does not set m_bInitialised, so a login() after a direct call to this initialises the facade
    // a second time. The messages of the initialisation are discarded here.
    void init(const PublisherMock::Reply& reply) {
        m_kPublisher.queue("/api/packageConfig/getConfigInfo", reply);
        ZUGameSDKInitConfigure config;
        config.appId = "A1";
        messages([&](ZUGameSDK& sdk) { sdk.initWithConfig(config, &m_kDelegate); });
    }
    // The platform login of "u1", with the publisher's two replies.
    json login(const PublisherMock::Reply& sync, const PublisherMock::Reply* check) {
        // Initialises once per test, so several logins in one test run against the same facade and
        // keep the state it has gathered.
        if (!m_bInitialised) init(PublisherMock::json({{"code", 1}}));
        m_bInitialised = true;
        m_kPublisher.queue("/api/mix/userInfoV2", sync);
        if (check != nullptr) m_kPublisher.queue("/api/mix/zuSecondRealName", *check);
        return messages([this](ZUGameSDK& sdk) {
            // The logon call hands over the delegate, then the platform's success is reported
            // directly, without going through a login screen. The first argument becomes the
            // sync's "token" field, and "u1" comes back as both username and channelUserId.
            sdk.logonWithController(m_pWindow.get(), true, &m_kDelegate);
            sdk.platformLoginSucceeded("1700000000", "u1", "SIGN", "1");
        });
    }
    // Moves the main loop's own clock, so timed behaviour is tested without waiting in real time.
    // Fractions of a second are allowed and are truncated to the clock's tick.
    void advance(double seconds) {
        m_kMain.run([this, seconds] {
            m_kMain.loop().advance(
                std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(seconds)));
        });
    }
    // The real-name form on the game's window, or null.
    std::shared_ptr<ZUGameSDKRealNameView> form() {
        // The form is recognised by its type among the window's direct subviews. The returned
        // shared_ptr keeps the view alive even after it leaves the window, so a non-null pointer
        // held from earlier does not show that the form is still up.
        return m_kMain.run([this]() -> std::shared_ptr<ZUGameSDKRealNameView> {
            for (const auto& v : m_pWindow->subviews()) {
                if (auto f = std::dynamic_pointer_cast<ZUGameSDKRealNameView>(v)) return f;
            }
            return nullptr;
        });
    }

    // Shared ownership is needed because one test also installs this object through
    // ZUGameSDK::install.
    std::shared_ptr<ZUGameSDK> m_pSDK;  // main thread
    // Set by login() alone.
    bool m_bInitialised = false;
    // Handed to the facade as a raw pointer. TearDown releases m_pSDK before the members of the
    // fixture are destroyed.
    RecordingDelegate m_kDelegate;      // main thread
};

// Success is the code 1 as number or text, whatever the content type, and the delegate then gets
// just {"code": "1"} without the reply's data. A readable refusal is passed on unchanged, with its
// numeric 0. When the reply cannot be read or the server fails, the facade makes up a dictionary
// whose code is the text "0".
TEST_F(Facade, InitRepliesReachTheDelegate) {
    struct Case {
        PublisherMock::Reply reply;
        json expected;
        std::vector<std::string> toasts;
    };
    // The cases run in turn on one facade. The 502 case differs from the refusals: its message
    // goes to the delegate but no toast is shown.
    const std::vector<Case> cases = {
        {PublisherMock::json({{"code", 1}, {"data", {{"x", 1}}}}), json::array({entry("onInitSuccess:", {{"code", "1"}})}), {}},
        {PublisherMock::raw(200, R"({"code":"1"})", "application/xml"), json::array({entry("onInitSuccess:", {{"code", "1"}})}), {}},
        {PublisherMock::json({{"code", 0}, {"msg", "停服"}}), json::array({entry("onInitFailure:", {{"code", 0}, {"msg", "停服"}})}),
         {"停服"}},
        {PublisherMock::raw(200, "oops"), json::array({entry("onInitFailure:", {{"code", "0"}, {"msg", ""}})}), {}},
        {PublisherMock::raw(502, ""), json::array({entry("onInitFailure:", {{"code", "0"}, {"msg", "服务器错误"}})}), {}},
        // A message that is a dictionary shows as its JSON text, not the log's form.
        {PublisherMock::json({{"code", 0}, {"msg", {{"why", "维护"}}}}),
         json::array({entry("onInitFailure:", {{"code", 0}, {"msg", {{"why", "维护"}}}})}),
         {R"({"why":"维护"})"}},
    };
    // toasts() returns everything shown since the test began, so each case compares only the part
    // after this index. The first two cases leave it at 0, the third adds one toast and makes it
    // 1, the next two add none, and the last case is compared from index 1 on.
    size_t toastsBefore = 0;
    for (const Case& c : cases) {
        m_kPublisher.queue("/api/packageConfig/getConfigInfo", c.reply);
        ZUGameSDKInitConfigure config;
        config.appId = "A1";
        // Set so that the exact comparison of the request's pairs at the end also shows that the
        // key is not sent.
        config.appKey = "secret";
        EXPECT_EQ(messages([&](ZUGameSDK& sdk) { sdk.initWithConfig(config, &m_kDelegate); }), c.expected)
            << c.reply.body;
        const std::vector<std::string> shown = toasts();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + long(toastsBefore), shown.end()), c.toasts);
        toastsBefore = shown.size();
    }
    const auto sent = m_kPublisher.requests("/api/packageConfig/getConfigInfo");
    ASSERT_FALSE(sent.empty());
    // Compares names, values and order at once, so an added, dropped or moved field fails here.
    // The configuration's appId travels as "gameId".
    EXPECT_EQ(sent[0].pairs, (std::vector<std::pair<std::string, std::string>>{{"thirdType", "dastrel"}, {"gameId", "A1"}}));
}

TEST_F(Facade, InitShowsTheSplashForASecond) {
    // The image has to be in the bundle before init() runs, since the facade looks for it by this
    // name.
    ASSERT_TRUE(omsa_test::writeSolidPng(bundle() + "/" + ZUGameSDK::kSplashImage, 4, 4, {255, 0, 0, 255}));
    init(PublisherMock::json({{"code", 1}}));
    // Takes any image view directly on the window as the splash, so the check relies on nothing
    // else placing one there.
    const auto splashShown = [this] {
        return m_kMain.run([this] {
            for (const auto& v : m_pWindow->subviews()) {
                if (std::dynamic_pointer_cast<oskit::ImageView>(v)) return true;
            }
            return false;
        });
    };
    EXPECT_FALSE(splashShown());
    advance(1.0);
    EXPECT_TRUE(splashShown());
    advance(1.0);
    EXPECT_FALSE(splashShown());
}

// Three logins on one facade: a full reply, one without an age, and a refusal. Request counts
// therefore add up over the test.
TEST_F(Facade, LoginSyncAndRealNameCheck) {
    const json sync = {{"code", 1}, {"data", "P77"}, {"token", "TOK"}, {"realNameInfo", {{"age", 20}}}};
    // Shows how the two replies and the platform's data are merged: "data" becomes userId, the
    // platform's "u1" fills username and channelUserId, and the numeric age 20 is delivered as the
    // text "20".
    const json success = entry("onLoginSuccess:",
                          {{"code", "1"},
                           {"msg", "success"},
                           {"userId", "P77"},
                           {"username", "u1"},
                           {"token", "TOK"},
                           {"age", "20"},
                           {"channelUserId", "u1"},
                           {"isAuthenticated", "YES"}});
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    EXPECT_EQ(login(PublisherMock::json(sync), &verified), json::array({success}));
    // The token of the sync reply must be stored in the keychain by the time the login has
    // succeeded, not merely passed to the delegate.
    EXPECT_EQ(TCKeyChain::load("ZUTOKEN"), "TOK");
    const auto syncs = m_kPublisher.requests("/api/mix/userInfoV2");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].keys(), (std::vector<std::string>{"thirdType", "zuGameId", "gameName", "userId", "userName",
                                                         "token", "pi", "channelToken"}));
    // The sync carries the platform's token. The publisher's own token, "TOK", only comes into
    // being with the reply to this request.
    EXPECT_EQ(syncs[0].field("token"), "1700000000");
    // The real-name check repeats the sync's body exactly, so a change to the sync's fields
    // changes both requests.
    EXPECT_EQ(m_kPublisher.requests("/api/mix/zuSecondRealName").at(0).body, syncs[0].body);

    // Without "realNameInfo" the age is empty.
    json noAge = success;
    // A message is [selector, dictionary], hence index 1. The age key stays present with an empty
    // text instead of being left out. This sync also gives its code as the text "1", which counts
    // as success too.
    noAge[1]["age"] = "";
    EXPECT_EQ(login(PublisherMock::json({{"code", "1"}, {"data", "P77"}, {"token", "TOK"}}), &verified),
              json::array({noAge}));

    // A refused sync: a toast and the reply.
    const json refused = {{"code", 0}, {"msg", "账号异常"}};
    EXPECT_EQ(login(PublisherMock::json(refused), nullptr), json::array({entry("onLoginFailure:", refused)}));
    EXPECT_EQ(toasts().back(), "账号异常");
    // Two checks belong to the two successful syncs above. A third would mean that the refused
    // sync went on to the real-name check.
    EXPECT_EQ(m_kPublisher.requests("/api/mix/zuSecondRealName").size(), 2u);
}

// The real-name check passes on the code 0 alone, as a number or its text; any other
// code, one that merely reads as 0 and none at all open the form.
TEST_F(Facade, TheRealNameCheckPassesOnlyOnTheCodeZero) {
    const json sync = {{"code", 1}, {"data", "P7"}, {"token", "TOK"}};
    struct Case {
        json reply;
        bool verified;
    };
    // 0.0 equals 0 and passes. "abc", "", false and " 0" would all turn into 0 under a lenient
    // conversion, and 1e30 does not fit an integer, so converting it without a range check could
    // give any value.
    const Case cases[] = {
        {{{"code", 0}}, true},     {{{"code", "0"}}, true},     {{{"code", 0.0}}, true},
        {{{"code", "abc"}}, false}, {{{"code", ""}}, false},     {{{"code", false}}, false},
        {{{"code", json::object()}}, false}, {json::object(), false}, {{{"code", 1e30}}, false},
        {{{"code", " 0"}}, false},
    };
    for (const Case& c : cases) {
        const PublisherMock::Reply check = PublisherMock::json(c.reply);
        const json heard = login(PublisherMock::json(sync), &check);
        // An unverified player causes no message at all, neither success nor failure. The login
        // stays open until the form is dealt with.
        EXPECT_EQ(heard.size(), c.verified ? 1u : 0u) << c.reply.dump();
        if (c.verified && !heard.empty()) {
            EXPECT_EQ(heard[0][0], "onLoginSuccess:");
        }
        EXPECT_EQ(form() != nullptr, !c.verified) << c.reply.dump();
        // The form has to go before the next case, or form() would find the old one and a passing
        // check would look like a failed one.
        if (std::shared_ptr<ZUGameSDKRealNameView> f = form()) m_kMain.run([f] { f->removeFromSuperview(); });
    }
}

// A sync that says 1 without a token is a failed login, never one with an empty token;
// an order reply without its id is a failed order, the cashier never opened.
TEST_F(Facade, RepliesWithoutTheirTokenOrOrderIdFail) {
    const json failed = {{"code", "0"}, {"msg", "登录失败"}};
    // A token that is absent, one that is empty and one that is null must all be treated alike.
    // The reply has no message of its own, so the facade supplies both the toast and the
    // dictionary.
    for (const json& sync : {json{{"code", 1}, {"data", "P7"}}, json{{"code", 1}, {"data", "P7"}, {"token", ""}},
                             json{{"code", 1}, {"data", "P7"}, {"token", nullptr}}}) {
        const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
        EXPECT_EQ(login(PublisherMock::json(sync), &verified), json::array({entry("onLoginFailure:", failed)}))
            << sync.dump();
        EXPECT_EQ(toasts().back(), "登录失败");
    }
    // The failed logins must stop at the sync. The check replies queued for them go unused, which
    // does not disturb the login below because each of them says code 0.
    EXPECT_TRUE(m_kPublisher.requests("/api/mix/zuSecondRealName").empty());

    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    ASSERT_EQ(login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified).size(), 1u);
    ZUGameSDKPayOrderInfo order;
    order.cpOrderID = "cp1";
    order.amount = "6";
    ZUGameSDKGameRoleInfo role;
    const json noOrder = {{"code", "0"}, {"msg", "下单失败"}};
    // Counted before the first order and compared after all five refused ones, so a cashier window
    // left open by any of them would show up as a higher count.
    const size_t windows = m_kMain.run([] { return oskit::Window::windows().size(); });
    // The reply says 1 each time, but its order id is absent, empty, null or of the wrong type.
    // None of these may become an order, and the facade's own failure dictionary is reported in
    // place of the reply.
    for (const json& reply : {json{{"code", 1}}, json{{"code", 1}, {"data", ""}}, json{{"code", 1}, {"data", nullptr}},
                              json{{"code", 1}, {"data", json::object()}}}) {
        m_kPublisher.queue("/api/mix/orderInfoV2", PublisherMock::json(reply));
        EXPECT_EQ(messages([&](ZUGameSDK& sdk) { sdk.payWithOrderInfo(order, role, &m_kDelegate); }),
                  json::array({entry("onCreatedOrderFailure:", noOrder)}))
            << reply.dump();
        EXPECT_EQ(toasts().back(), "下单失败");
    }
    // A code that only reads as 1 is no order either.
    m_kPublisher.queue("/api/mix/orderInfoV2", PublisherMock::json({{"code", "1abc"}, {"data", "O9"}}));
    const json odd = messages([&](ZUGameSDK& sdk) { sdk.payWithOrderInfo(order, role, &m_kDelegate); });
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0][0], "onCreatedOrderFailure:");
    EXPECT_EQ(m_kMain.run([] { return oskit::Window::windows().size(); }), windows) << "no cashier opened";
}

// The menu ball's pages carry the token of the player's login and the facade's app id,
// not user-default keys that nothing writes.
TEST_F(Facade, TheMenuBallsPagesCarryTheLoginToken) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    ASSERT_EQ(login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified).size(), 1u);
    const std::string url = m_kMain.run([this] {
        // A decoy: if the page's address were built from the user defaults, it would contain
        // "planted" instead of "TOK".
        oskit::UserDefaults::standard().setObject("token", "planted");
        // The ball is not given a facade, so this one is installed as the shared instance before
        // the ball's page is opened.
        ZUGameSDK::install(m_pSDK);
        // The ball on the game's window, where its page shows.
        std::shared_ptr<oskit::Window> game = oskit::Window::create({0, 0, 320, 480});
        game->setHidden(false);
        std::shared_ptr<SuspendBall> ball = SuspendBall::createBall();
        ball->addToView(*game);
        ball->menuBtnClicked(61);
        // Falls back to an empty text when no page opened, so the comparison below fails cleanly
        // instead of dereferencing null. The address is copied out before the ball is removed.
        const std::string opened = ball->page() ? ball->page()->webUrl() : std::string();
        // Ball and installed facade are reached through static calls and would outlive this test,
        // so both are taken down here. Otherwise TearDown would not release the last reference to
        // the facade.
        SuspendBall::removeSuspendBall();
        ZUGameSDK::install(nullptr);
        return opened;
    });
    // The token comes from the login reply, and the "A1" in appInfo is the appId given at
    // initialisation.
    EXPECT_EQ(url, m_kPublisher.server() + "/view/html/giftCenter.html?appType=ios&token=TOK&appInfo=A1_654_1");
}

TEST_F(Facade, AnUnverifiedPlayerGetsTheRealNameForm) {
    const PublisherMock::Reply unverified = PublisherMock::json({{"code", 1}, {"msg", "请实名认证"}});
    // The empty array matters: the game hears nothing yet, and the check's message is shown as a
    // toast only.
    EXPECT_EQ(login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &unverified),
              json::array());
    EXPECT_EQ(toasts().back(), "请实名认证");
    const omsa_test::Watched<ZUGameSDKRealNameView> f = form();
    ASSERT_TRUE(f);

    // Refused: the failure reaches the game and the form keeps what was typed.
    m_kPublisher.queue("/api/member/realName", PublisherMock::json({{"code", "0"}, {"msg", "证件号不符"}}));
    const json refused = messages([f](ZUGameSDK&) {
        f->NameField().setText("张三");
        f->payPwdField().setText("11010519491231002X");
        f->GetRealName();
    });
    EXPECT_EQ(refused, json::array({entry("onLoginFailure:", {{"code", "0"}, {"msg", "证件号不符"}})}));
    EXPECT_EQ(toasts().back(), "证件号不符");
    // It must be the very same form object, not a fresh one with empty fields.
    ASSERT_EQ(form(), f);
    EXPECT_EQ(m_kMain.run([f] { return f->payPwdField().text(); }), "11010519491231002X");
    const auto sent = m_kPublisher.requests("/api/member/realName");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"cardId", "realName", "timestamp", "token", "sign"}));
    // The token goes out in this form here, not as the plain "TOK" of the login reply. The key
    // list above fixes the order of the fields, with "sign" last.
    EXPECT_EQ(sent[0].field("token"), "VE9L");

    // Accepted: the form goes and the login completes.
    m_kPublisher.queue("/api/member/realName", PublisherMock::json({{"code", "1"}, {"msg", "ok"}}));
    // Nothing is typed again: the second submission works from the text that the form kept after
    // the refusal.
    const json accepted = messages([f](ZUGameSDK&) { f->GetRealName(); });
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0][0], "onLoginSuccess:");
    EXPECT_EQ(toasts().back(), "实名认证成功");
    EXPECT_FALSE(form());
}

TEST_F(Facade, PlatformFailuresAndThePublisherLogout) {
    // A pending forced update: the platform refuses the login with -10.
    EXPECT_EQ(messages([this](ZUGameSDK& sdk) {
                  // The update address lives in a shared instance, so it is cleared in the same
                  // block, or the later logins of this process would be refused as well. The
                  // facade must therefore decide on the refusal during the logon call itself.
                  VURizInitUtil::sharedInstance().setUpdateUrl("https://example.com/update");
                  sdk.logonWithController(nullptr, true, &m_kDelegate);
                  VURizInitUtil::sharedInstance().setUpdateUrl(std::nullopt);
              }),
              json::array({entry("onLoginFailure:", {{"code", "-10"}, {"msg", "SDK需要更新"}})}));

    // -9 before any login sync: success at once, nothing posted.
    const json quit = entry("onLogoutLoginSuccess:", {{"code", "1"}, {"msg", "退出成功"}});
    // No delegate is passed here. The message reaches m_kDelegate because the refused logon above
    // already handed it over, so the order of these steps matters.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.platformLoginFailed(-9, "注销"); }), json::array({quit}));
    EXPECT_TRUE(m_kPublisher.requests("/api/member/loginOut").empty());

    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    // Run only for the state it leaves behind: with a publisher token held, the same -9 now has to
    // post a logout.
    login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified);
    const json loggedOut = {{"code", 1}, {"msg", "已退出"}};
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json(loggedOut));
    // The publisher's reply is passed on as it came, with the numeric code 1, while the logout
    // without a request reports the text "1" and a fixed message.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.platformLoginFailed(-9, "注销"); }),
              json::array({entry("onLogoutLoginSuccess:", loggedOut)}));
    const auto sent = m_kPublisher.requests("/api/member/loginOut");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"token", "thirdType", "zuGameId", "from", "userId", "zuuuid", "imei"}));
    EXPECT_EQ(sent[0].field("from"), "NQ==");
    EXPECT_EQ(sent[0].field("token"), "VE9L");
    // The token is gone: a second logout posts nothing.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.platformLoginFailed(-9, "注销"); }), json::array({quit}));
    EXPECT_EQ(m_kPublisher.requests("/api/member/loginOut").size(), 1u);
}

TEST_F(Facade, ARefusedPublisherLogoutToastsAndReports) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified);
    const json refused = {{"code", 0}, {"msg", "稍后再试"}};
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json(refused));
    // The same -9 as for a successful logout. Only the publisher's code decides between the two
    // callbacks, and the reply is handed over unchanged.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.platformLoginFailed(-9, "注销"); }),
              json::array({entry("onLogoutLoginFailure:", refused)}));
    EXPECT_EQ(toasts().back(), "稍后再试");
}

TEST_F(Facade, TheAccountSwitchLogsOutOfThePublisherAndGivesTheDelegateBack) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified);
    m_kPublisher.queue("/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "ok"}}));
    // A second recorder, so the test can tell the delegate given with the switch from the one
    // given at login. messages() does not clear it, so it holds everything from the switch
    // onwards.
    RecordingDelegate game;
    messages([&](ZUGameSDK& sdk) { sdk.switchAccountWithController(m_pWindow.get(), &game); });
    EXPECT_EQ(m_kPublisher.requests("/api/member/loginOut").size(), 1u);
    // The switch flag must be down again once the logout has been answered, so that the next login
    // is handled as an ordinary one.
    EXPECT_FALSE(m_kMain.run([this] { return m_pSDK->isSwitchAccount(); }));
    // The new login reports to the game's delegate.
    messages([](ZUGameSDK& sdk) { sdk.platformLoginFailed(501, "服务器错误"); });
    // The single entry proves two things: the failure of the new login goes to the game's
    // delegate, and the switch itself, including the publisher's logout, reported nothing to it.
    EXPECT_EQ(m_kMain.run([&] { return game.seen; }),
              json::array({entry("onLoginFailure:", {{"code", "501"}, {"msg", "服务器错误"}})}));
}

// Runs without an initialisation or login. The first round gives a level and the second an empty
// one, which must drop the "level" key altogether instead of sending it empty.
TEST_F(Facade, RoleReportLeavesOutWhatTheGameDidNotGive) {
    for (const std::string& level : {std::string("12"), std::string()}) {
        m_kPublisher.queue("/api/mix/memRoleInfo", PublisherMock::raw(200, R"({"code":0,"msg":"角色异常"})", "text/xml"));
        ZUGameSDKGameRoleInfo role;
        role.gameRoleID = "R1";
        role.gameRoleName = "Hero";
        role.serverId = "S1";
        role.serverName = "One";
        role.gameUserLevel = level;
        // A refused role report is shown to the player as a toast, but the delegate hears nothing
        // of it.
        EXPECT_EQ(messages([&](ZUGameSDK& sdk) { sdk.updateWithRoleInfo(role); }), json::array());
        const PublisherMock::Request sent = m_kPublisher.requests("/api/mix/memRoleInfo").back();
        std::vector<std::string> keys = {"roleId", "roleName", "serverId", "serverName"};
        if (!level.empty()) keys.push_back("level");
        EXPECT_EQ(sent.keys(), keys);
        EXPECT_EQ(toasts().back(), "角色异常");
    }
}

TEST_F(Facade, PayCreatesTheOrderAndReportsTheCashier) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOK"}}), &verified);
    ZUGameSDKPayOrderInfo order;
    order.cpOrderID = "cp1";
    order.amount = "6";
    order.productName = "金币";
    order.productDesc = "60 金币";
    order.remarkInfo = "r";
    ZUGameSDKGameRoleInfo role;
    role.gameRoleID = "R1";
    role.serverId = "S1";
    // No gameAreaId: only that key is left out.
    const json created = {{"code", "1"},          {"msg", "success"},        {"orderId", "O9"},
                          {"gameRole", "R1"},     {"productName", "金币"},    {"productDesc", "60 金币"},
                          {"remark", "r"},        {"cpOrderId", "cp1"}};
    m_kPublisher.queue("/api/mix/orderInfoV2", PublisherMock::json({{"code", 1}, {"data", "O9"}}));
    EXPECT_EQ(messages([&](ZUGameSDK& sdk) { sdk.payWithOrderInfo(order, role, &m_kDelegate); }),
              json::array({entry("onCreatedOrderSuccess:", created)}));
    const PublisherMock::Request sent = m_kPublisher.requests("/api/mix/orderInfoV2").at(0);
    EXPECT_EQ(sent.keys(), (std::vector<std::string>{"thirdType", "zuGameId", "token", "tradeMoney", "thirdOrderNo",
                                                     "productName", "productDesc", "memId", "remarkInfo", "cpOrderNo",
                                                     "gameServerId", "roleId"}));
    // Sent with an empty value, unlike the area id, whose key disappears. The game's own order
    // number travels in cpOrderNo, which like tradeMoney is checked in the form it has on the
    // wire, not as the plain "cp1" and "6".
    EXPECT_EQ(sent.field("thirdOrderNo"), "");
    EXPECT_EQ(sent.field("cpOrderNo"), "Y3AxX0Ex");
    EXPECT_EQ(sent.field("tradeMoney"), "Ng==");

    // The call takes no arguments, so the facade has to remember the dictionary of the last
    // created order and send it again. The failure below carries a fixed dictionary without any
    // order data.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.channelPaymentSucccessWithCallbackParam(); }),
              json::array({entry("onPaySuccessCallback:", created)}));
    EXPECT_EQ(messages([](ZUGameSDK& sdk) { sdk.channelPaymentFailureWithCallbackParam(); }),
              json::array({entry("onPayFaildCallback:", {{"code", "0"}, {"msg", "failure"}})}));

    const json refused = {{"code", 0}, {"msg", "金额不符"}};
    m_kPublisher.queue("/api/mix/orderInfoV2", PublisherMock::json(refused));
    EXPECT_EQ(messages([&](ZUGameSDK& sdk) { sdk.payWithOrderInfo(order, role, &m_kDelegate); }),
              json::array({entry("onCreatedOrderFailure:", refused)}));
    EXPECT_EQ(toasts().back(), "金额不符");
}

TEST_F(Facade, MessagesAreEventsWithoutTheirTokens) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    // A token that cannot occur elsewhere by chance, since the whole events file is searched for
    // it below.
    login(PublisherMock::json({{"code", 1}, {"data", "P7"}, {"token", "TOKEN5"}}), &verified);
    const std::vector<json> sdk = events("sdk");
    ASSERT_FALSE(sdk.empty());
    const json& last = sdk.back();
    EXPECT_EQ(last["source"], "ZUGameSDK");
    EXPECT_EQ(last["callback"], "onLoginSuccess:");
    // The event keeps the length in place of the token: "TOKEN5" has 6 characters. Other fields,
    // such as userId, are recorded as they are.
    EXPECT_EQ(last["args"][0]["token"], json({{"length", 6}}));
    EXPECT_EQ(last["args"][0]["userId"], "P7");
    // Searches the raw text of the file, so a token written by any event in any field would be
    // found, not just one in the last message. The temporary stream lives until the end of the
    // full expression, long enough for the iterators to read it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(eventsPath())), {})
                  .find("TOKEN5"),
              std::string::npos);
}

TEST_F(Facade, URLsAnswerOneAndTheRestDoesNothing) {
    EXPECT_TRUE(m_kMain.run([this] { return m_pSDK->openURL("other://x"); }));
    EXPECT_TRUE(m_kMain.run([this] { return m_pSDK->openURL("other://x", "app", json::object()); }));
    EXPECT_TRUE(m_kMain.run([this] { return m_pSDK->openURLWithOptions("other://x", json::object()); }));
    // These entry points must be harmless before any initialisation, with a null argument and
    // empty values. The request list is checked for every path, so a call to any address of the
    // mock would fail the test.
    EXPECT_EQ(messages([](ZUGameSDK& sdk) {
                  sdk.openWithQ4MallRoleInfo({}, nullptr);
                  sdk.applicationDidEnterBackground();
                  sdk.didFinishLaunchingWithOptions(json::object());
              }),
              json::array());
    EXPECT_TRUE(m_kPublisher.requests().empty());
}

// The activity page: the login's token and the three texts in its address, over the
// controller's view at the window's size, its commands to its own delegate.
TEST_F(Facade, ActivityPageCarriesTheLoginTokenAndHasItsOwnDelegate) {
    const PublisherMock::Reply verified = PublisherMock::json({{"code", 0}});
    login(PublisherMock::json({{"code", 1}, {"data", "P77"}, {"token", "TOK"}}), &verified);
    RecordingDelegate pageDelegate;
    omsa_test::NavigationLog loads;
    // Opening the page and attaching the log share one main-thread block, so the load cannot
    // finish unnoticed in between. The wait comes after the block because the main thread must be
    // free to carry out the load.
    m_kMain.run([&] {
        m_pSDK->openActPageWithController(m_pWindow.get(), "e1", "t1", "s1", &pageDelegate);
        loads.attach(*m_pSDK->zuGameSDKWebView()->webView());
    });
    loads.waitFor(1);
    const std::vector<PublisherMock::Page> pages = m_kPublisher.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].path, "/view/activityPage/global.html");
    EXPECT_EQ(pages[0].query, "from=ios&token=TOK&entryId=e1&entryType=t1&showScreen=s1");
    m_kMain.run([&] {
        const std::shared_ptr<ZUGameSDKWebView>& page = m_pSDK->zuGameSDKWebView();
        EXPECT_EQ(page->superview(), m_pWindow.get());
        EXPECT_EQ(page->frame().width, m_pWindow->bounds().width);
        // The page gets the platform's user id, not the publisher's "P77".
        EXPECT_EQ(page->userId(), "u1");
        // The login success is still recorded here. Clearing it lets the last comparison show that
        // none of the page's commands reached the login's delegate.
        m_kDelegate.seen = json::array();
        page->webView()->followLink("zusdk://openGamePayPage");
        // Closing takes effect at once, within the same block, and sends no message: the page's
        // delegate ends up with the recharge entry alone.
        page->webView()->followLink("zusdk://closeView");
        EXPECT_EQ(page->superview(), nullptr);
    });
    EXPECT_EQ(m_kMain.run([&] { return pageDelegate.seen; }),
              json::array({entry("openRechargePageSuccess:", {{"code", "1"}, {"msg", "success"}})}));
    EXPECT_EQ(m_kMain.run([this] { return m_kDelegate.seen; }), json::array());
    // The facade keeps the page it opened last.
    EXPECT_NE(m_kMain.run([this] { return m_pSDK->zuGameSDKWebView(); }), nullptr);
}

}  // namespace OMSA_UNITY_ID
