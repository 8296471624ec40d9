#pragma once
// The reply of the password, phone-code and automatic logins (z-envelope). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class LoginResult : public TCBaseResponse {
public:
    static std::shared_ptr<LoginResult> responseWithDic(const nlohmann::json& dic);
    nlohmann::json userName;
    nlohmann::json urserPwd;
    nlohmann::json sign;
    nlohmann::json sinceTime;
    nlohmann::json sid;
    nlohmann::json rz;
    nlohmann::json isCancel;
    nlohmann::json isck;
    bool isMustRZ = false;
    nlohmann::json rzStatus;
    nlohmann::json lmitTime;
};
