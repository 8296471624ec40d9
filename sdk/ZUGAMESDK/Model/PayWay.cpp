// The cashier's pay ways; see PayWay.h.
#include "sdk/ZUGAMESDK/Model/PayWay.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// One class serves as both envelope and entry: the outer object takes code and msg and owns the
// entries, while an entry takes z and b and leaves its own data empty.
std::shared_ptr<PayWay> PayWay::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<PayWay>();
    r->code = JSONValue::at(dic, "code");
    r->mesage = JSONValue::at(dic, "msg");
    const nlohmann::json list = JSONValue::at(dic, "data");
    if (list.is_array()) {
        for (const nlohmann::json& element : list) {
            auto way = std::make_shared<PayWay>();
            way->code = JSONValue::at(element, "z");
            way->mesage = JSONValue::at(element, "b");
            r->data.push_back(way);
        }
    }
    return r;
}
