#pragma once
// The SDK's callbacks as events: "sdk" {"source", "callback", "args"} in the event log,
// with the values of secret names (passwords, tokens, signs, receipts and payment
// payloads) replaced by {"length": n}. Main thread.
#include <nlohmann/json.hpp>

#include <string>

class SDKEvent {
public:
    // Writes an "sdk" event for a callback of source with its arguments (an object, or
    // an array of positional ones).
    static void record(const std::string& source, const std::string& callback, const nlohmann::json& args);
    // The arguments as the event shows them.
    static nlohmann::json redacted(const nlohmann::json& args);
};
