#pragma once
// One keychain item per name, kept across a reinstall of the application. Values are any
// JSON value; failures are not reported (a failed load answers null).
#include <nlohmann/json.hpp>

#include <string>

class TCKeyChain {
public:
    static void save(const std::string& service, const nlohmann::json& data);
    // The stored value, null when there is none.
    static nlohmann::json load(const std::string& service);
    static void deleteKeyData(const std::string& service);
};
