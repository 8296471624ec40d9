// The PNG reader: any bytes either fail with nothing allocated or give 8-bit RGBA of a
// size inside the limit, with a zero-terminated profile record.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzz.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 24)) return 0;
    // The header chunk's width and height, big-endian after the signature and chunk head.
    if (size >= 24) {
        auto be32 = [&](size_t at) {
            return uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 | uint64_t{data[at + 2]} << 8 | data[at + 3];
        };
        if (omsa_fuzz::tooManyPixels(be32(16), be32(20))) return 0;
    }
    omsa::BitmapData out;
    out.m_pImageData = omsa::ReadPNGFromMem(&out, data, static_cast<int>(size));
    omsa_fuzz::checkDecoded(out.m_pImageData != nullptr, out);
    return 0;
}
