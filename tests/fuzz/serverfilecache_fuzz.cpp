// The server file cache's tables: a file table, a URL translation table with its
// separator, a URL and a resource id name, all from the input, under an application of
// a fixed URL. A URL's file id is the same every time it is asked for.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/fileSystem/JCServerFileCache.h"
#include "fuzz/FuzzSupport.h"

using omsa::JCServerFileCache;
using omsa_fuzz::check;

namespace {

std::string makeRoot() {
    char name[] = "/tmp/omsa-fuzz-serverfilecache-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    return name;
}

struct App {
    App() : root(makeRoot()), cache(root + "/assets") {
        cache.setCachePath((root + "/cache").c_str());
        cache.switchToApp("http://fuzz.example:8080/game/");
    }
    ~App() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    JCServerFileCache cache;
};

// The translation hook: the text in userData when there is one.
const char* translate(void* userData, const char*) {
    const auto* text = static_cast<const std::string*>(userData);
    return text->empty() ? nullptr : text->c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    static App s;
    omsa_fuzz::FuzzInput in(data, size);
    const char separator = static_cast<char>(in.byte());
    const bool hooked = (in.byte() & 1) != 0;
    const std::string table = in.part();
    const std::string trans = in.part();
    const std::string url = in.part();
    const std::string name = in.part();
    const std::string translated = in.part();

    s.cache.setFileTables(table.c_str());
    s.cache.setUrlTransTable(trans.c_str(), separator);
    if (hooked) s.cache.setTransUrlFunc(&translate, const_cast<std::string*>(&translated));
    const uint32_t id = s.cache.getFileID(url.c_str());
    check(s.cache.getFileID(url.c_str()) == id, "a URL's file id does not change");
    uint32_t chksum = 0;
    s.cache.getFileInfo(id, chksum);
    s.cache.hashURLR(url.c_str());
    s.cache.getResourceID(name.c_str());
    s.cache.setTransUrlFunc(nullptr, nullptr);
    return 0;
}
