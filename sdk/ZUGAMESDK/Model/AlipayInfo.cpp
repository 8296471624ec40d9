// An Alipay order or top-up: the order string for the payment client; see AlipayInfo.h.
#include "sdk/ZUGAMESDK/Model/AlipayInfo.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

std::shared_ptr<AlipayInfo> AlipayInfo::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<AlipayInfo>();
    r->signStr = JSONValue::at(dic, "c");
    return r;
}
