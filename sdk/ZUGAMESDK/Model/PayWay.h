#pragma once
// The pay ways of the cashier (code-envelope): one PayWay per element of "data", each
// with its own code ("z") and message ("b").
#include <memory>
#include <vector>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class PayWay : public TCBaseResponse {
public:
    static std::shared_ptr<PayWay> responseWithDic(const nlohmann::json& dic);
    std::vector<std::shared_ptr<PayWay>> data;
};
