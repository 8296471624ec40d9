#pragma once
// The plain transport: the parameters as a form (POST) or a query (GET), a JSON reply
// (a dictionary or an array, served as application/json, text/json, text/javascript or
// text/html, status 200 to 299) to success on the main thread; anything else reaches
// failure after the log line "error = …" ("…" alone for a GET). Servers as the coded
// transport allows them.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class QDLVkrNetTool {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    static QDLVkrNetTool& sharedTool();

    // Form POST to the platform server's base URL followed by path.
    void PostWithURLString(const std::string& path, const nlohmann::json& parameters, Success success,
                           Failure failure);
    // method 0: form POST; 1: GET with the parameters in the query; any other: nothing is
    // sent and neither callback is called.
    void requestWithURLString(const std::string& url, const nlohmann::json& parameters, int method, Success success,
                              Failure failure);

    // The parameters as "a=1&b=x%20y": keys in order, values percent-escaped.
    static std::string queryString(const nlohmann::json& parameters);

private:
    QDLVkrNetTool() = default;
};
