// The order records; see OrderRecords.h.
#include "sdk/ZUGAMESDK/Model/OrderRecords.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Turns the list under data into a parent object whose dataArray holds one record per element, in
// reply order. The parent carries only that list: its own order fields, code and mesage stay null.
// When data is no list, dataArray stays empty.
std::shared_ptr<OrderRecords> OrderRecords::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<OrderRecords>();
    const nlohmann::json list = JSONValue::at(dic, "data");
    if (list.is_array()) {
        for (const nlohmann::json& element : list) {
            auto record = std::make_shared<OrderRecords>();
            record->orderID = JSONValue::at(element, "z");
            record->amount = JSONValue::at(element, "b");
            record->Paytype = JSONValue::at(element, "paytype");
            record->creatSinceTime = JSONValue::at(element, "create_time");
            record->creatTime = JSONValue::at(element, "d");
            r->dataArray.push_back(record);
        }
    }
    return r;
}
