#pragma once
// The drawing engine behind one script canvas. The canvas dispatcher (JCHtml5Render)
// calls its operations record by record; nothing is drawn at once: every draw becomes a
// quad of four vertices appended to the canvas's 2D mesh with a material from the
// canvas's pool, and consecutive quads whose materials agree (same texture, program,
// alpha, blend) share one mesh group. The screen canvas sends its mesh to the GPU once a
// frame (renderToGpu): one vertex and one index upload, then one GL draw per group.
//
// Canvas types: 0 the screen canvas, 1 a render-target canvas, 2 a memory canvas (a new
// context is one until its type is set). Render thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/util/JCLogRateLimit.h"
#include "render/gpu/JCNamedData.h"
#include "render/canvas/JCContextSaveData.h"
#include "render/KelVG/src/kvTypes.h"
#include "render/geometry/Matrix32.h"
#include "render/geometry/RectGeometry.h"
#include "render/geometry/Rectangle.h"

namespace omsa {

class JC2DShaderManager;
class JCAtlas;
class JCBrennMesh2D;
class JCBufferManager;
class JCCmdDispathManager;
class JCDepthStencilDetach;
class JCHtml5Context;
class JCDisplayRes;
class JCFontManager;
class JCGpuProgram;
class JCHtml5Render;
class JCHtml5RenderManager;
class JCImage;
class JCImageManager;
class JCMaterial;
class JCMaterialManager;
class JCMemClass;
class JCParticleTemplate2D;
struct JCParticleDrawValues;
class JCRenderTarget;
class JCResManager;
class JCShaderManager;
class JCTextManager;
class JCTexture;
class JCWordRes;
class KelVGContext;

enum CANVAS_TYPE : int32_t {
    CANVAS_TYPE_MAIN = 0,
    CANVAS_TYPE_RENDER_TARGET = 1,
    CANVAS_TYPE_MEMORY = 2,
};

// What the vector-path library hands back: a stroke as a triangle strip, a fill as a
// triangle list.
enum VG_DATA_TYPE : int32_t {
    VG_DATA_TYPE_TRIANGLE_STRIP = 0,
    VG_DATA_TYPE_TRIANGLES = 1,
};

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

// The vertex callbacks of the path library: they forward to the context given as user
// (JCHtml5Context::onVGData); a null user does nothing.
void onVGTriangles(void* data, int byteLength, void* user);
void onVGTriStrips(void* data, int byteLength, void* user);
// Convex fills as corners and triangle indices (JCHtml5Context::onVGIndexedData).
void onVGIndexedTriangles(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes, void* user);

// The two triangles of a quad whose vertices are top-left, top-right, bottom-right,
// bottom-left.
extern const uint16_t rectIndex[6];

// The four values of a colour filter: r, g, b, a.
struct JCFilter {
    float r = 1.f, g = 1.f, b = 1.f, a = 0.f;
};

// A colour matrix (16 floats, row by row: the new red first) and its offset (4 floats,
// 0..1), copied by value into the commands queued in a mesh.
struct JCFilterMatrix {
    float matrix[16] = {};
    float offset[4] = {};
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

class JCHtml5Context {
public:
    // The largest side of a render-target canvas.
    static constexpr int kMaxRenderTargetSize = 2048;
    // The built-in 2D program slots the draws of this context use.
    static constexpr int kProgramFillColor = 0;
    static constexpr int kProgramDrawImage = 1;
    static constexpr int kProgramFillImage = 2;
    static constexpr int kProgramFilterImage = 3;
    static constexpr int kProgramBlur = 4;
    static constexpr int kProgramGlow = 5;
    static constexpr int kProgramMatFilterImage = 6;
    static constexpr int kProgramFillImageMatFilter = 7;
    // The visibility test of the quad path: bounds overlapping the test rectangle, edges
    // included.
    static constexpr int kClipTypeBounds = 2;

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
    ~JCHtml5Context();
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
    void onRenderEnd();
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

    void setGlobalAlpha(float alpha) { m_pContextData->m_pCurrentContextData->m_fAlpha = alpha; }
    void setGlobalCompositeOperation(int blendType);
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
    void setFont(const char* font);
    void setTextAlign(int align);
    void setTextBaseline(int baseline);

    // ---- Transforms and the state stack ----

    void translate(float x, float y);
    void scale(float sx, float sy);
    void rotate(float radians);
    void transform(float a, float b, float c, float d, float tx, float ty);
    void setTransform(float a, float b, float c, float d, float tx, float ty);
    void save();
    void restore();

    // ---- Draws ----

    void drawImage(int imageId, float x, float y);
    void drawImage(int imageId, float x, float y, float w, float h);
    void drawImage(int imageId, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh);
    void xDrawImage5(JCImage* image, float x, float y, float w, float h);
    void xDrawTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR, float vB);
    // The same with every vertex moved to the nearest whole pixel after the transform.
    void xDrawTexturePixelPerfect(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                  float uR, float vB);
    void xFillTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR, float vB,
                      float uOrigin, float uSize, float vOrigin, float vSize);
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
    // As xDrawTexture with the colour-filter program and the filter's values.
    void xDrawFilterTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR,
                            float vB, const JCFilter& filter);
    void xDrawFilterTexturePixelPerfect(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                        float uR, float vB, const JCFilter& filter);
    // As xDrawTexture with the colour-matrix program, after a queued setMatFilterParam
    // with the state's matrix and offset (the argument is not read).
    void xDrawFilterMatrixTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                  float uR, float vB, const JCFilterMatrix& filter);
    void xDrawFilterMatrixTexturePixelPerfect(JCDisplayRes* res, float x, float y, float w, float h, float uL,
                                              float vT, float uR, float vB, const JCFilterMatrix& filter);
    void xFillFilterMatrixTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                  float uR, float vB, float uOrigin, float uSize, float vOrigin, float vSize,
                                  const JCFilterMatrix& filter);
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
    // The w x h pixels at (x, y) (GL coordinates, origin at the bottom; a screen canvas
    // reads its drawable, a render-target canvas its target) after the next flush, top
    // row first, clamped to the canvas. Memory canvases log an error.
    using PixelsCallback = std::function<void(std::unique_ptr<unsigned char[]> pixels, int byteLength, int width,
                                              int height)>;
    void getPixels(int x, int y, int w, int h, PixelsCallback callback);
    // The whole canvas as a data URL after the next flush: JPEG for exactly "image/jpeg",
    // else PNG; "data:" at once for a canvas without pixels.
    void toBase64(const char* type, float quality, std::function<void(const char*)> callback);
    // Canvas pixels to GL window coordinates of the target (a screen canvas: the
    // drawable; else the render target's storage).
    void calcScissorRect(const Rectangle& r, Rectangle& out) const;
    // ---- Paths ----
    // A path is a list of path-library paths, one per sub-path and one per rect, in
    // canvas pixels (points are transformed when they are added); the last is current.

    void beginPath();
    // Clears and destroys every path and starts one new empty path.
    void cleareAllPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadraticCurveTo(float cx, float cy, float x, float y);
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Always 32 points after the start point, whatever the radius.
    void arc(float x, float y, float r, float startAngle, float endAngle, bool anticlockwise);
    // Refuses (with an error line, the path unchanged) a corner at the current point, an
    // end at the corner and two opposite directions.
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    void rect(float x, float y, float w, float h);
    void closePath();
    void fill();
    void stroke();
    // Strokes the rectangle as a path of its own; the current path is not drawn, and a
    // new empty path becomes current.
    void strokeRect(float x, float y, float w, float h);
    // The vertex records (32 bytes each) a drawn path built, into the mesh.
    void onVGData(VG_DATA_TYPE type, void* data, int byteLength);
    // A convex fill: its corner records (32 bytes each) and the 16-bit indices of its
    // triangles, into the mesh as an indexed triangle list.
    void onVGIndexedData(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes);

    KelVGContext* getPathContext() const { return m_pPathContext.get(); }
    const std::vector<KelVG::VGPath>& getPaths() const { return m_vPaths; }
    KelVG::VGPath getCurrentPath() const { return m_nCurrentPath; }
    bool hasCurrentPoint() const { return m_bHasCurrentPoint; }

    // ---- Text ----

    void fillText(const char* text, float x, float y);
    // The maximum width has no effect.
    void fillText4(const char* text, float x, float y, int maxWidth);
    // Glyphs are rasterised in their colour: stroked text is filled text in the stroke
    // colour.
    void strokeText(const char* text, float x, float y);
    void strokeText4(const char* text, float x, float y, int maxWidth);
    // Sets the font, the fill colour, the align and baseline 1 in the state (they stay
    // there), then fills the text.
    void fillText(const char* text, const char* font, float x, float y, int colour, TEXT_ALIGN_TYPE align);
    void xDrawText(const char* text, float x, float y, const char* font, int colour, TEXT_BASE_LINE_TYPE baseline,
                   TEXT_ALIGN_TYPE align);
    // Draws the glyphs (null: a space) as pixel-snapped quads from (x, y), placed by the
    // baseline and the alignment of their total width. Where a clear texel changes
    // nothing (a blend type that keeps the destination under it, no colour filter) each
    // quad is cut to the pixels that can reach the glyph's ink, and a glyph without ink
    // only moves the pen.
    void xDrawWordRes(std::vector<JCWordRes*>& glyphs, int totalWidth, int fontSize, int x, int y,
                      TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align);

    // ---- Clipping ----
    // The clip is the last rect under the current matrix: a GL scissor rectangle while the
    // matrix keeps it axis-aligned, otherwise a mask in the stencil buffer. The GL state
    // changes are queued in the mesh and run in draw order.

    // Stencil clips nest at most this deep: the stencil buffer has 8 bits.
    static constexpr int64_t kMaxStencilDepth = 255;

    void clip();
    void clipRect(float x, float y, float w, float h);
    void disableClip(bool) {}
    // calcScissorRect for an integer rectangle.
    void calcScissorRect(int x, int y, int w, int h, Rectangle& out) const;
    // The queued GL-state commands, run while the mesh renders.
    void openGLEnableScissor();
    void openGLDisableScissor();
    void openGLScissor(float x, float y, float w, float h);
    void openGLDisableStencil();
    // Puts back the depth and stencil buffers that the render of the canvas these draws
    // end in took off, or gives a render target its stencil buffer when it has none.
    void needDepthStencil();

    int32_t getScissorCount() const { return m_nScissorCount; }
    int64_t getStencilDepth() const { return m_nStencilDepth; }
    bool isScissorOn() const { return m_bScissorOn; }
    bool isStencilOn() const { return m_bStencilOn; }
    bool isGLScissorOn() const { return m_bGLScissorOn; }
    const Rectangle& getLastScissorRect() const { return m_kLastScissorRect; }

    // The quad path: transforms the quad by the current matrix and tests it against the
    // clip rectangle (or the canvas) with kind kClipTypeBounds; the quad's visible flag
    // tells the result.
    void applyMatrix(RectGeometry* quad, int kind);

    // ---- For the dispatcher and tests ----

    ContextDataInfo* state() const { return m_pContextData->m_pCurrentContextData; }
    // The canvas dispatcher this context draws for.
    JCHtml5Render* getOwner() const { return m_pOwner; }
    JCContextSaveData* getContextData() const { return m_pContextData.get(); }
    JCBrennMesh2D* getMesh() const { return m_pMesh.get(); }
    JCMemClass* getSaveCmd() const { return m_pSaveCmd.get(); }
    JCNamedData& getShaderDataTable() { return m_kShaderDataTable; }
    float* getShaderValues() { return m_fShaderValues; }
    JCRenderTarget* getRenderTarget() const { return m_pRenderTarget.get(); }
    JCHtml5RenderManager* getCanvasRegistry() const { return m_pHtml5RenderManager; }
    JCHtml5Context* getTarget() const { return m_pTarget; }
    const Matrix32& getMemoryCanvasMatrix() const { return m_kMemoryCanvasMatrix; }
    const std::map<JCAtlas*, int32_t>& getAtlasesUsed() const { return m_mapAtlasUsed; }
    // Materials taken from the pool since it was last rewound.
    int getMaterialsUsed() const;
    bool m_bNeedsRedraw = true;

private:
    // A quad's rectangle before the matrix and the texture coordinates of its corners.
    struct TexturedRect {
        float x, y, w, h;
        float uL, vT, uR, vB;
    };

    // Fills the scratch quad with the rectangle and the texture coordinates of its four
    // corners.
    void setQuad(float x, float y, float w, float h, float uL, float vT, float uR, float vB);
    // Where a pixel-snapped quad of the rectangle lands: its first and last corner
    // (top-left and bottom-right before the matrix) after the current matrix, rounded as
    // pushQuad rounds them.
    void snappedCorners(float x, float y, float w, float h, float& x0, float& y0, float& x1, float& y1) const;
    // Cuts a glyph's pixel-snapped quad down to the whole pixels that can sample the
    // glyph's ink, with texture coordinates that give each kept pixel the same sample
    // point as before. False, with the quad untouched, when the glyph has no ink
    // rectangle or the cut cannot keep every pixel as it was (a turned, mirrored or
    // skewed matrix, a degenerate quad).
    bool cutToInk(const JCWordRes& glyph, float textureWidth, float textureHeight, TexturedRect& quad) const;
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
    // The rectangle a quad must touch to be drawn: the clip rectangle, else the canvas.
    void drawBounds(float& x, float& y, float& w, float& h) const;
    // The run for the current state, whose matrix moves by whole pixels only.
    GlyphRun wholePixelGlyphRun() const;
    // A glyph quad on whole pixels in such a run: the quad path (the move, the bounds
    // test) without rounding, which would change nothing, drawn with the image program.
    void pushWholePixelGlyph(JCTexture* texture, const TexturedRect& quad, GlyphRun& run);
    // Ends the run's quads and starts a run of glyphs from texture, with its material.
    void startGlyphRun(JCTexture* texture, GlyphRun& run);
    // Pushes the run's waiting quads into the mesh with the run's material.
    void flushGlyphRun(const GlyphRun& run);
    // The quad path for the scratch quad, then, when it stays visible, one material
    // made by setup and the quad into the mesh. pixelPerfect rounds the positions.
    template <class Setup>
    void pushQuad(Setup&& setup, bool newGroup, bool pixelPerfect);
    // The program of slot, or null without programs.
    JCGpuProgram* program(int slot) const;
    // The canvas whose pixels this one's draws finally land in: the target for a memory
    // canvas, else this canvas.
    JCHtml5Context* drawTarget() { return m_nCanvasType == CANVAS_TYPE_MEMORY && m_pTarget ? m_pTarget : this; }
    // Queues setMatFilterParam with the state's colour matrix and offset.
    void queueMatFilter();
    // Steps 1 to 3 of drawing a render-target source: false when it has no target.
    bool prepareRenderTarget(JCHtml5Context* source);
    // A render-target quad with v := 1 - v, through the program of slot set up by setup.
    template <class Setup>
    void pushTargetQuad(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx, float dy,
                        float dw, float dh, Setup&& setup);
    // The canvas of id from the registry, or null.
    JCHtml5Context* canvasById(int id) const;
    // The rows of a w x h RGBA block turned over, in a new buffer.
    static std::unique_ptr<unsigned char[]> flipRows(const unsigned char* pixels, int w, int h);
    // Reads the w x h block at (x, y) of what this canvas drew (drawable or render
    // target), top row first.
    std::unique_ptr<unsigned char[]> readPixels(int x, int y, int w, int h);

    // Paths: a new empty path, made current; the segments of the current path; the
    // segment bytes and their data appended to the current path.
    void startNewPath();
    int currentPathSegments() const;
    void appendSegments(const uint8_t* segments, int count, const void* data);
    void drawPaths(KelVG::VGbitfield paintMode);
    // A material for a path's records: the fill-colour program under the global alpha and
    // blend.
    JCMaterial* pathMaterial();
    void forgetCurrentPoint();
    // Clipping: the state's path rectangle as a colour-fill quad of its own group (the
    // stencil mask).
    void drawStencilQuad();
    // The image program's quad of the texture, snapped to whole pixels or not.
    void drawTextureQuad(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR,
                         float vB, bool pixelPerfect);
    // The colour-filter program's quad, and the colour-matrix program's (after its queued
    // setMatFilterParam, for a visible quad only), snapped to whole pixels or not.
    void drawFilterQuad(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR,
                        float vB, const JCFilter& filter, bool pixelPerfect);
    void drawMatFilterQuad(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT, float uR,
                           float vB, bool pixelPerfect);
    // The common work of setSkinMesh and setIBVB; vertexCount 0 means quads.
    void drawScriptMesh(const char* who, int ib, int vb, int layout, int imageId, int shaderId, int vertexOffset,
                        int indexOffset, int indexCount, bool wholeBuffer, const float* matrix, float x, float y);

    JCHtml5Render* m_pOwner;
    std::unique_ptr<JCMemClass> m_pSaveCmd;
    std::unique_ptr<JCContextSaveData> m_pContextData;
    JCImageManager* m_pImageManager;
    std::unique_ptr<JCMaterialManager> m_pMaterialManager;
    JCResManager* m_pResManager;
    std::unique_ptr<JCBrennMesh2D> m_pMesh;
    JCHtml5RenderManager* m_pHtml5RenderManager;
    JCTextManager* m_pTextManager;
    JCFontManager* m_pFontManager;
    JC2DShaderManager* m_p2DShaderManager;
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
    bool m_bScissorOn = false;
    bool m_bStencilOn = false;
    int64_t m_nStencilDepth = 0;
    Rectangle m_kMemoryCanvasClipRect;
    std::unique_ptr<RectGeometry> m_pRectGeometry;
    // The canvas that finally receives the pixels: itself for types 0 and 1.
    JCHtml5Context* m_pTarget = nullptr;
    std::map<JCAtlas*, int32_t> m_mapAtlasUsed;
    bool m_bGLScissorOn = false;
    int32_t m_nScissorCount = 0;
    std::vector<std::function<void()>> m_vAfterRender;
    // Materials taken since the pool was last rewound.
    int32_t m_nMaterialsUsed = 0;
    Matrix32 m_kMemoryCanvasMatrix;
    Rectangle m_kLastScissorRect;
    bool m_bMemoryCanvasClip = false;
    // Set while this canvas replays its saved commands or renders its mesh into another
    // canvas: a draw of it reached from there (it draws itself, directly or through
    // other canvases) draws nothing instead of recursing without end.
    bool m_bDrawing = false;
    // While the screen canvas renders its mesh: the depth and stencil buffers it took
    // off for it, which a stencil clip puts back.
    JCDepthStencilDetach* m_pDepthStencilOff = nullptr;
    JCDepthStencilDetach* m_pViewDepthStencil = nullptr;


    // Paths.
    std::unique_ptr<KelVGContext> m_pPathContext;
    KelVG::VGPaint m_nFillPaint = KelVG::VG_INVALID_HANDLE;
    KelVG::VGPaint m_nStrokePaint = KelVG::VG_INVALID_HANDLE;
    KelVG::VGPath m_nCurrentPath = KelVG::VG_INVALID_HANDLE;
    std::vector<KelVG::VGPath> m_vPaths;
    float m_fCurrentX = 0.f, m_fCurrentY = 0.f;        // transformed
    float m_fCurrentRawX = 0.f, m_fCurrentRawY = 0.f;  // untransformed
    bool m_bHasCurrentPoint = false;

    // Text: the glyphs of one call, null for a space.
    std::vector<JCWordRes*> m_vWordRes;
    // The vertices of a glyph run's quads not yet in the mesh, four a quad: the first
    // m_nGlyphVertices of the buffer.
    std::vector<RectGeometry::VertexInfo> m_vGlyphQuads;
    size_t m_nGlyphVertices = 0;

    // A script that draws an image it does not have does so every frame.
    JCLogRateLimit m_kImageErrorLog;
};

}  // namespace omsa
