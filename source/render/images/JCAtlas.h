#pragma once
// One atlas page: a grid of cells (its base) over an RGBA texture of its own that no
// resource manager counts, and the entries placed on it. Clearing the page takes every
// entry off (each then needs restoring) and tells the registered callbacks once.
// Render thread only.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "render/images/JCAtlasGrid.h"
#include "render/gpu/JCDisplayRes.h"

namespace omsa {

class BitmapData;
class JCInAtlasRes;
class JCTexture;
struct AtlasBlock;

class JCAtlas : public JCAtlasGrid {
public:
    using ClearedCallback = std::function<void(JCAtlas*)>;

    // A grid of columns x rows cells over a width x height page texture (no GL storage
    // until the first upload).
    JCAtlas(int columns, int rows, int width, int height);
    // Clears the page, then deletes its texture.
    ~JCAtlas();
    JCAtlas(const JCAtlas&) = delete;
    JCAtlas& operator=(const JCAtlas&) = delete;

    // A bordered upload into the page texture at (x, y); with the image's block of cells
    // it may wait for the images placed after it (JCTexture::mergeBitmapDataToAtlas).
    bool mergeBitmapData(BitmapData* bitmap, BOARDER_TYPE border, int x, int y, const AtlasBlock* block = nullptr);
    void pushInAtlasRes(JCInAtlasRes* res);
    // Takes the entry off the page's list (its cells stay taken); false, with an error
    // logged, when it is not on this page.
    bool removeInAtlasRes(JCInAtlasRes* res);
    // Every entry needs restoring and loses its page; the cleared callbacks then run
    // once each, in ascending id order, and are forgotten.
    void clear();
    // Registers (or replaces) the cleared callback of id.
    void setFunction(int id, ClearedCallback fn);
    void removeFunction(int id);

    JCTexture* getTexture() const { return m_pTexture.get(); }
    const std::vector<JCInAtlasRes*>& getInAtlasRes() const { return m_vInAtlasRes; }

private:
    std::map<int, ClearedCallback> m_mapClearedCallbacks;
    std::unique_ptr<JCTexture> m_pTexture;
    std::vector<JCInAtlasRes*> m_vInAtlasRes;
};

}  // namespace omsa
