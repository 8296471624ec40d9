// The JPEG reader with its profile-segment processor: any bytes either fail with nothing
// allocated or give RGBA of a size inside the limit, with a zero-terminated profile.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzz.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 24)) return 0;
    // Any frame header (SOF0 to SOF15 but DHT, JPG and DAC) that asks for a large image.
    for (size_t i = 0; i + 8 < size; ++i) {
        const uint8_t m = data[i + 1];
        if (data[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
        if (omsa_fuzz::tooManyPixels(data[i + 7] << 8 | data[i + 8], data[i + 5] << 8 | data[i + 6])) return 0;
    }
    omsa::BitmapData out;
    const bool ok = omsa::LoadJpegFromMem(&out, data, static_cast<int>(size));
    omsa_fuzz::check(!ok || out.m_bPremultiplyAlpha, "opaque pixels count as premultiplied");
    omsa_fuzz::checkDecoded(ok, out);
    return 0;
}
