/*
 * Sums character sizes into the size of a text. Each character except the space goes through
 * getWordSize, which looks it up in the table of the font's id and has the renderer measure it on
 * a miss. Before a lookup the renderer's face generation is compared with the one the tables
 * belong to, and a difference empties them all.
 */
#include "render/text/JCMeasureTextManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFreeTypeFontRender.h"

namespace omsa {

namespace {

// The entry every character outside ASCII of a font shares.
constexpr const char* kWideCharKey = "国";

}  // namespace

bool JCMeasureTextManager::measureText(const JCFontInfo* font, const char* text, int& width, int& height) {
    if (text == nullptr || *text == 0 || font == nullptr) return false;
    if (m_pFreeTypeRender == nullptr) {
        LOGE("JCMeasureTextManager::measureText no font renderer");
        return false;
    }
    const int size = font->m_nFontSize;
    // Size 20 gives a space floor(21 x 0.25) = 5 wide and floor(20 x 0.5) = 10 high.
    const int spaceWidth = static_cast<int>(std::floor((size + 1) * 0.25));
    const int spaceHeight = static_cast<int>(std::floor(size * 0.5));
    int w = 0, h = 0;
    for (const std::string& character : paserUTF8(text, static_cast<long>(std::strlen(text)))) {
        if (character == " ") {
            w += spaceWidth;
            h = std::max(h, spaceHeight);
        } else {
            const WordSize s = getWordSize(font, character);
            w += s.first;
            h = std::max(h, s.second);
        }
    }
    width = w;
    height = h;
    return true;
}

JCMeasureTextManager::WordSize JCMeasureTextManager::getWordSize(const JCFontInfo* font,
                                                                 const std::string& character) {
    // Without a renderer there is nothing to cache; a font whose id did not come from
    // the counter is measured each time.
    if (m_pFreeTypeRender == nullptr) return {0, 0};
    auto measure = [&] {
        int w = 0, h = 0;
        m_pFreeTypeRender->measureText(character.c_str(), font, w, h);
        return WordSize{w, h};
    };
    if (font->m_nFontId < 0) return measure();
    // The generation is read before anything is measured, so a face change during the measuring
    // shows up as a difference at the next call. This must also come before a table is referenced,
    // since clearAll destroys the tables.
    if (const uint32_t generation = m_pFreeTypeRender->faceGeneration(); generation != m_nFaceGeneration) {
        clearAll();
        m_nFaceGeneration = generation;
    }
    const auto id = static_cast<size_t>(font->m_nFontId);
    if (id >= m_vFontTables.size()) m_vFontTables.resize(id + 1);
    std::unique_ptr<Table>& table = m_vFontTables[id];
    if (!table) table = std::make_unique<Table>();

    const bool ascii = !character.empty() && static_cast<unsigned char>(character[0]) < 0x80;
    // A miss first inserts 0 by 0 and then overwrites it; the entry stays valid meanwhile because
    // measure touches no table.
    auto [entry, added] = table->try_emplace(ascii ? character : std::string(kWideCharKey));
    if (added) entry->second = measure();
    return entry->second;
}

}  // namespace omsa
