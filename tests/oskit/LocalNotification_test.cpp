// The notification store: scheduling, cancelling, the badge and the registered types,
// kept in a JSON file that outlives the store object, and the record of the calls.
#include "oskit/LocalNotification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "oskit/Home.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::CalendarUnit;
using oskit::LocalNotification;
using oskit::LocalNotificationStore;

LocalNotification notification(const std::string& key, double fireDate, CalendarUnit repeat = CalendarUnit::None) {
    LocalNotification n;
    n.fireDate = fireDate;
    n.timeZone = "Europe/Paris";
    n.repeatInterval = repeat;
    n.soundName = oskit::kDefaultSoundName;
    n.alertBody = "body " + key;
    n.applicationIconBadgeNumber = 1;
    n.userInfo = {{"key", key}, {"ticker", "t"}, {"title", "\xE6\xA0\x87\xE9\xA2\x98"}};
    return n;
}

TEST(LocalNotificationStore, TheScheduleOutlivesTheStoreObject) {
    omsa_test::TempDir dir;
    const std::string file = dir / "Library/notes.json";
    {
        LocalNotificationStore store(file);
        store.scheduleLocalNotification(notification("1", 1000.5, CalendarUnit::Minute));
        store.scheduleLocalNotification(notification("2", 2000));
        store.setApplicationIconBadgeNumber(3);
        store.registerUserNotificationSettings(LocalNotificationStore::TypeBadge | LocalNotificationStore::TypeAlert);
    }
    LocalNotificationStore again(file);
    const auto scheduled = again.scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0], notification("1", 1000.5, CalendarUnit::Minute));
    EXPECT_EQ(scheduled[1], notification("2", 2000));
    EXPECT_EQ(again.applicationIconBadgeNumber(), 3);
    EXPECT_EQ(again.registeredNotificationTypes(), 5u);
    EXPECT_TRUE(again.records().empty());  // records belong to the object that made the calls
}

TEST(LocalNotificationStore, CancelsTheFirstEqualNotificationOrAll) {
    omsa_test::TempDir dir;
    LocalNotificationStore store(dir / "notes.json");
    store.scheduleLocalNotification(notification("1", 10));
    store.scheduleLocalNotification(notification("2", 20));
    store.scheduleLocalNotification(notification("1", 10));
    EXPECT_TRUE(store.cancelLocalNotification(notification("1", 10)));
    EXPECT_FALSE(store.cancelLocalNotification(notification("3", 10)));
    ASSERT_EQ(store.scheduledLocalNotifications().size(), 2u);
    EXPECT_EQ(store.scheduledLocalNotifications()[0].userInfo.at("key"), "2");
    store.cancelAllLocalNotifications();
    EXPECT_TRUE(store.scheduledLocalNotifications().empty());

    using Action = LocalNotificationStore::Record::Action;
    const auto records = store.records();
    ASSERT_EQ(records.size(), 5u);
    const Action expected[] = {Action::Schedule, Action::Schedule, Action::Schedule, Action::Cancel,
                               Action::CancelAll};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].action, expected[i]) << i;
    EXPECT_EQ(records[3].notification, notification("1", 10));
}

TEST(LocalNotificationStore, AFileThatIsNoStoreIsMovedAsideAndTheScheduleStartsOver) {
    omsa_test::TempDir dir;
    const std::string file = dir / "notes.json";
    for (const char* bad : {"not json", "{\"scheduled\": 3}", "{}", "{\"scheduled\":[{\"fireDate\":\"x\"}],\"badge\":0,"
                                                                     "\"types\":0}"}) {
        omsa_test::writeFile(file, bad);
        LocalNotificationStore store(file);
        EXPECT_TRUE(store.scheduledLocalNotifications().empty()) << bad;
        EXPECT_EQ(omsa_test::readFile(file + ".corrupt"), bad);
        store.scheduleLocalNotification(notification("9", 90));
        EXPECT_EQ(store.scheduledLocalNotifications().size(), 1u) << bad;
        std::filesystem::remove(file);
    }
}

TEST(LocalNotificationStore, TheSharedStoreLivesInTheHomesLibrary) {
    omsa_test::TempDir home;
    oskit::setHomeDirectory(home.path());
    EXPECT_EQ(LocalNotificationStore::shared().path(), home / "Library/LocalNotifications.json");
    LocalNotificationStore::shared().setApplicationIconBadgeNumber(2);
    EXPECT_TRUE(std::filesystem::exists(home / "Library/LocalNotifications.json"));
    oskit::setHomeDirectory("");
}

TEST(CalendarUnits, HaveTheirNames) {
    EXPECT_EQ(oskit::calendarUnitName(CalendarUnit::None), nullptr);
    EXPECT_STREQ(oskit::calendarUnitName(CalendarUnit::Year), "year");
    EXPECT_STREQ(oskit::calendarUnitName(CalendarUnit::Second), "second");
}

}  // namespace OMSA_UNITY_ID
