#pragma once
// The bridge to the payment client of the Alipay app: the owner hands it the order
// (setAlipayInfo), the way (setPayWay, 0 for the Alipay app, the only way handled) and
// its result callback (doPay); the order string goes to the client with the return
// scheme "TevCmsAliPayScheme" + game id. The result dictionary that comes back with the
// return URL (setAlipayResultDic) is kept and reported to the callback of the last
// owner: "9000" (payWay, "充值成功", none), "6001" (payWay, "取消充值", an error of
// that code), anything else (payWay, "充值失败", an error of its code). A result is a
// hint of the client's, not the server's word: owners confirm it with the server before
// they count it as paid. The order string never reaches the log. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/AlipayClient.h"
#include "sdk/ZUGAMESDK/Model/AlipayInfo.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayError.h"

class TCPayPlug {
public:
    using Block =
        std::function<void(uint64_t payWay, const std::string& message, const std::optional<TCPayError>& error)>;

    static TCPayPlug& sharedInstance();

    uint64_t payWay() const { return m_nPayWay; }
    void setPayWay(uint64_t way) { m_nPayWay = way; }
    const std::shared_ptr<AlipayInfo>& alipayInfo() const { return m_pAlipayInfo; }
    void setAlipayInfo(std::shared_ptr<AlipayInfo> info) { m_pAlipayInfo = std::move(info); }
    const Block& block() const { return m_fnBlock; }
    void setBlock(Block block) { m_fnBlock = std::move(block); }
    const oskit::AlipayClient::Result& alipayResultDic() const { return m_kResult; }

    // Keeps the callback; for way 0 starts the payment in the Alipay app, for any other
    // way nothing happens.
    void doPay(Block block);
    void Alipay();
    // Keeps the result and reports it through the callback, when one is kept.
    void setAlipayResultDic(const oskit::AlipayClient::Result& result);

private:
    TCPayPlug() = default;
    uint64_t m_nPayWay = 0;
    std::shared_ptr<AlipayInfo> m_pAlipayInfo;
    oskit::AlipayClient::Result m_kResult;
    Block m_fnBlock;
};
