#pragma once
// Text that scripts draw into their own textures. On the script thread the script sets a
// font and a fill style, places a text (fillText) and names a target texture
// (setTargetTextureID), which queues the text as one unit for the next frame. At the
// frame hand-over the queue moves to the render thread (swapMemoryCanvasData), where the
// units are handed out one by one in queue order, each drawn, first character only, into
// the shared 264 x 264 glyph bitmap for upload; they are deleted at the end of the frame
// (clearRenderThreadData).
//
// The setters and the pending unit belong to the script thread; the handed-over units,
// the read index and the bitmap to the render thread. The swap runs while the render
// thread waits in the hand-over. The script thread's queue sits under a lock, since the
// renderer's data reset (reset) drops it from the render thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/util/JCLocked.h"
#include "render/codecs/BitmapData.h"
#include "render/text/JCTextUnitInfo.h"

namespace omsa {

class JCFontManager;
class JCFreeTypeFontRender;

class JCTextMemoryCanvas {
public:
    static constexpr const char* kDefaultFont = "normal 100 16px Arial";
    static constexpr const char* kDefaultFillStyle = "#000000";

    JCTextMemoryCanvas();
    ~JCTextMemoryCanvas();
    JCTextMemoryCanvas(const JCTextMemoryCanvas&) = delete;
    JCTextMemoryCanvas& operator=(const JCTextMemoryCanvas&) = delete;

    // ---- Script thread ----
    // The script runtime's font renderer and font manager (borrowed). Every script
    // thread's start sets them again, while the render thread may be drawing with the
    // renderer: the same one again is not written.
    void setFreeTypeFontRender(JCFreeTypeFontRender* render) {
        if (m_pFreeTypeRender != render) m_pFreeTypeRender = render;
    }
    void setFontManager(JCFontManager* fonts) { m_pFontManager = fonts; }

    // Keeps the font string and gives the pending unit (made when there is none) its
    // parsed font. Null is ignored.
    void setFontInfo(const char* font);
    // Keeps the fill style and gives the pending unit (made when there is none) its
    // colour. Null is ignored.
    void setFillStyle(const char* style);
    const std::string& getFontInfo() const { return m_sFont; }
    const std::string& getFillStyle() const { return m_sFillStyle; }
    // Places the text on the pending unit (made when there is none), the baseline moving
    // y up by the baseline factor times the font size. A unit without a font takes the
    // canvas's font string. Null is ignored.
    void fillText(const char* text, int x, int y);
    // "top", "middle" or "bottom"; any other name changes nothing.
    void setTextBaseline(const char* name);
    const char* getTextBaseline() const;
    // Queues the pending unit for the texture. Without a pending unit the last queued
    // unit is queued once more (for its own texture); with nothing queued either, an
    // error and nothing is queued.
    void setTargetTextureID(int id);
    // The unit being filled, or null.
    JCTextUnitInfo* getPendingUnit() const { return m_pPendingUnit.get(); }

    // ---- Frame hand-over (script thread, the render thread waiting) ----
    // Hands this frame's queue to the render thread.
    void swapMemoryCanvasData();

    // ---- Render thread ----
    // The next handed-over unit, in queue order; null when all were handed out.
    JCTextUnitInfo* getTextInfoFromRenderThread();
    // Clears the glyph bitmap and draws the first character of the unit into it at scale
    // 1; the bitmap's size becomes the glyph's. False (nothing to upload) for no unit, a
    // unit with an empty text or no font renderer; true without drawing for a unit
    // without a font; a glyph that does not fit leaves the cleared 264 x 264 bitmap.
    bool drawTextToBitmapData(JCTextUnitInfo* unit);
    // The glyph bitmap drawTextToBitmapData drew.
    BitmapData* getBitmapData() { return &m_kBitmapData; }
    // End of a frame: drops the handed-over units, deleting each at its last entry.
    void clearRenderThreadData();
    // The renderer's data reset: drops the handed-over and the queued units.
    void reset();

private:
    JCTextUnitInfo& pendingUnit();
    // Drops one entry per element, deleting a unit at its last one, and empties units.
    static void releaseUnits(std::vector<JCTextUnitInfo*>& units);

    BitmapData m_kBitmapData;
    // 0 top, 0.5 middle, 1 bottom.
    float m_fBaseline = 0.f;
    std::unique_ptr<JCTextUnitInfo> m_pPendingUnit;
    // Each element owns one entry of its unit's count: a unit queued twice stands twice.
    std::vector<JCTextUnitInfo*> m_vRenderThreadUnits;
    JCLocked<std::vector<JCTextUnitInfo*>> m_kScriptThreadUnits;
    // Something was queued since the last hand-over (set after the queueing, cleared
    // before the hand-over takes the queue). The reset only empties the queue.
    std::atomic<bool> m_bQueued{false};
    std::string m_sFont = kDefaultFont;
    std::string m_sFillStyle = kDefaultFillStyle;
    int32_t m_nBitmapSide;
    int32_t m_nReadIndex = 0;
    JCFreeTypeFontRender* m_pFreeTypeRender = nullptr;
    JCFontManager* m_pFontManager = nullptr;
};

}  // namespace omsa
