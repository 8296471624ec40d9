// The notification store: scheduling, cancelling, the badge and the registered types,
// kept in a JSON file that outlives the store object, and the record of the calls.
#include "oskit/LocalNotification.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "oskit/Clock.h"
#include "oskit/Home.h"
#include "support/MainThread.h"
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

    // By a userInfo value: the first that holds it goes.
    store.scheduleLocalNotification(notification("4", 40));
    store.scheduleLocalNotification(notification("5", 50));
    store.scheduleLocalNotification(notification("4", 41));
    EXPECT_TRUE(store.cancelLocalNotificationWithUserInfo("key", "4"));
    EXPECT_FALSE(store.cancelLocalNotificationWithUserInfo("key", "6"));
    EXPECT_FALSE(store.cancelLocalNotificationWithUserInfo("none", "4"));
    const auto left = store.scheduledLocalNotifications();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], notification("5", 50));
    EXPECT_EQ(left[1], notification("4", 41));
    EXPECT_EQ(store.records().back().notification, notification("4", 40));
}

TEST(LocalNotificationStore, AFileThatIsNoStoreIsMovedAsideAndTheScheduleStartsOver) {
    omsa_test::TempDir dir;
    const std::string file = dir / "notes.json";
    // Each one is kept: the second beside the first, numbered.
    int copy = 0;
    for (const char* bad : {"not json", "{\"scheduled\": 3}", "{}", "{\"scheduled\":[{\"fireDate\":\"x\"}],\"badge\":0,"
                                                                     "\"types\":0}"}) {
        omsa_test::writeFile(file, bad);
        LocalNotificationStore store(file);
        EXPECT_TRUE(store.scheduledLocalNotifications().empty()) << bad;
        ++copy;
        EXPECT_EQ(omsa_test::readFile(file + ".corrupt" + (copy == 1 ? "" : "." + std::to_string(copy))), bad);
        store.scheduleLocalNotification(notification("9", 90));
        EXPECT_EQ(store.scheduledLocalNotifications().size(), 1u) << bad;
        std::filesystem::remove(file);
    }
}

// A write of the store that fails (here the file size limit stands for a full disk)
// leaves the schedule written before, and no part of the new one beside it.
TEST(LocalNotificationStore, AFailedWriteLeavesTheOldScheduleAndNothingElse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    omsa_test::TempDir dir;
    const std::string file = dir / "notes.json";
    {
        LocalNotificationStore store(file);
        store.scheduleLocalNotification(notification("kept", 1));
    }
    const std::string before = omsa_test::readFile(file);
    // Every write of the child holds more than the old file, and is refused past it.
    auto writePastTheLimit = [&file, &before] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = before.size();
        setrlimit(RLIMIT_FSIZE, &limit);
        LocalNotificationStore store(file);
        for (int i = 0; i < 3; ++i) store.scheduleLocalNotification(notification(std::to_string(i), i));
        std::exit(0);
    };
    EXPECT_EXIT(writePastTheLimit(), testing::ExitedWithCode(0), "cannot replace");
    EXPECT_EQ(omsa_test::readFile(file), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"notes.json"});
}

// While the main loop runs, the changes of one pass of it go out in one write, and a
// change within a second of the last write waits for the rest of that second. The loop's
// clock is held, so that only the test moves it.
TEST(LocalNotificationStore, WritesAreBatchedOnTheMainLoop) {
    omsa_test::TempDir dir;
    const std::string file = dir / "notes.json";
    auto clock = std::make_shared<oskit::ShiftedClock>();
    omsa_test::MainThread main(clock);
    main.run([&] { clock->setHeld(true); });
    LocalNotificationStore store(file);
    auto stored = [&]() -> long {
        if (!std::filesystem::exists(file)) return -1;
        return static_cast<long>(nlohmann::json::parse(omsa_test::readFile(file))["scheduled"].size());
    };
    main.run([&] {
        for (int i = 0; i < 2000; ++i) store.scheduleLocalNotification(notification(std::to_string(i), i));
        EXPECT_EQ(stored(), -1) << "nothing is written within the pass";
    });
    main.run([] {});  // after the write that the pass arranged
    EXPECT_EQ(stored(), 2000);
    EXPECT_EQ(store.scheduledLocalNotifications().size(), 2000u);

    main.run([&] { store.cancelAllLocalNotifications(); });
    main.run([] {});
    EXPECT_EQ(stored(), 2000) << "within the second of the last write";
    EXPECT_TRUE(store.scheduledLocalNotifications().empty());
    main.run([&] { main.loop().advance(LocalNotificationStore::kWriteInterval); });
    EXPECT_EQ(stored(), 0);

    // flush() writes what waits at once.
    main.run([&] { store.scheduleLocalNotification(notification("late", 1)); });
    store.flush();
    EXPECT_EQ(stored(), 1);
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
