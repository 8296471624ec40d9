#pragma once
// The render thread's cache of word resources: one per font, colour, text and scaled
// size, made at the first request and kept until clearAll. The scaled size is the font
// size times the scale, truncated, so scales that give the same pixel size share one
// resource.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/text/JCWordRes.h"

namespace omsa {

class JCAtlasManager;
class JCFontInfo;
class JCFreeTypeFontRender;

// What tells word resources apart.
struct WordResKey {
    int32_t m_nFontId;
    int32_t m_nColor;
    std::string m_sText;
    int16_t m_nWidth;   // int(font size x scale x)
    int16_t m_nHeight;  // int(font size x scale y)

    bool operator==(const WordResKey& o) const {
        return m_nFontId == o.m_nFontId && m_nColor == o.m_nColor && m_sText == o.m_sText &&
               m_nWidth == o.m_nWidth && m_nHeight == o.m_nHeight;
    }
};

struct WordResKey_Hash {
    size_t operator()(const WordResKey& key) const;
};

class JCTextManager {
public:
    // The word resources go into atlases' pages (borrowed).
    explicit JCTextManager(JCAtlasManager* atlases);
    ~JCTextManager();
    JCTextManager(const JCTextManager&) = delete;
    JCTextManager& operator=(const JCTextManager&) = delete;

    // The shared font renderer (borrowed); none at first.
    void setFreeTypeRender(JCFreeTypeFontRender* render) { m_pFreeTypeRender = render; }

    // The word resource of the text in font and colour (0x..RRGGBB) at the scale; null,
    // with an error, without a font renderer, and null for a null font or text.
    JCWordRes* getWordRes(JCFontInfo* font, int colour, const char* text, float scaleX, float scaleY);
    // getWordRes for a text of the one ASCII character c (1 to 127) in the font of id
    // fontId, when the word last handed out for c has that font, colour and scaled size
    // (scaledSize of the font size and each scale); null otherwise, and without a font
    // renderer: ask getWordRes. Spares a text's characters the key's sums.
    JCWordRes* recentWord(int32_t fontId, int colour, unsigned char c, int16_t width, int16_t height) const {
        if (c == 0 || c >= m_aRecentWords.size() || m_pFreeTypeRender == nullptr) return nullptr;
        const RecentWord& recent = m_aRecentWords[c];
        return recent.m_nFontId == fontId && recent.m_nColor == colour && recent.m_nWidth == width &&
                       recent.m_nHeight == height
                   ? recent.m_pWord
                   : nullptr;
    }
    // int(size x scale) as a 16-bit key field; a scale that is no number, or a product
    // beyond 16 bits, is held at the nearest value the field has.
    static int16_t scaledSize(int size, float scale);
    // Deletes every word resource.
    void clearAll();
    size_t size() const { return m_mapWords.size(); }

private:
    // The word last handed out for a text of one ASCII character, with the rest of its
    // key. Text is drawn a character at a time, so a hit spares building and hashing a
    // key for most glyphs. Words live until clearAll, which empties these too.
    struct RecentWord {
        JCWordRes* m_pWord = nullptr;
        int32_t m_nFontId = 0;
        int32_t m_nColor = 0;
        int16_t m_nWidth = 0;
        int16_t m_nHeight = 0;
    };

    JCAtlasManager* m_pAtlasManager;
    std::unordered_map<WordResKey, std::unique_ptr<JCWordRes>, WordResKey_Hash> m_mapWords;
    std::array<RecentWord, 128> m_aRecentWords{};
    JCFreeTypeFontRender* m_pFreeTypeRender = nullptr;
};

}  // namespace omsa
