// The cashier's pay ways; see TCPayWay.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayWay.h"

#include <nlohmann/json.hpp>

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace TCPayWays {

// Turns a listed pay way into its enum value and sorts values into balance, Alipay and WeChat
// groups, which share no member.
TCPayWay of(const nlohmann::json& way) {
    // The cast checks nothing: a listed 7 stays 7, and isKnown is what rejects it.
    return static_cast<TCPayWay>(JSONValue::intValue(JSONValue::at(way, "z")));
}

bool isAlipay(TCPayWay way) { return way == TCPayWay::Alipay || way == TCPayWay::Alipay2; }

bool isWeChat(TCPayWay way) { return way == TCPayWay::WeChat || way == TCPayWay::WeChat2; }

bool hasBalance(TCPayWay way) {
    return way == TCPayWay::Coins || way == TCPayWay::Vouchers || way == TCPayWay::Wallet || way == TCPayWay::Stars;
}

bool isKnown(TCPayWay way) { return hasBalance(way) || isAlipay(way) || isWeChat(way); }

}  // namespace TCPayWays
