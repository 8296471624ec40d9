// The file table: the text of a filetable.txt (up to its first zero byte), then look-ups
// of ids taken from the rest of the input. A table of an odd number of tokens adds
// nothing.
#include <cstdint>
#include <string>

#include "common/fileSystem/JCFileTable.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput in(data, size);
    const std::string text = in.part();
    omsa::JCFileTable table;
    const int pairs = table.initByString(text.c_str());
    omsa_fuzz::check(pairs >= 0, "the pair count is not negative");
    for (int i = 0; i < 8; ++i) {
        uint32_t chksum = 1;
        const bool found = table.find(in.u32(), chksum);
        omsa_fuzz::check(found || chksum == 0, "a missing id gives checksum 0");
        if (pairs == 0) omsa_fuzz::check(!found, "an empty table finds nothing");
    }
    return 0;
}
