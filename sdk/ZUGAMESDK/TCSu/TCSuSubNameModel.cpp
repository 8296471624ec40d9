// A sub-account of the sub-account screen; see TCSuSubNameModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Turns the list reply's entries into row models. modelsWithArray hands each object to fromJSON
// and skips other elements, so there can be fewer models than elements. fromJSON leaves isShow
// false, and isLast converts the raw lasttime each time it is asked.
std::shared_ptr<TCSuSubNameModel> TCSuSubNameModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCSuSubNameModel>();
    model->rolename = JSONValue::textAt(dict, "rolename");
    model->zonename = JSONValue::textAt(dict, "zonename");
    model->rolelevel = JSONValue::textAt(dict, "rolelevel");
    model->lasttime = JSONValue::at(dict, "lasttime");
    model->nickname = JSONValue::textAt(dict, "nickname");
    model->username = JSONValue::textAt(dict, "username");
    return model;
}

std::vector<std::shared_ptr<TCSuSubNameModel>> TCSuSubNameModel::modelsWithArray(const nlohmann::json& array) {
    std::vector<std::shared_ptr<TCSuSubNameModel>> models;
    if (!array.is_array()) return models;
    for (const nlohmann::json& dict : array) {
        // An array of one object, a number and a null gives one model.
        if (dict.is_object()) models.push_back(fromJSON(dict));
    }
    return models;
}

bool TCSuSubNameModel::isLast() const { return JSONValue::boolValue(lasttime); }
