#pragma once
// The platform's pay requests; so far the SDK information request of start-up. Each
// builds its key dictionary from its arguments and the settings store, posts it through
// the coded transport and calls one callback on the main thread; a request that does not
// reach the server fails with "服务器错误".
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class TCPayAPI {
public:
    using Failed = std::function<void(const std::string& message)>;

    // "Service/getkefu" {z app id, x "ios", v "8", g game id, f channel}; a reply whose
    // "code" reads 1 gives success its "data"; any other reply calls neither callback.
    static void doGetSdkInfo(std::function<void(const nlohmann::json& data)> success, Failed failed);
};
