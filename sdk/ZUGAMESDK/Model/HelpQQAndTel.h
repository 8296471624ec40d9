#pragma once
// The service contacts (inside "data"). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class HelpQQAndTel : public TCBaseResponse {
public:
    static std::shared_ptr<HelpQQAndTel> responseWithDic(const nlohmann::json& dic);
    nlohmann::json QQ;
    nlohmann::json TEL;
    nlohmann::json ttbRate;
    nlohmann::json libaoShow;
};
