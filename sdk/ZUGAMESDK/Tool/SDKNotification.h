#pragma once
// Posts the SDK's notifications on the default centre and writes each post to the
// --events file as "notification-post" {"name", "object"} (object null when empty), so
// a run shows what the SDK announced whether anyone observes it or not. The object must
// not be a secret. Main thread.
#include <string>

class SDKNotification {
public:
    static void post(const std::string& name, const std::string& object = std::string());
};
