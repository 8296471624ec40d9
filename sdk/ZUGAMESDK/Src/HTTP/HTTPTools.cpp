// The publisher's signed form; see HTTPTools.h.
#include "sdk/ZUGAMESDK/Src/HTTP/HTTPTools.h"

#include "sdk/ZUGAMESDK/Src/HTTP/MQRequest.h"
#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Builds the signed form, sends it and sorts the reply into success or failure. Both the body and
// the text to sign come from the same pair builder, escaped for the first and unescaped for the
// second, so the sign covers the base64 as the server sees it after decoding the form. The map
// gives both passes the same key order, and both skip empty values. The H5 path shares the body
// but hands back a URL instead of posting.
std::string HTTPTools::pairs(const Params& param, bool escaped) {
    std::string out;
    for (const auto& [key, value] : param) {
        if (value.empty()) continue;
        std::string text = key == "appType" ? value : CharacterTools::encodeBase64(value);
        // Base64 keeps "=" and "/" safe in a form value; "+" and anything outside it are escaped.
        if (escaped) text = URLEncode::percentEscaped(text, "-._~=/");
        out += key + "=" + text + "&";
    }
    return out;
}

std::string HTTPTools::sortByKey(const Params& param) { return pairs(param, false); }

std::string HTTPTools::get32MD5Sign(const std::string& pairText) {
    // The pairs end in "&", which is not signed: "appType=1&" is hashed as "appType=1" followed by
    // the key. The empty text is kept apart because size() - 1 would wrap round.
    const std::string signed_ = pairText.empty() ? pairText : pairText.substr(0, pairText.size() - 1);
    return URLEncode::md5String(signed_ + SDKSettings::shared().publisherSignKey());
}

std::string HTTPTools::buildPostParams(const Params& param) {
    return pairs(param, true) + "sign=" + get32MD5Sign(sortByKey(param));
}

void HTTPTools::getdata(const std::string& url, const Params& param, Success success, Failure failure) {
    post(url, buildPostParams(param), std::move(success), std::move(failure));
}

void HTTPTools::post(const std::string& url, const std::string& body, Success success, Failure failure) {
    MQRequest::request(
        url, body,
        [success, failure](const std::string& data) {
            nlohmann::json reply = JSONValue::parse(data);
            // A discarded value becomes null, so the failure callback gets a plain JSON null for a
            // reply that did not parse.
            if (reply.is_discarded()) reply = nullptr;
            const nlohmann::json code = JSONValue::at(reply, "code");
            SDKLOG("code = %s:%s", JSONValue::describe(code).c_str(),
                   JSONValue::describe(JSONValue::at(reply, "msg")).c_str());
            // Only the text "1" counts; a numeric 1 goes to failure.
            if (code.is_string() && code.get<std::string>() == "1") {
                if (success) success(reply);
            } else if (failure) {
                failure(reply);
            }
        },
        [failure](const std::string& description) {
            if (failure) failure(nlohmann::json(description));
        });
}

void HTTPTools::getH5data(const std::string& url, const Params& param, Success success, Failure failure) {
    postH5(url, buildPostParams(param), std::move(success), std::move(failure));
}

void HTTPTools::postH5(const std::string& url, const std::string& body, Success success, Failure) {
    if (success) success(nlohmann::json(url + "?" + body));
}
