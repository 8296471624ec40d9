#pragma once
// The order records: when "data" is a list, one OrderRecords per element in dataArray.
#include <memory>
#include <vector>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class OrderRecords : public TCBaseResponse {
public:
    static std::shared_ptr<OrderRecords> responseWithDic(const nlohmann::json& dic);
    std::vector<std::shared_ptr<OrderRecords>> dataArray;
    nlohmann::json orderID;
    nlohmann::json amount;
    nlohmann::json Paytype;
    nlohmann::json creatSinceTime;
    nlohmann::json creatTime;
};
