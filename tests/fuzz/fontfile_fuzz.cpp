// Font files a script hands over as bytes: the whole input registered as a face, then a
// few characters measured and drawn with it, outlined and not, at a small and a large
// size. A face that cannot be opened is refused; one that opens must measure and draw
// without reading outside its bytes.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "render/codecs/BitmapData.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFreeTypeFontRender.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 20)) return 0;
    static omsa::JCFreeTypeFontRender* fonts = new omsa::JCFreeTypeFontRender();
    std::vector<char> bytes(data, data + size);
    if (!fonts->setFontFaceFromBuffer("fuzzed", bytes.data(), static_cast<int>(bytes.size()))) return 0;

    std::vector<unsigned char> pixels(omsa::JCFreeTypeFontRender::kWordBuffSize *
                                      omsa::JCFreeTypeFontRender::kWordBuffSize * 4);
    for (const char* description : {"16px fuzzed", "bold 200px fuzzed 2 #ff0000 1 #00ff00"}) {
        omsa::JCFontInfo font;
        font.buildFont(description);
        int width = 0, height = 0;
        fonts->measureTexts("AB\xE4\xB8\xAD\n", &font, width, height);
        check(width >= 0 && height >= 0, "a measured text has no negative size");
        for (const char* text : {"A", "B", "\xE4\xB8\xAD"}) {
            omsa::BitmapData bitmap;
            bitmap.m_nWidth = omsa::JCFreeTypeFontRender::kWordBuffSize;
            bitmap.m_nHeight = omsa::JCFreeTypeFontRender::kWordBuffSize;
            bitmap.m_pImageData = reinterpret_cast<char*>(pixels.data());
            if (fonts->getTextBitmapData(text, &bitmap, 0xFFFFFF, &font, 1.f, 1.f)) {
                check(bitmap.m_nWidth >= 0 && bitmap.m_nHeight >= 0 &&
                          int64_t{bitmap.m_nWidth} * bitmap.m_nHeight * 4 <= static_cast<int64_t>(pixels.size()),
                      "a drawn character fits its bitmap's pixels");
            }
            bitmap.m_pImageData = nullptr;
        }
    }
    fonts->removeFont("fuzzed");
    return 0;
}
