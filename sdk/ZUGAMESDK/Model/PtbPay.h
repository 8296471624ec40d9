#pragma once
// A platform-coin payment. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class PtbPay : public TCBaseResponse {
public:
    static std::shared_ptr<PtbPay> responseWithDic(const nlohmann::json& dic);
    nlohmann::json orderID;
};
