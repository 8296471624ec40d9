// A message of the message centre; see TCUserMsgModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace {

// A text property: a text as it is, a number as its text, anything absent or null empty.
std::string textAt(const nlohmann::json& dict, const char* key) {
    return JSONValue::text(JSONValue::at(dict, key)).value_or("");
}

}  // namespace

std::shared_ptr<TCUserMsgModel> TCUserMsgModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCUserMsgModel>();
    model->msgId = JSONValue::at(dict, "id");
    model->status = JSONValue::at(dict, "status");
    model->title = textAt(dict, "title");
    model->content = textAt(dict, "content");
    model->addtime = textAt(dict, "addtime");
    model->url = textAt(dict, "url");
    return model;
}

bool TCUserMsgModel::isRead() const { return JSONValue::boolValue(status); }
