// A WeChat payment's parameters (inside "data"); see WeiXinInfo.h.
#include "sdk/ZUGAMESDK/Model/WeiXinInfo.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Reads the payment parameters from the object nested under data, not from the top level; code and
// mesage are left null.
std::shared_ptr<WeiXinInfo> WeiXinInfo::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<WeiXinInfo>();
    r->appid = JSONValue::at(JSONValue::at(dic, "data"), "appid");
    r->noncestr = JSONValue::at(JSONValue::at(dic, "data"), "noncestr");
    r->package = JSONValue::at(JSONValue::at(dic, "data"), "package");
    r->partnerid = JSONValue::at(JSONValue::at(dic, "data"), "partnerid");
    r->prepayid = JSONValue::at(JSONValue::at(dic, "data"), "prepayid");
    r->sign = JSONValue::at(JSONValue::at(dic, "data"), "sign");
    {
        const nlohmann::json v = JSONValue::at(JSONValue::at(dic, "data"), "timestamp");
        // The timestamp alone goes through a text conversion; null is ruled out first, so a
        // missing one leaves the field null.
        if (!v.is_null()) r->timestamp = *JSONValue::text(v);
    }
    return r;
}
