// The SDK's callbacks as events; see SDKEvent.h.
#include "sdk/ZUGAMESDK/Tool/SDKEvent.h"

#include <algorithm>
#include <cctype>

#include "oskit/EventLog.h"

namespace {

// Copies a callback's arguments recursively, swapping the values under secret names for their
// lengths, and writes the copy to the event log with the source and callback names.
bool secretName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const parts[] = {"password", "pwd", "token", "sign", "receipt", "payload", "orderinfo"};
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos) return true;
    }
    // Compared whole, since "tk" within a longer name says little; the parts above match anywhere
    // and in any case, so "loginToken" and "passWord" are both caught.
    return name == "tk";
}

}  // namespace

nlohmann::json SDKEvent::redacted(const nlohmann::json& args) {
    if (args.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const nlohmann::json& element : args) out.push_back(redacted(element));
        return out;
    }
    if (!args.is_object()) return args;
    nlohmann::json out = nlohmann::json::object();
    for (auto it = args.begin(); it != args.end(); ++it) {
        // A null stays visible as null, which shows that the callback came without the value.
        if (secretName(it.key()) && !it->is_null()) {
            // Bytes of the text itself, or of the JSON text for other types: "abc" gives 3 and
            // 12345 gives 5.
            const size_t length = it->is_string() ? it->get_ref<const std::string&>().size() : it->dump().size();
            out[it.key()] = {{"length", length}};
        } else {
            out[it.key()] = redacted(*it);
        }
    }
    return out;
}

void SDKEvent::record(const std::string& source, const std::string& callback, const nlohmann::json& args) {
    nlohmann::ordered_json fields;
    fields["source"] = source;
    fields["callback"] = callback;
    fields["args"] = redacted(args);
    oskit::EventLog::shared().record("sdk", fields);
}
