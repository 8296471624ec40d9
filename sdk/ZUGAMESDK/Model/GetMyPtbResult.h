#pragma once
// The player's platform coins. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class GetMyPtbResult : public TCBaseResponse {
public:
    static std::shared_ptr<GetMyPtbResult> responseWithDic(const nlohmann::json& dic);
    nlohmann::json ptb;
};
