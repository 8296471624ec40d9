// The home directory and the main bundle (stand in for NSHomeDirectory and NSBundle);
// see Home.h.
#include "oskit/Home.h"

#include "oskit/JsonFile.h"
#include "oskit/JsonText.h"

#include <map>
#include <mutex>

namespace oskit {

namespace {
std::mutex g_lock;
std::string g_home;                          // guarded by g_lock
std::string g_resourcePath;                  // guarded by g_lock
std::map<std::string, std::string> g_info;   // guarded by g_lock
}  // namespace

// Returns a copy taken under the lock, so a later setHomeDirectory cannot change the string a
// caller holds.
std::string homeDirectory() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_home;
}

void setHomeDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_home = dir;
}

// The static is built once, at the first call, even when threads race for it. The object has no
// data of its own: the bundle's values are the globals above.
Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

std::string Bundle::resourcePath() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_resourcePath;
}

void Bundle::setResourcePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_resourcePath = dir;
}

std::string Bundle::infoValue(const std::string& key) const {
    std::lock_guard<std::mutex> lock(g_lock);
    // find, unlike operator[], adds no empty entry for an absent key. Only setInfoValue fills this
    // map; Info.json is not consulted.
    auto it = g_info.find(key);
    return it == g_info.end() ? std::string() : it->second;
}

void Bundle::setInfoValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_info[key] = value;
}

// resourcePath() takes and releases g_lock itself, so the file is read without the lock held. A
// missing file gives an empty object silently; an unreadable or damaged one gives it too, with a
// line on standard error.
nlohmann::json Bundle::infoDictionary() const {
    const std::string path = resourcePath() + "/Info.json";
    JsonFile::Read info = JsonFile::readObject(path);
    if (info.status == JsonFile::Read::Unreadable || info.status == JsonFile::Read::Damaged) {
        writeStderrLine("Info.json: " + path + " cannot be used (" + info.error + "): its values are not read");
    }
    return std::move(info.object);
}

}  // namespace oskit
