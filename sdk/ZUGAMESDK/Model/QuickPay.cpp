// A quick payment; see QuickPay.h.
#include "sdk/ZUGAMESDK/Model/QuickPay.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Reads one flat reply into a url and an order; the order comes from d here, while PtbPay takes it
// from b.
std::shared_ptr<QuickPay> QuickPay::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<QuickPay>();
    r->code = JSONValue::at(dic, "z");
    r->url = JSONValue::at(dic, "b");
    r->mesage = JSONValue::at(dic, "c");
    r->orderID = JSONValue::at(dic, "d");
    return r;
}
