// The player's vouchers; see GetMyDiscountResult.h.
#include "sdk/ZUGAMESDK/Model/GetMyDiscountResult.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Maps the one-letter keys of the top-level reply to named fields without judging "z"; that is
// left to the caller.
std::shared_ptr<GetMyDiscountResult> GetMyDiscountResult::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<GetMyDiscountResult>();
    r->code = JSONValue::at(dic, "z");
    r->discountNum = JSONValue::at(dic, "b");
    r->mesage = JSONValue::at(dic, "c");
    return r;
}
