// The coin top-up; see TCSuPtbVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuPtbVC.h"

#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Shows the coin balance on the top-up screen and brings it up to date. The amount in dataDic is
// shown first; paySuccess then posts doCheckPtb to the main run loop, and its reply replaces the
// label's text and is passed to m_fnRefresh. Opening the screen uses paySuccess too, so the
// balance is requested without any payment. Orders are passed on to TCPayAPI.
void TCSuPtbVC::viewDidLoad() {
    TCSuTopUpVC::viewDidLoad();
    ptbL()->setText(JSONValue::textAt(dataDic(), "money"));
    paySuccess();
}

void TCSuPtbVC::paySuccess() {
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    if (!loop) return;
    // The screen is held until the balance has come back.
    auto self = std::static_pointer_cast<TCSuPtbVC>(shared_from_this());
    loop->post([self] { self->doCheckPtb(); });
}

void TCSuPtbVC::doCheckPtb() {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = nlohmann::json::object();
    HTTPDictionary::put(keys, "z", store.appID());
    HTTPDictionary::put(keys, "b", store.userName());
    auto self = std::static_pointer_cast<TCSuPtbVC>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        GetMyPTBUrl, keys,
        [self](const nlohmann::json& reply) {
            // With any other code the label keeps its text and m_fnRefresh is not called.
            if (JSONValue::intValue(JSONValue::at(reply, "z")) != 1) return;
            const std::string balance = JSONValue::textAt(reply, "b");
            self->ptbL()->setText(balance);
            // Called through a copy, so the running function survives even if it replaces
            // m_fnRefresh.
            if (auto refresh = self->m_fnRefresh) refresh(balance);
        },
        [self](const std::string&) {});
}

void TCSuPtbVC::sendAlipayOrder(const std::string& money, TCPayAPI::Success<AlipayInfo> success,
                                TCPayAPI::Failed failed) {
    TCPayAPI::doBuyPtbByAlipayWithMoney(money, std::move(success), std::move(failed));
}

void TCSuPtbVC::sendWxOrder(const std::string& money, std::function<void(const std::string&)> success,
                            TCPayAPI::Failed failed) {
    // The page object is reduced to its address; one whose url is no text reaches success as an
    // empty string.
    TCPayAPI::doBuyPtbByWxWithMoney(
        money,
        [success](const std::shared_ptr<NotifyServer>& page) { success(JSONValue::text(page->url).value_or("")); },
        std::move(failed));
}
