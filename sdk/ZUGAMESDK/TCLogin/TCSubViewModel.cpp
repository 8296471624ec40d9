// A sub-account; see TCSubViewModel.h.
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Turns reply dictionaries into sub-account models, tolerating values that arrive in differing
// types. modelsWithArray filters the array and builds each entry through modelWithDic, which
// settles the id and the texts at once but keeps lasttime raw until isLast reads it.
std::shared_ptr<TCSubViewModel> TCSubViewModel::modelWithDic(const nlohmann::json& dic) {
    auto model = std::make_shared<TCSubViewModel>();
    const nlohmann::json id = JSONValue::at(dic, "id");
    if (id.is_number()) {
        model->xiaohao_id = id;
    } else if (id.is_string()) {
        // An id sent as text is stored as a number, "12" as 12; any type other than number or text
        // leaves it null.
        model->xiaohao_id = JSONValue::intValue(id);
    }
    model->nickname = JSONValue::text(JSONValue::at(dic, "nickname"));
    model->username = JSONValue::text(JSONValue::at(dic, "username"));
    model->sign = JSONValue::text(JSONValue::at(dic, "sign"));
    model->login_time = JSONValue::text(JSONValue::at(dic, "login_time"));
    model->lasttime = JSONValue::at(dic, "lasttime");
    return model;
}

std::vector<std::shared_ptr<TCSubViewModel>> TCSubViewModel::modelsWithArray(const nlohmann::json& array) {
    std::vector<std::shared_ptr<TCSubViewModel>> models;
    if (!array.is_array()) return models;
    for (const nlohmann::json& dic : array) {
        // Entries that are not objects are skipped, so [{…}, 5] gives one model.
        if (dic.is_object()) models.push_back(modelWithDic(dic));
    }
    return models;
}

bool TCSubViewModel::isLast() const {
    if (lasttime.is_boolean()) return lasttime.get<bool>();
    return JSONValue::boolValue(lasttime);
}
