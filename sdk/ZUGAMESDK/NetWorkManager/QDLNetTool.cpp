// The third transport; see QDLNetTool.h.
#include "sdk/ZUGAMESDK/NetWorkManager/QDLNetTool.h"

#include <mutex>

#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"

namespace {
// Sends a coded POST and delivers its plain compressed reply through one shared object. POST
// stores both callbacks in that object, and the handlers look it up again through sharedInstance
// when the response arrives, so they hold no pointer that distroyInstance could leave dangling.
// After such a reset a late response meets a new object with empty callbacks and is dropped. The
// mutex guards the pointer alone; the callbacks rely on main-thread use.
std::mutex g_instanceLock;
std::shared_ptr<QDLNetTool> g_instance;  // guarded by g_instanceLock
}  // namespace

QDLNetTool& QDLNetTool::sharedInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // Plain new is needed because make_shared cannot reach the private constructor.
    if (!g_instance) g_instance.reset(new QDLNetTool());
    return *g_instance;
}

void QDLNetTool::distroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    g_instance.reset();
}

void QDLNetTool::POST(const std::string& url, const nlohmann::json& parameters, Success success, Failure failure) {
    // Stored before the server check, because a refusal also reports through the stored
    // failureBlock.
    successBlock = std::move(success);
    failureBlock = std::move(failure);
    // The reply goes to whatever callbacks the shared object holds when it arrives.
    auto fail = [](const std::string& error) {
        SDKLOG("***********************请求失败**************");
        SDKLOG("失败信息: %s", error.c_str());
        QDLNetTool& tool = sharedInstance();
        if (tool.failureBlock) tool.failureBlock(error);
    };
    if (!sdkServerAllowed(url, fail)) return;
    SDKHttp::Request request;
    request.url = url;
    request.timeoutSeconds = 10;
    request.headers = {"Content-Type: text/html", "Cache-Control: no-cache"};
    if (std::optional<std::string> body = DecodeGzipBase64::codingJSON(parameters)) {
        request.hasBody = true;
        request.body = std::move(*body);
    }
    SDKLOG("POST %s (%zu bytes)", sdkLoggedPath(url).c_str(), request.body.size());
    SDKHttp::shared().send(std::move(request), [fail](const SDKHttp::Response& response) {
        // Only a transfer without a response fails here; a status such as 500 still goes to
        // successBlock, with null when the body does not decode.
        if (!response.reached) {
            fail(response.error);
            return;
        }
        SDKLOG("*********************请求开始*********************");
        QDLNetTool& tool = sharedInstance();
        if (tool.successBlock) tool.successBlock(DecodeGzipBase64::qdl_decodingJSON(response.body));
    });
}
