#pragma once
// The glyph batching of a 2D canvas: every character of a text becomes a glyph resource
// of the text manager (rasterised once in its colour and scale into a glyph atlas) drawn
// as one pixel-snapped textured quad, placed by the baseline and the alignment of the
// text's total width. Where a clear texel changes nothing (a blend type that keeps the
// destination under it, no colour filter) each quad is cut to the pixels that can reach
// the glyph's ink, and a glyph without ink only moves the pen. Under a matrix that moves
// by whole pixels only, the quads of glyphs from one texture go into the mesh together.
// Render thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/drawing/JCContextSaveData.h"
#include "render/geometry/RectGeometry.h"

namespace omsa {

class JCFontManager;
class JCMaterial;
class JCQuadEmitter;
class JCTextManager;
class JCTexture;
class JCWordRes;
struct JCTexturedRect;

// Where a text's y lies on its glyphs (the fraction of the glyph height drawn above y
// is the code's baseline factor).
enum TEXT_BASE_LINE_TYPE : int32_t {
    TEXT_BASE_LINE_ALPHABETIC = 0,
    TEXT_BASE_LINE_TOP = 1,
    TEXT_BASE_LINE_MIDDLE = 3,
    TEXT_BASE_LINE_BOTTOM = 5,
};

// Where a text's x lies: 2 centres on it, 3 and 4 end at it, other codes start at it.
enum TEXT_ALIGN_TYPE : int32_t {
    TEXT_ALIGN_START = 0,
    TEXT_ALIGN_LEFT = 1,
    TEXT_ALIGN_CENTER = 2,
    TEXT_ALIGN_END = 3,
    TEXT_ALIGN_RIGHT = 4,
};

class JCGlyphBatch {
public:
    // Glyphs come from text in fonts of fonts (either null: texts draw nothing) and are
    // drawn through quads under the states' current record.
    JCGlyphBatch(JCContextSaveData* states, JCQuadEmitter* quads, JCTextManager* text, JCFontManager* fonts);
    JCGlyphBatch(const JCGlyphBatch&) = delete;
    JCGlyphBatch& operator=(const JCGlyphBatch&) = delete;

    // The text's glyphs in font and colour, from (x, y) truncated to whole pixels.
    void drawText(const char* text, float x, float y, const char* font, int colour, TEXT_BASE_LINE_TYPE baseline,
                  TEXT_ALIGN_TYPE align);
    // Draws the glyphs (null: a space) as pixel-snapped quads from (x, y), placed by the
    // baseline and the alignment of their total width.
    void drawGlyphs(std::vector<JCWordRes*>& glyphs, int totalWidth, int fontSize, int x, int y,
                    TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align);

private:
    // What the glyphs of one text drawn at whole pixels share: the matrix's move, the
    // bounds a quad must touch to be drawn (the clip rectangle or the canvas), and the
    // texture and material of the glyph pushed last; the next glyph from the same texture
    // takes the same material, which its settings would make anyway. The quads of glyphs
    // from one texture wait in m_vGlyphQuads and go into the mesh together
    // (flushGlyphRun), before anything else is pushed.
    struct GlyphRun {
        float moveX = 0.f, moveY = 0.f;
        float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
        JCTexture* texture = nullptr;
        JCMaterial* material = nullptr;
    };

    ContextDataInfo* state() const { return m_pStates->m_pCurrentContextData; }
    // Cuts a glyph's pixel-snapped quad down to the whole pixels that can sample the
    // glyph's ink, with texture coordinates that give each kept pixel the same sample
    // point as before. False, with the quad untouched, when the glyph has no ink
    // rectangle or the cut cannot keep every pixel as it was (a turned, mirrored or
    // skewed matrix, a degenerate quad).
    bool cutToInk(const JCWordRes& glyph, float textureWidth, float textureHeight, JCTexturedRect& quad) const;
    // The run for the current state, whose matrix moves by whole pixels only.
    GlyphRun wholePixelGlyphRun() const;
    // A glyph quad on whole pixels in such a run: the quad path (the move, the bounds
    // test) without rounding, which would change nothing, drawn with the image program.
    void pushWholePixelGlyph(JCTexture* texture, const JCTexturedRect& quad, GlyphRun& run);
    // Ends the run's quads and starts a run of glyphs from texture, with its material.
    void startGlyphRun(JCTexture* texture, GlyphRun& run);
    // Pushes the run's waiting quads into the mesh with the run's material.
    void flushGlyphRun(const GlyphRun& run);

    JCContextSaveData* m_pStates;
    JCQuadEmitter* m_pQuads;
    JCTextManager* m_pText;
    JCFontManager* m_pFonts;
    // The glyphs of one text, null for a space.
    std::vector<JCWordRes*> m_vWordRes;
    // The vertices of a glyph run's quads not yet in the mesh, four a quad: the first
    // m_nGlyphVertices of the buffer.
    std::vector<RectGeometry::VertexInfo> m_vGlyphQuads;
    size_t m_nGlyphVertices = 0;
};

}  // namespace omsa
