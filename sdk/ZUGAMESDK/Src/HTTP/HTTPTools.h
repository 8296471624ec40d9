#pragma once
// The publisher's signed form. The pairs are the parameters sorted by key, each
// "key=value&" with the value in base64 (but "appType"), empty values left out; the
// sign is the MD5 of the pairs without their last "&" followed by the signing key of
// the settings ("publisherSignKey"). The body is the pairs with their values
// percent-escaped ("+" of base64 would read as a space), then "sign=" and the sign.
// A reply whose "code" is the text "1" is accepted; anything else (a refusal, a reply
// that is no JSON, a transport error) reaches the failure callback. Main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

class HTTPTools {
public:
    using Params = std::map<std::string, std::string>;
    using Success = std::function<void(const nlohmann::json& reply)>;
    // The refusing reply (null when it was no JSON), or the transport error's
    // description as a JSON text.
    using Failure = std::function<void(const nlohmann::json& failure)>;

    // Sends the signed form of param to url.
    static void getdata(const std::string& url, const Params& param, Success success, Failure failure);
    // The body: escaped pairs, "sign=" and the sign.
    static std::string buildPostParams(const Params& param);
    // The pairs as they are signed.
    static std::string sortByKey(const Params& param);
    // The sign of the pairs: 32 lower-case hexadecimal digits.
    static std::string get32MD5Sign(const std::string& pairs);
    // Posts the body through MQRequest and judges the reply.
    static void post(const std::string& url, const std::string& body, Success success, Failure failure);
    // Hands "URL?BODY" of the signed form to success; nothing is sent.
    static void getH5data(const std::string& url, const Params& param, Success success, Failure failure);
    static void postH5(const std::string& url, const std::string& body, Success success, Failure failure);

private:
    // The pairs of the sorted, non-empty parameters, values through escape.
    static std::string pairs(const Params& param, bool escaped);
};
