// The JPEG reader with its profile-segment processor: any bytes either fail with nothing
// allocated or give RGBA of a size inside the limit, with a zero-terminated profile.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzz.h"
#include "render/BitmapData.h"
#include "render/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 24)) return 0;
    omsa::BitmapData out;
    const bool ok = omsa::LoadJpegFromMem(&out, data, static_cast<int>(size));
    omsa_fuzz::check(!ok || out.m_bPremultiplyAlpha, "opaque pixels count as premultiplied");
    omsa_fuzz::checkDecoded(ok, out);
    return 0;
}
