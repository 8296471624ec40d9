#pragma once
// The drawing context behind one script canvas: the façade the canvas dispatcher
// (JCHtml5Render) calls record by record. It is made of the drawing parts of
// render/drawing/, each of which it forwards to:
//   the drawing-state stack (JCContextSaveData): styles, transform, clip, filters, font;
//   quad emission (JCQuadEmitter): nothing is drawn at once, every draw becomes a quad
//     appended to the canvas's 2D mesh, whose groups the screen canvas sends to the GPU
//     once a frame (renderToGpu);
//   path building (JCCanvasPath), clipping (JCCanvasClip) and glyph batching
//     (JCGlyphBatch).
// What it does itself is the canvas's own: its size and type, the flush, render targets
// and read-back, drawing other canvases into it, the script's meshes and particles, and
// the shader values its mesh renders with.
//
// Canvas types: 0 the screen canvas, 1 a render-target canvas, 2 a memory canvas (a new
// context is one until its type is set). Render thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/util/JCLogRateLimit.h"
#include "render/drawing/JCCanvasClip.h"
#include "render/drawing/JCCanvasPath.h"
#include "render/drawing/JCContextSaveData.h"
#include "render/drawing/JCDrawSurface.h"
#include "render/drawing/JCGlyphBatch.h"
#include "render/drawing/JCQuadEmitter.h"
#include "render/geometry/Matrix32.h"
#include "render/geometry/Rectangle.h"
#include "render/gpu/JCNamedData.h"
#include "render/images/JCImageManager.h"

namespace omsa {

class JC2DShaderManager;
class JCAtlas;
class JCBrennMesh2D;
class JCBufferManager;
class JCCmdDispathManager;
class JCDepthStencilDetach;
class JCHtml5Context;
class JCFontManager;
class JCHtml5Render;
class JCHtml5RenderManager;
class JCImage;
class JCMemClass;
struct JCParticleDrawValues;
class JCRenderTarget;
class JCResManager;
class JCShaderManager;
class JCTextManager;
class JCWordRes;

enum CANVAS_TYPE : int32_t {
    CANVAS_TYPE_MAIN = 0,
    CANVAS_TYPE_RENDER_TARGET = 1,
    CANVAS_TYPE_MEMORY = 2,
};

// Queued in a mesh: canvas's "g_colorMat" := the matrix, "g_colorAlpha" := the offset.
// Every group drawn after it sees them until the next such command.
void setMatFilterParam(JCHtml5Context* canvas, const JCFilterMatrix& filter);
// Queued in a mesh before a blur or glow, with colour 0xRRGGBB as (r, g, b) / 255:
// "u_color" := (r, g, b, f4), "u_blur_off" := (f2 / f0, f3 / f1, f5 / f0, f6 / f1),
// "u_blurInfo" := (f2, f3, f0, f1).
void setBlurParam(JCHtml5Context* canvas, float f0, float f1, float f2, float f3, float f4, float f5, float f6,
                  unsigned colour);
// The 2D matrix (a, b, c, d, tx, ty) as a column-major 4 x 4 matrix: columns (a, b, 0, 0),
// (c, d, 0, 0), (0, 0, 1, 0), (tx, ty, 0, 1).
void matrix32ToMatrix44(const float* m6, float* out16);
// Queued in a mesh before a particle draw: canvas's "u_CurrentTime", "u_Duration",
// "u_EndVelocity" and "u_Gravity" := the template's values when it was drawn.
void setCtxParticleData(JCHtml5Context* canvas, const JCParticleDrawValues& values);

class JCHtml5Context : private JCDrawSurface {
public:
    // The largest side of a render-target canvas.
    static constexpr int kMaxRenderTargetSize = 2048;

    // The shader value block: floats at these float indices (byte offset / 4), as the
    // shader data table names them.
    enum ShaderValue : int {
        kDevInfo = 0,       // "g_DevInfo" 4 floats; "size" its first two
        kMMat = 2,          // "mmat" 4 x 4
        kWorldMat = 18,     // "g_WorldMat" 4 x 4
        kColor = 34,        // "u_color"
        kBlurOff = 38,      // "u_blur_off"
        kBlurInfo = 42,     // "u_blurInfo"
        kColorMat = 46,     // "g_colorMat" 4 x 4
        kColorAlpha = 62,   // "g_colorAlpha"
        kAlpha = 66,        // "g_Alpha"
        kCurrentTime = 67,  // "u_CurrentTime"
        kDuration = 68,     // "u_Duration"
        kEndVelocity = 69,  // "u_EndVelocity"
        kGravity = 70,      // "u_Gravity" 3 floats
        kShaderValueCount = 73,
    };

    JCHtml5Context(JCHtml5Render* owner, JCResManager* resources, JCImageManager* images,
                   JC2DShaderManager* programs, JCHtml5RenderManager* canvases, JCTextManager* text,
                   JCFontManager* fonts);
    ~JCHtml5Context() override;
    JCHtml5Context(const JCHtml5Context&) = delete;
    JCHtml5Context& operator=(const JCHtml5Context&) = delete;

    // ---- Canvas ----

    // A new size resets the state stack for it; the same size changes nothing, and a
    // negative one is refused with an error. A render-target canvas that grows past
    // kMaxRenderTargetSize becomes a memory canvas.
    void setCanvasSize(int width, int height);
    void setCanvasType(CANVAS_TYPE type);
    CANVAS_TYPE getCanvasType() const { return m_nCanvasType; }
    // True unless a memory canvas.
    bool isGpuCanvas() const { return m_nCanvasType != CANVAS_TYPE_MEMORY; }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    // Empties the saved commands and the mesh (rewinding the material pool with it);
    // the canvas needs a redraw.
    void clearSaveCmd();
    // The mesh frees its GL buffers; the canvas needs a redraw.
    void invalidGLRes();
    // The flush: a screen canvas draws its mesh into the bound framebuffer with its
    // viewport, then the material pool rewinds and the after-render callbacks run once.
    void renderToGpu();
    void onRenderEnd() { m_kPath.clearAll(); }
    // Called by the dispatcher before a screen canvas runs the first record of a frame:
    // a mesh that was not flushed since the frame before (a second screen canvas is
    // never flushed) is emptied, so that it cannot grow from frame to frame.
    void beginFrame();
    // Runs once after the next renderToGpu.
    void addAfterRenderCallback(std::function<void()> fn) { m_vAfterRender.push_back(std::move(fn)); }

    // The screen scale and offset of a screen canvas (viewport).
    void setScreenScaleInfo(float scaleX, float scaleY, float offsetX, float offsetY);
    // The keeper of the view's depth and stencil buffers (not owned), for a screen canvas
    // drawing into the view: they stay off across frames until something asks for them.
    // Without one, the screen canvas takes them off for its own drawing only.
    void setViewDepthStencil(JCDepthStencilDetach* keeper) { m_pViewDepthStencil = keeper; }

    // ---- State ----

    void setGlobalAlpha(float alpha) { state()->m_fAlpha = alpha; }
    void setGlobalCompositeOperation(int blendType) { state()->m_nBlendType = static_cast<uint16_t>(blendType); }
    void setFillStyle(uint32_t colour);
    void setFillStyle(int imageId, int repeat, float x, float y, float w, float h);
    void setStrokeStyle(uint32_t colour);
    void setLineWidth(float width);
    void setLineCap(int cap);
    void setLineJoin(int join);
    void setMiterLimit(float) {}
    void setShadowColor(int) {}
    void setShadowBlur(float) {}
    void setShadowOffsetX(float) {}
    void setShadowOffsetY(float) {}
    void setFont(const char* font) { state()->setFont(font); }
    void setTextAlign(int align) { state()->m_nTextAlignType = static_cast<uint16_t>(align); }
    void setTextBaseline(int baseline) { state()->m_nTextBaseLineType = static_cast<uint16_t>(baseline); }

    // ---- Transforms and the state stack ----

    void translate(float x, float y) { state()->m_kMatrix.translate(x, y); }
    void scale(float sx, float sy) { state()->m_kMatrix.scale(sx, sy); }
    void rotate(float radians) { state()->m_kMatrix.rotate(radians); }
    void transform(float a, float b, float c, float d, float tx, float ty) {
        state()->m_kMatrix.transform(a, b, c, d, tx, ty);
    }
    void setTransform(float a, float b, float c, float d, float tx, float ty) {
        state()->m_kMatrix.setTransform(a, b, c, d, tx, ty);
    }
    void save() { m_kStates.save(); }
    // Undoes the level's clip, then pops the level.
    void restore() {
        m_kClip.restoreLevel();
        m_kStates.restore();
    }

    // ---- Draws ----

    void drawImage(int imageId, float x, float y);
    void drawImage(int imageId, float x, float y, float w, float h);
    void drawImage(int imageId, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh);
    void fillRect(float x, float y, float w, float h);
    // Clears the whole bound framebuffer to opaque black at once (not a memory canvas).
    void clearRect(float x, float y, float w, float h);

    // ---- Script-supplied meshes ----

    // Where the mesh draws find the script's buffers and custom shaders (not owned;
    // null: those draws draw nothing).
    void setScriptMeshSources(JCBufferManager* buffers, JCShaderManager* shaders) {
        m_pBufferManager = buffers;
        m_pShaderManager = shaders;
    }
    // The vertices of buffer vb (layout `layout`, as many as fit in the buffer) drawn as
    // indexCount 16-bit indices from byte indexOffset of buffer ib, with the custom
    // shader shaderId and the image's texture, in a group of its own whose world matrix
    // is matrix (six floats; null: identity) moved by (x, y), then the state matrix. A
    // missing shader, buffer or image draws nothing; an offset, count, index or stride
    // that does not fit the buffers draws nothing with an error line.
    void setSkinMesh(int ib, int vb, int layout, int imageId, int shaderId, int indexOffset, int indexCount,
                     const float* matrix, float x, float y);
    // As setSkinMesh with indexCount / 6 x 4 vertices (quads) starting vertexOffset bytes
    // into vb and the indices from the start of ib. spare has no effect.
    void setIBVB(int ib, int vb, int layout, int shaderId, int imageId, int spare, int vertexOffset, int indexCount,
                 float x, float y, const float* matrix);

    // ---- Particles ----

    // Where drawParticle finds particle templates by id (not owned; null: it draws
    // nothing).
    void setDispatchTable(JCCmdDispathManager* table) { m_pCmdDispathManager = table; }
    // Advances the particle template of the dispatcher in slot templateId by one frame,
    // emitting at (x, y), and draws its living particles with the template's custom
    // shader, its image and its blend type under the state matrix. A missing template,
    // settings, image or shader draws nothing and leaves the template as it was.
    void drawParticle(int templateId, float x, float y);

    // ---- Colour filters, blur and glow ----

    // Filter kind 1: images and glyphs are drawn through the colour filter (r, g, b, a).
    void setFilter(float r, float g, float b, float a);
    // Filter kind 2: images, glyphs and pattern fills through the colour matrix.
    void setFilterMatrix(const float* matrix16, const float* offset4);
    // The source's render target (a render-target canvas, brought up to date) drawn with a
    // glow of colour 0xRRGGBB, or blurred. A source without a render target draws nothing.
    void xDrawGlowRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx, float dy,
                               float dw, float dh, int colour, float blur, float offsetX, float offsetY);
    void xDrawBlurRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx, float dy,
                               float dw, float dh, float blur);

    // ---- Drawing other canvases ----

    // The canvas registered under canvasId: a render-target canvas as its texture, a memory
    // canvas by re-drawing its mesh with the destination's transform. An unknown id draws
    // nothing; a screen canvas logs an error.
    void drawCanvas(int canvasId, float x, float y);
    void drawCanvas(int canvasId, float x, float y, float w, float h);
    void drawCanvas(int canvasId, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh);
    // The source's render target, replayed first when its commands changed or its
    // texture is missing, as a quad whose v runs upwards (targets are stored bottom-up).
    void xDrawRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx, float dy,
                           float dw, float dh);
    // Queues renderMemoryCanvasMesh with the current matrix; (x, y, w, h) is the
    // destination's bounds in this canvas's pixels.
    void xDrawMemoryCanvas(JCHtml5Context* source, float x, float y, float w, float h, float alpha);
    // Run while this canvas's mesh renders: the source's mesh (rebuilt from its saved
    // commands when they changed) drawn into the bound framebuffer with the matrix
    // (a, b, c, d, tx, ty) after the target's memory-canvas matrix, and alpha; clipped to
    // the destination when the source's memory-canvas clip is on. keepBindings leaves
    // the last draw's GL bindings for this canvas's draw loop to release.
    void renderMemoryCanvasMesh(JCHtml5Context* source, float x, float y, float w, float h, float a, float b,
                                float c, float d, float tx, float ty, float alpha, bool keepBindings = false);
    // Memory canvases only: whether drawing this canvas clips it to its destination.
    void setMemoryCanvasClip(bool on);
    bool getMemoryCanvasClip() const { return m_bMemoryCanvasClip; }
    // Gives the mesh's materials their render-target blend and registers with every
    // atlas the mesh samples, so that a cleared atlas makes this canvas replay.
    void setAtlasCallback(JCBrennMesh2D* mesh);
    void memoryCanvasNeedRefresh(JCAtlas* atlas);
    void clearAllAtlasCallback();

    // ---- Render targets and read-back ----

    // A render-target canvas makes its render target, at the canvas size, on first need.
    // Always true.
    bool createRenderTarget();
    // Replays the saved commands into the render target when they changed or its texture
    // is missing (running the after-render callbacks).
    void flushToRenderTarget();
    // The w x h pixels at (x, y) (origin at the bottom left corner; a screen canvas reads
    // the game's canvas, g_nInnerWidth x g_nInnerHeight at the screen's top left, of
    // which its drawing covers the top left; a render-target canvas its target) after
    // the next flush, top row first, clamped to the canvas. Memory canvases log an error.
    using PixelsCallback = std::function<void(std::unique_ptr<unsigned char[]> pixels, int byteLength, int width,
                                              int height)>;
    void getPixels(int x, int y, int w, int h, PixelsCallback callback);
    // The whole canvas as a data URL after the next flush (a screen canvas: its drawing,
    // at the game's canvas's top left): JPEG for exactly "image/jpeg", else PNG; "data:"
    // at once for a canvas without pixels.
    void toBase64(const char* type, float quality, std::function<void(const char*)> callback);
    // Canvas pixels to GL window coordinates of the target (a screen canvas: the
    // drawable; else the render target's storage).
    void calcScissorRect(const Rectangle& r, Rectangle& out) const;
    // calcScissorRect for an integer rectangle.
    void calcScissorRect(int x, int y, int w, int h, Rectangle& out) const;

    // ---- Paths (JCCanvasPath) ----

    // Also ends the clip of the state: the next clip takes the new path.
    void beginPath() {
        m_kPath.beginPath();
        state()->m_bClipApplied = 0;
    }
    void moveTo(float x, float y) { m_kPath.moveTo(x, y); }
    void lineTo(float x, float y) { m_kPath.lineTo(x, y); }
    void quadraticCurveTo(float cx, float cy, float x, float y) { m_kPath.quadraticCurveTo(cx, cy, x, y); }
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
        m_kPath.bezierCurveTo(c1x, c1y, c2x, c2y, x, y);
    }
    void arc(float x, float y, float r, float startAngle, float endAngle, bool anticlockwise) {
        m_kPath.arc(x, y, r, startAngle, endAngle, anticlockwise);
    }
    void arcTo(float x1, float y1, float x2, float y2, float radius) { m_kPath.arcTo(x1, y1, x2, y2, radius); }
    void rect(float x, float y, float w, float h) { m_kPath.rect(x, y, w, h); }
    void closePath() { m_kPath.closePath(); }
    void fill() { m_kPath.fill(); }
    void stroke() { m_kPath.stroke(); }
    void strokeRect(float x, float y, float w, float h) { m_kPath.strokeRect(x, y, w, h); }

    // ---- Text (JCGlyphBatch) ----

    void fillText(const char* text, float x, float y) { drawStateText(text, x, y, state()->m_nFillColor); }
    // The maximum width has no effect.
    void fillText4(const char* text, float x, float y, int) { fillText(text, x, y); }
    // Glyphs are rasterised in their colour: stroked text is filled text in the stroke
    // colour.
    void strokeText(const char* text, float x, float y) { drawStateText(text, x, y, state()->m_nStrokeColor); }
    void strokeText4(const char* text, float x, float y, int) { strokeText(text, x, y); }
    // Sets the font, the fill colour, the align and baseline 1 in the state (they stay
    // there), then fills the text.
    void fillText(const char* text, const char* font, float x, float y, int colour, TEXT_ALIGN_TYPE align);
    void xDrawWordRes(std::vector<JCWordRes*>& glyphs, int totalWidth, int fontSize, int x, int y,
                      TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align) {
        m_kGlyphs.drawGlyphs(glyphs, totalWidth, fontSize, x, y, baseline, align);
    }

    // ---- Clipping (JCCanvasClip) ----

    void clip() { m_kClip.clip(); }
    // A new path of the rectangle alone, clipped to.
    void clipRect(float x, float y, float w, float h);
    void disableClip(bool) {}

    // ---- The parts, and more for the dispatcher and tests ----

    ContextDataInfo* state() const { return m_kStates.m_pCurrentContextData; }
    JCContextSaveData* getContextData() { return &m_kStates; }
    JCQuadEmitter& getQuads() { return m_kQuads; }
    JCCanvasPath& getPath() { return m_kPath; }
    JCCanvasClip& getClip() { return m_kClip; }
    // The canvas dispatcher this context draws for.
    JCHtml5Render* getOwner() const { return m_pOwner; }
    JCBrennMesh2D* getMesh() const { return m_kQuads.getMesh(); }
    JCMemClass* getSaveCmd() const { return m_pSaveCmd.get(); }
    JCNamedData& getShaderDataTable() { return m_kShaderDataTable; }
    float* getShaderValues() { return m_fShaderValues; }
    JCRenderTarget* getRenderTarget() const { return m_pRenderTarget.get(); }
    JCHtml5RenderManager* getCanvasRegistry() const { return m_pHtml5RenderManager; }
    JCHtml5Context* getTarget() const { return m_pTarget; }
    const Matrix32& getMemoryCanvasMatrix() const { return m_kMemoryCanvasMatrix; }
    const std::map<JCAtlas*, int32_t>& getAtlasesUsed() const { return m_mapAtlasUsed; }
    // Materials taken from the pool since it was last rewound.
    int getMaterialsUsed() const { return m_kQuads.getMaterialsUsed(); }
    bool m_bNeedsRedraw = true;

private:
    // The drawing parts' questions (JCDrawSurface), answered for the canvas the draws
    // land in.
    void setColorMatrix(const JCFilterMatrix& filter) override;
    void placeScissor(Rectangle& r, Rectangle& window) override;
    void needDepthStencil() override;

    // The canvas whose pixels this one's draws finally land in: the target for a memory
    // canvas, else this canvas.
    JCHtml5Context* drawTarget() { return m_nCanvasType == CANVAS_TYPE_MEMORY && m_pTarget ? m_pTarget : this; }
    // The text in colour, in the state's font, baseline and align.
    void drawStateText(const char* text, float x, float y, uint32_t colour);
    // The image of id, or null. Inline: every drawImage record asks for its image.
    JCImage* imageById(int imageId) const {
        return m_pImageManager != nullptr ? m_pImageManager->getImage(imageId) : nullptr;
    }
    // The image's region of its texture drawn over (x, y, w, h) in the state's filter.
    void drawWholeImage(JCImage* image, float x, float y, float w, float h);
    // Steps 1 to 3 of drawing a render-target source: false when it has no target.
    bool prepareRenderTarget(JCHtml5Context* source);
    // The source's render target's region (sx, sy, sw, sh) over (dx, dy, dw, dh) through
    // the program of slot.
    void drawTargetQuad(JCHtml5Context* source, int slot, float sx, float sy, float sw, float sh, float dx, float dy,
                        float dw, float dh);
    // The canvas of id from the registry, or null.
    JCHtml5Context* canvasById(int id) const;
    // The rows of a w x h RGBA block turned over, in a new buffer.
    static std::unique_ptr<unsigned char[]> flipRows(const unsigned char* pixels, int w, int h);
    // Reads the w x h block at (x, y), from the bottom left corner, of what this canvas
    // drew (the game's canvas on the screen, or the render target), top row first.
    std::unique_ptr<unsigned char[]> readPixels(int x, int y, int w, int h);
    // The common work of setSkinMesh and setIBVB; vertexCount 0 means quads.
    void drawScriptMesh(const char* who, int ib, int vb, int layout, int imageId, int shaderId, int vertexOffset,
                        int indexOffset, int indexCount, bool wholeBuffer, const float* matrix, float x, float y);

    JCHtml5Render* m_pOwner;
    std::unique_ptr<JCMemClass> m_pSaveCmd;
    JCImageManager* m_pImageManager;
    JCResManager* m_pResManager;
    JCHtml5RenderManager* m_pHtml5RenderManager;
    JCFontManager* m_pFontManager;
    JCBufferManager* m_pBufferManager = nullptr;
    JCShaderManager* m_pShaderManager = nullptr;
    JCCmdDispathManager* m_pCmdDispathManager = nullptr;
    CANVAS_TYPE m_nCanvasType = CANVAS_TYPE_MEMORY;
    JCNamedData m_kShaderDataTable;
    float m_fScaleX = 1.f;
    float m_fScaleY = 1.f;
    float m_fOffsetX = 0.f;
    float m_fOffsetY = 0.f;
    float m_fShaderValues[kShaderValueCount] = {};
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::unique_ptr<JCRenderTarget> m_pRenderTarget;
    Rectangle m_kMemoryCanvasClipRect;
    // The canvas that finally receives the pixels: itself for types 0 and 1.
    JCHtml5Context* m_pTarget = nullptr;
    std::map<JCAtlas*, int32_t> m_mapAtlasUsed;
    std::vector<std::function<void()>> m_vAfterRender;
    Matrix32 m_kMemoryCanvasMatrix;
    bool m_bMemoryCanvasClip = false;
    // Set while this canvas replays its saved commands or renders its mesh into another
    // canvas: a draw of it reached from there (it draws itself, directly or through
    // other canvases) draws nothing instead of recursing without end.
    bool m_bDrawing = false;
    // While the screen canvas renders its mesh: the depth and stencil buffers it took
    // off for it, which a stencil clip puts back.
    JCDepthStencilDetach* m_pDepthStencilOff = nullptr;
    JCDepthStencilDetach* m_pViewDepthStencil = nullptr;
    // A script that draws an image it does not have does so every frame.
    JCLogRateLimit m_kImageErrorLog;

    // The parts, in the order they are made: each takes those before it.
    JCContextSaveData m_kStates;
    JCQuadEmitter m_kQuads;
    JCCanvasPath m_kPath;
    JCCanvasClip m_kClip;
    JCGlyphBatch m_kGlyphs;
};

}  // namespace omsa
