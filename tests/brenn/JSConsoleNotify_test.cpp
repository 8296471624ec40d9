// The global objects "_console" and "brennNotify" from script: console lines by debug
// level, the notification log lines and what reaches the notification store.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/OmsaWrap/JSConsole.h"
#include "brenn/JSWrapper/OmsaWrap/JSNotify.h"
#include "common/util/Log.h"
#include "oskit/Home.h"
#include "oskit/LocalNotification.h"
#include "platform/CToObjectCBridge.h"
#include "platform/brennConfig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// Runs script calls on the two global objects in a fresh context and checks what they cause on the
// native side: captured log lines for both, and for notifications also the entries of the shared
// store. A notification call goes from eval through the exported object and the platform bridge
// into that store, while the home directory points at a temporary one. The notification switch and
// the bridge are process-wide, so the fixture saves both and puts them back after each test.
class ConsoleAndNotify : public JSCContextTest {
protected:
    // The base part runs first because it creates the context and makes it current, and the two
    // exports need one to go into. setPlatformBridge returns the bridge installed before, which is
    // kept for TearDown.
    void SetUp() override {
        JSCContextTest::SetUp();
        JSConsole::GetInstance()->exportJS();
        JSNotify::GetInstance()->exportJS();
        oskit::setHomeDirectory(m_home.path());
        m_bNotification = brennConfig::GetInstance()->m_bNotification;
        // The notifications reach the platform's store through the platform's bridge,
        // which a host installs at start; these tests have the platform without a host.
        m_pBridge = setPlatformBridge(&CToObjectCBridge::shared());
    }
    // The level goes back to 3 because the console test leaves it at 2, which would silence
    // console lines in later tests of the same process. The base part is last, as it releases the
    // context.
    void TearDown() override {
        setPlatformBridge(m_pBridge);
        brennConfig::GetInstance()->m_bNotification = m_bNotification;
        g_nDebugLevel = 3;
        JSCContextTest::TearDown();
    }

    omsa_test::TempDir m_home;
    bool m_bNotification = false;
    JCPlatformBridge* m_pBridge = nullptr;
};

TEST_F(ConsoleAndNotify, ConsoleLinesAreWrittenAboveDebugLevelTwo) {
    {
        omsa_test::LogCapture log;
        eval("_console.log(0, 'hello console'); _console.log(7, 'again');");
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].text, " hello console");
        EXPECT_EQ(log.lines()[1].text, " again");
    }
    g_nDebugLevel = 2;
    // A second capture starts empty, so the two lines of the first block cannot hide a line
    // written at level 2.
    omsa_test::LogCapture log;
    eval("_console.log(1, 'quiet');");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConsoleAndNotify, GlobalObjectsCannotBeConstructed) {
    EXPECT_EQ(thrownBy("new _console()"), "can't new a global object");
    EXPECT_EQ(thrownBy("new brennNotify()"), "can't new a global object");
}

TEST_F(ConsoleAndNotify, EachCallIsLoggedAndHandsItsTextsOnInTheirPlaces) {
    brennConfig::GetInstance()->m_bNotification = true;
    omsa_test::LogCapture log;
    // Each text is different, so two arguments that changed places would show in the log or in the
    // stored entry.
    eval("brennNotify.setRepeatNotify(5, 90000, 2, 'the ticker', 'the title', 'the body');"
         "brennNotify.setOnceNotify(6, 1000, 'ticker 6', 'title 6', 'body 6');");
    EXPECT_TRUE(log.contains("JSNotify::setRepeatNotify id=5,startTime=90000,type=2,tickerText=the ticker,"
                             "titleText=the title,desc=the body"))
        << log.text();
    EXPECT_TRUE(log.contains("JSNotify::setOnceNotify id=6,startTime=1000,tickerText=ticker 6,titleText=title 6,"
                             "desc=body 6"));
    const auto scheduled = oskit::LocalNotificationStore::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    // The whole map is compared: the id is stored as text, 5 becoming "5", and the body is held in
    // alertBody and not here.
    EXPECT_EQ(scheduled[0].userInfo, (std::map<std::string, std::string>{
                                         {"key", "5"}, {"ticker", "the ticker"}, {"title", "the title"}}));
    EXPECT_EQ(scheduled[0].alertBody, "the body");
    EXPECT_EQ(scheduled[0].repeatInterval, oskit::CalendarUnit::Day);
    EXPECT_EQ(scheduled[1].userInfo.at("key"), "6");
    EXPECT_EQ(scheduled[1].repeatInterval, oskit::CalendarUnit::None);

    // Id 5 was set as a repeating notification, yet this call removes it too, leaving only id 6.
    eval("brennNotify.deleteOnceNotify(5);");
    EXPECT_TRUE(log.contains("JSNotify::deleteOnceNotify id=5"));
    EXPECT_EQ(oskit::LocalNotificationStore::shared().scheduledLocalNotifications().size(), 1u);
    eval("brennNotify.deleteAllNotify();");
    EXPECT_TRUE(log.contains("JSNotify::deleteAllNotify"));
    EXPECT_TRUE(oskit::LocalNotificationStore::shared().scheduledLocalNotifications().empty());
}

TEST_F(ConsoleAndNotify, WithNotificationsOffTheCallsOnlyLog) {
    brennConfig::GetInstance()->m_bNotification = false;
    omsa_test::LogCapture log;
    eval("brennNotify.setRepeatNotify(1, 5000, 0, 't', 'h', 'd'); brennNotify.setOnceNotify(2, 5000, 't', 'h', 'd');"
         "brennNotify.deleteOnceNotify(1); brennNotify.deleteAllNotify();");
    // Two set calls and two delete calls give four lines, so the switch does not suppress the
    // logging.
    EXPECT_EQ(log.count("JSNotify::"), 4u);
    // Nothing was written: not even an empty store.
    EXPECT_FALSE(std::filesystem::exists(oskit::LocalNotificationStore::shared().path()));
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
