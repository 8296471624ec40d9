#pragma once
// The reply of a registration (z-envelope); sign and sinceTime stay null. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class RegisterResult : public TCBaseResponse {
public:
    static std::shared_ptr<RegisterResult> responseWithDic(const nlohmann::json& dic);
    nlohmann::json userName;
    nlohmann::json userPwd;
    nlohmann::json sign;
    nlohmann::json sinceTime;
};
