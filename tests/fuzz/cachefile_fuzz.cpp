// The cache file: the input after a few bytes of parameters is written as the cache file
// of a file id (its 48-byte header and its data), then loaded the ways the server file
// cache loads it: with or without an expected checksum, in version mode, unchecked, and
// under each session rule. The header reads back to the bytes it came from.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/JCBuffer.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/fileSystem/JCSharedBuffer.h"
#include "common/util/JCEncrypt.h"
#include "fuzz/FuzzSupport.h"

using omsa::fileShell;
using omsa::JCServerFileCache;
using omsa_fuzz::check;

namespace {

// A cache under a fresh temporary directory, removed with the process. Marked data is
// deciphered with the key of one host.
struct Cache {
    Cache() {
        char name[] = "/tmp/omsa-fuzz-cachefile-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        root = name;
        cache.setCachePath(root.c_str());
        omsa::JCEncrypt::getpassCode("fuzz.example");
    }
    ~Cache() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    JCServerFileCache cache;
};

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return std::fclose(fp) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    static Cache s;
    omsa_fuzz::FuzzInput in(data, size);
    const uint32_t id = 0x5a000000u | in.byte();
    const uint32_t chksum = in.u32();
    const uint8_t mode = in.byte();
    const std::string file = in.rest();

    if (file.size() >= static_cast<size_t>(fileShell::kSize)) {
        fileShell header;
        header.fromBytes(reinterpret_cast<const unsigned char*>(file.data()));
        unsigned char back[fileShell::kSize];
        header.toBytes(back);
        check(std::memcmp(back, file.data(), sizeof back) == 0, "a header writes back the bytes it was read from");
    }

    std::string dir;
    const std::string path = s.cache.getCachedFileSys().fileToPath(id, dir, true);
    if (!writeFile(path, file)) return 0;

    JCServerFileCache::s_bSessionCacheType = mode % 3;
    omsa::JCSharedBuffer shared;
    s.cache.load(id, chksum, shared, (mode & 4) != 0, (mode & 8) != 0);
    check(shared.m_nLen >= 0, "a load never gives a negative length");
    omsa::JCBuffer copy;
    s.cache.load(id, copy, (mode & 8) != 0);
    uint32_t stored = 0;
    omsa::JCSharedBuffer raw;
    if (s.cache.getCachedFileSys().load(id, stored, raw)) {
        check(raw.m_nLen == static_cast<int>(file.size()) - fileShell::kSize || (raw.m_nLen == 0 && file.size() <= 48),
              "a complete file gives the bytes after its header");
    }
    JCServerFileCache::s_bSessionCacheType = 1;
    return 0;
}
