// The publisher's plain form; see PublisherForm.h.
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"

#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Tells whether a content type is one the JSON handling takes. Parameters are cut off first, so
// "text/html; charset=utf-8" counts as "text/html"; the comparison is case-sensitive, and an empty
// type is refused.
bool jsonType(const std::string& contentType) {
    // Without a ";" find gives npos, and substr then takes the whole text.
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type == "application/json" || type == "text/json" || type == "text/javascript" || type == "text/html" ||
           type == "text/plain";
}

}  // namespace

std::string PublisherForm::url(const std::string& path) { return SDKSettings::shared().publisherServer() + path; }

std::string PublisherForm::body(const Pairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        // Only an absent value drops its pair; an empty one stays as "key=". So a = "1", b absent
        // and c = "" give "a=1&c=".
        if (!value) continue;
        // The separator depends on what is already written, not on the index, so a skipped first
        // pair leaves no leading "&".
        if (!out.empty()) out.push_back('&');
        out += URLEncode::percentEscaped(key, "-._~") + "=" + URLEncode::percentEscaped(*value, "-._~");
    }
    return out;
}

void PublisherForm::post(const std::string& path, const Pairs& pairs, Handling handling, Success success,
                         Failure failure) {
    const std::string target = url(path);
    std::string why;
    if (!SDKSettings::isAllowedServer(target, why)) {
        SDKLOG("%s", why.c_str());
        if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
            // Posted to the main loop so that the failure arrives after post() has returned, as it
            // does for a transfer. Moving the callback is fine here because this branch returns.
            main->post([failure = std::move(failure), why] {
                if (failure) failure(why);
            });
        }
        return;
    }
    SDKHttp::Request request;
    request.url = target;
    request.method = "POST";
    request.hasBody = true;
    request.body = body(pairs);
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.timeoutSeconds = 60;
    SDKLOG("POST %s (%zu bytes)", path.c_str(), request.body.size());
    SDKHttp::shared().send(std::move(request), [handling, success = std::move(success), failure = std::move(failure)](
                                                   const SDKHttp::Response& response) {
        std::string error;
        // The error text, not the reply, decides which callback runs, since null is also a valid
        // reply under the raw handling.
        const nlohmann::json reply = read(response, handling, error);
        if (!error.empty()) {
            if (failure) failure(error);
            return;
        }
        if (success) success(reply);
    });
}

nlohmann::json PublisherForm::read(const SDKHttp::Response& response, Handling handling, std::string& error) {
    // Sets error on each call, so text left from an earlier use cannot survive; a failed transfer
    // ends here with its body unread.
    error = SDKHttp::failureOf(response);
    if (!error.empty()) return nullptr;
    if (handling == Handling::JSON && !jsonType(response.contentType)) {
        error = "Request failed: unacceptable content-type: " + response.contentType;
        return nullptr;
    }
    nlohmann::json reply = JSONValue::parse(response.body);
    if (!reply.is_discarded()) return reply;
    // Under the raw handling error stays empty, and the null returned below counts as a success.
    if (handling == Handling::JSON) error = "The data couldn't be read because it isn't in the correct format.";
    return nullptr;
}
