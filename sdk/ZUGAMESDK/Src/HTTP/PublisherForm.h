#pragma once
// The publisher's plain form: the pairs, in the order given, percent-escaped as a form
// POST to the publisher's server (the settings' "publisherServer": https, or http to a
// loopback host) with no extra headers. The reply counts when its status is 200 to 299;
// the JSON handling also wants it served as "application/json", "text/json",
// "text/javascript", "text/html" or "text/plain" and parsed as JSON, the raw handling
// takes any type and parses what it can (a reply that is no JSON is null). Either way
// one callback runs on the main thread. Nothing is retried. Main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"

class PublisherForm {
public:
    enum class Handling { JSON, Raw };
    // The pairs in the order built; a pair whose value is absent is left out.
    using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    // Posts to the publisher's server followed by path.
    static void post(const std::string& path, const Pairs& pairs, Handling handling, Success success,
                     Failure failure);
    // The form body: "key=value" pairs joined by "&", both escaped.
    static std::string body(const Pairs& pairs);
    // The publisher's server followed by path.
    static std::string url(const std::string& path);
    // The reply of a transfer as the handling reads it; error says why it does not count
    // (empty when it does).
    static nlohmann::json read(const SDKHttp::Response& response, Handling handling, std::string& error);
};
