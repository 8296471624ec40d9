#pragma once
// The atlas pages that glyphs and small images share. An image is placed once, first
// fit, on the first page with room, trying the pages in turn from the one that served
// the last placement; when none has room a page is added. Once a frame the oldest pages
// beyond the configured count are deleted; their entries are placed again by their
// restore functions when next drawn.
//
// Render thread only, except the page count, which the script's configuration may set
// at any time from the script thread; the next collection trims to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace omsa {

class BitmapData;
class JCAtlas;
class JCInAtlasRes;

class JCAtlasManager {
public:
    // count pages of width x height pixels in cells of gridSize pixels, made at once.
    JCAtlasManager(int width, int height, float gridSize, int count);
    ~JCAtlasManager();
    JCAtlasManager(const JCAtlasManager&) = delete;
    JCAtlasManager& operator=(const JCAtlasManager&) = delete;

    // Places the bitmap, with a one-pixel edge around it, on a page and uploads it; the
    // entry then names that page and its rectangle. 1 on success; 0 for a null bitmap
    // or one that needs more cells than a page has (no page is added for it).
    int pushData(JCInAtlasRes* res, BitmapData* bitmap);
    // Deletes the oldest pages beyond the page count. Returns 0.
    int toGarbageCollection();
    // Drops every page's GL storage and empties every page; all entries need restoring.
    void freeGLResource();
    // Whether a bitmap of width x height, with its one-pixel edge on each side, fits the
    // cells of one page; pushData refuses one that does not.
    bool fitsOnPage(int width, int height) const;

    // The number of pages collection keeps.
    void setAtlasNum(int count) { m_nAtlasNum = count; }
    int getAtlasNum() const { return m_nAtlasNum.load(); }
    int getPageCount() const { return static_cast<int>(m_vAtlases.size()); }
    JCAtlas* getPage(int index) const { return m_vAtlases[static_cast<size_t>(index)].get(); }
    int getCurrentPage() const { return m_nCurrentAtlas; }

private:
    // Tries every page once, starting with the current one; the page that took it.
    JCAtlas* placeOnAnyPage(int cw, int ch, int& col, int& row);
    void addPage();
    int cellsFor(int pixels) const;

    std::atomic<int32_t> m_nAtlasNum;
    int32_t m_nWidth;
    int32_t m_nHeight;
    float m_fGridSize;
    int32_t m_nGridWidth;
    int32_t m_nGridHeight;
    int32_t m_nCurrentAtlas = 0;
    // Oldest first.
    std::vector<std::unique_ptr<JCAtlas>> m_vAtlases;
};

}  // namespace omsa
