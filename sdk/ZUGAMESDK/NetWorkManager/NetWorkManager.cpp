// The coded transport; see NetWorkManager.h.
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"

#include "oskit/RunLoop.h"
#include "oskit/WebURL.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

// Sends a dictionary as a coded POST and hands the decoded reply to the caller. POST first asks
// sdkServerAllowed, which on refusal logs the reason, posts failure to the main run loop and
// returns false; the caller then just returns and must not report the failure again. Otherwise the
// coded body goes to SDKHttp, whose response ends in success or failure. The server check and
// sdkLoggedPath also serve the other transports.
bool sdkServerAllowed(const std::string& url, const std::function<void(const std::string&)>& failure) {
    std::string why;
    if (SDKSettings::isAllowedServer(url, why)) return true;
    SDKLOG("%s", why.c_str());
    if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
        // Posted, not called here, so a caller on the main thread gets failure only after its own
        // call has returned. Both values are captured by copy because the references may be gone
        // by then.
        main->post([failure, why] {
            if (failure) failure(why);
        });
    }
    return false;
}

bool sdkWebPageAllowed(const std::string& url, const char* who) {
    if (oskit::WebURL::isWebPage(url)) return true;
    SDKLOG("%s: only http and https pages load: an address of %zu bytes is refused", who, url.size());
    return false;
}

std::string sdkLoggedPath(const std::string& url) {
    const size_t scheme = url.find("://");
    // The search starts after the scheme's own slashes, which would otherwise be taken for the
    // path.
    const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (path == std::string::npos) return "/";
    // With no ? or # the count is npos minus path, which still reaches past the end, so substr
    // takes the rest.
    return url.substr(path, url.find_first_of("?#", path) - path);
}

NetWorkManager& NetWorkManager::sharedInstance() {
    static NetWorkManager manager;
    return manager;
}

void NetWorkManager::PostCouponURL(const std::string& path, const nlohmann::json& parameters, Success success,
                                   Failure failure) {
    POST(SerVerURL() + path, parameters, std::move(success), std::move(failure));
}

void NetWorkManager::POST(const std::string& url, const nlohmann::json& parameters, Success success,
                          Failure failure) {
    if (!sdkServerAllowed(url, failure)) return;
    SDKHttp::Request request;
    request.url = url;
    request.method = "POST";
    request.timeoutSeconds = 10;
    request.headers = {"Content-Type: text/html"};
    if (std::optional<std::string> body = DecodeGzipBase64::codingJSON(parameters)) {
        request.hasBody = true;
        request.body = std::move(*body);
    }
    SDKLOG("POST %s (%zu bytes)", sdkLoggedPath(url).c_str(), request.body.size());
    SDKHttp::shared().send(std::move(request), [success = std::move(success), failure = std::move(failure)](
                                                   const SDKHttp::Response& response) {
        const bool statusOK = response.status >= 200 && response.status <= 299;
        // A body outweighs the status: a 500 with a body goes to success, so does an empty 204,
        // but an empty 500 goes to failure.
        if (response.reached && (!response.body.empty() || statusOK)) {
            if (success) success(DecodeGzipBase64::decodingJSON(response.body));
            return;
        }
        const std::string error =
            response.reached ? "HTTP status " + std::to_string(response.status) + " without a body" : response.error;
        if (failure) failure(error);
    });
}
