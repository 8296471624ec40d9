// The SDK's resource bundles; see ResourceBundles.h.
#include "sdk/ZUGAMESDK/Tool/ResourceBundles.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "oskit/Home.h"

namespace {

// Looks for a bundle folder in the application's main bundle first and then beside the library,
// testing the disk on every call. imageName() builds on path() and compares its result with the
// main bundle's folder to choose between a relative and a full name. Only the library's folder is
// remembered, worked out once on first use.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

const std::string& ResourceBundles::libraryDirectory() {
    static const std::string directory = [] {
        Dl_info info{};
        // dladdr names the binary that contains this very function, so the result follows wherever
        // the library was loaded from.
        if (dladdr(reinterpret_cast<const void*>(&ResourceBundles::libraryDirectory), &info) == 0 ||
            info.dli_fname == nullptr) {
            return std::string();
        }
        std::error_code ec;
        const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, ec);
        return ec ? std::string() : library.parent_path().string();
    }();
    return directory;
}

std::string ResourceBundles::imageName(const std::string& bundle, const std::string& name) {
    const std::string found = path(bundle);
    if (found.empty()) return {};
    const std::string own = bundle + ".bundle";
    if (found == oskit::Bundle::main().resourcePath() + "/" + own) return own + "/" + name;
    return found + "/" + name;
}

std::string ResourceBundles::path(const std::string& name) {
    const std::string own = oskit::Bundle::main().resourcePath() + "/" + name + ".bundle";
    if (isFolder(own)) return own;
    // With an unknown library folder the next line would look in the file system's root, for
    // "/NAME.bundle".
    if (!libraryDirectory().empty()) {
        const std::string installed = libraryDirectory() + "/" + name + ".bundle";
        if (isFolder(installed)) return installed;
    }
    return {};
}
