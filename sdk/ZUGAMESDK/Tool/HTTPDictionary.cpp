// Null-safe request setters; see HTTPDictionary.h.
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"

// Writes values into a JSON object, where the method called decides what an absent value leaves
// behind.
void HTTPDictionary::put(nlohmann::json& dictionary, const char* key, const std::optional<std::string>& value) {
    if (value) {
        dictionary[key] = *value;
    } else if (dictionary.is_object()) {
        // Erasing by key throws on a JSON value that is not an object, such as a dictionary still
        // null; assigning a key turns a null one into an object.
        dictionary.erase(key);
    }
}

void HTTPDictionary::setObjectForField(nlohmann::json& dictionary, const std::string& key, const nlohmann::json& value) {
    dictionary[key] = value.is_null() ? nlohmann::json("") : value;
}

void HTTPDictionary::setObjectForFKField(nlohmann::json& dictionary, const std::string& key,
                                         const nlohmann::json& value) {
    dictionary[key] = value;  // null stays null
}

void HTTPDictionary::setObjectForTMField(nlohmann::json& dictionary, const std::string& key,
                                         const nlohmann::json& value) {
    dictionary[key] = value.is_null() ? nlohmann::json(0) : value;
}

void HTTPDictionary::setObjectForOPField(nlohmann::json& dictionary, const std::string& key,
                                         const nlohmann::json& value) {
    // A null leaves an earlier value of the key in place, where put would remove it.
    if (!value.is_null()) dictionary[key] = value;
}
