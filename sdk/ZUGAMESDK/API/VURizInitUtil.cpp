// The platform's start-up; see VURizInitUtil.h.
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"

#include <memory>

#include "oskit/URLCache.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Installs the shared URL cache and asks the server for the SDK information, whose "url" is kept
// in the single instance. TCmsSDK reads that value before each login, so the start-up has to run
// first for a forced update to hold the login back.
VURizInitUtil& VURizInitUtil::sharedInstance() {
    static VURizInitUtil util;
    return util;
}

void VURizInitUtil::initDidFinishLaunchingWithOptions() {
    oskit::URLCache::setShared(
        std::make_shared<oskit::URLCache>(kURLCacheMemoryBytes, kURLCacheDiskBytes, "nsurlcache"));
    TCPayAPI::doGetSdkInfo(
        [](const nlohmann::json& data) {
            VURizInitUtil& util = sharedInstance();
            const nlohmann::json url = JSONValue::at(data, "url");
            util.setUpdateUrl(JSONValue::text(url));
            if (util.updateUrl() && URLEncode::isURL(*util.updateUrl())) util.showAlterView();
        },
        [](const nlohmann::json& message) { SDKLOG("errorStr = %s", JSONValue::describe(message).c_str()); });
}

void VURizInitUtil::showAlterView() { TCUpdateView::showOnKeyWindow(); }
