#pragma once
// A third way to the platform server, kept for callers outside the SDK's own flows: a
// coded POST whose reply is plain compressed JSON. The callbacks of the last request are
// kept in the shared object (a later request replaces them). Main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

class QDLNetTool {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    static QDLNetTool& sharedInstance();
    static void distroyInstance();

    void POST(const std::string& url, const nlohmann::json& parameters, Success success, Failure failure);

    Success successBlock;
    Failure failureBlock;

private:
    QDLNetTool() = default;
};
