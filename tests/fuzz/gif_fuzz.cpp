// The GIF decoder: any bytes either fail with nothing allocated or give the logical
// screen's RGBA bitmap; the frame count it reports is the loader's.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzz.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/GifLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 24)) return 0;
    // The logical screen's size, little-endian after "GIF89a".
    if (size >= 10 && omsa_fuzz::tooManyPixels(data[6] | data[7] << 8, data[8] | data[9] << 8)) return 0;
    omsa::BitmapData out;
    const int frames = omsa::LoadGif(&out, data, static_cast<int>(size));
    omsa_fuzz::check(frames >= 0, "the frame count is not negative");
    if (frames > 0) {
        omsa::GifLoader loader(data, static_cast<int>(size));
        omsa_fuzz::check(loader.isOpened() && static_cast<int>(loader.m_nFrameCount) == frames,
                         "a second decode agrees on the frames");
        omsa_fuzz::check(out.m_nWidth == loader.m_nScreenWidth && out.m_nHeight == loader.m_nScreenHeight,
                         "the bitmap is the logical screen");
    }
    omsa_fuzz::checkDecoded(frames > 0, out);
    return 0;
}
