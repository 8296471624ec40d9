#pragma once
// The reply of a real-name submission (z-envelope). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class rzResult : public TCBaseResponse {
public:
    static std::shared_ptr<rzResult> responseWithDic(const nlohmann::json& dic);
    bool isMustRZ = false;
    nlohmann::json rzStatus;
    nlohmann::json lmitTime;
};
