// The platform's pay requests; see TCPayAPI.h.
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

void TCPayAPI::doGetSdkInfo(std::function<void(const nlohmann::json& data)> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json parameters = nlohmann::json::object();
    HTTPDictionary::put(parameters, "z", store.appID());
    parameters["x"] = "ios";
    parameters["v"] = VURizVersion;
    HTTPDictionary::put(parameters, "g", store.gameID());
    HTTPDictionary::put(parameters, "f", store.chanelid());
    NetWorkManager::sharedInstance().PostCouponURL(
        ServiceQQAndPhoneUrl, parameters,
        [success](const nlohmann::json& reply) {
            if (JSONValue::intValue(JSONValue::at(reply, "code")) == 1 && success) success(JSONValue::at(reply, "data"));
        },
        [failed](const std::string&) {
            if (failed) failed("服务器错误");
        });
}
