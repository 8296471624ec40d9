/*
 * Carries text drawing from the script thread to the render thread. The setters and fillText fill
 * one pending unit, setTargetTextureID queues it, and swapMemoryCanvasData hands the whole queue
 * over. The render thread then takes the units one by one, draws each into the shared glyph bitmap
 * and releases the list with clearRenderThreadData. A unit can stand in a list several times, so
 * its extra references decide which release deletes it.
 */
#include "render/text/JCTextMemoryCanvas.h"

#include <cstring>
#include <utility>

#include "common/util/Log.h"
#include "render/geometry/JCColor.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"

namespace omsa {

// The pixels are the renderer's static buffer, not owned here, so a drawn bitmap lasts only until
// the next drawing into that buffer.
JCTextMemoryCanvas::JCTextMemoryCanvas() : m_nBitmapSide(JCFreeTypeFontRender::kWordBuffSize) {
    m_kBitmapData.m_nWidth = m_nBitmapSide;
    m_kBitmapData.m_nHeight = m_nBitmapSide;
    m_kBitmapData.m_pImageData = reinterpret_cast<char*>(JCFreeTypeFontRender::m_pWordBuff);
}

JCTextMemoryCanvas::~JCTextMemoryCanvas() { reset(); }

// ---- Script thread ----

JCTextUnitInfo& JCTextMemoryCanvas::pendingUnit() {
    if (!m_pPendingUnit) m_pPendingUnit = std::make_unique<JCTextUnitInfo>();
    return *m_pPendingUnit;
}

// The string is kept as well as the resolved font, because fillText resolves it again for later
// units that set no font.
void JCTextMemoryCanvas::setFontInfo(const char* font) {
    if (font == nullptr) return;
    m_sFont = font;
    JCTextUnitInfo& unit = pendingUnit();
    if (m_pFontManager != nullptr) unit.m_pFontInfo = m_pFontManager->getFontInfoFromText(m_sFont);
}

void JCTextMemoryCanvas::setFillStyle(const char* style) {
    if (style == nullptr) return;
    m_sFillStyle = style;
    JCTextUnitInfo& unit = pendingUnit();
    unit.m_nColor = JCColor::getColorUintFromString(style);
    unit.m_bColorSet = true;
}

// Font and baseline must be set before this call, since the y is worked out here: y 100 with size
// 20 and "middle" gives 90. A second call before the unit is queued replaces its text and
// position.
void JCTextMemoryCanvas::fillText(const char* text, int x, int y) {
    if (text == nullptr) return;
    JCTextUnitInfo& unit = pendingUnit();
    // A unit whose font was not set since the last one was queued draws in the canvas's
    // font, so that its baseline is that font's too.
    if (unit.m_pFontInfo == nullptr && m_pFontManager != nullptr) {
        unit.m_pFontInfo = m_pFontManager->getFontInfoFromText(m_sFont);
    }
    const int size = unit.m_pFontInfo != nullptr ? unit.m_pFontInfo->m_nFontSize : 0;
    unit.m_sText = text;
    unit.m_nX = x;
    unit.m_nY = y - static_cast<int>(m_fBaseline * static_cast<float>(size));
}

// The baseline is the share of the font size that fillText moves the text up; an unknown name
// keeps the current one.
void JCTextMemoryCanvas::setTextBaseline(const char* name) {
    if (name == nullptr) return;
    if (std::strcmp(name, "top") == 0) {
        m_fBaseline = 0.f;
    } else if (std::strcmp(name, "middle") == 0) {
        m_fBaseline = 0.5f;
    } else if (std::strcmp(name, "bottom") == 0) {
        m_fBaseline = 1.f;
    }
}

const char* JCTextMemoryCanvas::getTextBaseline() const {
    // Exact comparison works because 0, 0.5 and 1 have exact float values.
    if (m_fBaseline == 1.f) return "bottom";
    if (m_fBaseline == 0.5f) return "middle";
    return "top";
}

void JCTextMemoryCanvas::setTargetTextureID(int id) {
    bool queued = false;
    m_kScriptThreadUnits.update([&](std::vector<JCTextUnitInfo*>& units) {
        if (m_pPendingUnit) {
            m_pPendingUnit->m_nTextureID = id;
            units.push_back(m_pPendingUnit.release());
            queued = true;
        } else if (!units.empty()) {
            // With nothing pending, the last queued unit is queued again. Three calls after one
            // fillText give three entries and two extra references. Only a unit still in this
            // queue is reused, so the two threads never share one through it.
            JCTextUnitInfo* last = units.back();
            ++last->m_nExtraRefs;
            units.push_back(last);
            queued = true;
        }
    });
    if (queued) {
        m_bQueued.store(true, std::memory_order_relaxed);
    } else {
        LOGE("JCTextMemoryCanvas::setTargetTextureID error");
    }
}

// ---- Hand-over ----

void JCTextMemoryCanvas::swapMemoryCanvasData() {
    // Most frames queue nothing: then the queue's lock is not taken.
    if (!m_bQueued.load(std::memory_order_relaxed)) return;
    // Cleared before the queue is taken: a unit queued afterwards raises the flag again, at worst
    // causing one pass over an empty queue. Clearing it later could hide that unit.
    m_bQueued.store(false, std::memory_order_relaxed);
    m_kScriptThreadUnits.update([&](std::vector<JCTextUnitInfo*>& units) {
        if (units.empty()) return;
        // Units of a frame whose end was not run: handing them back to the script thread
        // would queue them a second time.
        releaseUnits(m_vRenderThreadUnits);
        m_nReadIndex = 0;
        // The render list was just emptied, so the script thread gets back an empty vector.
        std::swap(units, m_vRenderThreadUnits);
    });
}

// ---- Render thread ----

JCTextUnitInfo* JCTextMemoryCanvas::getTextInfoFromRenderThread() {
    if (m_nReadIndex < 0 || static_cast<size_t>(m_nReadIndex) >= m_vRenderThreadUnits.size()) return nullptr;
    // The list keeps ownership; the pointer is good until the list is released.
    return m_vRenderThreadUnits[static_cast<size_t>(m_nReadIndex++)];
}

bool JCTextMemoryCanvas::drawTextToBitmapData(JCTextUnitInfo* unit) {
    if (unit == nullptr) return false;
    std::memset(JCFreeTypeFontRender::m_pWordBuff, 0, sizeof JCFreeTypeFontRender::m_pWordBuff);
    // The drawing overwrites these with the drawn size, so the full capacity is restored each
    // time; otherwise a 10 by 20 glyph would limit the next one to 10 by 20.
    m_kBitmapData.m_nWidth = m_nBitmapSide;
    m_kBitmapData.m_nHeight = m_nBitmapSide;
    m_kBitmapData.m_bPremultiplyAlpha = true;  // cleared pixels need nothing more
    // A unit without a font still succeeds, with a fully cleared bitmap, whereas an empty text in
    // a font draws nothing and fails.
    if (unit->m_pFontInfo == nullptr) return true;
    if (unit->m_sText.empty()) return false;
    if (m_pFreeTypeRender == nullptr) {
        LOGE("JCTextMemoryCanvas::drawTextToBitmapData no font renderer");
        return false;
    }
    if (!m_pFreeTypeRender->getTextBitmapData(unit->m_sText.c_str(), &m_kBitmapData, static_cast<int>(unit->m_nColor),
                                              unit->m_pFontInfo, 1.0f, 1.0f)) {
        // Too large: the cleared bitmap goes up in its place.
        m_kBitmapData.m_nWidth = m_nBitmapSide;
        m_kBitmapData.m_nHeight = m_nBitmapSide;
    }
    return true;
}

// Each entry gives up one reference and the last one deletes the unit, so a unit's entries must
// all be in the same list.
void JCTextMemoryCanvas::releaseUnits(std::vector<JCTextUnitInfo*>& units) {
    for (JCTextUnitInfo* unit : units) {
        if (unit->m_nExtraRefs > 0) {
            --unit->m_nExtraRefs;
        } else {
            delete unit;
        }
    }
    units.clear();
}

void JCTextMemoryCanvas::clearRenderThreadData() {
    m_nReadIndex = 0;
    releaseUnits(m_vRenderThreadUnits);
}

// Releases both lists but leaves the pending unit. The render list has no lock, so the render
// thread must not be using it meanwhile.
void JCTextMemoryCanvas::reset() {
    m_nReadIndex = 0;
    releaseUnits(m_vRenderThreadUnits);
    m_kScriptThreadUnits.update([](std::vector<JCTextUnitInfo*>& units) { releaseUnits(units); });
}

}  // namespace omsa
