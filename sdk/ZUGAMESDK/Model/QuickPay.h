#pragma once
// A quick payment. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class QuickPay : public TCBaseResponse {
public:
    static std::shared_ptr<QuickPay> responseWithDic(const nlohmann::json& dic);
    nlohmann::json url;
    nlohmann::json orderID;
};
