#pragma once
// The platform's system-font source for the font renderer: the system font, rebuilt as
// a font file by the C bridge, is kept as "ios.ttf" in the writable root; the rest of the
// system font chain follows it for the characters it lacks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/text/JCIOSFTInterface.h"

namespace omsa {

class JCIOSFreeType : public JCIOSFTInterface {
public:
    // The writable root followed by "ios.ttf"; the file may not exist.
    std::string getIOSFontTTFPath() override;
    // Writes the system font to that file; its path, or empty when there is no system
    // font or not every byte could be written.
    std::string writeIOSFontTTF() override;
    // The system font chain after its first file (oskit/Font.h): the CJK font.
    std::vector<std::string> getFallbackFontPaths() override;

    // The system font as a font file in memory (CToObjectCGetFontBuffer).
    static std::unique_ptr<char[]> getFontBuffer(int64_t& size);
};

}  // namespace omsa
