#pragma once
// Null-safe setters of a request dictionary (a JSON object); an absent value is null.
// The keyed assignment that removes an absent key is put(); the four setters store the
// empty text, null, the number 0, or nothing in its place.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class HTTPDictionary {
public:
    // Stores the text, or removes the key when it is absent.
    static void put(nlohmann::json& dictionary, const char* key, const std::optional<std::string>& value);

    static void setObjectForField(nlohmann::json& dictionary, const std::string& key, const nlohmann::json& value);
    static void setObjectForFKField(nlohmann::json& dictionary, const std::string& key, const nlohmann::json& value);
    static void setObjectForTMField(nlohmann::json& dictionary, const std::string& key, const nlohmann::json& value);
    static void setObjectForOPField(nlohmann::json& dictionary, const std::string& key, const nlohmann::json& value);
};
