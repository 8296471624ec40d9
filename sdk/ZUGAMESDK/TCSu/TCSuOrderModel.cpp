// A game of the reservation lists; see TCSuOrderModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace {

std::string textAt(const nlohmann::json& dict, const char* key) {
    return JSONValue::text(JSONValue::at(dict, key)).value_or("");
}

}  // namespace

std::shared_ptr<TCSuOrderModel> TCSuOrderModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCSuOrderModel>();
    model->gid = JSONValue::at(dict, "id");
    model->pic1 = textAt(dict, "pic1");
    model->welfare = textAt(dict, "welfare");
    model->booking = textAt(dict, "booking");
    model->box_discount = textAt(dict, "box_discount");
    model->downloadnum = JSONValue::at(dict, "downloadnum");
    model->gamesize = textAt(dict, "gamesize");
    model->gamename = textAt(dict, "gamename");
    // Tags that are no list are none; a tag that is no text reads as it prints.
    const nlohmann::json fuli = JSONValue::at(dict, "fuli");
    if (fuli.is_array()) {
        for (const nlohmann::json& tag : fuli) model->fuli.push_back(JSONValue::describe(tag));
    }
    return model;
}
