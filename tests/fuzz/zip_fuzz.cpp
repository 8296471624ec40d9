// Zip archives: the input as an archive file opened by "ZipFile"'s native half. Every
// entry is listed and read; one that reads at all reads whole, at its recorded size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brenn/JSWrapper/OmsaWrap/JSZip.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

namespace {

// One file for the process, rewritten for every input.
const std::string& archivePath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/omsa-zip-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        return std::string(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const std::string& path = archivePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "the archive file can be written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    omsa::JSZip zip;
    if (!zip.setSrc(path.c_str())) {
        check(!zip.isOpen(), "a refused archive stays closed");
        return 0;
    }
    const int64_t count = zip.entryCount();
    for (int64_t i = -1; i <= count && i < 64; ++i) {
        omsa::JSZip::EntryInfo info;
        const bool listed = zip.entryInfo(i, info);
        check(!listed || (i >= 0 && i < count), "only entries of the archive are listed");
        std::vector<char> bytes;
        if (zip.readEntry(i, bytes)) {
            check(listed, "an entry that reads is listed");
            check(bytes.size() == info.size && info.size <= omsa::JSZip::kMaxEntrySize, "an entry reads whole");
        } else {
            check(bytes.empty(), "an entry that fails reads nothing");
        }
    }
    zip.close();
    check(!zip.isOpen() && zip.entryCount() == 0, "a closed archive has no entries");
    return 0;
}
