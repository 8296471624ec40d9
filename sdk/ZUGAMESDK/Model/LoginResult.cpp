// The reply of the password, phone-code and automatic logins (z-envelope); see LoginResult.h.
#include "sdk/ZUGAMESDK/Model/LoginResult.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Maps the flat login reply to named fields without checking "z", so a refused login also yields
// an object, with null where keys are absent.
std::shared_ptr<LoginResult> LoginResult::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<LoginResult>();
    r->code = JSONValue::at(dic, "z");
    r->userName = JSONValue::at(dic, "b");
    r->urserPwd = JSONValue::at(dic, "c");
    r->sign = JSONValue::at(dic, "d");
    r->sinceTime = JSONValue::at(dic, "e");
    r->mesage = JSONValue::at(dic, "x");
    r->sid = JSONValue::at(dic, "sid");
    r->rz = JSONValue::at(dic, "rz");
    r->isCancel = JSONValue::at(dic, "ic");
    r->isck = JSONValue::at(dic, "isck");
    // The one field converted to a bool; the others keep the type the server sent.
    r->isMustRZ = JSONValue::boolValue(JSONValue::at(dic, "frz"));
    r->rzStatus = JSONValue::at(dic, "nrz");
    r->lmitTime = JSONValue::at(dic, "lmit");
    return r;
}
