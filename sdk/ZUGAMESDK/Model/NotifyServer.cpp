// A WeChat order or top-up; see NotifyServer.h.
#include "sdk/ZUGAMESDK/Model/NotifyServer.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Builds the reply from one flat dictionary; b goes to messge, this class's own field, so the
// inherited mesage stays null.
std::shared_ptr<NotifyServer> NotifyServer::responseWithDic(const nlohmann::json& dic) {
    auto r = std::make_shared<NotifyServer>();
    r->messge = JSONValue::at(dic, "b");
    r->code = JSONValue::at(dic, "z");
    r->url = JSONValue::at(dic, "c");
    return r;
}
