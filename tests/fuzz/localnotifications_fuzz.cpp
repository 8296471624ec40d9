// The notification store's file (LocalNotifications.json): the whole input as the file.
// Whatever it holds, reading it gives a schedule (empty for a file that is no store, which
// is moved aside), and a notification scheduled then is read back, last and whole.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/LocalNotification.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string file = omsa_fuzz::scratchDirectory() + "/LocalNotifications.json";
    std::error_code error;
    std::filesystem::remove(file + ".corrupt", error);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    oskit::LocalNotificationStore store(file);
    const size_t before = store.scheduledLocalNotifications().size();
    static_cast<void>(store.applicationIconBadgeNumber());
    static_cast<void>(store.registeredNotificationTypes());

    oskit::LocalNotification n;
    n.fireDate = 1700000000.5;
    n.timeZone = "UTC";
    n.repeatInterval = oskit::CalendarUnit::Day;
    n.alertBody = "fuzz";
    n.userInfo.emplace(std::string(1, 'k'), std::string(1, 'v'));
    store.scheduleLocalNotification(n);
    const auto after = store.scheduledLocalNotifications();
    check(after.size() == before + 1, "one notification more than was read");
    check(!after.empty() && after.back() == n, "the notification scheduled last is read back whole");
    return 0;
}
