// The login-sync reply; see ZUGameSDKLogonModel.h.
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKLogonModel.h"

// Copies a login-sync reply into a model field by field, leaving the rules for missing and null
// values to the real-name model's member().
ZUGameSDKLogonModel ZUGameSDKLogonModel::fromJSON(const nlohmann::json& json) {
    ZUGameSDKLogonModel model;
    model.code = ZUGameSDKRealNameModel::member(json, "code");
    model.data = ZUGameSDKRealNameModel::member(json, "data");
    model.msg = ZUGameSDKRealNameModel::member(json, "msg");
    model.token = ZUGameSDKRealNameModel::member(json, "token");
    model.thirdData = ZUGameSDKRealNameModel::member(json, "thirdData");
    // The key is checked first because operator[] on a const object must not be given a missing
    // key.
    const nlohmann::json info = json.is_object() && json.contains("realNameInfo") ? json["realNameInfo"] : nlohmann::json();
    model.realNameInfo = ZUGameSDKRealNameModel::fromJSON(info);
    return model;
}
