// The game's details (inside "data"); see GameDetail.h.
#include "sdk/ZUGAMESDK/Model/GameDetail.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Copies four fields out of the reply's nested "data" object; the inherited code and mesage are
// not filled, so the status has to be judged from the raw reply.
std::shared_ptr<GameDetail> GameDetail::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<GameDetail>();
    r->iconURL = JSONValue::at(JSONValue::at(dic, "data"), "z");
    r->desc = JSONValue::at(JSONValue::at(dic, "data"), "b");
    r->downLoadURL = JSONValue::at(JSONValue::at(dic, "data"), "e");
    r->gameName = JSONValue::at(JSONValue::at(dic, "data"), "f");
    return r;
}
