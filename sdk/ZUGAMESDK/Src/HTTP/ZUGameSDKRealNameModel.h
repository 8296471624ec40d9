#pragma once
// The player's real-name state in the publisher's login-sync reply ("realNameInfo"):
// whether an adult, the platform's user id and the age. A key the reply lacks reads as
// the empty text; a null value is absent.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class ZUGameSDKRealNameModel {
public:
    using Text = std::optional<std::string>;

    // The model of a reply object; anything else gives three empty texts.
    static ZUGameSDKRealNameModel fromJSON(const nlohmann::json& json);
    // A key's value as the models read it: the empty text when missing, absent when
    // null, a text as itself, a number as its text.
    static Text member(const nlohmann::json& json, const char* key);

    Text isAdult;
    Text thirdUserId;
    Text age;
};
