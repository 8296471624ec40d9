// The service contacts (inside "data"); see HelpQQAndTel.h.
#include "sdk/ZUGAMESDK/Model/HelpQQAndTel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Fills its fields from the nested "data" object alone; mesage too comes from there, under "d",
// and the inherited code is left unset.
std::shared_ptr<HelpQQAndTel> HelpQQAndTel::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<HelpQQAndTel>();
    r->QQ = JSONValue::at(JSONValue::at(dic, "data"), "b");
    r->TEL = JSONValue::at(JSONValue::at(dic, "data"), "z");
    r->mesage = JSONValue::at(JSONValue::at(dic, "data"), "d");
    r->ttbRate = JSONValue::at(JSONValue::at(dic, "data"), "c");
    r->libaoShow = JSONValue::at(JSONValue::at(dic, "data"), "e");
    return r;
}
