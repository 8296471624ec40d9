// The SDK's notifications; see SDKNotification.h.
#include "sdk/ZUGAMESDK/Tool/SDKNotification.h"

#include <nlohmann/json.hpp>

#include "oskit/EventLog.h"
#include "oskit/NotificationCenter.h"

// Records the event before posting, so the log entry precedes whatever observers do in response;
// an empty object is logged as null but posted as the empty text.
void SDKNotification::post(const std::string& name, const std::string& object) {
    nlohmann::ordered_json fields;
    fields["name"] = name;
    fields["object"] = object.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(object);
    oskit::EventLog::shared().record("notification-post", fields);
    oskit::NotificationCenter::defaultCenter().postNotification(name, object);
}
