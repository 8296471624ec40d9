// A voucher; see TCSuCouponModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Turns a reply's dictionary into a voucher whose values are all text, so the rows can join them
// into labels without caring whether the server sent numbers or strings.
std::shared_ptr<TCSuCouponModel> TCSuCouponModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCSuCouponModel>();
    model->gamename = JSONValue::textAt(dict, "gamename");
    model->time = JSONValue::textAt(dict, "time");
    model->cid = JSONValue::textAt(dict, "cid");
    model->coupon_money = JSONValue::textAt(dict, "coupon_money");
    model->pay_money = JSONValue::textAt(dict, "pay_money");
    model->is_get = JSONValue::textAt(dict, "is_get");
    model->end_time = JSONValue::textAt(dict, "end_time");
    model->condition = JSONValue::textAt(dict, "condition");
    model->remain_counts = JSONValue::textAt(dict, "remain_counts");
    return model;
}

// fromJSON() stored the flag as text, so it is read back as a boolean here.
bool TCSuCouponModel::isGot() const { return JSONValue::boolValue(is_get); }
