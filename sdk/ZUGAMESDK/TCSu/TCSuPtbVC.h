#pragma once
// The coin top-up, "平台币充值": buys platform coins (Alipay/alipay, Wxh5ptb/wxpay; the
// WeChat page is the order's "url"). The balance ("ptbL") shows dataDic's "money" at
// first ("" when there is none) and is asked of the server when the screen opens, after
// an Alipay "充值成功" and when the WeChat page comes back: coded Ttbpay/getTTB {z app
// id, b user name}; a reply whose "z" reads 1 shows its "b" and hands it to
// doRefreshBlock; anything else leaves the balance as it was. Main thread.
#include <functional>
#include <string>

#include "sdk/ZUGAMESDK/TCSu/TCSuTopUpVC.h"

class TCSuPtbVC : public TCSuTopUpVC {
public:
    TCSuPtbVC() : TCSuTopUpVC("平台币充值") {}
    const char* className() const override { return "TCSuPtbVC"; }
    void viewDidLoad() override;

    void setDoRefreshBlock(std::function<void(const std::string& balance)> block) { m_fnRefresh = std::move(block); }
    // Asks for the balance on the next pass of the main queue.
    void paySuccess() override;
    void doCheckPtb();

protected:
    void sendAlipayOrder(const std::string& money, TCPayAPI::Success<AlipayInfo> success,
                         TCPayAPI::Failed failed) override;
    void sendWxOrder(const std::string& money, std::function<void(const std::string& wxPage)> success,
                     TCPayAPI::Failed failed) override;

private:
    std::function<void(const std::string&)> m_fnRefresh;
};
