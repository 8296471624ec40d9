#pragma once
// A WeChat order or top-up. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class NotifyServer : public TCBaseResponse {
public:
    static std::shared_ptr<NotifyServer> responseWithDic(const nlohmann::json& dic);
    nlohmann::json messge;
    nlohmann::json url;
};
