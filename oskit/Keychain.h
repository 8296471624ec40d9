#pragma once
// Stands in for the keychain's generic-password items: one JSON object in
// <home>/Keychain/keychain.json, the file mode 0600 in a folder of mode 0700. The file
// lies outside <home>/Library, so it is kept when the application is removed and
// installed again, as the device's keychain keeps its items. Items are named by their
// service and hold a JSON value (the stand-in of an archived property list). Any
// thread. There is no access control beyond the file modes. The file is read once and
// kept (see JsonFile).
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

#include "oskit/JsonFile.h"

namespace oskit {

class Keychain {
public:
    static Keychain& shared();

    // The item's value; false when there is none or the file cannot be read.
    bool load(const std::string& service, nlohmann::json& value) const;
    // Replaces the item; false when the file cannot be written.
    bool save(const std::string& service, const nlohmann::json& value);
    bool remove(const std::string& service);

    // <home>/Keychain/keychain.json.
    static std::string path();

private:
    Keychain() = default;
    const nlohmann::json& readLocked() const;
    bool writeLocked(nlohmann::json all);
    mutable std::mutex m_kLock;
    mutable JsonFile m_kFile{"keychain"};  // guarded by m_kLock
};

}  // namespace oskit
