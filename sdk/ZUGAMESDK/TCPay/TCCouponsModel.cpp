// One voucher; see TCCouponsModel.h.
#include "sdk/ZUGAMESDK/TCPay/TCCouponsModel.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace {

// Copies a voucher out of its dictionary at construction, passing each member through one text
// conversion.
std::string field(const nlohmann::json& dictionary, const char* key) {
    return JSONValue::textAt(dictionary, key);
}

}  // namespace

// With all members as texts, the row can join amounts to their units directly and compare av with
// "1" whether the server sent a number or a text.
TCCouponsModel::TCCouponsModel(const nlohmann::json& d)
    : gamename(field(d, "gamename")),
      cid(field(d, "cid")),
      coupon_name(field(d, "coupon_name")),
      pay_money(field(d, "pay_money")),
      coupon_money(field(d, "coupon_money")),
      av_time(field(d, "av_time")),
      av(field(d, "av")),
      gid(field(d, "gid")) {}
