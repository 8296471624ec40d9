#pragma once
// The coded transport: posts a dictionary as the wire codec's body (POST, 10 s,
// "Content-Type: text/html") and hands the decoded reply to success on the main thread.
// A reply body of any status is decoded (null when it does not decode); a transfer
// that brings no body reaches failure. A server that is neither https nor loopback
// http is refused: a log line, nothing sent, failure. The log gives the path and the
// body's length, never the body.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class NetWorkManager {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    static NetWorkManager& sharedInstance();

    // Posts to the platform server's base URL followed by path.
    void PostCouponURL(const std::string& path, const nlohmann::json& parameters, Success success, Failure failure);
    // The same with a complete URL.
    void POST(const std::string& url, const nlohmann::json& parameters, Success success, Failure failure);

private:
    NetWorkManager() = default;
};

// Fails the request at once (on the main thread, as a reply would) when url may not be
// used; true when it may.
bool sdkServerAllowed(const std::string& url, const std::function<void(const std::string&)>& failure);
// Whether a web view of the SDK may load the address (a server's or a page's): an http or
// https URL only; false, with a log line that names who, for anything else.
bool sdkWebPageAllowed(const std::string& url, const char* who);
// The path part of a URL (from the first "/" after the host, without the query) for the log.
std::string sdkLoggedPath(const std::string& url);
