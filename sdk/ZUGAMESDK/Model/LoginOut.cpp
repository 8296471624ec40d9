// The reply of a logout; see LoginOut.h.
#include "sdk/ZUGAMESDK/Model/LoginOut.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

std::shared_ptr<LoginOut> LoginOut::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<LoginOut>();
    r->code = JSONValue::at(dic, "z");
    r->mesage = JSONValue::at(dic, "b");
    return r;
}
