// A platform-coin payment; see PtbPay.h.
#include "sdk/ZUGAMESDK/Model/PtbPay.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Reads one flat reply; the short keys are its own: b is the order here, while QuickPay reads b as
// the url.
std::shared_ptr<PtbPay> PtbPay::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<PtbPay>();
    r->code = JSONValue::at(dic, "z");
    r->mesage = JSONValue::at(dic, "c");
    r->orderID = JSONValue::at(dic, "b");
    return r;
}
