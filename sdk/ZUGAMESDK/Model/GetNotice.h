#pragma once
// The announcement (code-envelope; its fields inside "data"). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class GetNotice : public TCBaseResponse {
public:
    static std::shared_ptr<GetNotice> responseWithDic(const nlohmann::json& dic);
    nlohmann::json content;
    nlohmann::json status;
    nlohmann::json noticeId;
};
