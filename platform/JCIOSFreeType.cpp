/*
 * Supplies the font renderer with the system font, in memory or written to a file in the writable
 * root, and with the list of fallback fonts.
 */
#include "platform/JCIOSFreeType.h"

#include <cstdio>

#include "brenn/JCProcessPaths.h"
#include "common/util/Log.h"
#include "oskit/Font.h"
#include "platform/CToObjectC.h"

namespace omsa {

std::string JCIOSFreeType::getIOSFontTTFPath() { return gRedistPath + "ios.ttf"; }

std::vector<std::string> JCIOSFreeType::getFallbackFontPaths() {
    std::vector<std::string> files = oskit::Font::systemFontFiles();
    // The system font list must have at least one entry, because erase needs a valid element.
    files.erase(files.begin());
    return files;
}

std::unique_ptr<char[]> JCIOSFreeType::getFontBuffer(int64_t& size) { return CToObjectCGetFontBuffer(size); }

std::string JCIOSFreeType::writeIOSFontTTF() {
    int64_t size = 0;
    std::unique_ptr<char[]> font = CToObjectCGetFontBuffer(size);
    LOGE("wirteIOSFontTTF size=%d", static_cast<int>(size));
    if (!font || size <= 0) return "";
    const std::string path = getIOSFontTTFPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "";
    const size_t written = std::fwrite(font.get(), 1, static_cast<size_t>(size), file);
    const bool closed = std::fclose(file) == 0;
    // Buffered bytes may reach the disk only in fclose, so its result counts as well as fwrite's.
    return written == static_cast<size_t>(size) && closed ? path : "";
}

}  // namespace omsa
