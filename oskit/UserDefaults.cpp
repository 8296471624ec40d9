// The standard user defaults as a JSON file under the home; see UserDefaults.h.
#include "oskit/UserDefaults.h"

#include <cstdlib>
#include <filesystem>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"

namespace oskit {

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

std::string UserDefaults::path() { return homeDirectory() + "/Library/Preferences/defaults.json"; }

// The caller must hold m_kLock, and keep holding it while it uses the returned reference.
const nlohmann::json& UserDefaults::readLocked() const { return m_kFile.object(path()); }

nlohmann::json UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    const nlohmann::json& all = readLocked();
    auto it = all.find(key);
    // The value is copied out while the lock is still held.
    return it == all.end() ? nlohmann::json() : *it;
}

bool UserDefaults::setObject(const std::string& key, const nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // The change is made on a copy, which then goes to store as the whole new object.
    nlohmann::json all = readLocked();
    if (value.is_null()) {
        all.erase(key);
    } else {
        all[key] = value;
    }
    std::error_code ec;
    // A failure to create the directory is not reported from here; the result comes from store
    // alone.
    std::filesystem::create_directories(std::filesystem::path(path()).parent_path(), ec);
    return m_kFile.store(path(), std::move(all), 0644);
}

// Turns any JSON value into an integer: true is 1, a fraction is cut towards zero (-3.9 gives -3),
// and null, arrays and objects give 0.
static int64_t numberOf(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
    if (v.is_number_float()) {
        // Outside the integer range (or not a number) reads as 0, as no cast may.
        const double d = v.get<double>();
        return d > -9.2e18 && d < 9.2e18 ? static_cast<int64_t>(d) : 0;
    }
    // Reads the leading number and ignores what follows: "12abc" gives 12 and "abc" gives 0. A
    // number too large for the type is clamped to its limit.
    if (v.is_string()) return std::strtoll(v.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const { return numberOf(objectForKey(key)); }

bool UserDefaults::boolForKey(const std::string& key) const {
    const nlohmann::json v = objectForKey(key);
    if (v.is_string()) {
        // These texts are matched exactly. Any other text is judged by its number, so "1" is true
        // while "NO" and "0" are false.
        const std::string& s = v.get_ref<const std::string&>();
        // The system reads "YES"/"true" texts as YES too.
        if (s == "YES" || s == "yes" || s == "true") return true;
    }
    return numberOf(v) != 0;
}

}  // namespace oskit
