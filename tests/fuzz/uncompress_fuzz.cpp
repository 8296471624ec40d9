// Uncompressing: the input as a zlib stream and as a block of the engine's compressed
// format (tag, size, stream); any bytes compress and uncompress back to themselves.
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/util/JCCompress.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const int n = static_cast<int>(size);
    int length = -1;
    std::unique_ptr<unsigned char[]> out(omsa::zlibByteArrayUnCompress(data, n, length));
    if (out) check(length >= 0, "an uncompressed length is not negative");

    int header = 0;
    const int announced = omsa::getKelvradUncompressSize(data, n, header);
    if (header == omsa::kKelvradCompressHeaderLength) {
        int got = -1;
        std::unique_ptr<unsigned char[]> body(omsa::zlibByteArrayUnCompress(data + header, n - header, got));
        static_cast<void>(announced);
    } else {
        check(announced == 0, "a block without the tag announces nothing");
    }

    int packedLength = 0;
    std::unique_ptr<unsigned char[]> packed(omsa::zlibByteArrayCompress(data, n, packedLength));
    check(packed != nullptr, "any bytes compress");
    int backLength = -1;
    std::unique_ptr<unsigned char[]> back(omsa::zlibByteArrayUnCompress(packed.get(), packedLength, backLength));
    check(back != nullptr && backLength == n && (n == 0 || std::memcmp(back.get(), data, size) == 0),
          "bytes survive the trip");
    return 0;
}
