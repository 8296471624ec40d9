// The plain transport; see QDLVkrNetTool.h.
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Query escaping: letters, digits, "-._~" and "/?" stay, everything else is escaped.
std::string escape(const std::string& s) { return URLEncode::percentEscaped(s, "-._~/?"); }

// Flattens nested values by recursion, building the key on the way down: in a: {b: [1, 2]} both
// numbers get the key a[b][], whose brackets are then escaped. Only a leaf writes a pair, so an
// empty object or array adds nothing.
void addPairs(const std::string& key, const nlohmann::json& value, std::string& out) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) addPairs(key + "[" + it.key() + "]", it.value(), out);
        return;
    }
    if (value.is_array()) {
        for (const auto& element : value) addPairs(key + "[]", element, out);
        return;
    }
    // The separator goes in front of a pair once out holds something, so the text neither starts
    // nor ends with one, however deep the nesting.
    if (!out.empty()) out.push_back('&');
    out += escape(key) + "=" + escape(JSONValue::describe(value));
}

bool acceptedType(const std::string& contentType) {
    // Parameters are cut off first, so "text/html; charset=utf-8" compares as text/html. Without a
    // semicolon, find returns npos and the whole text is kept. The comparison is exact, upper and
    // lower case included.
    const std::string type = contentType.substr(0, contentType.find(';'));
    return type == "application/json" || type == "text/json" || type == "text/javascript" || type == "text/html";
}

}  // namespace

QDLVkrNetTool& QDLVkrNetTool::sharedTool() {
    static QDLVkrNetTool tool;
    return tool;
}

std::string QDLVkrNetTool::queryString(const nlohmann::json& parameters) {
    std::string out;
    // Anything but an object, null included, gives an empty query.
    if (!parameters.is_object()) return out;
    // nlohmann::json keeps object keys sorted, so the pairs come out in key order, not in the
    // order they were added.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) addPairs(it.key(), it.value(), out);
    return out;
}

void QDLVkrNetTool::PostWithURLString(const std::string& path, const nlohmann::json& parameters, Success success,
                                      Failure failure) {
    requestWithURLString(SerVerURL() + path, parameters, 0, std::move(success), std::move(failure));
}

void QDLVkrNetTool::requestWithURLString(const std::string& url, const nlohmann::json& parameters, int method,
                                         Success success, Failure failure) {
    // 0 is POST and 1 is GET; any other value ends here and neither callback runs.
    if (method != 0 && method != 1) return;
    if (!sdkServerAllowed(url, failure)) return;
    const bool get = method == 1;
    SDKHttp::Request request;
    const std::string query = queryString(parameters);
    if (get) {
        request.method = "GET";
        // An address that already has a query is extended with "&": page?a=1 with b=2 gives
        // page?a=1&b=2. An empty query leaves the address as it is.
        request.url = query.empty() ? url : url + (url.find('?') == std::string::npos ? "?" : "&") + query;
    } else {
        request.url = url;
        request.method = "POST";
        request.hasBody = true;
        request.body = query;
        request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    }
    request.timeoutSeconds = 60;
    // For GET the byte count is 0, since the parameters travel in the address, and the logged path
    // leaves them out.
    SDKLOG("%s %s (%zu bytes)", request.method.c_str(), sdkLoggedPath(url).c_str(), request.body.size());
    SDKHttp::shared().send(std::move(request), [get, success = std::move(success), failure = std::move(failure)](
                                                   const SDKHttp::Response& response) {
        // An empty error means no failure so far; the later checks run only while it is empty, so
        // the first failure found is the one reported.
        std::string error = SDKHttp::failureOf(response);
        // Stays null when the body is empty or only whitespace; that counts as no error, and
        // success receives the null.
        nlohmann::json reply;
        if (error.empty() && !acceptedType(response.contentType)) {
            error = "Request failed: unacceptable content-type: " + response.contentType;
        } else if (error.empty() && response.body.find_first_not_of(" \t\r\n") != std::string::npos) {
            reply = JSONValue::parse(response.body);
            // A reply is a dictionary or an array, as the JSON reader takes them.
            if (reply.is_discarded() || !(reply.is_object() || reply.is_array())) {
                reply = nullptr;
                error = "The data couldn't be read because it isn't in the correct format.";
            }
        }
        if (error.empty()) {
            if (success) success(reply);
            return;
        }
        if (get) {
            SDKLOG("%s", error.c_str());
        } else {
            SDKLOG("error = %s", error.c_str());
        }
        if (failure) failure(error);
    });
}
