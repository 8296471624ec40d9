#pragma once
// An Alipay order or top-up: the order string for the payment client. Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class AlipayInfo : public TCBaseResponse {
public:
    static std::shared_ptr<AlipayInfo> responseWithDic(const nlohmann::json& dic);
    nlohmann::json signStr;
};
