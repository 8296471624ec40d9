// The platform channel on a whole engine: the script's "brennMarket", the requests it
// posts to the platform object on the main thread, the queries it answers at once, the
// results that come back to the functions the script stored, and the market data files.
// The platform object is a recording class that only these tests register; the market
// bundle's script records what reaches it in window.got.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "oskit/Application.h"
#include "oskit/ClassRegistry.h"
#include "oskit/EventLog.h"
#include "platform/CToObjectC.h"
#include "platform/OmsaPlatformCallback.h"
#include "platform/OmsaPlatformFactory.h"
#include "platform/OmsaPlatformInterface.h"
#include "platform/brennConfig.h"

namespace OMSA_UNITY_ID {

using omsa::JSMarket;

// The name is both the key in the class registry and the recorder's answer to getMarketName. The
// query test spells it out as a literal, so the two must change together.
constexpr const char* kPlatformClass = "MarketTestPlatform";

// Records every message it is sent, with its text, and the thread of each query.
class MarketTestPlatform : public oskit::Object, public OmsaPlatformInterface {
public:
    struct Call {
        std::string method;
        std::string text;
        // The defaulted comparison lets the tests compare whole lists of calls, so a missing,
        // extra or misplaced call fails along with a wrong text.
        bool operator==(const Call&) const = default;
    };

    // Hands out a copy made under the lock, so a test can compare the list without holding the
    // lock while other threads may still record.
    std::vector<Call> calls() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vCalls;
    }
    std::thread::id queryThread() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_kQueryThread;
    }

    // The recorded names tell the two overloads apart: "OP_Init" is the one without an argument,
    // "OP_Init:" with a colon is the one that takes text.
    void OP_Init() override { record("OP_Init", ""); }
    void OP_Init(const std::string& j) override { record("OP_Init:", j); }
    // Queries note their thread and add nothing to the call list, so lists compared with calls()
    // hold requests only.
    std::string getMarketName() override {
        query();
        return kPlatformClass;
    }
    int getLoginType() override {
        query();
        return 2;
    }
    int getEnterPlatformType() override {
        query();
        return 3;
    }
    // Answers with the length of the text, which shows that the argument arrived: {"a":1} gives 7.
    int OP_canSendToDesktop(const std::string& j) override {
        query();
        return static_cast<int>(j.size());
    }
    void OP_Login(const std::string& j) override { record("OP_Login:", j); }
    void OP_SwitchUser(const std::string& j) override { record("OP_SwitchUser:", j); }
    void OP_Logout(const std::string& j) override { record("OP_Logout:", j); }
    void OP_CZ(const std::string& j) override { record("OP_CZ:", j); }
    void OP_EnterPlatform(const std::string& j) override { record("OP_EnterPlatform:", j); }
    void OP_LeavePlatform(const std::string& j) override { record("OP_LeavePlatform:", j); }
    void OP_onGameEvent(const std::string& j) override { record("OP_onGameEvent:", j); }
    void OP_enterBBS(const std::string& j) override { record("OP_enterBBS:", j); }
    void OP_enterFeedback(const std::string& j) override { record("OP_enterFeedback:", j); }
    void OP_onPause(const std::string& j) override { record("OP_onPause:", j); }
    bool OP_onExit(const std::string& j) override {
        record("OP_onExit:", j);
        return true;
    }
    void OP_setCZInfo(const std::string& j) override { record("OP_setCZInfo:", j); }
    void OP_enterAccountMgr(const std::string& j) override { record("OP_enterAccountMgr:", j); }
    void OP_gmProps(const std::string& j) override { record("OP_gmProps:", j); }
    void OP_enterShareAndFeed(const std::string& j) override { record("OP_enterShareAndFeed:", j); }
    void OP_enterInvite(const std::string& j) override { record("OP_enterInvite:", j); }
    void OP_authorize(const std::string& j) override { record("OP_authorize:", j); }
    void OP_RefreshToken(const std::string& j) override { record("OP_RefreshToken:", j); }
    void OP_getGameFriends(const std::string& j) override { record("OP_getGameFriends:", j); }
    void OP_sendToDesktop(const std::string& j) override { record("OP_sendToDesktop:", j); }
    void OP_sendMessageToPlatform(const std::string& j) override { record("OP_sendMessageToPlatform:", j); }
    void OP_openTopicCircle(const std::string& j) override { record("OP_openTopicCircle:", j); }
    void OP_onResp(const std::string& j) override { record("OP_onResp:", j); }
    // The number is turned into text so that it fits the same Call record as the other requests.
    void OP_setMarketState(int state) override { record("OP_setMarketState:", std::to_string(state)); }

private:
    void record(const char* method, const std::string& text) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vCalls.push_back({method, text});
    }
    // Each query overwrites the thread of the one before, so queryThread() tells about the latest
    // query only.
    void query() {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_kQueryThread = std::this_thread::get_id();
    }

    // Guards both fields below, because requests arrive on the main thread and queries on the
    // script thread.
    std::mutex m_kLock;
    std::vector<Call> m_vCalls;
    std::thread::id m_kQueryThread;
};

class MarketTest : public EngineTest {
protected:
    // The order matters: the class must be registered and its name configured before startEngine,
    // since the host creates the platform object by that name while starting.
    void SetUp() override {
        EngineTest::SetUp();
        oskit::ClassRegistry::shared().registerClass(kPlatformClass, "",
                                                     [] { return std::make_unique<MarketTestPlatform>(); });
        // The configuration is read once per process: this test's values are set here.
        oskit::Bundle::main().setResourcePath(bundle("market"));
        brennConfig::GetInstance()->m_sPlatformClassName = kPlatformClass;
        // Writing a data file does not create a missing directory, so the directory has to exist
        // before a test writes into it.
        std::filesystem::create_directories(m_dataDir.path());
        JSMarket::setCacheDir(m_dataDir.path());
        startEngine("market");
    }
    // The base teardown comes first, so the class is still registered and the directory still set
    // while it runs. The registry, the cache directory and the error hook outlive the fixture, and
    // a value left in them would carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        oskit::ClassRegistry::shared().unregisterClass(kPlatformClass);
        JSMarket::setCacheDir("");
        omsa::global_onCreateFileError = nullptr;
    }

    // The reference cast throws std::bad_cast if the host holds another kind of platform object.
    // It needs a platform object to exist, which the first test asserts before calling this.
    MarketTestPlatform& platform() { return dynamic_cast<MarketTestPlatform&>(*m_host->m_pMarket); }
    // Returns the script's record as JSON text. An entry made by keep(name) reads [name, result,
    // true], where true means that the function was called with the market as its this.
    std::string got() { return eval("JSON.stringify(window.got)"); }
    // Everything posted to the main thread so far has run.
    void syncMain() {
        // onMain returns only after its task has run, so an empty task queued behind the earlier
        // posts is enough to wait for them.
        onMain([] {});
    }
    // Every posted result has reached the script: results go main thread, then script.
    void syncResults() {
        // The main thread has to be drained first. With the two steps swapped, a result still
        // waiting there could be passed to the script after the eval had already finished.
        syncMain();
        eval("0");
    }
    // The page the game is on, which places its data files.
    void setPage(const std::string& url) { eval("brenn.setHref('" + url + "')"); }

    // GoogleTest builds a new fixture object for each test, so no test sees the data files of
    // another.
    omsa_test::TempDir m_dataDir;
};

TEST_F(MarketTest, TheHostCreatesThePlatformObjectByNameAndInitialisesIt) {
    ASSERT_TRUE(m_host->m_pMarket);
    // Comparing the whole list also proves that starting the engine sends nothing beyond the
    // single OP_Init without text.
    EXPECT_EQ(platform().calls(), (std::vector<MarketTestPlatform::Call>{{"OP_Init", ""}}));
    // An unknown class name gives a null pointer, not an exception.
    EXPECT_EQ(OmsaPlatformFactory::GetInstance()->CreateInterface("NoSuchPlatformClass"), nullptr);
    // A registered class that is no platform object is refused as well.
    oskit::ClassRegistry::shared().registerClass("NotAPlatform", "", [] { return std::make_unique<oskit::Object>(); });
    EXPECT_EQ(OmsaPlatformFactory::GetInstance()->CreateInterface("NotAPlatform"), nullptr);
    // The registry is shared by the whole process, so the extra class is taken out again before
    // other tests run.
    oskit::ClassRegistry::shared().unregisterClass("NotAPlatform");
}

TEST_F(MarketTest, BrennMarketHasEveryMethodAndItsFixedAnswers) {
    // The list is the source of a script array, which is evaluated twice below: once to filter out
    // names that are not functions, and once for its length.
    const char* const methods =
        "['getMarketName','getLoginType','setIsClearBrennEngineMemory','getEnterPlatformType','getIsLogined',"
        "'init','login','logout','switchUser','enterPlatform','enterBBS','enterFeedback','enterAccountMgr',"
        "'authorize','refreshToken','cz','buyProps','setCZInfo','enterShareAndFeed','enterInvite',"
        "'getGameFriends','sendToDesktop','sendMessageToPlatform','canSendToDesktop','openTopicCircle',"
        "'getUserInfo','getAvailableLoginType','getValue','setValue','writeLocalInfo','getLocalInfo',"
        "'openAppStoreUrl']";
    EXPECT_EQ(eval(std::string(methods) + ".filter(function(m){return typeof brennMarket[m] !== 'function';})"
                                          ".join()"),
              "");
    // Catches a name dropped from the list above by accident. A method added to brennMarket but
    // not to the list goes unnoticed.
    EXPECT_EQ(eval(std::string(methods) + ".length"), "32");
    // JSON.stringify writes undefined inside an array as null, so the second value covers a
    // setValue that returns nothing.
    EXPECT_EQ(eval("JSON.stringify([brennMarket.getValue('x'), brennMarket.setValue('a','b')])"), "[\"\",null]");
    // The market is an object and not a constructor. The trailing "threw" is the value that eval
    // returns.
    EXPECT_EQ(eval("var threw = false; try { new brennMarket(); } catch (e) { threw = true; } threw"), "true");
}

TEST_F(MarketTest, RequestsReachThePlatformObjectOnTheMainThreadInTheScriptsOrder) {
    // Each request carries its own letter, so the expected list shows both the order and which
    // script method leads to which platform method; buyProps('l'), for instance, arrives as
    // OP_gmProps. The letters t and u are absent from that list because getUserInfo and
    // getAvailableLoginType send nothing to the platform object.
    eval("var m = brennMarket, f = function(){};"
         "m.init('a', f); m.login('b', f); m.logout('c', f); m.switchUser('d', f); m.enterPlatform('e', f);"
         "m.enterBBS('f', f); m.enterFeedback('g', f); m.enterAccountMgr('h', f); m.authorize('i', f);"
         "m.refreshToken('j', f); m.cz('k', f); m.buyProps('l', f); m.setCZInfo('m', f);"
         "m.enterShareAndFeed('n', f); m.enterInvite('o', f); m.getGameFriends('p', f); m.sendToDesktop('q', f);"
         "m.sendMessageToPlatform('r', f); m.openTopicCircle('s', f);"
         "m.getUserInfo('t', f); m.getAvailableLoginType('u', f);");
    // The operations no script method sends reach the platform object through their codes.
    CToObjectCMarketLeavePlatform("v");
    CToObjectCMarketOnGameEvent("w");
    CToObjectCMarketOnPause("x");
    EXPECT_TRUE(CToObjectCMarketOnExit("y"));
    // The codes 0 and 24 match no operation. They must be dropped silently, so the text "none" may
    // not turn up in the expected list.
    CToObjectCPostMarket(0, "none");
    CToObjectCPostMarket(24, "none");
    // Requests are only posted by the calls above; without this wait the list could be read before
    // the main thread has handled them.
    syncMain();
    const std::vector<MarketTestPlatform::Call> expected = {
        {"OP_Init", ""},
        {"OP_Init:", "a"},
        {"OP_Login:", "b"},
        {"OP_Logout:", "c"},
        {"OP_SwitchUser:", "d"},
        {"OP_EnterPlatform:", "e"},
        {"OP_enterBBS:", "f"},
        {"OP_enterFeedback:", "g"},
        {"OP_enterAccountMgr:", "h"},
        {"OP_authorize:", "i"},
        {"OP_RefreshToken:", "j"},
        {"OP_CZ:", "k"},
        {"OP_gmProps:", "l"},
        {"OP_setCZInfo:", "m"},
        {"OP_enterShareAndFeed:", "n"},
        {"OP_enterInvite:", "o"},
        {"OP_getGameFriends:", "p"},
        {"OP_sendToDesktop:", "q"},
        {"OP_sendMessageToPlatform:", "r"},
        {"OP_openTopicCircle:", "s"},
        {"OP_LeavePlatform:", "v"},
        {"OP_onGameEvent:", "w"},
        {"OP_onPause:", "x"},
        {"OP_onExit:", "y"},
    };
    // OP_Init without text stands first because the engine start in SetUp recorded it before any
    // request.
    EXPECT_EQ(platform().calls(), expected);
}

TEST_F(MarketTest, QueriesAreAnsweredByThePlatformObjectOnTheScriptThread) {
    // The values 2 and 3 are the recorder's fixed answers, and 7 is the length of the text
    // {"a":1}.
    EXPECT_EQ(eval("JSON.stringify([brennMarket.getMarketName(), brennMarket.getLoginType(), "
                   "brennMarket.getEnterPlatformType(), brennMarket.canSendToDesktop('{\"a\":1}')])"),
              "[\"MarketTestPlatform\",2,3,7]");
    const std::thread::id scriptThread = onScript<std::thread::id>([] { return std::this_thread::get_id(); });
    // Queries run directly on the calling script thread, unlike requests. A platform object must
    // therefore expect calls from two threads.
    EXPECT_EQ(platform().queryThread(), scriptThread);
}

TEST_F(MarketTest, EveryResultReachesTheFunctionOfItsMethodWithTheMarketAsThis) {
    // Pairs a result method of the callback object with the script method whose stored function
    // should receive it.
    struct Route {
        void (OmsaPlatformCallback::*result)(const std::string&);
        const char* method;
    };
    const Route routes[] = {
        {&OmsaPlatformCallback::OP_LoginCallback, "login"},
        {&OmsaPlatformCallback::OP_onCZCallback, "cz"},
        {&OmsaPlatformCallback::OP_ShareAndFeedCallback, "enterShareAndFeed"},
        {&OmsaPlatformCallback::OP_onAuthorizeCallback, "authorize"},
        {&OmsaPlatformCallback::OP_onRefreshTokenCallback, "refreshToken"},
        {&OmsaPlatformCallback::OP_onGetGameFriendsCallback, "getGameFriends"},
        {&OmsaPlatformCallback::OP_onSendToDesktopCallback, "sendToDesktop"},
        {&OmsaPlatformCallback::OP_onLogoutCallback, "logout"},
        {&OmsaPlatformCallback::OP_onTopicCircleCallback, "openTopicCircle"},
        {&OmsaPlatformCallback::OP_InviteCallback, "enterInvite"},
        {&OmsaPlatformCallback::OP_SwitchUserCallback, "switchUser"},
        {&OmsaPlatformCallback::OP_EnterPlatformCallback, "enterPlatform"},
        {&OmsaPlatformCallback::OP_EnterBBSCallback, "enterBBS"},
        {&OmsaPlatformCallback::OP_EnterFeedbackCallback, "enterFeedback"},
        {&OmsaPlatformCallback::OP_EnterAccountMgrCallback, "enterAccountMgr"},
        {&OmsaPlatformCallback::OP_gmPropsCallback, "buyProps"},
        {&OmsaPlatformCallback::OP_SetCZInfoCallback, "setCZInfo"},
        {&OmsaPlatformCallback::OP_SendMessageToPlatformCallback, "sendMessageToPlatform"},
    };
    // The script that stores the functions and the expected record are built from the same table,
    // so a new route needs only a new row. The login row, for example, adds
    // ["login","r-login",true].
    std::string store, expected = "[";
    for (const Route& r : routes) {
        store += std::string("brennMarket.") + r.method + "('{}', keep('" + r.method + "'));";
        // The text starts as "[" with size 1, so the comma is left out for the first entry only.
        expected += std::string(expected.size() > 1 ? "," : "") + "[\"" + r.method + "\",\"r-" + r.method + "\",true]";
    }
    expected += "]";
    // A function is stored for getUserInfo too, but no result method belongs to it. It must never
    // be called, so the expected record has no entry for it.
    eval(store + "brennMarket.getUserInfo('{}', keep('getUserInfo'));");
    onMain([&] {
        // The results are sent in table order within one main-thread task, and the comparison
        // relies on the script receiving them in that order.
        for (const Route& r : routes) (OmsaPlatformCallback::GetInstance()->*r.result)(std::string("r-") + r.method);
    });
    syncResults();
    EXPECT_EQ(got(), expected);
}

TEST_F(MarketTest, OnlyTheLastStoredFunctionIsCalledAndItStays) {
    // The second login replaces the function of the first. The number 42 fills the enterBBS slot
    // with something that cannot be called.
    eval("brennMarket.login('{}', keep('first')); brennMarket.login('{}', keep('second'));"
         "brennMarket.cz('{}', keep('cz')); brennMarket.enterBBS('{}', 42);");
    onMain([] {
        OmsaPlatformCallback* callback = OmsaPlatformCallback::GetInstance();
        callback->OP_LoginCallback("one");
        callback->OP_onCZCallback("paid");
        // The same slot is used twice in a row, which shows that a function is not removed once it
        // has been called.
        callback->OP_onCZCallback("paid again");
        // A slot that holds no function, and one never filled, drop their results.
        callback->OP_EnterBBSCallback("nobody");
        callback->OP_onLogoutCallback("nobody");
    });
    syncResults();
    EXPECT_EQ(got(), R"([["second","one",true],["cz","paid",true],["cz","paid again",true]])");
}

TEST_F(MarketTest, TheInitResultSetsTheDataDirectoryBeforeItReachesTheScript) {
    setPage("http://game.example/play/index.html");
    // The file written below starts with the length 4 in four bytes, lowest byte first, followed
    // by the four letters of "here". The explicit count is needed because a string built from a
    // plain literal would end at the first zero byte.
    omsa_test::TempDir other;
    // The init function reads the "cpinfo" file of the directory the result names.
    omsa_test::writeFile(other / "http___game.example_play.cpinfo", std::string("\x04\0\0\0", 4) + "here");
    // The function reads the local information at the moment it is called. It can find "here" only
    // if the directory was switched before the result was delivered.
    eval("brennMarket.init('{}', function (r) { note([r, brennMarket.getLocalInfo()]); });");
    onMain([&] { OmsaPlatformCallback::GetInstance()->OP_onMarketInitCallback("{\"ok\":1}", other.path().c_str()); });
    syncResults();
    EXPECT_EQ(got(), R"([["{\"ok\":1}","here"]])");

    // No result: the directory changes and nothing is called. No directory: local storage.
    onMain([&] { OmsaPlatformCallback::GetInstance()->OP_onMarketInitCallback(nullptr, m_dataDir.path().c_str()); });
    syncResults();
    EXPECT_EQ(JSMarket::getCacheDir(), m_dataDir.path());
    // The record is unchanged, so a null result did not call the stored init function even though
    // that function is still in its slot.
    EXPECT_EQ(got(), R"([["{\"ok\":1}","here"]])");
    onMain([] { OmsaPlatformCallback::GetInstance()->OP_onMarketInitCallback(nullptr, ""); });
    // There is no wait for the script here: the check relies on the directory being set within the
    // main-thread call itself.
    EXPECT_EQ(JSMarket::getCacheDir(), engine()->m_sLocalStoragePath);
}

TEST_F(MarketTest, AfterAReloadResultsReachTheFunctionsOfTheNewScript) {
    // This function belongs to the script that the reload replaces and must not receive a later
    // result.
    eval("brennMarket.cz('{}', keep('old'));");
    reload();
    // The new script has stored nothing yet: the result is dropped.
    onMain([] { OmsaPlatformCallback::GetInstance()->OP_onCZCallback("early"); });
    // This wait has to come before the next cz call. Otherwise "early" might still be on its way
    // and reach the function stored there.
    syncResults();
    eval("brennMarket.cz('{}', keep('new'));");
    onMain([] { OmsaPlatformCallback::GetInstance()->OP_onCZCallback("late"); });
    syncResults();
    EXPECT_EQ(got(), R"([["new","late",true]])");
}

TEST_F(MarketTest, StarredMethodsCollectGarbageFirstWhileTheFlagIsSet) {
    // The rows run in order on one engine and the flag persists between them, so the row after
    // setIsClearBrennEngineMemory(false) still expects 0. The first row expects a collection
    // without setting the flag, which means it starts out set.
    struct Case {
        const char* call;
        int collections;
    } cases[] = {
        {"brennMarket.cz('{}', keep('x'))", 1},
        {"brennMarket.login('{}', keep('x'))", 0},
        {"brennMarket.enterPlatform('{}', keep('x'))", 1},
        {"brennMarket.buyProps('{}', keep('x'))", 1},
        {"brennMarket.openTopicCircle('{}', keep('x'))", 1},
        {"brennMarket.getUserInfo('{}', keep('x'))", 0},
        {"brennMarket.setIsClearBrennEngineMemory(false); brennMarket.cz('{}', keep('x'))", 0},
        {"brennMarket.enterInvite('{}', keep('x'))", 0},
        {"brennMarket.setIsClearBrennEngineMemory(true); brennMarket.enterInvite('{}', keep('x'))", 1},
    };
    for (const Case& c : cases) {
        // The counter keeps growing over the rows, so each row is judged by the difference and not
        // by the total.
        const int before = std::stoi(eval("gcCount"));
        eval(c.call);
        EXPECT_EQ(std::stoi(eval("gcCount")) - before, c.collections) << c.call;
    }
}

TEST_F(MarketTest, OpenAppStoreUrlOpensTheReviewPageWithTheIdAsOneValue) {
    // The list of opened addresses belongs to the shared application object and may already hold
    // entries, so the test looks only at what is added after this size.
    const size_t before = oskit::Application::shared().openedURLs().size();
    std::string error;
    ASSERT_TRUE(oskit::EventLog::shared().open(m_dataDir / "events.jsonl", error)) << error;
    // The second id contains the characters that separate parts of a query. Unescaped, "&mt=9"
    // would become a parameter of its own and "#x" would end the query.
    eval("brennMarket.openAppStoreUrl('12345'); brennMarket.openAppStoreUrl('1&mt=9#x')");
    syncMain();
    // The log is closed before it is read, so that both events are in the file by then.
    oskit::EventLog::shared().close();
    const std::string events = omsa_test::readFile(m_dataDir / "events.jsonl");
    // The log holds one event per line, so two line breaks mean two events.
    EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 2) << events;
    EXPECT_NE(events.find(R"("event":"openURL")"), std::string::npos) << events;
    // The event log gets the page without its query.
    EXPECT_NE(events.find(R"("url":"http://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"})"),
              std::string::npos)
        << events;
    // The id is part of the query, which must stay out of the log.
    EXPECT_EQ(events.find("12345"), std::string::npos) << events;
    const std::vector<std::string> opened = oskit::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), before + 2);
    EXPECT_EQ(opened[before],
              "http://itunes.apple.com/WebObjects/MZStore.woa/wa/"
              "viewContentsUserReviews?id=12345&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8");
    // Cutting at "&pageNumber" leaves the part with the id, where & has become %26, = has become
    // %3D and # has become %23.
    EXPECT_EQ(opened[before + 1].substr(0, opened[before + 1].find("&pageNumber")),
              "http://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1%26mt%3D9%23x");
}

// ---- Market data files ----

struct LengthCase {
    const char* name;
    // The value put into the length field, which need not agree with the number of bytes that
    // really follow.
    int32_t stored;
    // How many bytes the file holds after its four length bytes.
    size_t following;
    bool read;  // the bytes come back
    bool warned;
};

// GoogleTest finds this function by the type of its argument and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class MarketDataLength : public MarketTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(MarketDataLength, AReaderTakesZeroTo1023Bytes) {
    const LengthCase& c = GetParam();
    setPage("http://game.example/play/index.html");
    std::string file(4, '\0');
    // The conversion to unsigned turns -1 into 0xFFFFFFFF, so the shifts below work on a plain bit
    // pattern.
    const auto n = static_cast<uint32_t>(c.stored);
    // Stores the length lowest byte first. For 1023, which is 0x3FF, the bytes are FF 03 00 00;
    // for 1024 they are 00 04 00 00.
    for (int i = 0; i < 4; ++i) file[i] = static_cast<char>(n >> (8 * i));
    file += std::string(c.following, 'a');
    omsa_test::writeFile(m_dataDir / "http___game.example_play.cpinfo", file);
    const std::string text = eval("brennMarket.getLocalInfo()");
    // A file that cannot be read in full gives an empty text and not a part of it: in the "Short"
    // case the field says 5, only 3 bytes follow, and none of them come back.
    EXPECT_EQ(text, c.read ? std::string(c.following, 'a') : "");
    // Only a length outside 0 to 1023 is logged as too large. The empty and the cut-off file give
    // an empty text without this message.
    EXPECT_EQ(engineLog().contains("Error:readMarketData 数据太大."), c.warned);
}

// The cases sit on both sides of each limit: -1 and 0 at the lower end, 1023 and 1024 at the
// upper. The last argument makes the case name part of the test name, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Market, MarketDataLength,
                         testing::Values(LengthCase{"Negative", -1, 8, false, true},
                                         LengthCase{"Empty", 0, 0, false, false},
                                         LengthCase{"Longest", 1023, 1023, true, false},
                                         LengthCase{"TooLong", 1024, 1024, false, true},
                                         LengthCase{"Short", 5, 3, false, false}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(MarketTest, EachGameLocationHasItsOwnDataFiles) {
    setPage("http://user@game.example:8080/play/v1/index.html?x=1");
    eval("brennMarket.writeLocalInfo('hello')");
    const std::string file = m_dataDir / "http___user_game.example_8080_play_v1.cpinfo";
    // Four length bytes and five letters make nine bytes. The count is given because the literal
    // contains zeros.
    EXPECT_EQ(omsa_test::readFile(file), std::string("\x05\0\0\0hello", 9));
    // Another page of the same directory shares the file; another directory has its own.
    setPage("other.html");
    // The relative address replaces only index.html, so the directory part, and with it the file
    // name, stays the same.
    EXPECT_EQ(eval("brennMarket.getLocalInfo()"), "hello");
    setPage("http://game.example/play/v2/index.html");
    EXPECT_EQ(eval("brennMarket.getLocalInfo()"), "");
    eval("brennMarket.writeLocalInfo('two')");
    EXPECT_TRUE(std::filesystem::exists(m_dataDir / "http___game.example_play_v2.cpinfo"));
    // The write made from the v2 page must leave the file of the first location as it was.
    EXPECT_EQ(omsa_test::readFile(file), std::string("\x05\0\0\0hello", 9));
}

// The application reads and writes the game's local information from the main thread,
// through the running script's market object: the same file the script uses.
TEST_F(MarketTest, ThePlatformFactorySharesTheLocalInformationWithTheScript) {
    std::string read;
    // The lambda fills a local variable by reference, which works because onMain waits until the
    // task has run.
    onMain([&] { read = OmsaPlatformFactory::GetInstance()->getLocalInfoFromCache(); });
    EXPECT_EQ(read, "");  // no page yet: no place for the file
    setPage("http://game.example/play/index.html");
    onMain([] { OmsaPlatformFactory::GetInstance()->writeLocalInfoToCache("from the application"); });
    EXPECT_EQ(eval("brennMarket.getLocalInfo()"), "from the application");
    eval("brennMarket.writeLocalInfo('from the game')");
    onMain([&] { read = OmsaPlatformFactory::GetInstance()->getLocalInfoFromCache(); });
    EXPECT_EQ(read, "from the game");
    // The text has 13 characters, hence the length byte 0x0d and 17 bytes in total. The file held
    // 20 characters before, so this also shows that a shorter text leaves no tail of the longer
    // one behind.
    EXPECT_EQ(omsa_test::readFile(m_dataDir / "http___game.example_play.cpinfo"), std::string("\x0d\0\0\0from the game", 17));
}

TEST_F(MarketTest, WithoutADirectoryOrAPageTheDataFilesAreNotUsed) {
    // No page yet.
    eval("brennMarket.writeLocalInfo('lost')");
    EXPECT_EQ(eval("brennMarket.getLocalInfo()"), "");
    // Checks the whole directory, so a file under an unexpected name would be noticed as well.
    EXPECT_TRUE(std::filesystem::is_empty(m_dataDir.path()));
    // A directory that is not there is not made.
    setPage("http://game.example/index.html");
    JSMarket::setCacheDir(m_dataDir / "missing");
    // The counter is static so that the hook, a lambda without captures, can reach it. A static
    // keeps its value if the test is repeated in the same process, hence the separate reset.
    static int s_errors = 0;
    s_errors = 0;
    // Adds 1 for the code -6 and 100 for any other, so a total of exactly 1 proves a single call
    // with the right code.
    omsa::global_onCreateFileError = [](int* code) { s_errors += *code == -6 ? 1 : 100; };
    eval("brennMarket.writeLocalInfo('lost')");
    EXPECT_EQ(s_errors, 1);
    EXPECT_FALSE(std::filesystem::exists(m_dataDir / "missing"));
}

TEST_F(MarketTest, AShortWriteLogsTheFileAndLengthButNotTheText) {
    setPage("http://game.example/index.html");
    const std::string path = m_dataDir / "http___game.example.token";
    static int s_errors = 0;
    s_errors = 0;
    omsa::global_onCreateFileError = [](int*) { ++s_errors; };
    // The file may not grow beyond its length field while the token is written.
    const bool written = onScript<bool>([rt = runtime()] {
        // The old limits are kept so that they can be put back. Only the soft limit is lowered,
        // since an ordinary process may raise that again up to the hard limit.
        struct rlimit before {};
        getrlimit(RLIMIT_FSIZE, &before);
        struct rlimit small = before;
        // Four bytes leave room for the length field and for nothing of the token, so the write
        // fails partway through the file.
        small.rlim_cur = 4;
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write reports an error instead, so this has to be in place before
        // the limit is lowered.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool ok = rt->getMarket()->writeLocalToken("secret-token-text");
        // The limit applies to every file the process writes, so it is lifted right after the one
        // call under test, and only then does the signal get its old handling back.
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previous);
        return ok;
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(s_errors, 1);
    // The 17 bytes are the length of "secret-token-text" alone, without the four bytes of the
    // length field.
    EXPECT_TRUE(engineLog().contains("writeMarketData_token error:" + path + ",17 bytes"));
    EXPECT_FALSE(engineLog().contains("secret-token-text"));

    // A link in the file's place is not followed.
    std::filesystem::remove(path);
    const std::string elsewhere = m_dataDir / "elsewhere";
    // The link's target gets known content, so a write that went through the link would show up as
    // a change.
    omsa_test::writeFile(elsewhere, "kept");
    ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    EXPECT_FALSE(onScript<bool>([rt = runtime()] { return rt->getMarket()->writeLocalToken("t"); }));
    EXPECT_EQ(omsa_test::readFile(elsewhere), "kept");
    // The refused link is reported through the same hook as the short write, which brings the
    // count to 2.
    EXPECT_EQ(s_errors, 2);
}

TEST_F(MarketTest, ALoginNeedsBothTheOpenidAndTheTokenWhichOnlyTheUserMayRead) {
    setPage("http://game.example/index.html");
    const std::string token = m_dataDir / "http___game.example.token";
    const std::string openid = m_dataDir / "http___game.example.openid";
    // A token file made before by someone else keeps no wider mode once written.
    omsa_test::writeFile(token, "");
    // The existing token file starts out readable by everyone, so the mode check at the end shows
    // that writing narrows it.
    chmod(token.c_str(), 0644);
    // The rows reuse the same two files. In the third row the empty openid has to replace "id-1"
    // from the row before, or the game would already count as logged in.
    struct Case {
        const char* openid;
        const char* token;
        const char* logined;
    } cases[] = {
        {"", "", "false"}, {"id-1", "", "false"}, {"", "tk-secret-9", "false"}, {"id-1", "tk-secret-9", "true"},
    };
    for (const Case& c : cases) {
        onScript<int>([&] {
            JSMarket* market = runtime()->getMarket();
            // Writing an empty text counts as a success; it is getIsLogined that treats the empty
            // value as missing.
            EXPECT_TRUE(market->writeLocalOpenid(c.openid));
            EXPECT_TRUE(market->writeLocalToken(c.token));
            // onScript<int> needs a value to hand back, and nothing uses this one.
            return 0;
        });
        EXPECT_EQ(eval("brennMarket.getIsLogined()"), c.logined) << c.openid << "/" << c.token;
    }
    for (const std::string& path : {token, openid}) {
        // The word struct is required here because the function stat has the same name as the
        // type.
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask leaves only the permission bits, without the file type. Mode 0600 is expected
        // both for the token file that existed before and for the openid file that the market
        // created.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
    EXPECT_FALSE(engineLog().contains("tk-secret-9"));
}

}  // namespace OMSA_UNITY_ID
