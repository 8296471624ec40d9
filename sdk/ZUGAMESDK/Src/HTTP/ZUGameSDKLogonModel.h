#pragma once
// The publisher's login-sync reply: its code and message, the publisher's user id
// ("data"), the token and the platform's data, and the real-name state. Keys as in
// ZUGameSDKRealNameModel: missing reads as the empty text, null as absent; a missing
// "realNameInfo" gives three empty texts.
#include <nlohmann/json.hpp>

#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKRealNameModel.h"

class ZUGameSDKLogonModel {
public:
    using Text = ZUGameSDKRealNameModel::Text;

    static ZUGameSDKLogonModel fromJSON(const nlohmann::json& json);

    Text code;
    Text data;
    Text msg;
    Text token;
    Text thirdData;
    ZUGameSDKRealNameModel realNameInfo;
};
