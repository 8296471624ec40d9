// A wallet, voucher or star-coin payment; see DiscountPayWay.h.
#include "sdk/ZUGAMESDK/Model/DiscountPayWay.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

std::shared_ptr<DiscountPayWay> DiscountPayWay::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<DiscountPayWay>();
    r->code = JSONValue::at(dic, "z");
    r->mesage = JSONValue::at(dic, "c");
    r->orderID = JSONValue::at(dic, "b");
    return r;
}
