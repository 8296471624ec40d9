#pragma once
// The drawing parts of a 2D canvas without the canvas: a state stack, quad emission,
// path building, clipping and glyph batching over a surface that only notes what it is
// asked. The few steps the canvas takes over several parts (a clip rectangle, a
// restore) are taken here the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/KelVG/src/kvPath.h"
#include "render/drawing/JCCanvasClip.h"
#include "render/drawing/JCCanvasPath.h"
#include "render/drawing/JCContextSaveData.h"
#include "render/drawing/JCDrawSurface.h"
#include "render/drawing/JCGlyphBatch.h"
#include "render/drawing/JCQuadEmitter.h"
#include "render/geometry/Rectangle.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCRenderGroupData.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCTextManager.h"
#include "render/text/JCWordRes.h"

namespace omsa_test {

class NotingSurface : public omsa::JCDrawSurface {
public:
    void setColorMatrix(const omsa::JCFilterMatrix& filter) override { matrices.push_back(filter); }
    void placeScissor(omsa::Rectangle& r, omsa::Rectangle& window) override { window = r; }
    void needDepthStencil() override { ++depthStencilAsked; }

    std::vector<omsa::JCFilterMatrix> matrices;
    int depthStencilAsked = 0;
};

struct DrawingParts {
    using Vertex = omsa::RectGeometry::VertexInfo;

    explicit DrawingParts(int w = 100, int h = 100, omsa::JC2DShaderManager* programs = nullptr,
                          omsa::JCTextManager* text = nullptr, omsa::JCFontManager* fonts = nullptr)
        : quads(&states, programs, &surface), glyphs(&states, &quads, text, fonts) {
        setSize(w, h);
    }
    // As the canvas takes a new size.
    void setSize(int w, int h) {
        states.reset(w, h);
        quads.setSize(w, h);
        path.setSize(w, h);
    }
    omsa::ContextDataInfo* state() { return states.m_pCurrentContextData; }
    // As the canvas clips to a rectangle: a new path of the rectangle alone, clipped to.
    void clipRect(float x, float y, float w, float h) {
        path.beginPath();
        state()->m_bClipApplied = 0;
        path.rect(x, y, w, h);
        clip.clip();
    }
    // As the canvas restores: the level's clip undone, then the level popped.
    void restore() {
        clip.restoreLevel();
        states.restore();
    }
    omsa::JCBrennMesh2D* mesh() { return quads.getMesh(); }
    std::vector<Vertex> vertices() {
        omsa::JCBrennMesh2D* m = mesh();
        std::vector<Vertex> v(static_cast<size_t>(m->getVertexNum()));
        if (!v.empty()) std::memcpy(v.data(), m->getVertexStream()->getBuffer(), v.size() * sizeof(Vertex));
        return v;
    }
    // Runs the commands of group i, as the mesh does when it renders.
    void runCommands(int i) {
        for (const auto& fn : mesh()->getGroup(i)->m_vCmds) fn();
    }

    omsa::JCContextSaveData states;
    NotingSurface surface;
    omsa::JCQuadEmitter quads;
    omsa::JCCanvasPath path{&states, &quads};
    omsa::JCCanvasClip clip{&states, &quads, &surface};
    omsa::JCGlyphBatch glyphs;
};

// Path i of the paths built so far, as the path library holds it; its segment bytes; a
// coordinate word as the float it holds.
inline const KelVG::IPath& pathAt(const omsa::JCCanvasPath& path, size_t i) {
    return *reinterpret_cast<const KelVG::IPath*>(static_cast<uintptr_t>(path.getPaths().at(i)));
}
inline std::vector<int> segmentsOf(const KelVG::IPath& p) { return {p.getSegments().begin(), p.getSegments().end()}; }
inline float wordAsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// The x (axis 0) or the y (axis 1) of the top-left corner of every quad in the mesh, in
// order.
inline std::vector<float> quadCorners(const omsa::JCBrennMesh2D* mesh, int axis) {
    const auto* v = reinterpret_cast<const omsa::RectGeometry::VertexInfo*>(mesh->getVertexStream()->getBuffer());
    std::vector<float> out;
    for (int i = 0; i < mesh->getVertexNum(); i += 4) out.push_back(axis == 0 ? v[i].x : v[i].y);
    return out;
}

// The glyph of one character in the font and colour, at scale 1, made for drawing.
inline omsa::JCWordRes* glyphOf(omsa::JCTextManager& text, omsa::JCFontManager& fonts, const char* font, const char* ch,
                                int colour = 0xFFFFFF) {
    omsa::JCWordRes* g = text.getWordRes(fonts.getFontInfoFromText(font), colour, ch, 1, 1);
    EXPECT_NE(g, nullptr);
    EXPECT_NE(g->enable(), 0);
    return g;
}

}  // namespace omsa_test
