#include "render/drawing/JCGlyphBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/util/JCCommonMethod.h"
#include "common/util/JCFloatToInt.h"
#include "render/drawing/JCQuadEmitter.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCTexture.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCTextManager.h"
#include "render/text/JCWordRes.h"

namespace omsa {

namespace {

// The fraction of a glyph's height drawn above y, by baseline code.
float baselineFactor(TEXT_BASE_LINE_TYPE baseline) {
    switch (static_cast<int>(baseline)) {
        case 0: return 0.85f;
        case 2: return 0.3f;
        case 3: return 0.5f;
        case 4: return 0.9f;
        case 5: return 1.0f;
        default: return 0.f;
    }
}

// What a space advances in a font of that size.
int spaceAdvance(int fontSize) { return static_cast<int>(std::floor(static_cast<float>(fontSize + 1) * 0.25f)); }

// One axis of a cut to the ink: the snapped quad spans pixels [d0, d1) and shows the
// texels [0, n) of the glyph, whose grown ink lies in [i0, i1). Keeps the whole pixels
// [c0, c1) whose centres may map into the grown ink and gives the texel coordinates t0
// and t1 that the mapping puts at c0 and c1. A pixel left out samples outside the grown
// ink, where the two texels bilinear filtering reads are both zero (the grown ink's own
// edge texel is zero too, and a side on the drawing's edge is never cut). One pixel a
// texel, as text at scale 1 is drawn, each pixel's centre samples one texel's centre: the
// cut keeps the exact ink [e0, e1) in whole numbers, since the margin's pixels would read
// zero texels only. False when nothing would be left.
bool cutAxis(float d0, float d1, float n, float i0, float i1, float e0, float e1, float& c0, float& c1, float& t0,
             float& t1) {
    const float span = d1 - d0;
    if (span == n) {
        c0 = d0 + e0;
        c1 = d0 + e1;
        t0 = e0;
        t1 = e1;
        return c1 > c0;
    }
    c0 = i0 > 0.f ? d0 + std::floor(i0 * span / n) : d0;
    c1 = i1 < n ? std::min(d1, d0 + std::ceil(i1 * span / n)) : d1;
    if (!(c1 > c0)) return false;
    t0 = c0 == d0 ? 0.f : (c0 - d0) * n / span;
    t1 = c1 == d1 ? n : (c1 - d0) * n / span;
    return true;
}

// Whether v is a whole number small enough that sums and differences of such numbers
// are exact.
bool isWhole(float v) { return v > -8388608.f && v < 8388608.f && static_cast<float>(static_cast<int>(v)) == v; }

// Whether v is a whole number small enough that a sum of three such numbers is exact.
constexpr int kSmallWholeInt = 1 << 21;
constexpr float kSmallWhole = static_cast<float>(kSmallWholeInt);
bool isSmallWhole(float v) {
    return v > -kSmallWhole && v < kSmallWhole && static_cast<float>(static_cast<int>(v)) == v;
}

// The glyph's cut for a quad of its logical size whose top-left corner is a small whole
// number, drawn under a matrix that moves by small whole numbers only. Each pixel then
// shows one texel at its centre, nothing rounds, and the general cut keeps exactly the
// exact ink: the sides are the corner plus the exact ink's sides (every sum of whole
// numbers below 2^23, so exact) and the texture coordinates those of the exact ink. A
// side the ink reaches is the quad's own side by the same sums. Worked out once per cell
// and texture size.
const JCWordRes::WholePixelCut& wholePixelCut(JCWordRes& glyph, float textureWidth, float textureHeight) {
    JCWordRes::WholePixelCut& cut = glyph.m_kWholePixelCut;
    const Rectangle& cell = glyph.m_kRect;
    if (cut.m_bKnown && cut.m_kCell.x == cell.x && cut.m_kCell.y == cell.y && cut.m_kCell.width == cell.width &&
        cut.m_kCell.height == cell.height && cut.m_fTextureWidth == textureWidth &&
        cut.m_fTextureHeight == textureHeight) {
        return cut;
    }
    cut.m_bKnown = true;
    cut.m_kCell = cell;
    cut.m_fTextureWidth = textureWidth;
    cut.m_fTextureHeight = textureHeight;
    const Rectangle& exact = glyph.m_kExactInkRect;
    const float e0x = exact.x, e1x = exact.x + exact.width, e0y = exact.y, e1y = exact.y + exact.height;
    cut.m_bUsable = glyph.m_bInkKnown && cell.width > 0.f && cell.height > 0.f && isSmallWhole(cell.width) &&
                    isSmallWhole(cell.height) && glyph.m_kLogicRect.width == cell.width &&
                    glyph.m_kLogicRect.height == cell.height && isSmallWhole(e0x) && isSmallWhole(e1x) &&
                    isSmallWhole(e0y) && isSmallWhole(e1y) && e1x > e0x && e1y > e0y;
    if (!cut.m_bUsable) return cut;
    cut.m_fLeft = e0x;
    cut.m_fTop = e0y;
    cut.m_fRight = e1x;
    cut.m_fBottom = e1y;
    cut.m_fUL = (cell.x + e0x) / textureWidth;
    cut.m_fVT = (cell.y + e0y) / textureHeight;
    cut.m_fUR = (cell.x + e1x) / textureWidth;
    cut.m_fVB = (cell.y + e1y) / textureHeight;
    return cut;
}

}  // namespace

JCGlyphBatch::JCGlyphBatch(JCContextSaveData* states, JCQuadEmitter* quads, JCTextManager* text, JCFontManager* fonts)
    : m_pStates(states), m_pQuads(quads), m_pText(text), m_pFonts(fonts) {
    m_vWordRes.reserve(128);
}

bool JCGlyphBatch::cutToInk(const JCWordRes& glyph, float textureWidth, float textureHeight,
                            JCTexturedRect& quad) const {
    if (!glyph.m_bInkKnown) return false;
    const Matrix32& m = state()->m_kMatrix;
    // Each corner is rounded on its own; the texture then maps onto whole pixels by an
    // axis-aligned scale only while the matrix neither turns, mirrors nor skews.
    const bool aligned = m.m_nOnlyTrans != 0 || (m.b == 0.f && m.c == 0.f && m.a > 0.f && m.d > 0.f);
    if (!aligned) return false;
    const Rectangle& ink = glyph.m_kInkRect;
    const Rectangle& exact = glyph.m_kExactInkRect;
    const Rectangle& cell = glyph.m_kRect;
    // Whole-number corners under a matrix that moves nothing are where they are: nothing
    // rounds them, and the cut's whole-number corners stay exact too.
    const bool unmoved = m.m_nOnlyTrans != 0 && m.tx == 0.f && m.ty == 0.f && isWhole(quad.x) && isWhole(quad.y) &&
                         isWhole(quad.x + quad.w) && isWhole(quad.y + quad.h);
    float x0 = quad.x, y0 = quad.y, x1 = quad.x + quad.w, y1 = quad.y + quad.h;
    if (!unmoved) m_pQuads->snappedCorners(quad.x, quad.y, quad.w, quad.h, x0, y0, x1, y1);
    if (!(x1 > x0) || !(y1 > y0) || !(cell.width > 0.f) || !(cell.height > 0.f)) return false;
    float cx0 = 0.f, cx1 = 0.f, tx0 = 0.f, tx1 = 0.f, cy0 = 0.f, cy1 = 0.f, ty0 = 0.f, ty1 = 0.f;
    if (!cutAxis(x0, x1, cell.width, ink.x, ink.x + ink.width, exact.x, exact.x + exact.width, cx0, cx1, tx0, tx1) ||
        !cutAxis(y0, y1, cell.height, ink.y, ink.y + ink.height, exact.y, exact.y + exact.height, cy0, cy1, ty0, ty1)) {
        return false;
    }
    if (cx0 == x0 && cx1 == x1 && cy0 == y0 && cy1 == y1) return true;
    // Back through the matrix; a side that is not cut keeps its own value.
    const float sx = m.m_nOnlyTrans ? 1.f : m.a, sy = m.m_nOnlyTrans ? 1.f : m.d;
    const float left = cx0 == x0 ? quad.x : (cx0 - m.tx) / sx;
    const float top = cy0 == y0 ? quad.y : (cy0 - m.ty) / sy;
    const float right = cx1 == x1 ? quad.x + quad.w : (cx1 - m.tx) / sx;
    const float bottom = cy1 == y1 ? quad.y + quad.h : (cy1 - m.ty) / sy;
    JCTexturedRect cut{left, top, right - left, bottom - top, quad.uL, quad.vT, quad.uR, quad.vB};
    // Otherwise the cut is taken only when its corners snap to exactly the pixels chosen.
    if (!unmoved) {
        float kx0 = 0.f, ky0 = 0.f, kx1 = 0.f, ky1 = 0.f;
        m_pQuads->snappedCorners(cut.x, cut.y, cut.w, cut.h, kx0, ky0, kx1, ky1);
        if (kx0 != cx0 || ky0 != cy0 || kx1 != cx1 || ky1 != cy1) return false;
    }
    if (cx0 != x0) cut.uL = (cell.x + tx0) / textureWidth;
    if (cx1 != x1) cut.uR = (cell.x + tx1) / textureWidth;
    if (cy0 != y0) cut.vT = (cell.y + ty0) / textureHeight;
    if (cy1 != y1) cut.vB = (cell.y + ty1) / textureHeight;
    quad = cut;
    return true;
}

JCGlyphBatch::GlyphRun JCGlyphBatch::wholePixelGlyphRun() const {
    // The sums applyMatrix makes for a translation and its bounds test, made once.
    const ContextDataInfo* s = state();
    GlyphRun run;
    run.moveX = s->m_kMatrix.tx;
    run.moveY = s->m_kMatrix.ty;
    float tx = 0.f, ty = 0.f, tw = 0.f, th = 0.f;
    m_pQuads->drawBounds(tx, ty, tw, th);
    run.left = tx;
    run.top = ty;
    run.right = tx + tw;
    run.bottom = ty + th;
    return run;
}

// Inline into xDrawWordRes, its only caller: it runs for every glyph.
inline void JCGlyphBatch::pushWholePixelGlyph(JCTexture* texture, const JCTexturedRect& quad, GlyphRun& run) {
    // The quad has a positive size: its first corner is its least, its third its greatest.
    const float x0 = quad.x + run.moveX, y0 = quad.y + run.moveY;
    const float x1 = (quad.x + quad.w) + run.moveX, y1 = (quad.y + quad.h) + run.moveY;
    if (!(x0 <= run.right && x1 >= run.left && y1 >= run.top && y0 <= run.bottom)) return;
    if (run.material == nullptr || run.texture != texture) startGlyphRun(texture, run);
    // The corners setQuad makes (whole numbers below 2^23: every sum is exact), with the
    // colours the scratch quad holds.
    const float w = x1 - x0, h = y1 - y0;
    const RectGeometry::VertexInfo* colour = m_pQuads->getQuad().vertex;
    // The buffer only grows: its vertices are written here, not first made empty.
    if (m_vGlyphQuads.size() < m_nGlyphVertices + 4) m_vGlyphQuads.resize(2 * m_vGlyphQuads.size() + 64);
    RectGeometry::VertexInfo* v = m_vGlyphQuads.data() + m_nGlyphVertices;
    m_nGlyphVertices += 4;
    v[0] = {x0, y0, quad.uL, quad.vT, colour[0].r, colour[0].g, colour[0].b, colour[0].a};
    v[1] = {x0 + w, y0, quad.uR, quad.vT, colour[1].r, colour[1].g, colour[1].b, colour[1].a};
    v[2] = {x0 + w, y0 + h, quad.uR, quad.vB, colour[2].r, colour[2].g, colour[2].b, colour[2].a};
    v[3] = {x0, y0 + h, quad.uL, quad.vB, colour[3].r, colour[3].g, colour[3].b, colour[3].a};
}

void JCGlyphBatch::startGlyphRun(JCTexture* texture, GlyphRun& run) {
    flushGlyphRun(run);
    const ContextDataInfo* s = state();
    run.texture = texture;
    run.material = m_pQuads->takeMaterial();
    run.material->setShaderProgram(m_pQuads->program(JCQuadEmitter::kProgramDrawImage));
    run.material->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);
}

void JCGlyphBatch::flushGlyphRun(const GlyphRun& run) {
    if (m_nGlyphVertices == 0) return;
    m_pQuads->getMesh()->pushQuads(JCBrennMesh2D::kLayoutQuad, run.material, m_vGlyphQuads.data(),
                                   static_cast<int>(sizeof(RectGeometry::VertexInfo) * 4),
                                   static_cast<int>(m_nGlyphVertices / 4), rectIndex);
    m_nGlyphVertices = 0;
}

void JCGlyphBatch::drawText(const char* text, float x, float y, const char* font, int colour,
                            TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align) {
    if (m_pFonts == nullptr || m_pText == nullptr || text == nullptr || font == nullptr) return;
    JCFontInfo* fontInfo = m_pFonts->getFontInfoFromText(font);
    if (text[0] == '\0') return;
    const Matrix32& m = state()->m_kMatrix;
    const float sx = m.getScaleX(), sy = m.getScaleY();
    const int fontSize = fontInfo->m_nFontSize;
    const int16_t scaledWidth = JCTextManager::scaledSize(fontSize, sx);
    const int16_t scaledHeight = JCTextManager::scaledSize(fontSize, sy);
    int total = 0;
    // Character by character, as paserUTF8 cuts the text, each one 0-terminated in
    // character (a UTF-8 character takes at most 6 bytes).
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t size = std::strlen(text);
    char character[8];
    for (size_t at = 0, length = 0; at < size; at += length) {
        // A byte below 0x80 is a character of its own.
        length = bytes[at] < 0x80 ? 1 : utf8CharBytes(bytes + at, size - at);
        if (length == 0) break;
        JCWordRes* glyph = nullptr;
        if (length == 1) {
            if (text[at] == ' ') {
                m_vWordRes.push_back(nullptr);
                total = floatToInt(static_cast<double>(total) + spaceAdvance(fontSize));
                continue;
            }
            glyph = m_pText->recentWord(fontInfo->m_nFontId, colour, bytes[at], scaledWidth, scaledHeight);
            character[0] = text[at];
            character[1] = '\0';
        } else {
            std::memcpy(character, text + at, length);
            character[length] = '\0';
        }
        if (glyph == nullptr) glyph = m_pText->getWordRes(fontInfo, colour, character, sx, sy);
        if (glyph == nullptr || glyph->enable() == 0) continue;
        total = floatToInt(static_cast<float>(total) + glyph->m_kLogicRect.width);
        m_vWordRes.push_back(glyph);
    }
    drawGlyphs(m_vWordRes, total, fontSize, floatToInt(x), floatToInt(y), baseline, align);
    m_vWordRes.clear();
}

void JCGlyphBatch::drawGlyphs(std::vector<JCWordRes*>& glyphs, int totalWidth, int fontSize, int x, int y,
                              TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align) {
    const float factor = baselineFactor(baseline);
    // Script coordinates reach int's ends: the pen and the advance are added in 64 bits.
    int64_t pen = x;
    if (align == TEXT_ALIGN_END || align == TEXT_ALIGN_RIGHT) {
        pen -= totalWidth;
    } else if (align == TEXT_ALIGN_CENTER) {
        pen -= totalWidth / 2;
    }
    const ContextDataInfo* s = state();
    // Where a texel of all zeros changes nothing, a glyph draws only the part of its
    // quad that can reach its ink: most of a glyph's cell is empty padding.
    const bool inkOnly = s->m_nFilterType == 0 && JCMaterial::keepsDestinationUnderClearSource(s->m_nBlendType);
    // Under a matrix that moves by whole pixels only, a glyph at whole pixels stays on
    // them: its cut is worked out once (wholePixelCut) and its quad needs no rounding.
    const Matrix32& m = s->m_kMatrix;
    const bool wholeMove = inkOnly && m.m_nOnlyTrans != 0 && isSmallWhole(m.tx) && isSmallWhole(m.ty);
    GlyphRun run = wholeMove ? wholePixelGlyphRun() : GlyphRun{};
    int advance = 0;
    for (JCWordRes* glyph : glyphs) {
        if (glyph == nullptr) {
            advance = floatToInt(static_cast<double>(advance) + spaceAdvance(fontSize));
            continue;
        }
        if (glyph->enable() == 0) continue;
        const float w = glyph->m_kLogicRect.width, h = glyph->m_kLogicRect.height;
        JCTexture* texture = glyph->getTexture();
        const bool blank = inkOnly && glyph->m_bInkKnown && !(glyph->m_kInkRect.width > 0.f);
        if (texture != nullptr && !blank) {
            const int gy = floatToInt(static_cast<float>(y) - factor * h);
            const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
            const int64_t gx = pen + advance;
            if (wholeMove && glyph->m_bInkKnown && gx > -kSmallWholeInt && gx < kSmallWholeInt &&
                gy > -kSmallWholeInt && gy < kSmallWholeInt) {
                const JCWordRes::WholePixelCut& cut = wholePixelCut(*glyph, tw, th);
                if (cut.m_bUsable) {
                    const float qx = static_cast<float>(gx), qy = static_cast<float>(gy);
                    const float left = qx + cut.m_fLeft, top = qy + cut.m_fTop;
                    pushWholePixelGlyph(
                        texture,
                        JCTexturedRect{left, top, (qx + cut.m_fRight) - left, (qy + cut.m_fBottom) - top, cut.m_fUL,
                                       cut.m_fVT, cut.m_fUR, cut.m_fVB},
                        run);
                    advance = floatToInt(static_cast<float>(advance) + w);
                    continue;
                }
            }
            // Quads of the run go in first: the mesh takes quads in the order they are drawn.
            flushGlyphRun(run);
            const Rectangle& r = glyph->m_kRect;
            JCTexturedRect q{static_cast<float>(gx), static_cast<float>(gy), w, h, r.x / tw, r.y / th,
                             (r.x + r.width) / tw,   (r.y + r.height) / th};
            if (inkOnly) cutToInk(*glyph, tw, th, q);
            // Glyphs honour the state's colour filter the way images do.
            m_pQuads->drawTexture(texture, q, true);
        }
        advance = floatToInt(static_cast<float>(advance) + w);
    }
    flushGlyphRun(run);
}

}  // namespace omsa
