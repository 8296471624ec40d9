#pragma once
// The text of a bundle's file, read through the engine's bundle file source, for tests
// and benchmarks that use the sample bundle's shaders and scripts.
#include <string>

#include "common/fileSystem/JCIosFileSource.h"

namespace omsa_test {

// Empty when the file cannot be read.
inline std::string bundleText(const std::string& root, const char* name) {
    omsa::JCIosFileSource source(root);
    char* data = nullptr;
    int length = 0;
    if (!source.loadFileContent(name, data, length)) return {};
    std::string text(data, static_cast<size_t>(length));
    delete[] data;
    return text;
}

#ifdef OMSA_SOURCE_DIR
// A file of the sample bundle, such as "shaders/todevVS.glsl".
inline std::string bundleText(const char* name) { return bundleText(OMSA_SOURCE_DIR "/examples/hello", name); }
#endif

}  // namespace omsa_test
