#pragma once
// Stands in for CoreGraphics fonts (CGFontRef): a font whose tables can be listed by tag
// and copied one by one. On Linux the system's fonts are one TrueType or OpenType file
// chosen at start (DejaVu Sans unless setSystemFontFile names another); every font name
// gives that file. Only plain font files are read (no collections), and nothing is ever
// drawn with them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oskit {

class Font {
public:
    static constexpr const char* kDefaultSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // The file that stands for the system's fonts. Any thread; set before others read it.
    static std::string systemFontFile();
    static void setSystemFontFile(const std::string& path);

    // The font of that name (CGFontCreateWithFontName): the system font file; null when the
    // file cannot be read or holds no table directory.
    static std::shared_ptr<Font> createWithFontName(const std::string& name);

    // The table tags in the order the file lists them (CGFontCopyTableTags).
    const std::vector<uint32_t>& tableTags() const { return m_vTags; }
    // A copy of the table with that tag (CGFontCopyTableForTag); false when the font has
    // no such table or its bytes lie outside the file.
    bool copyTable(uint32_t tag, std::string& bytes) const;

private:
    Font() = default;

    std::string m_sData;  // the whole file
    std::vector<uint32_t> m_vTags;
};

}  // namespace oskit
