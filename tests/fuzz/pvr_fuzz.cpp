// The PVR version 3 loader: any bytes either fail with nothing allocated or give
// compressed data that lies inside the file, an image inside its texture and a
// zero-terminated profile record.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzz.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/PvrLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 24)) return 0;
    omsa::BitmapData out;
    const bool ok = omsa::LoadPVRV3NewFromMem(&out, data, static_cast<int>(size));
    omsa_fuzz::check(!ok || (out.m_bCompressed && static_cast<size_t>(out.m_nCompressedSize) + 52 <= size),
                     "the compressed data comes from inside the file");
    omsa_fuzz::checkDecoded(ok, out);
    return 0;
}
