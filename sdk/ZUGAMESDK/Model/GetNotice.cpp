// The announcement (code-envelope; its fields inside "data"); see GetNotice.h.
#include "sdk/ZUGAMESDK/Model/GetNotice.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Takes the status and message from the top level and the announcement itself from the nested
// "data" object.
std::shared_ptr<GetNotice> GetNotice::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<GetNotice>();
    r->code = JSONValue::at(dic, "code");
    r->mesage = JSONValue::at(dic, "msg");
    r->content = JSONValue::at(JSONValue::at(dic, "data"), "content");
    {
        const nlohmann::json v = JSONValue::at(JSONValue::at(dic, "data"), "status");
        // Only status is turned into text; the null test protects the dereference.
        if (!v.is_null()) r->status = *JSONValue::text(v);
    }
    r->noticeId = JSONValue::at(JSONValue::at(dic, "data"), "id");
    return r;
}
