// The player's platform coins; see GetMyPtbResult.h.
#include "sdk/ZUGAMESDK/Model/GetMyPtbResult.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Maps a flat reply to named fields, with the balance in "b", and leaves judging "z" to the
// caller.
std::shared_ptr<GetMyPtbResult> GetMyPtbResult::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<GetMyPtbResult>();
    r->code = JSONValue::at(dic, "z");
    r->ptb = JSONValue::at(dic, "b");
    r->mesage = JSONValue::at(dic, "c");
    return r;
}
