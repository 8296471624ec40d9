#pragma once
// The pay ways of the cashier by the number the server lists them with ("z" of a pay way
// of PayBillionv2/getPayWayios). The numbers are the server's: a way it lists with a
// number not named here is shown and pays nothing. Any thread.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

enum class TCPayWay : uint64_t {
    Coins = 1,      // platform coins, on the platform server
    Vouchers = 4,   // cash coupons, on the platform server
    Alipay = 5,     // the Alipay app
    WeChat = 6,     // the WeChat pay page
    Wallet = 8,     // the wallet, on the platform server
    Stars = 10,     // star coins, on the platform server
    Alipay2 = 31,   // the Alipay app, through the second order path
    WeChat2 = 32,   // the WeChat pay page, through the second order path
};

namespace TCPayWays {

// The way of a listed pay way ("z"); a missing or malformed number is 0, a way of none.
TCPayWay of(const nlohmann::json& way);
// Paid through the Alipay app (5, 31) or the WeChat pay page (6, 32).
bool isAlipay(TCPayWay way);
bool isWeChat(TCPayWay way);
// Paid on the platform server from a balance the cashier shows (1, 4, 8, 10).
bool hasBalance(TCPayWay way);
// One of the ways the cashier pays with.
bool isKnown(TCPayWay way);

}  // namespace TCPayWays
