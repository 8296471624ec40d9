#pragma once
// A WeChat payment's parameters (inside "data"). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class WeiXinInfo : public TCBaseResponse {
public:
    static std::shared_ptr<WeiXinInfo> responseWithDic(const nlohmann::json& dic);
    nlohmann::json appid;
    nlohmann::json noncestr;
    nlohmann::json package;
    nlohmann::json partnerid;
    nlohmann::json prepayid;
    nlohmann::json sign;
    nlohmann::json timestamp;
};
