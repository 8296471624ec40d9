/*
 * Ties a page's grid, texture and entries together: uploads go to the texture, and the entry list
 * is what lets clear detach everything placed on the page. The list holds plain pointers, so an
 * entry has to be removed before it is deleted, or clear would write through a dangling one.
 * Clearing leaves the grid's cells taken; using the space again needs a reset as well.
 */
#include "render/images/JCAtlas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>

#include "common/util/Log.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

JCAtlas::JCAtlas(int columns, int rows, int width, int height)
    : JCAtlasGrid(columns, rows),
      m_pTexture(std::make_unique<JCTexture>(nullptr, TEXTURE_TYPE_ATLAS, width, height, GL_RGBA, this)) {}

JCAtlas::~JCAtlas() {
    // Runs while the texture still exists, so a callback can still reach it through the page it is
    // given.
    clear();
    m_pTexture.reset();
}

bool JCAtlas::mergeBitmapData(BitmapData* bitmap, BOARDER_TYPE border, int x, int y, const AtlasBlock* block) {
    return m_pTexture->mergeBitmapDataToAtlas(bitmap, border, x, y, block);
}

void JCAtlas::pushInAtlasRes(JCInAtlasRes* res) { m_vInAtlasRes.push_back(res); }

bool JCAtlas::removeInAtlasRes(JCInAtlasRes* res) {
    auto it = std::find(m_vInAtlasRes.begin(), m_vInAtlasRes.end(), res);
    if (it == m_vInAtlasRes.end()) {
        LOGE("JCAtlas::removeInAtlasRes error");
        return false;
    }
    m_vInAtlasRes.erase(it);
    return true;
}

void JCAtlas::clear() {
    for (JCInAtlasRes* res : m_vInAtlasRes) {
        res->m_bNeedRestore = true;
        res->setAtlas(nullptr);
    }
    m_vInAtlasRes.clear();
    // Taken out before the calls: a callback that registers again waits for the next
    // clear instead of running now.
    std::map<int, ClearedCallback> callbacks = std::exchange(m_mapClearedCallbacks, {});
    for (auto& [id, fn] : callbacks) fn(this);
}

void JCAtlas::setFunction(int id, ClearedCallback fn) { m_mapClearedCallbacks[id] = std::move(fn); }

void JCAtlas::removeFunction(int id) { m_mapClearedCallbacks.erase(id); }

}  // namespace omsa
