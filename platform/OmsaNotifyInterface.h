#pragma once
// What a local-notification manager does for the engine: schedule a notification once
// or repeating, cancel one by its id or all of them, and show one that has arrived.
// An absent text (nullopt) is left out of what it would fill. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "oskit/LocalNotification.h"

class OmsaNotifyInterface {
public:
    using Text = std::optional<std::string>;
    virtual ~OmsaNotifyInterface() = default;

    // startTime is the delay in milliseconds; repeatType 0 to 5 repeats every year,
    // month, day, hour, minute or second, any other value never.
    virtual void setRepeatNotify(int32_t id, int64_t startTime, int32_t repeatType, const Text& tickerText,
                                 const Text& titleText, const Text& desc) = 0;
    virtual void setOnceNotify(int32_t id, int64_t startTime, const Text& tickerText, const Text& titleText,
                               const Text& desc) = 0;
    virtual void deleteOnceNotify(int32_t id) = 0;
    virtual void deleteAllNotify() = 0;
    // The notification as it arrived, and the application whose badge it counts in.
    virtual void showNotification(const oskit::LocalNotification& notification,
                                  oskit::LocalNotificationStore& application) = 0;
};
