/*
 * Finds or makes the word resource for a font, colour, text and scaled size. getWordRes tries the
 * slot of a single ASCII character first, then the map that owns the words, and leaves what it
 * found in the slot. Slots hold plain pointers into the map's words, so both are emptied together.
 */
#include "render/text/JCTextManager.h"

#include <cmath>
#include <functional>

#include "common/util/Log.h"
#include "render/text/JCFontInfo.h"

namespace omsa {

namespace {

void hashCombine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b9 + (seed << 6) + (seed >> 2); }

}  // namespace

// Size 12 at scale 1.3 is 15.6 and gives 15. NaN is tested first because it fails both range
// comparisons and would reach a cast with no defined result.
int16_t JCTextManager::scaledSize(int size, float scale) {
    const float scaled = static_cast<float>(size) * scale;
    if (std::isnan(scaled)) return 0;
    if (scaled >= 32767.f) return 32767;
    if (scaled <= -32768.f) return -32768;
    return static_cast<int16_t>(scaled);
}

// Hashes the same five fields that operator== compares; equal keys must hash alike, so the two
// have to change together.
size_t WordResKey_Hash::operator()(const WordResKey& key) const {
    size_t seed = 0;
    hashCombine(seed, std::hash<int32_t>()(key.m_nFontId));
    hashCombine(seed, std::hash<int32_t>()(key.m_nColor));
    hashCombine(seed, std::hash<std::string>()(key.m_sText));
    hashCombine(seed, std::hash<int16_t>()(key.m_nWidth));
    hashCombine(seed, std::hash<int16_t>()(key.m_nHeight));
    return seed;
}

JCTextManager::JCTextManager(JCAtlasManager* atlases) : m_pAtlasManager(atlases) {}

JCTextManager::~JCTextManager() { clearAll(); }

JCWordRes* JCTextManager::getWordRes(JCFontInfo* font, int colour, const char* text, float scaleX, float scaleY) {
    if (m_pFreeTypeRender == nullptr) {
        LOGE("JCTextManager::getWordRes m_pFreeTypeRender == NULL");
        return nullptr;
    }
    if (font == nullptr || text == nullptr) return nullptr;
    const int16_t width = scaledSize(font->m_nFontSize, scaleX);
    const int16_t height = scaledSize(font->m_nFontSize, scaleY);
    const auto first = static_cast<unsigned char>(text[0]);
    // The test of the first byte guards the read of text[1], which for an empty text lies past the
    // terminator.
    const bool oneAscii = first != 0 && first < m_aRecentWords.size() && text[1] == '\0';
    RecentWord* recent = oneAscii ? &m_aRecentWords[first] : nullptr;
    if (recent != nullptr && recent->m_pWord != nullptr && recent->m_nFontId == font->m_nFontId &&
        recent->m_nColor == colour && recent->m_nWidth == width && recent->m_nHeight == height) {
        return recent->m_pWord;
    }
    // The lookup inserts an empty pointer for a new key, filled on the next line. Rehashing moves
    // the pointers but not the words, so handed-out addresses hold until clearAll.
    std::unique_ptr<JCWordRes>& word = m_mapWords[WordResKey{font->m_nFontId, colour, text, width, height}];
    if (!word) word = std::make_unique<JCWordRes>(m_pAtlasManager, m_pFreeTypeRender, font, colour, text, scaleX, scaleY);
    if (recent != nullptr) *recent = RecentWord{word.get(), font->m_nFontId, colour, width, height};
    return word.get();
}

void JCTextManager::clearAll() {
    m_aRecentWords.fill(RecentWord{});
    m_mapWords.clear();
}

}  // namespace omsa
