#pragma once
// The player's vouchers. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class GetMyDiscountResult : public TCBaseResponse {
public:
    static std::shared_ptr<GetMyDiscountResult> responseWithDic(const nlohmann::json& dic);
    nlohmann::json discountNum;
};
