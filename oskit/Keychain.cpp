// The keychain as a private JSON file beside the application's library; see Keychain.h.
#include "oskit/Keychain.h"

#include <sys/stat.h>

#include <cerrno>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"

namespace oskit {

Keychain& Keychain::shared() {
    static Keychain keychain;
    return keychain;
}

std::string Keychain::path() { return homeDirectory() + "/Keychain/keychain.json"; }

// The caller holds m_kLock, which guards m_kFile.
const nlohmann::json& Keychain::readLocked() const { return m_kFile.object(path()); }

bool Keychain::writeLocked(nlohmann::json all) {
    const std::string dir = homeDirectory() + "/Keychain";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // mkdir leaves the mode of an existing folder as it was, so the mode is set again on every
    // write.
    chmod(dir.c_str(), 0700);
    return m_kFile.store(path(), std::move(all), 0600);
}

bool Keychain::load(const std::string& service, nlohmann::json& value) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    const nlohmann::json& all = readLocked();
    auto it = all.find(service);
    if (it == all.end()) return false;
    // Copied out while the lock is held; value is left untouched when there is no such item.
    value = *it;
    return true;
}

bool Keychain::save(const std::string& service, const nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // The lock spans reading, changing and writing, so two threads saving different items do not
    // lose each other's change.
    nlohmann::json all = readLocked();
    all[service] = value;
    return writeLocked(std::move(all));
}

bool Keychain::remove(const std::string& service) {
    std::lock_guard<std::mutex> lock(m_kLock);
    nlohmann::json all = readLocked();
    // Removing an absent item succeeds without writing the file; false means that the write
    // failed.
    if (all.erase(service) == 0) return true;
    return writeLocked(std::move(all));
}

}  // namespace oskit
