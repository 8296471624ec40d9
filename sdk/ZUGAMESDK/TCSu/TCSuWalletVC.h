#pragma once
// The wallet top-up, "钱包充值": loads the wallet through Wallet/pay with the way "zfb"
// (the order string for the Alipay app) or "wx" (the WeChat pay page's address, in the
// order's signed string). No balance is shown or asked for. Main thread.
#include <functional>
#include <string>

#include "sdk/ZUGAMESDK/TCSu/TCSuTopUpVC.h"

class TCSuWalletVC : public TCSuTopUpVC {
public:
    TCSuWalletVC() : TCSuTopUpVC("钱包充值") {}
    const char* className() const override { return "TCSuWalletVC"; }

protected:
    void sendAlipayOrder(const std::string& money, TCPayAPI::Success<AlipayInfo> success,
                         TCPayAPI::Failed failed) override;
    void sendWxOrder(const std::string& money, std::function<void(const std::string& wxPage)> success,
                     TCPayAPI::Failed failed) override;
};
