// The keychain and the user defaults reading their files: the input is the file. A file
// that is no JSON object is moved aside whole and the store starts empty; one that is
// an object is read as it is. A save then leaves an object that holds the saved value.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "oskit/JsonText.h"
#include "oskit/Keychain.h"
#include "oskit/UserDefaults.h"

using omsa_fuzz::check;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 18)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A home of its own for every input, so that the stores read it afresh.
    static unsigned long run = 0;
    std::error_code error;
    std::filesystem::remove_all(omsa_fuzz::scratchDirectory() + "/home" + std::to_string(run), error);
    const std::string home = omsa_fuzz::scratchDirectory() + "/home" + std::to_string(++run);
    std::filesystem::create_directories(home + "/Keychain", error);
    std::filesystem::create_directories(home + "/Library/Preferences", error);
    oskit::setHomeDirectory(home);
    const nlohmann::json parsed = oskit::parseJson(text);
    const bool object = !parsed.is_discarded() && parsed.is_object();

    std::ofstream(oskit::Keychain::path(), std::ios::binary) << text;
    std::ofstream(oskit::UserDefaults::path(), std::ios::binary) << text;
    nlohmann::json value;
    const bool had = oskit::Keychain::shared().load("TC_pwd", value);
    check(had == (object && parsed.contains("TC_pwd")), "a keychain item is there exactly when the file has it");
    check(oskit::UserDefaults::standard().objectForKey("token") ==
              (object && parsed.contains("token") ? parsed["token"] : nlohmann::json()),
          "a default is what the file holds");
    check(std::filesystem::exists(oskit::Keychain::path() + ".corrupt") == !object, "a damaged file is moved aside");
    if (!object) check(readAll(oskit::Keychain::path() + ".corrupt") == text, "the moved file is kept whole");

    check(oskit::Keychain::shared().save("deviceId", "D1"), "a save succeeds");
    check(oskit::UserDefaults::standard().setObject("userName", "u"), "a set succeeds");
    for (const std::string& path : {oskit::Keychain::path(), oskit::UserDefaults::path()}) {
        const nlohmann::json after = oskit::parseJson(readAll(path));
        check(after.is_object(), "a store's file is an object after a save");
    }
    oskit::setHomeDirectory("");
    return 0;
}
