// The real-name state of a login-sync reply; see ZUGameSDKRealNameModel.h.
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKRealNameModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Reads the real-name object into optional texts through one lookup, which gives the empty text
// for a non-object or a missing key and leaves the conversion of values found to JSONValue.
ZUGameSDKRealNameModel::Text ZUGameSDKRealNameModel::member(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) return std::string();
    const auto it = json.find(key);
    if (it == json.end()) return std::string();
    return JSONValue::text(*it);
}

ZUGameSDKRealNameModel ZUGameSDKRealNameModel::fromJSON(const nlohmann::json& json) {
    ZUGameSDKRealNameModel model;
    model.isAdult = member(json, "isAdult");
    model.thirdUserId = member(json, "thirdUserId");
    model.age = member(json, "age");
    return model;
}
