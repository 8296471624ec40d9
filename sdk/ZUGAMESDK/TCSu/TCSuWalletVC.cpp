// The wallet top-up; see TCSuWalletVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Both orders go through the one wallet purchase call; the Alipay order is handed to its caller
// whole, the WeChat one is cut down to its signed string.
void TCSuWalletVC::sendAlipayOrder(const std::string& money, TCPayAPI::Success<AlipayInfo> success,
                                   TCPayAPI::Failed failed) {
    TCPayAPI::doBuyWalletWithMoney(money, std::string("zfb"), std::move(success), std::move(failed));
}

void TCSuWalletVC::sendWxOrder(const std::string& money, std::function<void(const std::string&)> success,
                               TCPayAPI::Failed failed) {
    // A signed string that gives no text reaches success as "".
    TCPayAPI::doBuyWalletWithMoney(
        money, std::string("wx"),
        [success](const std::shared_ptr<AlipayInfo>& order) { success(JSONValue::text(order->signStr).value_or("")); },
        std::move(failed));
}
