// A game of the reservation lists; see TCSuOrderModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

std::shared_ptr<TCSuOrderModel> TCSuOrderModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCSuOrderModel>();
    model->gid = JSONValue::at(dict, "id");
    model->pic1 = JSONValue::textAt(dict, "pic1");
    model->welfare = JSONValue::textAt(dict, "welfare");
    model->booking = JSONValue::textAt(dict, "booking");
    model->box_discount = JSONValue::textAt(dict, "box_discount");
    model->downloadnum = JSONValue::at(dict, "downloadnum");
    model->gamesize = JSONValue::textAt(dict, "gamesize");
    model->gamename = JSONValue::textAt(dict, "gamename");
    // Tags that are no list are none; a tag that is no text reads as its text for people.
    const nlohmann::json fuli = JSONValue::at(dict, "fuli");
    if (fuli.is_array()) {
        for (const nlohmann::json& tag : fuli) model->fuli.push_back(JSONValue::textOrEmpty(tag));
    }
    return model;
}
