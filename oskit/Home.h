#pragma once
// Stands in for NSHomeDirectory() and NSBundle's main bundle. On Linux the program names
// both at start: the application home (--home) and the bundle directory (--bundle), plus
// the two version entries of the bundle's information dictionary. Any thread may read
// them; they are set once before other threads start. There is no localisation and no
// other bundle than the main one.
#include <nlohmann/json.hpp>

#include <string>

namespace oskit {

std::string homeDirectory();
void setHomeDirectory(const std::string& dir);

class Bundle {
public:
    static Bundle& main();
    std::string resourcePath() const;
    void setResourcePath(const std::string& dir);
    // The information dictionary's value for key ("CFBundleShortVersionString",
    // "CFBundleVersion"), empty when absent.
    std::string infoValue(const std::string& key) const;
    void setInfoValue(const std::string& key, const std::string& value);
    // The bundle's information dictionary as the application ships it: the JSON object
    // of Info.json in the resource path, read afresh; an empty object when the file is
    // missing or holds no object.
    nlohmann::json infoDictionary() const;

private:
    Bundle() = default;
};

}  // namespace oskit
