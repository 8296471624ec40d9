// The reply of a registration (z-envelope); sign and sinceTime stay null; see RegisterResult.h.
#include "sdk/ZUGAMESDK/Model/RegisterResult.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

std::shared_ptr<RegisterResult> RegisterResult::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<RegisterResult>();
    r->code = JSONValue::at(dic, "z");
    r->userName = JSONValue::at(dic, "b");
    r->userPwd = JSONValue::at(dic, "c");
    r->mesage = JSONValue::at(dic, "d");
    return r;
}
