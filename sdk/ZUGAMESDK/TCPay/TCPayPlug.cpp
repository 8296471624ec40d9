// The bridge to the Alipay app's payment client; see TCPayPlug.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

TCPayPlug& TCPayPlug::sharedInstance() {
    static TCPayPlug plug;
    return plug;
}

void TCPayPlug::doPay(Block block) {
    m_fnBlock = std::move(block);
    if (m_nPayWay == 0) Alipay();
}

void TCPayPlug::Alipay() {
    const std::string scheme = "TevCmsAliPayScheme" + ShareVale::sharedInstance().gameID().value_or("");
    std::string order;
    if (m_pAlipayInfo && !m_pAlipayInfo->signStr.is_null()) {
        order = JSONValue::textOrEmpty(m_pAlipayInfo->signStr);
    }
    oskit::AlipayClient::shared().payOrder(order, scheme, [](const oskit::AlipayClient::Result& result) {
        // The client's own answer is a payment payload: only its keys are logged.
        std::string keys;
        for (const auto& entry : result) keys += (keys.empty() ? "" : ", ") + entry.first;
        SDKLOG("回调 = {%s}", keys.c_str());
    });
}

void TCPayPlug::setAlipayResultDic(const oskit::AlipayClient::Result& result) {
    m_kResult = result;
    auto find = [&result](const char* key) {
        auto it = result.find(key);
        return it == result.end() ? std::string() : it->second;
    };
    const std::string status = find("resultStatus");
    if (!m_fnBlock) return;
    // A copy: the owner may hand the bridge a new callback from inside this one.
    const Block block = m_fnBlock;
    if (status == "9000") {
        block(m_nPayWay, "充值成功", std::nullopt);
        return;
    }
    const int64_t code = JSONValue::intValue(status);
    if (status == "6001") {
        block(m_nPayWay, "取消充值", TCPayError{"支付失败,用户取消支付", code, find("memo")});
    } else {
        block(m_nPayWay, "充值失败", TCPayError{"支付失败", code, find("memo")});
    }
}
