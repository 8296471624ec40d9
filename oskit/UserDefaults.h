#pragma once
// Stands in for NSUserDefaults' standard defaults: a JSON object in
// <home>/Library/Preferences/defaults.json. Every set writes the whole file at once (the
// system's synchronize), so a value survives a restart and goes with <home>/Library (an
// uninstall); the file is read once and kept, and read again when it changed on disk
// (see JsonFile). Values are JSON values as they were set.
// Any thread; one process writes the file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <string>

#include "oskit/JsonFile.h"

namespace oskit {

class UserDefaults {
public:
    static UserDefaults& standard();

    // The value for key, null when absent (or when the file cannot be read).
    nlohmann::json objectForKey(const std::string& key) const;
    // Stores the value (null removes the key) and writes the file; false when the file
    // cannot be written (the value is then not kept).
    bool setObject(const std::string& key, const nlohmann::json& value);
    bool removeObjectForKey(const std::string& key) { return setObject(key, nullptr); }

    // The system's typed getters: a number or a numeric text gives its value, anything
    // else 0 / NO.
    int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;

    // <home>/Library/Preferences/defaults.json.
    static std::string path();

private:
    UserDefaults() = default;
    const nlohmann::json& readLocked() const;
    mutable std::mutex m_kLock;
    mutable JsonFile m_kFile{"defaults"};  // guarded by m_kLock
};

}  // namespace oskit
