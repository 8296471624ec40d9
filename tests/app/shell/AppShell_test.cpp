// The application shell in process, without a GL view: the view controller's SDK glue
// and the application delegate's SDK duties against a test double of the SDK facade,
// the script bridge reached through the class registry, and the launch view on a run
// loop with a virtual clock.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../../oskit/VirtualClock.h"
#include "oskit/Application.h"
#include "oskit/ClassRegistry.h"
#include "oskit/Home.h"
#include "oskit/Reachability.h"
#include "oskit/RunLoop.h"
#include "platform/brennConfig.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKGameRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKInitConfigure.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKPayOrderInfo.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/MainThread.h"
#include "support/TempDir.h"
#include "tarkoBT/AppDelegate.h"
#include "tarkoBT/JSBridge.h"
#include "tarkoBT/LaunchView.h"
#include "tarkoBT/ViewController.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

// What happened, in order: script texts run ("js ...") and facade calls ("sdk ...").
using Journal = std::vector<std::string>;

// A view controller whose script texts are written down instead of run.
class RecordingViewController : public ViewController {
public:
    explicit RecordingViewController(Journal& journal) : m_kJournal(journal) {}
    void runJS(const std::string& text) override { m_kJournal.push_back("js " + text); }

private:
    Journal& m_kJournal;
};

// The SDK facade's double: it writes each call down, keeps the last order and role,
// and answers an initialisation with success.
class FakeSDK : public ZUGameSDK {
public:
    explicit FakeSDK(Journal& journal) : m_kJournal(journal) {}

    void initWithConfig(const ZUGameSDKInitConfigure& config, ZUGameSDKDelegate* delegate) override {
        m_kJournal.push_back("sdk init " + config.appId + " " + config.appKey);
        delegate->onInitSuccess(json{{"code", 0}});
    }
    void logonWithController(oskit::View* controllerView, bool isAutoLogon, ZUGameSDKDelegate* delegate) override {
        m_kJournal.push_back(std::string("sdk logon ") + (isAutoLogon ? "auto" : "manual"));
        loginDelegate = delegate;
        loginView = controllerView;
    }
    void logoutWithController(oskit::View*, ZUGameSDKDelegate*) override { m_kJournal.push_back("sdk logout"); }
    void payWithOrderInfo(const ZUGameSDKPayOrderInfo& o, const ZUGameSDKGameRoleInfo& r, ZUGameSDKDelegate*) override {
        m_kJournal.push_back("sdk pay");
        order = o;
        role = r;
    }
    void updateWithRoleInfo(const ZUGameSDKGameRoleInfo& r) override {
        m_kJournal.push_back("sdk update");
        role = r;
    }
    void applicationWillResignActive() override { m_kJournal.push_back("sdk willResignActive"); }
    void applicationDidEnterBackground() override { m_kJournal.push_back("sdk didEnterBackground"); }
    void applicationWillEnterForeground() override { m_kJournal.push_back("sdk willEnterForeground"); }
    void applicationDidBecomeActive() override { m_kJournal.push_back("sdk didBecomeActive"); }
    void applicationWillTerminate() override { m_kJournal.push_back("sdk willTerminate"); }
    void didFailToRegisterForRemoteNotificationsWithError(const std::string&) override {}
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>&) override {}
    void didReceiveRemoteNotification(const oskit::Value&) override {}
    bool openURL(const std::string& url) override {
        m_kJournal.push_back("sdk openURL " + url);
        return false;
    }
    bool openURL(const std::string& url, const std::string&, const oskit::Value&) override {
        m_kJournal.push_back("sdk openURL source " + url);
        return false;
    }
    bool openURLWithOptions(const std::string& url, const oskit::Value&) override {
        m_kJournal.push_back("sdk openURL options " + url);
        return false;
    }
    bool continueUserActivity(const oskit::Value&) override { return false; }
    int supportedInterfaceOrientationsForWindow() override { return orientations; }

    ZUGameSDKPayOrderInfo order;
    ZUGameSDKGameRoleInfo role;
    ZUGameSDKDelegate* loginDelegate = nullptr;
    oskit::View* loginView = nullptr;
    int orientations = 30;

private:
    Journal& m_kJournal;
};

// An application delegate launched without a GL view over a bundle with Info.json and
// LaunchScreen.json, on a run loop with a virtual clock, with the facade's double
// installed (or none).
class AppShell : public ::testing::Test {
protected:
    void SetUp() override {
        omsa_test::writeFile(m_kDir / "Info.json", R"({"ZUGameAppId": "a\"1", "ZUGameAppKey": "secret-key"})");
        omsa_test::writeFile(m_kDir / "LaunchScreen.json",
                             R"({"background": "#102030", "labels": [{"text": "Hi", "frame": [0, 0, 100, 20]}]})");
        m_sOldResources = oskit::Bundle::main().resourcePath();
        oskit::Bundle::main().setResourcePath(m_kDir.path());
        m_pSDK = std::make_shared<FakeSDK>(journal);
        ZUGameSDK::install(m_pSDK);
        app = std::make_unique<AppDelegate>(std::make_unique<RecordingViewController>(journal));
        app->launchWithoutGL({0, 0, 1024, 768}, *loop);
    }
    void TearDown() override {
        app.reset();
        ZUGameSDK::install(nullptr);
        oskit::Bundle::main().setResourcePath(m_sOldResources);
    }
    // Runs the loop until the virtual clock reaches t seconds.
    void runUntil(double t) {
        loop->addTimer(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(t) -
                                                                           clock->now().time_since_epoch()),
                       false, [this](oskit::Timer&) { loop->stop(); });
        loop->run();
    }

    omsa_test::TempDir m_kDir;
    std::string m_sOldResources;
    std::shared_ptr<oskit::test::VirtualClock> clock = std::make_shared<oskit::test::VirtualClock>();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::create(clock);
    Journal journal;
    std::shared_ptr<FakeSDK> m_pSDK;
    std::unique_ptr<AppDelegate> app;
};

// The payment text's role and order keys, with their conversions; text that is not
// JSON leaves both empty and still reaches the facade.
TEST_F(AppShell, PaymentTextFillsTheOrderAndTheRole) {
    const struct Case {
        const char* text;
        long count;
        double price;
        const char* serverId;
        const char* goodsID;
        const char* serverName;
    } cases[] = {
        {R"({"count": "3", "price": "6.0", "serverId": 12, "goodsID": "g1", "serverName": "S"})", 3, 6.0, "12", "g1",
         "S"},
        {R"({"count": 2, "price": 6.5, "serverId": 7.5})", 2, 6.5, "7.5", "", ""},
        {R"({"count": "x", "price": "abc"})", 0, 0, "", "", ""},
        {"not json", 0, 0, "", "", ""},
        {R"(["an", "array"])", 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        journal.clear();
        app->rootViewController().zuShowPay(c.text);
        EXPECT_EQ(journal, Journal{"sdk pay"}) << c.text;
        EXPECT_EQ(m_pSDK->order.count, c.count) << c.text;
        EXPECT_DOUBLE_EQ(m_pSDK->order.price, c.price) << c.text;
        EXPECT_EQ(m_pSDK->role.serverId, c.serverId) << c.text;
        EXPECT_EQ(m_pSDK->order.goodsID, c.goodsID) << c.text;
        EXPECT_EQ(m_pSDK->role.serverName, c.serverName) << c.text;
    }
}

// Every role key and every order key lands in its property; the log names the keys
// and their lengths, never their values.
TEST_F(AppShell, EveryKeyIsCarriedAndNoValueIsLogged) {
    omsa_test::LogCapture log;
    const json role = {{"serverId", 1},          {"serverName", "srv"},   {"gameRoleName", "hero"},
                       {"gameRoleID", 22},       {"gameUserBalance", "9"}, {"vipLevel", 3},
                       {"gameUserLevel", 40},    {"partyName", "guild"},  {"creatTime", 1700000000},
                       {"gameAreaId", 5},        {"fightPower", 999},     {"profession", "mage"}};
    json pay = role;
    pay.update(json{{"goodsID", "g"}, {"productName", "gems"}, {"cpOrderID", "ord-SECRET"}, {"count", 1},
                    {"amount", "6"}, {"productDesc", "d"}, {"callbackUrl", "https://x/cb?sig=SECRET"},
                    {"extrasParams", "e"}, {"price", 6}, {"quantifier", "q"}, {"remarkInfo", "r"}});
    app->rootViewController().zuShowPay(pay.dump());
    const ZUGameSDKGameRoleInfo& r = m_pSDK->role;
    EXPECT_EQ((std::vector<std::string>{r.serverId, r.serverName, r.gameRoleName, r.gameRoleID, r.gameUserBalance,
                                        r.vipLevel, r.gameUserLevel, r.partyName, r.creatTime, r.gameAreaId,
                                        r.fightPower, r.profession, r.type}),
              (std::vector<std::string>{"1", "srv", "hero", "22", "9", "3", "40", "guild", "1700000000", "5", "999",
                                        "mage", ""}));
    const ZUGameSDKPayOrderInfo& o = m_pSDK->order;
    EXPECT_EQ((std::vector<std::string>{o.goodsID, o.productName, o.cpOrderID, o.amount, o.productDesc, o.callbackUrl,
                                        o.extrasParams, o.quantifier, o.remarkInfo}),
              (std::vector<std::string>{"g", "gems", "ord-SECRET", "6", "d", "https://x/cb?sig=SECRET", "e", "q", "r"}));
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.price, 6.0);
    EXPECT_TRUE(log.contains("**************************ZUGameSDK开始拉起支付**************************roleInfo:"));
    EXPECT_FALSE(log.contains("SECRET")) << log.text();

    // The role text adds "type".
    json sync = role;
    sync["type"] = 2;
    app->rootViewController().zuSyncPlayerData(sync.dump());
    EXPECT_EQ(m_pSDK->role.type, "2");
    EXPECT_EQ(m_pSDK->role.profession, "mage");
    EXPECT_TRUE(log.contains("**************************ZUGameSDK开始更新角色数据**************************gameRoleInfo:"));
}

// A login reaches the script whole, pretty-printed, as loginSuccessCallBack's
// argument; its token is not logged. A logout success takes the game to its login.
TEST_F(AppShell, LoginAndLogoutResultsReachTheScript) {
    omsa_test::LogCapture log;
    JSBridge::loginSdk();
    ASSERT_EQ(journal, Journal{"sdk logon auto"});
    ASSERT_EQ(m_pSDK->loginDelegate, &app->rootViewController());
    EXPECT_EQ(m_pSDK->loginView, app->rootViewController().view());
    const json result = {{"token", "TOKEN-123"}, {"userName", "u"}};
    m_pSDK->loginDelegate->onLoginSuccess(result);
    ASSERT_EQ(journal.size(), 2u);
    const std::string js = journal[1];
    ASSERT_EQ(js.rfind("js loginSuccessCallBack(", 0), 0u) << js;
    EXPECT_EQ(json::parse(js.substr(24, js.size() - 25)), result);
    EXPECT_NE(js.find("\n    \"token\""), std::string::npos) << "pretty-printed: " << js;
    EXPECT_FALSE(log.contains("TOKEN-123")) << log.text();

    // A result that cannot be written as JSON is logged and the script is not told.
    m_pSDK->loginDelegate->onLoginSuccess(json{{"name", std::string("\xff\xfe")}});
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_TRUE(log.contains("Error converting dictionary to JSON: "));

    JSBridge::logoutSdk();
    app->rootViewController().onLogoutLoginSuccess(json::object());
    EXPECT_EQ(journal.back(), "js gameBaseLayer.switchToLogin()");
    EXPECT_EQ(journal[journal.size() - 2], "sdk logout");
}

// Each report of the probe host reachable initialises the facade again with the
// bundle's app id and key, and its success reaches the script; an unreachable report
// only logs. The key is never logged.
TEST_F(AppShell, EachReachableReportInitialisesTheSDK) {
    omsa_test::LogCapture log;
    app->probe().report(true);
    app->probe().report(false);
    app->probe().report(true);
    EXPECT_EQ(journal, (Journal{"sdk init a\"1 secret-key", "js window.isSDKinit = true", "sdk init a\"1 secret-key",
                                "js window.isSDKinit = true"}));
    EXPECT_EQ(log.count("网络已连接"), 2);
    EXPECT_EQ(log.count("无网络连接"), 1);
    EXPECT_FALSE(log.contains("secret-key")) << log.text();
    journal.clear();
    app->onInitFailure(json::object());
    EXPECT_EQ(journal, Journal{"js window.isSDKinit = false"});
}

// The probe host that Info.json names is probed at launch and after each change of the
// network: each time it is found reachable the facade is initialised again (also on a
// switch from Wi-Fi to cellular), and losing the network only logs.
TEST(AppShellProbe, TheBundlesHostIsProbedAtLaunchAndAfterEachNetworkChange) {
    omsa_test::LoopbackPort open(true);
    ASSERT_NE(open.port(), 0);
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "Info.json", R"({"ZUGameAppId": "a1", "ZUGameAppKey": "k", "ZUGameProbeHost": )"
                                            R"("127.0.0.1", "ZUGameProbePort": )" +
                                                std::to_string(open.port()) + "}");
    const std::string oldResources = oskit::Bundle::main().resourcePath();
    oskit::Bundle::main().setResourcePath(dir.path());
    omsa_test::MainThread main;
    omsa_test::LogCapture log;
    Journal journal;  // main thread only
    std::unique_ptr<AppDelegate> app;
    main.run([&] {
        ZUGameSDK::install(std::make_shared<FakeSDK>(journal));
        app = std::make_unique<AppDelegate>(std::make_unique<RecordingViewController>(journal));
        app->launchWithoutGL({0, 0, 1024, 768}, *oskit::RunLoop::main());
    });
    const Journal once{"sdk init a1 k", "js window.isSDKinit = true"};
    ASSERT_TRUE(log.waitFor("网络已连接")) << log.text();
    EXPECT_EQ(main.run([&] { return journal; }), once);

    log.clear();
    oskit::Reachability::setNetwork(oskit::NetworkStatus::NotReachable);
    ASSERT_TRUE(log.waitFor("无网络连接")) << log.text();
    log.clear();
    oskit::Reachability::setNetwork(oskit::NetworkStatus::ReachableViaWWAN);
    ASSERT_TRUE(log.waitFor("网络已连接")) << log.text();
    log.clear();
    oskit::Reachability::setNetwork(oskit::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(log.waitFor("网络已连接")) << log.text();
    Journal thrice = once;
    thrice.insert(thrice.end(), once.begin(), once.end());
    thrice.insert(thrice.end(), once.begin(), once.end());
    EXPECT_EQ(main.run([&] { return journal; }), thrice);

    main.run([&] {
        app.reset();
        ZUGameSDK::install(nullptr);
    });
    oskit::Bundle::main().setResourcePath(oldResources);
}

// A probe port that is not a port number is refused with a line; nothing is probed.
TEST(AppShellProbe, APortThatIsNoPortNumberIsRefused) {
    omsa_test::TempDir dir;
    const std::string oldResources = oskit::Bundle::main().resourcePath();
    oskit::Bundle::main().setResourcePath(dir.path());
    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    for (const char* port : {"\"443\"", "0", "65536", "4.5"}) {
        omsa_test::writeFile(dir / "Info.json",
                             std::string(R"({"ZUGameProbeHost": "127.0.0.1", "ZUGameProbePort": )") + port + "}");
        omsa_test::LogCapture log;
        AppDelegate app;
        app.launchWithoutGL({0, 0, 1024, 768}, *loop);
        EXPECT_TRUE(log.contains("Info.json: \"ZUGameProbePort\" is not a port number")) << port;
        EXPECT_TRUE(log.contains("Info.json names no probe host")) << port;
    }
    oskit::Bundle::main().setResourcePath(oldResources);
}

// What the bundle lacks that requests need is said once at launch, naming the file and
// the key; a bundle with all of it hears none of these lines.
TEST(AppShellStartUp, MissingIdentityKeysAreSaidOnceAtLaunch) {
    const std::string plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const struct Case {
        const char* name;
        const char* info;   // Info.json, or null for none
        std::string plist;  // TC.plist's entries, or "-" for no file
        std::vector<std::string> said;
    } cases[] = {
        {"nothing", nullptr, "-",
         {"Info.json: the bundle has none", "TC.plist: the bundle has none",
          "the platform's requests go without \"TEVCMS_APPID\" and \"TEVCMS_GAMEID\"",
          "TC.plist: no \"TEVCMS_AGENT\" (nor Info.json's \"channel\" or a file under TCAppInfo/Channel)",
          "Info.json names no probe host (\"ZUGameProbeHost\"): the SDK starts only when the host is reported "
          "reachable, as the line \"probe up\" of tarkoBT --sim does"}},
        {"keys missing", R"({"ZUGameAppKey": "k"})", "<key>TEVCMS_GAMEID</key><string>2</string>",
         {"Info.json: no \"ZUGameAppId\": the publisher's requests go without a game id",
          "has no \"TEVCMS_APPID\": the platform's requests go without it", "\"TEVCMS_AGENT\""}},
        {"a key that is no text", R"({"ZUGameAppId": "a", "channel": "c1"})",
         "<key>TEVCMS_APPID</key><integer>1</integer><key>TEVCMS_GAMEID</key><string>2</string>",
         {"TC.plist: \"TEVCMS_APPID\" in ", "is not a text: the platform's requests go without it"}},
        {"complete", R"({"ZUGameAppId": "a"})",
         "<key>TEVCMS_APPID</key><string>1</string><key>TEVCMS_GAMEID</key><string>2</string>"
         "<key>TEVCMS_AGENT</key><string>ch</string>",
         {}},
    };
    const std::string oldResources = oskit::Bundle::main().resourcePath();
    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    for (const Case& c : cases) {
        omsa_test::TempDir dir;
        oskit::Bundle::main().setResourcePath(dir.path());
        if (c.info != nullptr) omsa_test::writeFile(dir / "Info.json", c.info);
        if (c.plist != "-") omsa_test::writeFile(dir / "TC.plist", plistHead + c.plist + "</dict>\n</plist>\n");
        omsa_test::LogCapture log;
        AppDelegate app;
        app.launchWithoutGL({0, 0, 1024, 768}, *loop);
        for (const std::string& line : c.said) {
            EXPECT_EQ(log.count(line), 1u) << c.name << ": " << line << "\n" << log.text();
        }
        size_t named = 0;
        for (const char* file : {"TC.plist", "Info.json: no", "Info.json: the bundle"}) named += log.count(file);
        if (c.said.empty()) {
            EXPECT_EQ(named, 0u) << c.name << "\n" << log.text();
        }
    }
    oskit::Bundle::main().setResourcePath(oldResources);
}

// Leaving for the background (the application resigns active first) and coming back
// tell the script before the facade; URLs
// are forwarded and taken whatever the facade answers; the orientations are the
// intersection of config.ini's and the facade's.
TEST_F(AppShell, ApplicationEventsGoToTheScriptThenTheSDK) {
    oskit::Application::shared().enterBackground();
    oskit::Application::shared().enterForeground();
    oskit::Application::shared().becomeActive();
    EXPECT_EQ(journal, (Journal{"sdk willResignActive", "js onVisChange(false)", "sdk didEnterBackground",
                                "js onVisChange(true)", "sdk willEnterForeground", "sdk didBecomeActive"}));
    journal.clear();
    EXPECT_TRUE(app->handleOpenURL("zugame://pay"));
    EXPECT_TRUE(app->openURL("zugame://box", "com.box", json::object()));
    EXPECT_TRUE(app->openURLWithOptions("zugame://o", json::object()));
    EXPECT_EQ(journal, (Journal{"sdk openURL zugame://pay", "sdk openURL source zugame://box",
                                "sdk openURL options zugame://o"}));

    std::atomic<int>& mask = brennConfig::GetInstance()->m_nOrientationType;
    const int old = mask.load();
    mask.store(24);
    m_pSDK->orientations = 2 | 8;
    EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(), 8);
    ZUGameSDK::install(nullptr);
    EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(), 24);
    mask.store(old);
}

// Without a facade each call that needs it logs one line and does nothing else.
TEST_F(AppShell, WithoutTheSDKEachCallLogsOneLine) {
    ZUGameSDK::install(nullptr);
    omsa_test::LogCapture log;
    JSBridge::loginSdk();
    app->rootViewController().zuShowPay("{}");
    app->probe().report(true);
    oskit::Application::shared().enterBackground();
    oskit::Application::shared().enterForeground();
    EXPECT_EQ(log.count("ZUGameSDK is not available"), 6) << log.text();
    EXPECT_EQ(journal, (Journal{"js onVisChange(false)", "js onVisChange(true)"}));
    oskit::Application::shared().becomeActive();
}

// The script bridge through the class registry: the channel query escapes the app id
// into a script string, the visibility notice gives a script boolean, and the launch
// view's setters take numbers and numeric texts.
TEST_F(AppShell, TheBridgeThroughTheClassRegistry) {
    oskit::ClassRegistry& registry = oskit::ClassRegistry::shared();
    ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "getChannel", {}));
    ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "setVisChange:", {json(0)}));
    JSBridge::setVisChange(*app, nullptr);
    EXPECT_EQ(journal, (Journal{R"(js changePackChannel("zugame", "a\"1", "ios"))", "js onVisChange(true)",
                                "js onVisChange(false)"}));

    LaunchView& view = *app->launchView();
    ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "setTips:", {json({"T"})}));
    const struct Case {
        json loading;
        int64_t percent;
    } loads[] = {{150, 100}, {-5, 0}, {"45", 45}, {"abc", 0}, {12.7, 12}};
    for (const Case& c : loads) {
        ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "loading:", {c.loading}));
        EXPECT_EQ(view.percent(), c.percent) << c.loading;
        EXPECT_EQ(view.labels()[0]->text(), "T(" + std::to_string(c.percent) + "%)") << c.loading;
    }
    const struct Show {
        json arg;
        bool hidden;
    } shows[] = {{"1", false}, {"0", true}, {2, false}, {"abc", true}, {-1, true}};
    for (const Show& s : shows) {
        ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "showTextInfo:", {s.arg}));
        EXPECT_EQ(view.labels()[0]->isHidden(), s.hidden) << s.arg;
    }
    ASSERT_TRUE(registry.invokeClassMethod("JSBridge", "hideSplash", {}));
    EXPECT_EQ(view.view->superview(), nullptr);
}

// The tip timer: first tick at once, then once a second; a percentage between ticks
// shows the current tip in its own format without advancing. Before tips nothing
// changes.
TEST_F(AppShell, TheTipsCycleOnceASecond) {
    LaunchView& view = *app->launchView();
    std::vector<std::string> seen;
    auto look = [&](double at) {
        loop->addTimer(std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(at)), false,
                       [&](oskit::Timer&) { seen.push_back(view.labels()[0]->text()); });
    };
    look(0.5);  // before tips: the screen's own text, percent ignored
    loop->addTimer(std::chrono::milliseconds(600), false, [&](oskit::Timer&) { view.setPercent(20); });
    loop->addTimer(std::chrono::milliseconds(700), false, [&](oskit::Timer&) { view.setTips({"A", "B"}); });
    look(1.5);
    look(2.5);
    look(3.5);
    loop->addTimer(std::chrono::milliseconds(3600), false, [&](oskit::Timer&) { view.setPercent(30); });
    look(3.7);
    look(4.5);
    look(5.5);
    runUntil(5.9);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hi", "A(%20)", "B(%20)", "A(%20)", "B(30%)", "B(%30)", "A(%30)"}));
}

// hide() keeps the screen until 10 seconds after creation; later it removes at once.
TEST_F(AppShell, HideWaitsForTenSecondsFromCreation) {
    LaunchView& view = *app->launchView();
    bool before = false;
    loop->addTimer(std::chrono::seconds(3), false, [&](oskit::Timer&) { view.hide(); });
    loop->addTimer(std::chrono::milliseconds(9900), false,
                   [&](oskit::Timer&) { before = view.view->superview() != nullptr; });
    runUntil(10.1);
    EXPECT_TRUE(before) << "still shown at 9.9 s";
    EXPECT_EQ(view.view->superview(), nullptr);
}

TEST(LaunchViewScreen, ParseScreen) {
    const struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"background": "#000000", "labels": [{"text": "a", "frame": [1, 2, 3, 4]}]})", true},
        {R"({})", true},
        {R"([])", false},
        {R"({"labels": {}})", false},
        {R"({"labels": [{"text": "a", "frame": [1, 2, 3]}]})", false},
        {R"({"labels": [{"frame": [1, 2, 3, 4]}]})", false},
        {R"({"background": 5})", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        LaunchView::Screen screen;
        std::string error;
        EXPECT_EQ(LaunchView::parseScreen(c.text, screen, error), c.ok) << c.text << ": " << error;
    }
}

}  // namespace OMSA_UNITY_ID
