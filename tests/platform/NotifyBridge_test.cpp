// The notification bridge and its manager over the application's notification store:
// what a schedule carries, replacing and cancelling by id, clearing everything, the
// config.ini switch that turns it all off, the host's clearing at start, and a
// notification shown as it arrives.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "oskit/EventLog.h"
#include "oskit/Home.h"
#include "oskit/LocalNotification.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectC.h"
#include "platform/OmsaNotifyManager.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "support/NothingLeftBehind.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::CalendarUnit;
using oskit::LocalNotificationStore;

// Wall-clock time in seconds since the epoch, with its fraction kept. Fire dates are compared with
// it directly, so it has to count from the same epoch in the same unit as they do.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The store and the configuration are shared by the whole process, while the tests count
// notifications from an empty schedule. The fresh home directory set before each test is what
// separates one test's schedule from the next.
class NotifyBridge : public testing::Test {
protected:
    void SetUp() override {
        oskit::setHomeDirectory(m_home.path());
        // Tests here switch notifications off halfway through. The old value is put back in
        // TearDown, which also runs when an ASSERT has ended the test early.
        m_bSaved = brennConfig::GetInstance()->m_bNotification;
        brennConfig::GetInstance()->m_bNotification = true;
    }
    void TearDown() override {
        brennConfig::GetInstance()->m_bNotification = m_bSaved;
        oskit::setHomeDirectory("");
    }
    // Asks the store again at every call and returns a copy, so a test sees the effect of the call
    // just made. An element of the result lives no longer than the expression that uses it, so
    // copy it to keep it.
    static std::vector<oskit::LocalNotification> scheduled() {
        return LocalNotificationStore::shared().scheduledLocalNotifications();
    }

    omsa_test::TempDir m_home;
    bool m_bSaved = false;
};

// Types 0 to 5 go from year down to second; a type outside that range, here 6 and -1, gives a
// notification that does not repeat.
TEST_F(NotifyBridge, RepeatTypesChooseTheCalendarUnit) {
    const struct {
        int type;
        CalendarUnit unit;
    } cases[] = {{0, CalendarUnit::Year},   {1, CalendarUnit::Month},  {2, CalendarUnit::Day},
                 {3, CalendarUnit::Hour},   {4, CalendarUnit::Minute}, {5, CalendarUnit::Second},
                 {6, CalendarUnit::None},   {-1, CalendarUnit::None}};
    for (const auto& c : cases) {
        // Adding 100 gives every case its own id (type -1 becomes 99, type 6 becomes 106), so no
        // case replaces an earlier one. The list grows and the case just scheduled is at its back.
        CToObjectCSetRepeatNotify(c.type + 100, 60000, c.type, "t", "h", "d");
        ASSERT_FALSE(scheduled().empty());
        EXPECT_EQ(scheduled().back().repeatInterval, c.unit) << c.type;
    }
    CToObjectCSetOnceNotify(1, 60000, "t", "h", "d");
    EXPECT_EQ(scheduled().back().repeatInterval, CalendarUnit::None);
}

TEST_F(NotifyBridge, ANotificationCarriesItsTextsBadgeSoundAndZone) {
    CToObjectCSetRepeatNotify(7, 60000, 2, "the ticker", "the title", "the body");
    ASSERT_EQ(scheduled().size(), 1u);
    const oskit::LocalNotification n = scheduled()[0];
    EXPECT_EQ(n.alertBody, "the body");
    EXPECT_EQ(n.applicationIconBadgeNumber, 1);
    EXPECT_EQ(n.soundName, oskit::kDefaultSoundName);
    EXPECT_EQ(n.timeZone, oskit::defaultTimeZoneName());
    // The id travels as text under "key", and the ticker and title go beside it. The body is not
    // repeated here, as it is already the alert's text.
    EXPECT_EQ(n.userInfo,
              (std::map<std::string, std::string>{{"key", "7"}, {"ticker", "the ticker"}, {"title", "the title"}}));
}

// The delay counts in whole seconds.
TEST_F(NotifyBridge, FiresAfterTheWholeSecondsOfTheDelay) {
    // Milliseconds are divided down, not rounded: 1999 gives 1 second and 999 gives 0, which fires
    // at once.
    const struct {
        long delay;
        double seconds;
    } cases[] = {{1999, 1}, {999, 0}, {0, 0}, {3600000, 3600}};
    for (const auto& c : cases) {
        // The bridge reads the clock somewhere between these two readings, so the fire date must
        // lie between them once the whole seconds are added. With 1999, a delay that kept its
        // fraction would land about 0.999 seconds past the upper bound.
        const double before = nowSeconds();
        CToObjectCSetOnceNotify(1, c.delay, "t", "h", "d");
        const double after = nowSeconds();
        // The id is 1 in every round, so each schedule replaces the one before and the count stays
        // at one.
        ASSERT_EQ(scheduled().size(), 1u);
        EXPECT_GE(scheduled()[0].fireDate, before + c.seconds) << c.delay;
        EXPECT_LE(scheduled()[0].fireDate, after + c.seconds) << c.delay;
    }
}

TEST_F(NotifyBridge, AnIdIsScheduledOnceAndCancelledById) {
    CToObjectCSetOnceNotify(5, 1000, "first", "h", "d");
    // Replacing works across the two kinds: a repeating notification takes the place of a one-time
    // one with the same id.
    CToObjectCSetRepeatNotify(5, 1000, 1, "second", "h", "d");
    CToObjectCSetOnceNotify(6, 1000, "other", "h", "d");
    ASSERT_EQ(scheduled().size(), 2u);
    EXPECT_EQ(scheduled()[0].userInfo.at("ticker"), "second");
    EXPECT_EQ(scheduled()[1].userInfo.at("ticker"), "other");
    // Cancelling an id that was not scheduled leaves the others alone.
    CToObjectCDeleteOnceNotify(42);
    EXPECT_EQ(scheduled().size(), 2u);
    CToObjectCDeleteOnceNotify(5);
    ASSERT_EQ(scheduled().size(), 1u);
    EXPECT_EQ(scheduled()[0].userInfo.at("key"), "6");
}

// A null ticker or title leaves its key out instead of storing an empty text, while a null body
// becomes an empty alert text. The "key" entry is there in both cases, so the notification can
// still be found by its id.
TEST_F(NotifyBridge, AbsentTextsAreLeftOutOfTheUserInfoOneByOne) {
    CToObjectCSetOnceNotify(1, 1000, nullptr, "title only", nullptr);
    CToObjectCSetOnceNotify(2, 1000, "ticker only", nullptr, "d");
    ASSERT_EQ(scheduled().size(), 2u);
    EXPECT_EQ(scheduled()[0].userInfo, (std::map<std::string, std::string>{{"key", "1"}, {"title", "title only"}}));
    EXPECT_EQ(scheduled()[0].alertBody, "");
    EXPECT_EQ(scheduled()[1].userInfo, (std::map<std::string, std::string>{{"key", "2"}, {"ticker", "ticker only"}}));
}

TEST_F(NotifyBridge, DeletingAllClearsTheScheduleAndTheBadge) {
    // Scheduling does not set the application's badge by itself, so it is given a value here for
    // the clearing to take away.
    LocalNotificationStore::shared().setApplicationIconBadgeNumber(4);
    CToObjectCSetOnceNotify(1, 1000, "t", "h", "d");
    CToObjectCSetRepeatNotify(2, 1000, 3, "t", "h", "d");
    CToObjectCDeleteAllNotify();
    EXPECT_TRUE(scheduled().empty());
    EXPECT_EQ(LocalNotificationStore::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(LocalNotificationStore::shared().registeredNotificationTypes(), LocalNotificationStore::TypeBadge);
}

TEST_F(NotifyBridge, WithNotificationsOffNothingChanges) {
    // Scheduled while the switch is still on, so that the cancel and the clearing below have
    // something they could remove. Comparing the store's file as a whole catches any change, not
    // just a different count.
    CToObjectCSetOnceNotify(1, 1000, "kept", "h", "d");
    const std::string before = omsa_test::readFile(LocalNotificationStore::shared().path());
    brennConfig::GetInstance()->m_bNotification = false;
    CToObjectCSetRepeatNotify(2, 1000, 1, "t", "h", "d");
    CToObjectCSetOnceNotify(3, 1000, "t", "h", "d");
    CToObjectCDeleteOnceNotify(1);
    CToObjectCDeleteAllNotify();
    EXPECT_EQ(omsa_test::readFile(LocalNotificationStore::shared().path()), before);
}

// The script thread calls the bridge: the work is posted to the main thread, in order,
// with copies of the texts, and done there.
TEST_F(NotifyBridge, CallsFromAnotherThreadAreDoneOnTheMainThread) {
    // The test's own thread plays the main thread: it registers a loop but does not run it until
    // the script thread has finished, so all three calls have to wait in the queue.
    auto main = oskit::RunLoop::create();
    oskit::RunLoop::setMain(main);
    std::thread script([] {
        std::string ticker = "the ticker";
        CToObjectCSetOnceNotify(1, 60000, ticker.c_str(), "h", "d");
        // The buffer is overwritten here and gone when the thread ends, both before the loop runs.
        // A bridge that kept the pointer would read the wrong text or freed memory.
        ticker.assign("overwritten");
        CToObjectCSetRepeatNotify(2, 60000, 4, nullptr, "h", "d");
        CToObjectCDeleteOnceNotify(2);
    });
    script.join();
    EXPECT_TRUE(scheduled().empty()) << "nothing is done before the main thread runs it";
    std::thread::id doneOn;
    // Posted last, so it runs after the three bridge calls and then lets run() return. The locals
    // it captures by reference are still alive at that point.
    main->post([&] {
        doneOn = std::this_thread::get_id();
        main->stop();
    });
    main->run();
    oskit::RunLoop::setMain(nullptr);
    EXPECT_EQ(doneOn, std::this_thread::get_id());
    // Id 2 was scheduled and then cancelled, so one notification is left only if the calls ran in
    // the order they were made.
    ASSERT_EQ(scheduled().size(), 1u);
    EXPECT_EQ(scheduled()[0].userInfo.at("ticker"), "the ticker");
}

// What the bridge did, as the event log shows it: schedules with their texts, repeat and
// whole seconds, a cancel only when a notification of the id was there, and clearing
// everything with the badge.
TEST_F(NotifyBridge, EachEffectIsWrittenToTheEventLog) {
    std::string error;
    ASSERT_TRUE(oskit::EventLog::shared().open(m_home / "events.jsonl", error)) << error;
    CToObjectCSetRepeatNotify(3, 61999, 5, "t", nullptr, "the body");
    CToObjectCSetOnceNotify(4, 0, nullptr, nullptr, nullptr);
    // No notification has id 5, so this call leaves no record; the next one does, as id 4 is
    // scheduled.
    CToObjectCDeleteOnceNotify(5);
    CToObjectCDeleteOnceNotify(4);
    CToObjectCDeleteAllNotify();
    oskit::EventLog::shared().close();
    std::vector<nlohmann::json> lines;
    std::istringstream in(omsa_test::readFile(m_home / "events.jsonl"));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        // The "t" field is taken out so that the rest of each record can be compared whole.
        j.erase("t");
        lines.push_back(j);
    }
    using nlohmann::json;
    // The JSON library reads a braced list of pairs that begin with strings as an object, which is
    // why a userInfo with one entry needs its double braces. 61999 milliseconds appear as 61, and
    // a notification that does not repeat has a null "repeat".
    EXPECT_EQ(lines, (std::vector<json>{
                         {{"event", "notification"}, {"action", "schedule"}, {"id", "3"}, {"fireAfter", 61},
                          {"repeat", "second"}, {"body", "the body"}, {"badge", 1},
                          {"userInfo", {{"key", "3"}, {"ticker", "t"}}}},
                         {{"event", "notification"}, {"action", "schedule"}, {"id", "4"}, {"fireAfter", 0},
                          {"repeat", nullptr}, {"body", ""}, {"badge", 1}, {"userInfo", {{"key", "4"}}}},
                         {{"event", "notification"}, {"action", "cancel"}, {"id", "4"}},
                         {{"event", "notification"}, {"action", "cancel-all"}},
                         {{"event", "badge"}, {"value", 0}}}));
}

// A host that starts clears what earlier runs scheduled, and the badge; with
// notifications off it leaves them.
TEST_F(NotifyBridge, AHostStartClearsWhatEarlierRunsLeft) {
    // Declared first so that it is destroyed last, and its check comes after the loop has gone.
    omsa_test::NothingLeftBehind nothingLeftBehind;
    CToObjectCSetOnceNotify(1, 60000, "t", "h", "d");
    LocalNotificationStore::shared().setApplicationIconBadgeNumber(4);
    // The host clears at once, on the main thread it is created on, before its loop runs.
    auto main = oskit::RunLoop::create();
    oskit::RunLoop::setMain(main);
    // The host is created and destroyed within the call, and the loop is not run at all, so
    // clearing work that was merely posted would not show up in the checks below.
    auto startHost = [] { brennRuntime host(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 1); };
    // The switched-off start comes first: it must leave the notification and the badge of 4 in
    // place, and the second start then has them to clear.
    brennConfig::GetInstance()->m_bNotification = false;
    startHost();
    EXPECT_EQ(scheduled().size(), 1u);
    EXPECT_EQ(LocalNotificationStore::shared().applicationIconBadgeNumber(), 4);

    brennConfig::GetInstance()->m_bNotification = true;
    startHost();
    EXPECT_TRUE(scheduled().empty());
    EXPECT_EQ(LocalNotificationStore::shared().applicationIconBadgeNumber(), 0);
    oskit::RunLoop::setMain(nullptr);
}

// A notification that arrives while the game runs: the manager shows it as an alert of
// its title, body and ticker until the button is pressed, and counts the badge down,
// never below none. Each shown notification has its own alert.
TEST_F(NotifyBridge, AnArrivedNotificationShowsAnAlertAndCountsTheBadgeDown) {
    std::string error;
    ASSERT_TRUE(oskit::EventLog::shared().open(m_home / "events.jsonl", error)) << error;
    CToObjectCSetOnceNotify(7, 60000, "去看看", "活动开始", "限时活动已经开始");
    CToObjectCSetOnceNotify(8, 60000, nullptr, nullptr, "no texts");
    ASSERT_EQ(scheduled().size(), 2u);
    LocalNotificationStore& application = LocalNotificationStore::shared();
    // One badge for two notifications: the first brings it from 1 to 0, and the second checks that
    // it stays there.
    application.setApplicationIconBadgeNumber(1);
    OmsaNotifyManager manager;
    manager.showNotification(scheduled()[0], application);
    manager.showNotification(scheduled()[1], application);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    const std::vector<oskit::AlertView*> alerts = manager.shownAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    // The title and the button's text come from the userInfo entries "title" and "ticker", and the
    // message from the alert body. The second notification has neither entry, so both of its texts
    // are empty.
    EXPECT_EQ(alerts[0]->title(), "活动开始");
    EXPECT_EQ(alerts[0]->message(), "限时活动已经开始");
    EXPECT_EQ(alerts[0]->buttonTitle(), "去看看");
    EXPECT_EQ(alerts[1]->title(), "");
    EXPECT_EQ(alerts[1]->buttonTitle(), "");
    // Dismissing takes the alert off the manager's list, so its pointer is not used again after
    // this.
    alerts[0]->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(manager.shownAlerts(), std::vector<oskit::AlertView*>{alerts[1]});
    // Showing it does not cancel it: it stays scheduled, as the system keeps it.
    EXPECT_EQ(scheduled().size(), 2u);
    oskit::EventLog::shared().close();
    std::vector<std::string> seen;
    std::istringstream in(omsa_test::readFile(m_home / "events.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line);
        // Schedule records are skipped. The others are flattened to the event's name and its
        // message or value, whichever it has, as in "badge 0".
        if (j["event"] != "notification") seen.push_back(j["event"].get<std::string>() + " " + j.value("message", "") +
                                                         (j.contains("value") ? j["value"].dump() : ""));
    }
    // A badge record follows each shown alert, even the second, where the number was already 0.
    // The 1 that the test set on the store itself leaves no record.
    EXPECT_EQ(seen, (std::vector<std::string>{"alert 限时活动已经开始", "badge 0", "alert no texts", "badge 0",
                                              "alert-dismiss 限时活动已经开始"}));
}

}  // namespace OMSA_UNITY_ID
