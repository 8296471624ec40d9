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

#include "render/3DRS/JCNamedData.h"
#include "render/Html5Render/JCContextSaveData.h"
#include "render/RectGeometry.h"
#include "render/Rectangle.h"

namespace omsa {

class JC2DShaderManager;
class JCAtlas;
class JCBrennMesh2D;
class JCDisplayRes;
class JCFontManager;
class JCHtml5Render;
class JCHtml5RenderManager;
class JCImage;
class JCImageManager;
class JCMaterial;
class JCMaterialManager;
class JCMemClass;
class JCRenderTarget;
class JCResManager;
class JCTextManager;

enum CANVAS_TYPE : int32_t {
    CANVAS_TYPE_MAIN = 0,
    CANVAS_TYPE_RENDER_TARGET = 1,
    CANVAS_TYPE_MEMORY = 2,
};

// The two triangles of a quad whose vertices are top-left, top-right, bottom-right,
// bottom-left.
extern const uint16_t rectIndex[6];

class JCHtml5Context {
public:
    // The largest side of a render-target canvas.
    static constexpr int kMaxRenderTargetSize = 2048;
    // The built-in 2D program slots the draws of this context use.
    static constexpr int kProgramFillColor = 0;
    static constexpr int kProgramDrawImage = 1;
    static constexpr int kProgramFillImage = 2;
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
    // Materials taken from the pool since it was last rewound.
    int getMaterialsUsed() const;
    bool m_bNeedsRedraw = true;

private:
    // Fills the scratch quad with the rectangle and the texture coordinates of its four
    // corners.
    void setQuad(float x, float y, float w, float h, float uL, float vT, float uR, float vB);
    // The quad path for the scratch quad, then, when it stays visible, one material
    // made by setup and the quad into the mesh. pixelPerfect rounds the positions.
    template <class Setup>
    void pushQuad(Setup&& setup, bool newGroup, bool pixelPerfect);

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
};

}  // namespace omsa
