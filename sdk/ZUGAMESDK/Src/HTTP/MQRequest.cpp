// A signed POST to the publisher's server; see MQRequest.h.
#include "sdk/ZUGAMESDK/Src/HTTP/MQRequest.h"

#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

// A function-local static is built on first use, so the check can be installed at any point of
// start-up.
std::function<bool()>& reachabilityCheck() {
    static std::function<bool()> s_fnCheck;
    return s_fnCheck;
}

void toastOnWindow(const std::string& text) {
    if (std::shared_ptr<oskit::Window> window = Tools::applicationWindow()) QDLMessage::showMessage(text, window.get());
}

}  // namespace

void MQRequest::setReachabilityCheck(std::function<bool()> check) { reachabilityCheck() = std::move(check); }

std::shared_ptr<MQRequest> MQRequest::request(const std::string& url, const std::string& body,
                                              CompleteBlock completeBlock, ErrorBlock errorBlock,
                                              long timeoutSeconds) {
    // The constructor is private, so make_shared cannot reach it. The shared_ptr must own the
    // object before start() runs, because start() calls shared_from_this().
    std::shared_ptr<MQRequest> request(new MQRequest(std::move(completeBlock), std::move(errorBlock)));
    request->start(url, body, timeoutSeconds);
    return request;
}

void MQRequest::start(const std::string& url, const std::string& body, long timeoutSeconds) {
    if (url.find("/member/gameDate") == std::string::npos) showProgress();
    // The first call asks whether a check is installed, the second runs it; calling an empty
    // std::function would throw.
    if (reachabilityCheck() && !reachabilityCheck()()) {
        // The indicator goes at once, though the request still carries on below.
        hideProgress();
        toastOnWindow("无网络连接");
    }
    // The callbacks below capture this pointer, which keeps the request alive even if the caller
    // drops the returned one.
    auto self = shared_from_this();
    std::string why;
    if (!SDKSettings::isAllowedServer(url, why)) {
        SDKLOG("%s", why.c_str());
        if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
            // Posted rather than called here, so the error callback runs only after request() has
            // returned to its caller.
            main->post([self, why] {
                self->hideProgress();
                if (self->m_fnError) self->m_fnError(why);
            });
        }
        return;
    }
    SDKHttp::Request request;
    request.url = url;
    request.method = "POST";
    request.hasBody = true;
    request.body = body;
    request.headers = {"Content-Type: application/x-www-form-urlencoded", "Cache-Control: no-cache"};
    request.timeoutSeconds = timeoutSeconds;
    SDKLOG("POST %s (%zu bytes)", sdkLoggedPath(url).c_str(), body.size());
    SDKHttp::shared().send(std::move(request), [self](const SDKHttp::Response& response) {
        // The time-out is tested first and given the fixed text, which the comparison below uses
        // to decide on the toast.
        const std::string error = response.timedOut ? std::string(kTimedOut) : SDKHttp::failureOf(response);
        // Runs before either callback, so the indicator is gone by the time the caller's code
        // takes over.
        self->hideProgress();
        if (!error.empty()) {
            SDKLOG("%s", error.c_str());
            if (error == kTimedOut) toastOnWindow("请求超时，请检查网络");
            if (self->m_fnError) self->m_fnError(error);
            return;
        }
        self->m_kData = response.body;
        if (self->m_fnComplete) self->m_fnComplete(self->m_kData);
    });
}

void MQRequest::showProgress() {
    std::shared_ptr<oskit::Window> window = Tools::applicationWindow();
    if (!window) return;
    const oskit::Rect bounds = window->bounds();
    // Placed about the middle: in a window 320 wide the left edge is 320 / 2 - 18 = 142.
    m_pProgress = std::make_shared<oskit::ActivityIndicator>(
        oskit::Rect{bounds.width / 2 - 18, bounds.height / 2 - 18, 37, 37});
    window->addSubview(m_pProgress);
    m_pProgress->startAnimating();
}

void MQRequest::hideProgress() {
    // Nothing to do when no indicator was shown or it is already hidden, as on the second call
    // after an unreachable network.
    if (!m_pProgress) return;
    m_pProgress->stopAnimating();
    m_pProgress->removeFromSuperview();
    m_pProgress.reset();
}
