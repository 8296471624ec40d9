#pragma once
// The JSON object files that stand in for the system's stores (user defaults, keychain):
// read whole, written whole through a new file that replaces the old one, so a reader
// never sees half a file. Callers lock around a read-change-write.
#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>

namespace oskit {

class JsonFile {
public:
    // The object in the file; an empty object when it is missing or holds no object.
    static nlohmann::json readObject(const std::string& path);
    // Writes the value with that file mode (the folder must exist); false on failure.
    static bool write(const std::string& path, const nlohmann::json& value, mode_t mode);
};

}  // namespace oskit
