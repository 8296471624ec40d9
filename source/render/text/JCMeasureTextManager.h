#pragma once
// The script thread's text measuring: the width and height of a text in a font from a
// per-font cache of character sizes, each character measured by the font renderer once.
// A space is not measured: it is floor((size + 1) x 0.25) wide and floor(size x 0.5)
// high. All characters outside ASCII share one entry per font, filed under "国": the
// size of the first of them that was measured in that font. The sizes are forgotten
// when the renderer's fonts change: a character measured before the default font was
// named (0 wide) measures anew once it is.
//
// Script thread only; the font renderer it borrows serialises its own FreeType work.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace omsa {

class JCFontInfo;
class JCFreeTypeFontRender;

class JCMeasureTextManager {
public:
    // The width and height of one character.
    using WordSize = std::pair<int, int>;

    JCMeasureTextManager() = default;
    ~JCMeasureTextManager() = default;
    JCMeasureTextManager(const JCMeasureTextManager&) = delete;
    JCMeasureTextManager& operator=(const JCMeasureTextManager&) = delete;

    // The shared font renderer (borrowed).
    void setFreeTypeFontRender(JCFreeTypeFontRender* render) { m_pFreeTypeRender = render; }

    // The summed widths and the largest height of the text's characters. False, with
    // width and height untouched, for an empty or null text, a null font, or (with an
    // error) without a font renderer.
    bool measureText(const JCFontInfo* font, const char* text, int& width, int& height);
    // The cached size of one character (a UTF-8 sequence), measured at the first request.
    WordSize getWordSize(const JCFontInfo* font, const std::string& character);
    // Forgets every size.
    void clearAll() { m_vFontTables.clear(); }

private:
    using Table = std::unordered_map<std::string, WordSize>;

    JCFreeTypeFontRender* m_pFreeTypeRender = nullptr;
    // By font id; grown to the largest id seen plus one.
    std::vector<std::unique_ptr<Table>> m_vFontTables;
    // The renderer's face generation the tables were measured in.
    uint32_t m_nFaceGeneration = 0;
};

}  // namespace omsa
