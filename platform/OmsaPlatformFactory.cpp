/*
 * Makes platform objects by class name and passes the channel's file settings and local text on to
 * JSMarket. The factory holds no state of its own: classes come from the shared registry, the
 * cache directory is a static setting of JSMarket, and the local text is reached through the
 * market object of whichever script runtime is running at the call.
 */
#include "platform/OmsaPlatformFactory.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "oskit/ClassRegistry.h"
#include "platform/brennRuntime.h"

OmsaPlatformFactory* OmsaPlatformFactory::GetInstance() {
    static OmsaPlatformFactory* const g_pPlatformFactory = new OmsaPlatformFactory();
    return g_pPlatformFactory;
}

std::shared_ptr<OmsaPlatformInterface> OmsaPlatformFactory::CreateInterface(const std::string& className) {
    if (className.empty()) return nullptr;
    std::shared_ptr<oskit::Object> object = oskit::ClassRegistry::shared().allocInit(className);
    // The cast shares ownership with object. When it fails, object holds the last reference made
    // here and lets the instance go on return; a null object simply casts to null.
    return std::dynamic_pointer_cast<OmsaPlatformInterface>(object);
}

void OmsaPlatformFactory::setCacheDir(const char* dir) { omsa::JSMarket::setCacheDir(dir != nullptr ? dir : ""); }

std::string OmsaPlatformFactory::getLocalInfoFromCache() {
    std::string text;
    if (omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime()) {
        // Fills the local by reference, so it relies on withMarket finishing the call before it
        // returns. If the lambda is not run, text stays empty.
        runtime->withMarket([&text](omsa::JSMarket& market) { text = market.getLocalInfo(); });
    }
    return text;
}

void OmsaPlatformFactory::writeLocalInfoToCache(const char* text) {
    if (omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime()) {
        runtime->withMarket([text](omsa::JSMarket& market) { market.writeLocalInfo(text != nullptr ? text : ""); });
    }
}
