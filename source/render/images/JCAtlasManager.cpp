#include "render/images/JCAtlasManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

JCAtlasManager::JCAtlasManager(int width, int height, float gridSize, int count)
    : m_nAtlasNum(count),
      m_nWidth(width),
      m_nHeight(height),
      m_fGridSize(gridSize),
      m_nGridWidth(static_cast<int32_t>(static_cast<float>(width) / gridSize)),
      m_nGridHeight(static_cast<int32_t>(static_cast<float>(height) / gridSize)) {
    for (int i = 0; i < count; ++i) addPage();
}

JCAtlasManager::~JCAtlasManager() = default;

void JCAtlasManager::addPage() {
    m_vAtlases.push_back(std::make_unique<JCAtlas>(m_nGridWidth, m_nGridHeight, m_nWidth, m_nHeight));
}

JCAtlas* JCAtlasManager::placeOnAnyPage(int cw, int ch, int& col, int& row) {
    const int n = getPageCount();
    for (int i = 0; i < n; ++i) {
        const int index = (m_nCurrentAtlas + i) % n;
        MergeFillInfo at;
        if (m_vAtlases[index]->AddTex(1, cw, ch, at)) {
            m_nCurrentAtlas = index;
            col = at.x;
            row = at.y;
            return m_vAtlases[index].get();
        }
    }
    return nullptr;
}

// Cells for a side of the image and the one-pixel edge on each end of it.
int JCAtlasManager::cellsFor(int pixels) const {
    return static_cast<int>(std::ceil((static_cast<float>(pixels) + 2.f) / m_fGridSize));
}

bool JCAtlasManager::fitsOnPage(int width, int height) const {
    if (width < 0 || height < 0) return false;
    return cellsFor(width) <= m_nGridWidth && cellsFor(height) <= m_nGridHeight;
}

int JCAtlasManager::pushData(JCInAtlasRes* res, BitmapData* bitmap) {
    if (bitmap == nullptr || bitmap->m_nWidth < 0 || bitmap->m_nHeight < 0) return 0;
    // Larger than a page: no page, old or new, can take it, so none is added.
    if (!fitsOnPage(bitmap->m_nWidth, bitmap->m_nHeight)) return 0;
    const int cw = cellsFor(bitmap->m_nWidth);
    const int ch = cellsFor(bitmap->m_nHeight);

    int col = 0, row = 0;
    JCAtlas* page = placeOnAnyPage(cw, ch, col, row);
    if (page == nullptr) {
        addPage();
        m_nCurrentAtlas = getPageCount() - 1;
        page = placeOnAnyPage(cw, ch, col, row);
        if (page == nullptr) {
            addPage();
            m_nCurrentAtlas = getPageCount() - 1;
            return 0;
        }
    }

    const int x = static_cast<int>(m_fGridSize * static_cast<float>(col));
    const int y = static_cast<int>(m_fGridSize * static_cast<float>(row));
    res->m_kRect.setTo(static_cast<float>(x), static_cast<float>(y), static_cast<float>(bitmap->m_nWidth),
                       static_cast<float>(bitmap->m_nHeight));
    page->pushInAtlasRes(res);
    res->setAtlas(page);
    const AtlasBlock block{x, y, static_cast<int>(m_fGridSize * static_cast<float>(col + cw)) - x,
                           static_cast<int>(m_fGridSize * static_cast<float>(row + ch)) - y};
    // The frame starts on the spare row and column before the block.
    page->mergeBitmapData(bitmap, BOARDER_TYPE_ALL, x - 1, y - 1, &block);
    return 1;
}

int JCAtlasManager::toGarbageCollection() {
    const int pages = getPageCount();
    // A count below 0 keeps no page rather than asking for more than there are.
    const int k = static_cast<int>(std::min<int64_t>(int64_t{pages} - m_nAtlasNum.load(), pages));
    if (k <= 0) return 0;
    LOGI(">>>>>>>>>>>>>JCAtlasManager::toGarbageCollection n=%d", k);
    // Out of the list before they go: their cleared callbacks run as they are deleted.
    std::vector<std::unique_ptr<JCAtlas>> oldest(std::make_move_iterator(m_vAtlases.begin()),
                                                 std::make_move_iterator(m_vAtlases.begin() + k));
    m_vAtlases.erase(m_vAtlases.begin(), m_vAtlases.begin() + k);
    oldest.clear();
    return 0;
}

void JCAtlasManager::freeGLResource() {
    for (auto& page : m_vAtlases) {
        page->getTexture()->freeGLResource();
        page->clear();
        page->reset();
    }
}

}  // namespace omsa
