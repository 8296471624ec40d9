// A message of the message centre; see TCUserMsgModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Makes a model from one dictionary, keeping the id and the status as JSON and the rest as text.
// The read state is worked out from the status at each call, so changing the status is enough.
std::shared_ptr<TCUserMsgModel> TCUserMsgModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCUserMsgModel>();
    model->msgId = JSONValue::at(dict, "id");
    model->status = JSONValue::at(dict, "status");
    model->title = JSONValue::textAt(dict, "title");
    model->content = JSONValue::textAt(dict, "content");
    model->addtime = JSONValue::textAt(dict, "addtime");
    model->url = JSONValue::textAt(dict, "url");
    return model;
}

bool TCUserMsgModel::isRead() const { return JSONValue::boolValue(status); }
