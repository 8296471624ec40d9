#pragma once
// The reply of a logout. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class LoginOut : public TCBaseResponse {
public:
    static std::shared_ptr<LoginOut> responseWithDic(const nlohmann::json& dic);
};
