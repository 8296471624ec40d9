// The reply of a real-name submission (z-envelope); see rzResult.h.
#include "sdk/ZUGAMESDK/Model/rzResult.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Fills one flat reply; frz passes through boolValue to become a plain bool, while nrz and lmit
// keep the JSON type they arrive with.
std::shared_ptr<rzResult> rzResult::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<rzResult>();
    r->code = JSONValue::at(dic, "z");
    r->mesage = JSONValue::at(dic, "b");
    r->isMustRZ = JSONValue::boolValue(JSONValue::at(dic, "frz"));
    r->rzStatus = JSONValue::at(dic, "nrz");
    r->lmitTime = JSONValue::at(dic, "lmit");
    return r;
}
