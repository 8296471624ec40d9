#pragma once
// The font renderer's source of the platform's system font: the platform copies its
// system font into a font file that FreeType can open, and names the font files that
// hold the characters it lacks (such as CJK).
#include <string>
#include <vector>

namespace omsa {

class JCIOSFTInterface {
public:
    virtual ~JCIOSFTInterface() = default;
    // Where the copy of the system font is kept; the file may not exist yet.
    virtual std::string getIOSFontTTFPath() = 0;
    // Writes the copy and returns its path; empty when it could not be written.
    virtual std::string writeIOSFontTTF() = 0;
    // The font files that follow the system font, in order, for the characters it lacks.
    virtual std::vector<std::string> getFallbackFontPaths() { return {}; }
};

}  // namespace omsa
