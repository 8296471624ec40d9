#pragma once
// Stands in for CoreGraphics fonts (CGFontRef): a font whose tables can be listed by tag
// and copied one by one, and the chain of font files that stands for the system's fonts.
//
// The chain is one Latin font first (DejaVu Sans) and then fonts for the characters it
// lacks: the first installed of WenQuanYi Micro Hei and Noto Sans CJK, for Chinese, then
// Symbola, for emoji (in outline, the text's colour). The
// chain is chosen once, at its first use, unless setSystemFontFiles named one before;
// every font name gives the chain's first file. Plain font files and the first face of
// a font collection (.ttc) are read; nothing is ever drawn with them here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oskit {

class Font {
public:
    static constexpr const char* kDefaultSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The CJK fonts looked for, in order, for the characters the Latin font lacks; then
    // the symbol fonts, for emoji.
    static const std::vector<std::string>& fallbackCandidates();
    static const std::vector<std::string>& symbolCandidates();

    // The system font chain: its Latin font, then its fallbacks. Any thread.
    static std::vector<std::string> systemFontFiles();
    // Names the whole chain (the first file the Latin one); an empty list is refused.
    static bool setSystemFontFiles(const std::vector<std::string>& files);
    // The chain's first file, and setting it alone (the fallbacks stay).
    static std::string systemFontFile();
    static void setSystemFontFile(const std::string& path);
    // A chain written as files separated by "|" (a command line's form); empty parts are
    // skipped.
    static std::vector<std::string> splitFileList(const std::string& list);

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

    std::string m_sData;      // the whole file
    size_t m_nDirectory = 0;  // where the face's table directory starts
    std::vector<uint32_t> m_vTags;
};

}  // namespace oskit
