/*
 * Carries out the commands of one 2D canvas and brings the result to the screen, to a texture or
 * into another canvas. Drawing calls do not reach GL at once: they turn into quads in a mesh,
 * using the current state, and the mesh is rendered later. A main canvas renders to the screen; a
 * render target canvas replays its saved commands into its texture when it is stale; a memory
 * canvas keeps only its mesh, which the canvas drawing it renders with its own matrix.
 * m_bNeedsRedraw marks stale content, and m_bDrawing stops a canvas from drawing itself.
 */
#include "render/canvas/JCHtml5Context.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "common/util/JCBase64.h"
#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/gpu/JCDisplayRes.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCRenderTarget.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCTexture.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCFontManager.h"

namespace omsa {

namespace {

constexpr int kSaveCmdSize = 1024;

// Writes exactly 16 floats. The ones stand at 0, 5, 10 and 15, the diagonal, so the result is the
// same whether the matrix is read by rows or by columns.
void setIdentity(float* m) {
    std::fill(m, m + 16, 0.f);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

}  // namespace

// The quad, path, clip and glyph parts are handed the address of the same state stack, and the
// last three also the same quad emitter. A change of state made here is thus seen by each of them,
// and what they draw lands in one mesh in call order. The canvas manager and the font manager may
// be null; the code below tests them before use.
JCHtml5Context::JCHtml5Context(JCHtml5Render* owner, JCResManager* resources, JCImageManager* images,
                               JC2DShaderManager* programs, JCHtml5RenderManager* canvases, JCTextManager* text,
                               JCFontManager* fonts)
    : m_pOwner(owner),
      m_pImageManager(images),
      m_pResManager(resources),
      m_pHtml5RenderManager(canvases),
      m_pFontManager(fonts),
      m_kQuads(&m_kStates, programs, this),
      m_kPath(&m_kStates, &m_kQuads),
      m_kClip(&m_kStates, &m_kQuads, this),
      m_kGlyphs(&m_kStates, &m_kQuads, text, fonts) {
    // The shader value block, by name. "g_DevInfo" and "size" share the start, and the
    // last two floats of "g_DevInfo" are the first two of "mmat".
    m_kShaderDataTable.add("g_DevInfo", kDevInfo * 4, JCNamedData::kFloat4, 1, 0)
        .add("size", kDevInfo * 4, JCNamedData::kFloat2, 1, 0)
        .add("mmat", kMMat * 4, JCNamedData::kMatrix4, 1, 0)
        .add("g_WorldMat", kWorldMat * 4, JCNamedData::kMatrix4, 1, 0)
        .add("u_color", kColor * 4, JCNamedData::kFloat4, 1, 0)
        .add("u_blur_off", kBlurOff * 4, JCNamedData::kFloat4, 1, 0)
        .add("u_blurInfo", kBlurInfo * 4, JCNamedData::kFloat4, 1, 0)
        .add("g_colorMat", kColorMat * 4, JCNamedData::kMatrix4, 1, 0)
        .add("g_colorAlpha", kColorAlpha * 4, JCNamedData::kFloat4, 1, 0)
        .add("g_Alpha", kAlpha * 4, JCNamedData::kFloat, 1, 0)
        .add("u_CurrentTime", kCurrentTime * 4, JCNamedData::kFloat, 1, 0)
        .add("u_Duration", kDuration * 4, JCNamedData::kFloat, 1, 0)
        .add("u_EndVelocity", kEndVelocity * 4, JCNamedData::kFloat, 1, 0)
        .add("u_Gravity", kGravity * 4, JCNamedData::kFloat3, 1, 0);
    // Both matrices start as identity and the alpha as 1, so a canvas drawn straight to its own
    // surface is neither moved nor faded. renderMemoryCanvasMesh overwrites the world matrix for a
    // nested canvas and puts the former value back afterwards.
    setIdentity(m_fShaderValues + kMMat);
    setIdentity(m_fShaderValues + kWorldMat);
    m_fShaderValues[kAlpha] = 1.f;

    m_kQuads.getMesh()->setNamedData(JCMaterial().getNamedData(), &m_kShaderDataTable);

    m_pSaveCmd = std::make_unique<JCMemClass>(kSaveCmdSize, kSaveCmdSize);
    m_pSaveCmd->setAlign(true);
}

JCHtml5Context::~JCHtml5Context() {
    // This has to come first: the atlases hold functions that capture this object, and they are
    // removed by the owner's id, which is read through m_pOwner before it is set to null below.
    clearAllAtlasCallback();
    // This frame's meshes may still sample the target.
    if (m_pRenderTarget && m_pHtml5RenderManager != nullptr) {
        m_pHtml5RenderManager->retireRenderTarget(std::move(m_pRenderTarget));
    }
    m_pOwner = nullptr;
    m_pTarget = nullptr;
}

// ---- Canvas ----

void JCHtml5Context::setCanvasSize(int width, int height) {
    // An unchanged size returns before anything is touched, so the state stack is reset only by a
    // real change. Zero is accepted as a size; a negative one is refused and leaves the old size
    // in place.
    if (width == m_nWidth && height == m_nHeight) return;
    if (width < 0 || height < 0) {
        LOGE("JCHtml5Context::setCanvasSize refused the size %d x %d", width, height);
        return;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_fShaderValues[kDevInfo] = static_cast<float>(width);
    m_fShaderValues[kDevInfo + 1] = static_cast<float>(height);
    m_kMemoryCanvasClipRect.setTo(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
    m_kQuads.setSize(width, height);
    m_kPath.setSize(width, height);
    m_kStates.reset(width, height);
    if (m_nCanvasType != CANVAS_TYPE_RENDER_TARGET) return;
    if (width <= kMaxRenderTargetSize && height <= kMaxRenderTargetSize) {
        // Within the limit an existing target is resized in place. If none exists yet,
        // createRenderTarget makes it with the new size when it is first needed.
        if (m_pRenderTarget) m_pRenderTarget->setSize(width, height);
        return;
    }
    // The target is handed over and not destroyed here, as meshes already recorded may still
    // sample it. The reset below covers the case without a manager. From here on the canvas is a
    // memory canvas and stays one: a later, smaller size does not turn it back, since this method
    // returns early for types other than render target.
    if (m_pHtml5RenderManager != nullptr) m_pHtml5RenderManager->retireRenderTarget(std::move(m_pRenderTarget));
    m_pRenderTarget.reset();
    m_nCanvasType = CANVAS_TYPE_MEMORY;
    LOGW("JCHtml5Context::setCanvasSize size > 2048 auto change to memory canvas");
}

// A main or render target canvas is its own target. A memory canvas gets its target from
// renderMemoryCanvasMesh each time it is drawn, so m_pTarget is left alone for that type.
void JCHtml5Context::setCanvasType(CANVAS_TYPE type) {
    if (type == m_nCanvasType) return;
    switch (type) {
        case CANVAS_TYPE_MAIN:
            m_pTarget = this;
            m_nCanvasType = CANVAS_TYPE_MAIN;
            break;
        case CANVAS_TYPE_RENDER_TARGET:
            // The test uses the size known at this moment. A canvas that grows later is caught by
            // the same limit in setCanvasSize, so the order of the two calls does not matter for a
            // size that is too large.
            if (m_nWidth <= kMaxRenderTargetSize && m_nHeight <= kMaxRenderTargetSize) {
                m_pTarget = this;
                m_nCanvasType = CANVAS_TYPE_RENDER_TARGET;
            } else {
                m_nCanvasType = CANVAS_TYPE_MEMORY;
                LOGW("JCHtml5Context::setCanvasType error size > 2048");
            }
            break;
        case CANVAS_TYPE_MEMORY:
            m_nCanvasType = CANVAS_TYPE_MEMORY;
            break;
        default:
            m_nCanvasType = CANVAS_TYPE_RENDER_TARGET;
            LOGE("JCHtml5Context::setCanvasType can't support this type=%d", static_cast<int>(type));
            break;
    }
}

// Empties the list by setting its size and read position back to 0, ready for new records. The
// redraw flag makes the next use of this canvas replay whatever is saved after this.
void JCHtml5Context::clearSaveCmd() {
    m_bNeedsRedraw = true;
    m_pSaveCmd->m_nDataSize = 0;
    m_pSaveCmd->m_nReadPos = 0;
    // A memory canvas is never flushed: its pool rewinds with its mesh.
    m_kQuads.clear();
}

// The mesh's GL objects are given up, and the flag makes the next draw build the content again. A
// render target that lost its texture is noticed separately, through hasGpuTexture in
// prepareRenderTarget and flushToRenderTarget.
void JCHtml5Context::invalidGLRes() {
    m_kQuads.getMesh()->freeGLResource();
    m_bNeedsRedraw = true;
}

// A canvas point lands on the screen at point * scale + offset. The viewport in renderToGpu and
// the scissor rectangles in calcScissorRect both use these four values and must agree, or clips
// would shift against the drawing.
void JCHtml5Context::setScreenScaleInfo(float scaleX, float scaleY, float offsetX, float offsetY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_fOffsetX = offsetX;
    m_fOffsetY = offsetY;
}

// Renders according to the canvas type, then runs the after-render callbacks for every type. These
// callbacks read pixels, so they have to come after the mesh has been drawn.
void JCHtml5Context::renderToGpu() {
    JCBrennMesh2D* mesh = m_kQuads.getMesh();
    if (m_nCanvasType == CANVAS_TYPE_MAIN) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        m_kClip.testsOff();
        // Scale and offset come from the script: NaN or huge values map to whole numbers
        // without an undefined cast.
        const int w = floatToInt(m_fScaleX * static_cast<float>(m_nWidth));
        const int h = floatToInt(m_fScaleY * static_cast<float>(m_nHeight));
        // GL counts rows from the bottom, so the canvas's lower edge is wanted. With 1000 screen
        // rows, an offset of 100, a scale of 2 and a height of 300, h is 600 and y is 1000 - 100 -
        // 600 = 300.
        const int y = floatToInt(static_cast<double>(screenRows()) - m_fOffsetY - static_cast<double>(h));
        glViewport(floatToInt(m_fOffsetX), y, w, h);
        // The mesh tests neither depth nor stencil until a turned clip asks for the
        // stencil: the buffers are off while it draws (see JCDepthStencilDetach). The
        // view's keeper leaves them off afterwards, for the next frame's clear and
        // drawing; without one they come back when the mesh is drawn.
        std::optional<JCDepthStencilDetach> ownDepthStencil;
        JCDepthStencilDetach* depthStencil = m_pViewDepthStencil;
        // With an empty mesh nothing is drawn, so the buffers are not taken off for it.
        if (mesh->getCurrentGroupPos() > 0) {
            if (depthStencil == nullptr) depthStencil = &ownDepthStencil.emplace();
            depthStencil->detach();
        }
        // Set only while the mesh renders: needDepthStencil uses it to attach the buffers again
        // when a clip asks for them in the middle of the drawing. It must be null afterwards,
        // because it may point at ownDepthStencil, which ends with this block.
        m_pDepthStencilOff = depthStencil;
        mesh->render(reinterpret_cast<char*>(m_fShaderValues));
        m_pDepthStencilOff = nullptr;
        // The main canvas's mesh is the frame's last drawing; the view flushes the frame
        // right after it.
        JCRenderer::frameDrawn();
    } else if (m_nCanvasType == CANVAS_TYPE_RENDER_TARGET && m_pRenderTarget && !m_bDrawing) {
        // The saved commands replay into the mesh, which is drawn into the target.
        // The replay may run while another canvas's mesh renders: its clip tests are
        // put aside for the target's own and given back afterwards.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), stencil = glIsEnabled(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        m_pRenderTarget->beginSampler();
        m_kClip.testsOff();
        // While this is set, prepareRenderTarget and renderMemoryCanvasMesh refuse this canvas as
        // a source. Without it, a saved command that draws the canvas into itself would recurse
        // without end.
        m_bDrawing = true;
        // The replay adds to what the mesh holds: a node cache draws into the mesh
        // directly, and rendering the mesh empties it.
        JCMemClass& list = *m_pSaveCmd;
        list.m_nReadPos = 0;
        while (m_pOwner != nullptr && list.m_pBuffer != nullptr && list.m_nReadPos < list.m_nDataSize) {
            const auto before = list.m_nReadPos;
            m_pOwner->runRenderCmd(list);
            // A record that leaves the read position where it was would keep the loop going
            // forever, so the replay ends there and the rest of the list is skipped.
            if (list.m_nReadPos == before) break;
        }
        mesh->render(reinterpret_cast<char*>(m_fShaderValues));
        m_bDrawing = false;
        m_pRenderTarget->endSampler();
        m_kClip.glDisableScissor();
        glDisable(GL_STENCIL_TEST);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        if (stencil) glEnable(GL_STENCIL_TEST);
    }
    // Memory canvases are never drawn here: whoever draws them renders their mesh.
    m_kQuads.rewindMaterials();
    std::vector<std::function<void()>> callbacks;
    // The list is moved out before it runs. A callback may add another one, which would otherwise
    // grow the vector during the loop; this way it waits for the next render.
    callbacks.swap(m_vAfterRender);
    for (auto& fn : callbacks) fn();
}

void JCHtml5Context::beginFrame() {
    // Nothing recorded and no material in use means there is nothing to clear, so the call costs
    // nearly nothing for an idle canvas.
    if (m_kQuads.getMesh()->getCurrentGroupPos() == 0 && m_kQuads.getMaterialsUsed() == 0) return;
    m_kQuads.clear();
}

// ---- State ----

void JCHtml5Context::setFillStyle(uint32_t colour) {
    ContextDataInfo* s = state();
    s->m_nFillStyleType = 0;
    s->m_nFillColor = colour;
    m_kPath.setFillColor(colour);
}

void JCHtml5Context::setFillStyle(int imageId, int repeat, float x, float y, float w, float h) {
    ContextDataInfo* s = state();
    s->m_nFillStyleType = 1;
    // The colour field does double duty: with fill style type 1 it holds the image id, which
    // fillRect casts back. Whoever reads m_nFillColor has to look at m_nFillStyleType first.
    s->m_nFillColor = static_cast<uint32_t>(imageId);
    s->m_nPatternType = static_cast<uint16_t>(repeat);
    s->m_kPatternRect.setTo(x, y, w, h);
}

void JCHtml5Context::setStrokeStyle(uint32_t colour) {
    state()->m_nStrokeColor = colour;
    m_kPath.setStrokeColor(colour);
}

// The fraction is cut toward zero, so 2.7 stores 2 and 0.5 stores 0. The limit 2147483520 is the
// largest float below 2^31, so a value that passes the test fits the integer type.
void JCHtml5Context::setLineWidth(float width) {
    // Whole units; a value no integer can hold stores 0.
    const int32_t w = std::isfinite(width) && std::fabs(width) < 2147483520.f ? static_cast<int32_t>(width) : 0;
    state()->m_nLineWidth = w;
    m_kPath.setLineWidth(w);
}

void JCHtml5Context::setLineCap(int cap) { LOGI("setLineCap:%d", cap); }

void JCHtml5Context::setLineJoin(int join) { LOGI("setLineJoin:%d", join); }

// ---- Images ----

void JCHtml5Context::drawImage(int imageId, float x, float y) {
    JCImage* image = imageById(imageId);
    if (image == nullptr) return;
    drawWholeImage(image, x, y, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
}

void JCHtml5Context::drawImage(int imageId, float x, float y, float w, float h) {
    JCImage* image = imageById(imageId);
    if (image == nullptr) return;
    drawWholeImage(image, x, y, w, h);
}

// The image may be one region of a larger texture, so its rectangle is divided by the texture's
// size. A region at x 64 with width 32 in a texture 256 wide gives u from 0.25 to 0.375. An image
// that cannot be enabled, or has no texture yet, draws nothing.
void JCHtml5Context::drawWholeImage(JCImage* image, float x, float y, float w, float h) {
    if (image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& r = res->m_kRect;
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    m_kQuads.drawTexture(texture, {x, y, w, h, r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th}, false);
}

void JCHtml5Context::drawImage(int imageId, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                               float dh) {
    JCImage* image = imageById(imageId);
    if (image == nullptr) {
        LOGE_LIMITED(m_kImageErrorLog, "JCHtml5Context::drawImage get image error,imgid:%d", imageId);
        return;
    }
    // A negative source size runs the other way from its origin; the destination only
    // takes the magnitude.
    if (sw < 0.f) {
        // The origin moves to the other end and the size turns positive: sx 50 with sw -20 becomes
        // sx 30 with sw 20, the same columns. This has to happen before the cut below, which
        // expects positive sizes.
        sx += sw;
        sw = -sw;
    }
    if (sh < 0.f) {
        sy += sh;
        sh = -sh;
    }
    dw = std::fabs(dw);
    dh = std::fabs(dh);
    if (image->enable() == 0) return;
    // A source starting left of or above the image is cut, and the destination with it.
    if (sx < 0.f && sw > 0.f) {
        // For sx -10, sw 40, dx 100 and dw 80, part is -0.25: dx becomes 120, dw 60, sw 30 and sx
        // 0, so the scale of 2 is kept. The order matters: dx needs the old dw, and sw needs sx
        // before it is zeroed.
        const float part = sx / sw;
        dx -= part * dw;
        dw *= part + 1.f;
        sw += sx;
        sx = 0.f;
    }
    if (sy < 0.f && sh > 0.f) {
        const float part = sy / sh;
        dy -= part * dh;
        dh *= part + 1.f;
        sh += sy;
        sy = 0.f;
    }
    // Written as negated comparisons so that NaN is turned away as well as zero and negative
    // sizes, which remain when the source lies wholly left of or above the image.
    if (!(sw > 0.f) || !(sh > 0.f)) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& r = res->m_kRect;
    // Only the texture coordinates keep within the region; the destination stays.
    const float usedW = std::min(sw, static_cast<float>(static_cast<int>(r.width)));
    const float usedH = std::min(sh, static_cast<float>(static_cast<int>(r.height)));
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    const float uL = (sx + r.x) / tw, vT = (sy + r.y) / th, uR = (sx + usedW + r.x) / tw, vB = (sy + usedH + r.y) / th;
    m_kQuads.drawTexture(texture, {dx, dy, dw, dh, uL, vT, uR, vB}, false);
}

// ---- Rectangles ----

void JCHtml5Context::fillRect(float x, float y, float w, float h) {
    // A plain colour goes out as a coloured quad. Type 1 fills with an image, whose pattern
    // rectangle and repeat mode were stored by setFillStyle; any other type is only logged.
    const ContextDataInfo* s = state();
    if (s->m_nFillStyleType == 0) {
        m_kQuads.fillColor(x, y, w, h, s->m_nFillColor, false);
        return;
    }
    if (s->m_nFillStyleType != 1) {
        LOGW("JCHtml5Context::fillRect can't support fillStyle =%d", static_cast<int>(s->m_nFillStyleType));
        return;
    }
    JCImage* image = imageById(static_cast<int>(s->m_nFillColor));
    if (image == nullptr) {
        LOGE("JCHtml5Context::fillRect 图片没有下载成功就开始使用");
        return;
    }
    if (image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& pattern = s->m_kPatternRect;
    // The mode decides in which direction the fill may run past one pattern. Mode 0 repeats both
    // ways, 1 limits the height and so repeats along x, 2 limits the width and repeats along y,
    // and other values draw it once. With a 20 x 10 pattern and a 100 x 50 rectangle, mode 1 fills
    // 100 x 10.
    switch (s->m_nPatternType) {
        case 0: break;
        case 1: h = std::min(h, pattern.height); break;
        case 2: w = std::min(w, pattern.width); break;
        default:
            w = std::min(w, pattern.width);
            h = std::min(h, pattern.height);
            break;
    }
    const float ax = pattern.x + res->m_kRect.x, ay = pattern.y + res->m_kRect.y;
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    // The coordinates start from the canvas position x, y and not from the rectangle's corner, so
    // neighbouring rectangles continue one pattern. With ax 0, x 30 and a texture 100 wide, uL is
    // 0.3 even for a pattern only 20 wide; the pattern's origin and size go along as the last four
    // arguments so that the position can be wrapped.
    const float uL = (ax + x) / tw, vT = (ay + y) / th;
    m_kQuads.fillTexture(texture, {x, y, w, h, uL, vT, uL + w / tw, vT + h / th}, ax / tw, pattern.width / tw, ay / th,
                         pattern.height / th);
}

// The rectangle's four values are not read: the clear covers the bound framebuffer, limited only
// by GL's scissor test. A memory canvas has no surface of its own, and clearing here would wipe
// that of another canvas.
void JCHtml5Context::clearRect(float, float, float, float) {
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) return;
    glClearColor(0.f, 0.f, 0.f, 1.f);
    if (m_pViewDepthStencil != nullptr) {
        m_pViewDepthStencil->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// ---- Colour filters, blur and glow ----

void setMatFilterParam(JCHtml5Context* canvas, const JCFilterMatrix& filter) {
    float* values = canvas->getShaderValues();
    std::memcpy(values + JCHtml5Context::kColorMat, filter.matrix, sizeof filter.matrix);
    std::memcpy(values + JCHtml5Context::kColorAlpha, filter.offset, sizeof filter.offset);
}

void setBlurParam(JCHtml5Context* canvas, float f0, float f1, float f2, float f3, float f4, float f5, float f6,
                  unsigned colour) {
    float* values = canvas->getShaderValues();
    float* c = values + JCHtml5Context::kColor;
    // The colour is read as 0xRRGGBB, so 0xFF8000 gives 1, about 0.502 and 0. Its top byte is
    // ignored; the fourth component comes from f4.
    c[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.f;
    c[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.f;
    c[2] = static_cast<float>(colour & 0xFF) / 255.f;
    c[3] = f4;
    float* off = values + JCHtml5Context::kBlurOff;
    // Pixel distances become texture distances by dividing by the size in f0 and f1, which must
    // not be 0. A blur of 4 on a texture 256 wide is a step of 0.015625.
    off[0] = f2 / f0;
    off[1] = f3 / f1;
    off[2] = f5 / f0;
    off[3] = f6 / f1;
    float* info = values + JCHtml5Context::kBlurInfo;
    info[0] = f2;
    info[1] = f3;
    info[2] = f0;
    info[3] = f1;
}

// Spreads the six values a, b, c, d, tx, ty over a 4 x 4 matrix in the column order GL uses, with
// the translation at 12 and 13. The result is built in a local array first, so input and output
// may overlap.
void matrix32ToMatrix44(const float* m6, float* out16) {
    const float m[16] = {m6[0], m6[1], 0.f, 0.f, m6[2], m6[3], 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, m6[4], m6[5], 0.f, 1.f};
    std::memcpy(out16, m, sizeof m);
}

void JCHtml5Context::setFilter(float r, float g, float b, float a) {
    ContextDataInfo* s = state();
    s->m_nFilterType = 1;
    s->m_fFilter[0] = r;
    s->m_fFilter[1] = g;
    s->m_fFilter[2] = b;
    s->m_fFilter[3] = a;
}

// Shares m_nFilterType with setFilter, so whichever was called last decides the filter in force.
// The values are copied, and the caller's arrays need to live only for the call; they must hold as
// many floats as the state's own arrays, since those set the number of bytes.
void JCHtml5Context::setFilterMatrix(const float* matrix16, const float* offset4) {
    ContextDataInfo* s = state();
    s->m_nFilterType = 2;
    std::memcpy(s->m_fColorMatrix, matrix16, sizeof s->m_fColorMatrix);
    std::memcpy(s->m_fColorOffset, offset4, sizeof s->m_fColorOffset);
}

// Brings the source's texture up to date before it is sampled. The source is rendered right now,
// while the caller merely records a quad that samples it later. After true, the source's
// m_pRenderTarget is set, which the callers rely on without testing it again.
bool JCHtml5Context::prepareRenderTarget(JCHtml5Context* source) {
    // A canvas being replayed or rendered is not drawn again from within.
    if (source == nullptr || source->m_bDrawing) return false;
    source->createRenderTarget();
    JCRenderTarget* target = source->m_pRenderTarget.get();
    // Reached when the source is not a render target canvas: createRenderTarget makes nothing
    // then, yet still returns true, so the pointer is what tells.
    if (target == nullptr) return false;
    if (source->m_bNeedsRedraw || !target->hasGpuTexture()) {
        source->renderToGpu();
        source->m_bNeedsRedraw = false;
    }
    target->touch(false);
    return true;
}

// Call it only after prepareRenderTarget has returned true, as the target is used untested. The
// divisor is the texture's size, which may exceed the canvas: a canvas 100 wide in a texture 128
// wide ends at u 0.78125.
void JCHtml5Context::drawTargetQuad(JCHtml5Context* source, int slot, float sx, float sy, float sw, float sh, float dx,
                                    float dy, float dw, float dh) {
    JCRenderTarget* target = source->m_pRenderTarget.get();
    const float tw = target->getTextureWidth(), th = target->getTextureHeight();
    m_kQuads.drawRenderTarget(target, slot, {dx, dy, dw, dh, sx / tw, sy / th, (sx + sw) / tw, (sy + sh) / th});
}

void JCHtml5Context::xDrawGlowRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx,
                                           float dy, float dw, float dh, int colour, float blur, float offsetX,
                                           float offsetY) {
    if (!prepareRenderTarget(source)) return;
    JCRenderTarget* target = source->m_pRenderTarget.get();
    const float tw = target->getTextureWidth(), th = target->getTextureHeight();
    // The command goes into the mesh ahead of the quad, so the shader values are in place when the
    // quad is drawn. It looks up drawTarget() only when it runs, because a memory canvas learns
    // its target at that time. The sizes are captured as numbers, so the command does not depend
    // on the source.
    m_kQuads.getMesh()->pushCmd([this, tw, th, blur, offsetX, offsetY, colour] {
        setBlurParam(drawTarget(), tw, th, blur, blur, 1.f, offsetX, offsetY, static_cast<unsigned>(colour));
    });
    drawTargetQuad(source, JCQuadEmitter::kProgramGlow, sx, sy, sw, sh, dx, dy, dw, dh);
}

void JCHtml5Context::xDrawBlurRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx,
                                           float dy, float dw, float dh, float blur) {
    if (!prepareRenderTarget(source)) return;
    JCRenderTarget* target = source->m_pRenderTarget.get();
    const float tw = target->getTextureWidth(), th = target->getTextureHeight();
    // Works like the glow, with no offset and colour 0. Blur and glow write the same shader
    // values, so each recorded quad needs its own command before it.
    m_kQuads.getMesh()->pushCmd(
        [this, tw, th, blur] { setBlurParam(drawTarget(), tw, th, blur, blur, 1.f, 0.f, 0.f, 0u); });
    drawTargetQuad(source, JCQuadEmitter::kProgramBlur, sx, sy, sw, sh, dx, dy, dw, dh);
}

// ---- Drawing other canvases ----

JCHtml5Context* JCHtml5Context::canvasById(int id) const {
    // Null stands for a missing manager, an unknown id or a canvas without a context. The
    // drawCanvas methods then draw nothing.
    if (m_pHtml5RenderManager == nullptr) return nullptr;
    JCHtml5Render* canvas = m_pHtml5RenderManager->getHtml5Render(id);
    return canvas != nullptr ? canvas->getContext() : nullptr;
}

void JCHtml5Context::drawCanvas(int canvasId, float x, float y) {
    JCHtml5Context* source = canvasById(canvasId);
    if (source == nullptr) return;
    const float w = static_cast<float>(source->m_nWidth), h = static_cast<float>(source->m_nHeight);
    switch (source->m_nCanvasType) {
        case CANVAS_TYPE_RENDER_TARGET: xDrawRenderTarget(source, 0, 0, w, h, x, y, w, h); break;
        case CANVAS_TYPE_MEMORY: {
            save();
            Rectangle r(x, y, w, h);
            // The rectangle is taken through the matrix before translate changes it, because it
            // already contains x and y; the other order would count them twice. save and restore
            // keep the translation away from later drawing.
            r.applyMatrix(&state()->m_kMatrix);
            translate(x, y);
            xDrawMemoryCanvas(source, r.x, r.y, r.width, r.height, state()->m_fAlpha);
            restore();
            break;
        }
        default: LOGE("JCHtml5Context::drawCanvas3 src canvas type error"); break;
    }
}

void JCHtml5Context::drawCanvas(int canvasId, float x, float y, float w, float h) {
    JCHtml5Context* source = canvasById(canvasId);
    if (source == nullptr) return;
    const float sw = static_cast<float>(source->m_nWidth), sh = static_cast<float>(source->m_nHeight);
    switch (source->m_nCanvasType) {
        case CANVAS_TYPE_RENDER_TARGET: xDrawRenderTarget(source, 0, 0, sw, sh, x, y, w, h); break;
        case CANVAS_TYPE_MEMORY: {
            save();
            Rectangle r(x, y, w, h);
            r.applyMatrix(&state()->m_kMatrix);
            translate(x, y);
            // The source's mesh is in its own units, so it is stretched as a whole: a canvas 100
            // wide drawn 200 wide gets a scale of 2.
            scale(w / sw, h / sh);
            xDrawMemoryCanvas(source, r.x, r.y, r.width, r.height, state()->m_fAlpha);
            restore();
            break;
        }
        default: LOGE("JCHtml5Context::drawCanvas5 src canvas type error"); break;
    }
}

void JCHtml5Context::drawCanvas(int canvasId, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                float dh) {
    JCHtml5Context* source = canvasById(canvasId);
    if (source == nullptr) return;
    switch (source->m_nCanvasType) {
        case CANVAS_TYPE_RENDER_TARGET: xDrawRenderTarget(source, sx, sy, sw, sh, dx, dy, dw, dh); break;
        case CANVAS_TYPE_MEMORY: {
            save();
            Rectangle r(dx, dy, dw, dh);
            r.applyMatrix(&state()->m_kMatrix);
            // The origin is placed so that the source point sx, sy lands on dx, dy. For dx 10, dw
            // 100, sx 20 and sw 50 the scale is 2 and the origin 10 - 2 * 20 = -30, so source
            // column 20 arrives at -30 + 40 = 10.
            translate(dx - dw / sw * sx, dy - dh / sh * sy);
            scale(dw / sw, dh / sh);
            xDrawMemoryCanvas(source, r.x, r.y, r.width, r.height, state()->m_fAlpha);
            restore();
            break;
        }
        default: LOGE("JCHtml5Context::drawCanvas9 src canvas type error"); break;
    }
}

void JCHtml5Context::xDrawRenderTarget(JCHtml5Context* source, float sx, float sy, float sw, float sh, float dx,
                                       float dy, float dw, float dh) {
    if (!prepareRenderTarget(source)) return;
    drawTargetQuad(source, JCQuadEmitter::kProgramDrawImage, sx, sy, sw, sh, dx, dy, dw, dh);
}

void JCHtml5Context::xDrawMemoryCanvas(JCHtml5Context* source, float x, float y, float w, float h, float alpha) {
    if (source == nullptr || source == this || source->m_bDrawing) return;
    const Matrix32& m = state()->m_kMatrix;
    // The matrix is copied into plain numbers because the command runs later, and drawCanvas
    // restores the state as soon as this method returns.
    const float a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
    // The source is found again by its id when the command runs: it may be deleted
    // between this draw and the render of this canvas's mesh.
    const int id = source->m_pOwner != nullptr ? source->m_pOwner->getID() : 0;
    JCHtml5RenderManager* registry = m_pHtml5RenderManager;
    // Only draws run here (a replay releases the bindings first), so a run of memory
    // canvas draws keeps the GL bindings from one to the next.
    m_kQuads.getMesh()->pushDrawCmd([this, registry, id, source, x, y, w, h, a, b, c, d, tx, ty, alpha] {
        JCHtml5Context* live = source;
        if (registry != nullptr) {
            JCHtml5Render* canvas = registry->getHtml5Render(id);
            // The id alone is not enough: it may belong to another canvas by then. Only when it
            // still leads to the same context is the captured pointer used; otherwise the command
            // draws nothing.
            live = canvas != nullptr && canvas->getContext() == source ? source : nullptr;
        }
        if (live != nullptr) renderMemoryCanvasMesh(live, x, y, w, h, a, b, c, d, tx, ty, alpha, true);
    });
}

// Draws the source's mesh onto the surface this canvas is drawing to. It rebuilds the mesh if it
// is stale, narrows the scissor if the source clips, multiplies the matrix in, renders, and then
// puts matrix and scissor back. Nested memory canvases come through here again from within the
// render, so what is changed on the target must be undone before returning.
void JCHtml5Context::renderMemoryCanvasMesh(JCHtml5Context* source, float x, float y, float w, float h, float a,
                                            float b, float c, float d, float tx, float ty, float alpha,
                                            bool keepBindings) {
    // A canvas that is being replayed or rendered already draws nothing here: it would
    // draw itself without end.
    if (source == nullptr || source == this || source->m_bDrawing) return;
    // A memory canvas passes on the target it is being drawn to itself. Canvases nested several
    // levels deep therefore share one surface, one set of shader values and one running matrix.
    JCHtml5Context* target = m_nCanvasType == CANVAS_TYPE_MEMORY && m_pTarget != nullptr ? m_pTarget : this;
    source->m_pTarget = target;
    source->m_bDrawing = true;
    // A canvas without saved commands (a node cache, drawn into its mesh directly) has
    // nothing to replay: its mesh is kept until its owner draws it again.
    if (source->m_bNeedsRedraw && source->m_pSaveCmd->m_nDataSize != 0) {
        // The replay may render other canvases (render targets): GL work that must find
        // nothing bound.
        JCRenderer::releaseBindings();
        // The mesh and its materials start again, so the pool never grows.
        source->m_kQuads.clear();
        JCMemClass& list = *source->m_pSaveCmd;
        list.m_nReadPos = 0;
        while (source->m_pOwner != nullptr && list.m_pBuffer != nullptr && list.m_nReadPos < list.m_nDataSize) {
            const auto before = list.m_nReadPos;
            source->m_pOwner->runRenderCmd(list);
            if (list.m_nReadPos == before) break;
        }
        // Has to follow the replay, since it reads from the finished mesh which atlases are in
        // use.
        source->setAtlasCallback(source->m_kQuads.getMesh());
        source->m_bNeedsRedraw = false;
    }
    const Matrix32 saved = target->m_kMemoryCanvasMatrix;
    const bool clip = source->m_bMemoryCanvasClip;
    const bool scissorWasOn = target->m_kClip.isGLScissorOn();
    if (clip) {
        Rectangle r(x, y, w, h);
        // The rectangle already went through the state's matrix in drawCanvas, so only the
        // target's matrix from before this draw is missing. It is then cut by this canvas's own
        // clip and by the scissor in force, so a nested canvas cannot draw outside the one around
        // it.
        r.applyMatrix(&saved);
        Rectangle clipRect = m_kMemoryCanvasClipRect;
        clipRect.intersectionThis(&r);
        if (scissorWasOn) {
            clipRect.intersectionThis(&target->m_kClip.getLastScissorRect());
        } else {
            glEnable(GL_SCISSOR_TEST);
        }
        Rectangle out;
        target->calcScissorRect(clipRect, out);
        // Rectangles that do not meet can leave a negative size, which glScissor rejects with an
        // error while keeping the old box. A size of 0 hides the drawing as intended.
        glScissor(static_cast<int>(out.x), static_cast<int>(out.y), std::max(0, static_cast<int>(out.width)),
                  std::max(0, static_cast<int>(out.height)));
        // Kept for placeScissor: clips set inside the source while its mesh renders are cut by
        // this rectangle too.
        source->m_kMemoryCanvasClipRect = clipRect;
    }
    target->m_kMemoryCanvasMatrix.transform(a, b, c, d, tx, ty);
    const Matrix32& world = target->m_kMemoryCanvasMatrix;
    const float m6[6] = {world.a, world.b, world.c, world.d, world.tx, world.ty};
    matrix32ToMatrix44(m6, target->m_fShaderValues + kWorldMat);
    source->m_kQuads.getMesh()->renderToMemoryCanvas(reinterpret_cast<char*>(target->m_fShaderValues), alpha,
                                                     keepBindings);
    // Matrix and shader value go back together, because the target's remaining quads are drawn
    // with both.
    target->m_kMemoryCanvasMatrix = saved;
    const float s6[6] = {saved.a, saved.b, saved.c, saved.d, saved.tx, saved.ty};
    matrix32ToMatrix44(s6, target->m_fShaderValues + kWorldMat);
    if (clip) {
        // If a scissor was on before, its last rectangle is computed again and set, as the one
        // above replaced it. Otherwise the test was switched on only for this source and goes off
        // again.
        if (scissorWasOn) {
            Rectangle out;
            target->calcScissorRect(target->m_kClip.getLastScissorRect(), out);
            glScissor(static_cast<int>(out.x), static_cast<int>(out.y), std::max(0, static_cast<int>(out.width)),
                      std::max(0, static_cast<int>(out.height)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    source->m_bDrawing = false;
}

// Asks each atlas the mesh draws from to report when it is cleared, since the mesh's texture
// coordinates are worthless from then on. The map's keys hold each atlas once, however many groups
// use it. Old registrations are removed first, so atlases no longer in use stop reporting. Only
// texture 0 of a material is looked at.
void JCHtml5Context::setAtlasCallback(JCBrennMesh2D* mesh) {
    clearAllAtlasCallback();
    for (int i = 0; i < mesh->getCurrentGroupPos(); ++i) {
        auto* material = dynamic_cast<JCMaterial*>(mesh->getGroup(i)->m_pMaterial);
        if (material == nullptr) continue;
        material->setTargetBlendType(material->getBlendType());
        JCTexture* texture = material->getTexture(0);
        if (texture != nullptr && texture->m_pAtlas != nullptr) m_mapAtlasUsed[texture->m_pAtlas] = 1;
    }
    const int id = m_pOwner != nullptr ? m_pOwner->getID() : 0;
    for (auto& [atlas, used] : m_mapAtlasUsed) {
        atlas->setFunction(id, [this](JCAtlas* cleared) { memoryCanvasNeedRefresh(cleared); });
    }
}

void JCHtml5Context::memoryCanvasNeedRefresh(JCAtlas* atlas) {
    m_bNeedsRedraw = true;
    // The cleared atlas leaves the map, so clearAllAtlasCallback does not go back to it. The next
    // draw replays the commands and registers again with whatever atlases are used then.
    m_mapAtlasUsed.erase(atlas);
}

void JCHtml5Context::clearAllAtlasCallback() {
    // Must be the same id setAtlasCallback registered with, or the atlases would keep functions
    // that point at this canvas.
    const int id = m_pOwner != nullptr ? m_pOwner->getID() : 0;
    for (auto& [atlas, used] : m_mapAtlasUsed) atlas->removeFunction(id);
    m_mapAtlasUsed.clear();
}

// ---- Render targets and read-back ----

bool JCHtml5Context::createRenderTarget() {
    // The target is made on first need with the size of that moment; a second call changes
    // nothing. The result is true even for other canvas types, so callers test m_pRenderTarget.
    if (!m_pRenderTarget && m_nCanvasType == CANVAS_TYPE_RENDER_TARGET) {
        m_pRenderTarget = std::make_unique<JCRenderTarget>(m_pResManager, m_nWidth, m_nHeight, GL_RGBA,
                                                           GL_UNSIGNED_BYTE);
    }
    return true;
}

void JCHtml5Context::flushToRenderTarget() {
    // A memory canvas has no pixels to bring up to date; its mesh is rebuilt where it is
    // drawn, and a flush here would only mark its list replayed.
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) return;
    createRenderTarget();
    // Renders if the content is stale or the texture is gone. For a main canvas there is no
    // target, and the flag alone decides.
    if (m_bNeedsRedraw || (m_pRenderTarget && !m_pRenderTarget->hasGpuTexture())) {
        renderToGpu();
        m_bNeedsRedraw = false;
    }
}

std::unique_ptr<unsigned char[]> JCHtml5Context::flipRows(const unsigned char* pixels, int w, int h) {
    const size_t row = static_cast<size_t>(w) * 4;
    auto out = std::make_unique<unsigned char[]>(row * static_cast<size_t>(h));
    // GL delivers the bottom row first, while image formats start at the top. With three rows,
    // output row 0 takes row 2, row 1 stays and row 2 takes row 0.
    for (int i = 0; i < h; ++i) std::memcpy(out.get() + row * i, pixels + row * (h - 1 - i), row);
    return out;
}

std::unique_ptr<unsigned char[]> JCHtml5Context::readPixels(int x, int y, int w, int h) {
    // The buffer starts as zeros, so without a render target the result is transparent black. The
    // caller must have checked the size: nothing here guards against negative values or too many
    // bytes.
    std::vector<unsigned char> read(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (m_nCanvasType == CANVAS_TYPE_MAIN) {
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, canvasBottomRow() + y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else if (m_pRenderTarget) {
        m_pRenderTarget->getPixels(read.data(), x, y, w, h);
    }
    return flipRows(read.data(), w, h);
}

// Only registers the read: the pixels are fetched after the next render and given to the callback
// then, with ownership of the buffer. A refused call returns without running the callback.
void JCHtml5Context::getPixels(int x, int y, int w, int h, PixelsCallback callback) {
    if (m_nCanvasType != CANVAS_TYPE_MAIN && m_nCanvasType != CANVAS_TYPE_RENDER_TARGET) {
        LOGE("JCHtml5Context::getPixels unsupported canvas type");
        return;
    }
    if (x < 0 || y < 0 || w < 1 || h < 1 || !callback) return;
    // The read keeps to what it reads from, so its buffer always holds what GL writes:
    // the screen canvas names coordinates of the game's canvas, which its drawing may
    // cover only in part; a render target, its own canvas.
    const bool screen = m_nCanvasType == CANVAS_TYPE_MAIN;
    const int width = screen ? g_nInnerWidth.load() : m_nWidth;
    const int height = screen ? g_nInnerHeight.load() : m_nHeight;
    // Cuts the rectangle at the right and the far edge: x 700 with w 200 on a width of 800 leaves
    // 100. A start beyond the edge gives a size below 1 and is refused next. The callback gets the
    // cut size, not the requested one.
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    if (w < 1 || h < 1) {
        LOGE("JCHtml5Context::getPixels the rectangle (%d, %d) lies outside the %d x %d canvas", x, y, width, height);
        return;
    }
    // The byte count is passed on as an int, so it is checked in 64 bits first. A square of 23170
    // pixels still fits with 2147395600 bytes; 23171 does not.
    if (static_cast<int64_t>(w) * h * 4 > INT_MAX) {
        LOGE("JCHtml5Context::getPixels refused %d x %d pixels: too many bytes", w, h);
        return;
    }
    addAfterRenderCallback([this, x, y, w, h, callback = std::move(callback)] {
        callback(readPixels(x, y, w, h), w * h * 4, w, h);
    });
}

// The quality argument is not used. An empty canvas answers at once with a bare "data:"; otherwise
// the callback runs after the next render.
void JCHtml5Context::toBase64(const char* type, float, std::function<void(const char*)> callback) {
    if (!callback) return;
    if (m_nWidth == 0 || m_nHeight == 0) {
        callback("data:");
        return;
    }
    if (m_nCanvasType != CANVAS_TYPE_MAIN && m_nCanvasType != CANVAS_TYPE_RENDER_TARGET) {
        LOGE("JCHtml5Context::toBase64 unsupported canvas type");
        return;
    }
    if (static_cast<int64_t>(m_nWidth) * m_nHeight * 4 > INT_MAX) {
        LOGE("JCHtml5Context::toBase64 refused %d x %d pixels: too many bytes", m_nWidth, m_nHeight);
        return;
    }
    // Only the exact text "image/jpeg" selects JPEG; a null type or any other text gives PNG.
    const bool jpeg = type != nullptr && std::strcmp(type, "image/jpeg") == 0;
    addAfterRenderCallback([this, jpeg, callback = std::move(callback)] {
        const int w = m_nWidth, h = m_nHeight;
        // The screen canvas draws at the top left of the game's canvas.
        const int y = m_nCanvasType == CANVAS_TYPE_MAIN ? g_nInnerHeight.load() - h : 0;
        std::unique_ptr<unsigned char[]> pixels = readPixels(0, y, w, h);
        const char* raw = reinterpret_cast<const char*>(pixels.get());
        const std::vector<char> encoded = jpeg ? convertBitmapToJpeg(raw, w, h, 32) : convertBitmapToPng(raw, w, h, 8);
        std::string text = jpeg ? "data:image/jpeg;base64," : "data:image/png;base64,";
        const size_t head = text.size();
        // Base64 writes 4 characters for every 3 bytes begun, and one more place is kept for a
        // closing zero. For 10 bytes that is 12 / 3 * 4 = 16, plus 1. The text is then cut to the
        // length the encoder returned.
        text.resize(head + (encoded.size() + 2) / 3 * 4 + 1);
        const int n = base64Encode(text.data() + head, encoded.data(), static_cast<unsigned>(encoded.size()));
        text.resize(head + static_cast<size_t>(n));
        callback(text.c_str());
    });
}

// ---- The drawing parts' questions ----

void JCHtml5Context::setColorMatrix(const JCFilterMatrix& filter) { setMatFilterParam(drawTarget(), filter); }

// r comes in as the clip's rectangle and is changed in place; window receives the same area in
// GL's pixels, counted from the bottom. The matrix must be applied before the intersection,
// because the memory canvas clip is already in the target's coordinates.
void JCHtml5Context::placeScissor(Rectangle& r, Rectangle& window) {
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) {
        // A memory canvas draws through the matrix its target is drawing it with, so its
        // scissor rectangle moves with that matrix into the target's pixels.
        if (m_pTarget != nullptr) r.applyMatrix(&m_pTarget->m_kMemoryCanvasMatrix);
        if (m_bMemoryCanvasClip) r.intersectionThis(&m_kMemoryCanvasClipRect);
    }
    calcScissorRect(r, window);
}

void JCHtml5Context::needDepthStencil() {
    // The buffers belong to the surface being drawn to, so a memory canvas asks on behalf of its
    // target.
    JCHtml5Context* target = drawTarget();
    if (target->m_pDepthStencilOff != nullptr) target->m_pDepthStencilOff->attach();
    // A render target has no stencil buffer until the first turned clip drawn into it.
    if (target->m_nCanvasType == CANVAS_TYPE_RENDER_TARGET && target->m_pRenderTarget) {
        target->m_pRenderTarget->needStencil();
    }
}

// ---- Scissor arithmetic ----

void JCHtml5Context::calcScissorRect(const Rectangle& r, Rectangle& out) const {
    // Scale, offset and height are those of the target, since a memory canvas has no surface. On a
    // main canvas with 1000 screen rows, scale 2 and offset 10, a rectangle at y 100 with height
    // 50 starts at row 1000 - 300 - 10 = 690.
    const JCHtml5Context* g = m_pTarget != nullptr ? m_pTarget : this;
    const float sx = g->m_fScaleX, sy = g->m_fScaleY, ox = g->m_fOffsetX, oy = g->m_fOffsetY;
    if (g->m_nCanvasType == CANVAS_TYPE_MAIN) {
        out.y = static_cast<float>(floatToInt(static_cast<float>(screenRows()) - (r.y + r.height) * sy - oy));
    } else {
        // GL counts rows from the bottom of the texture, which may be taller than the
        // canvas.
        const int c = g->m_nHeight;
        // For a canvas 100 high in a texture 128 high, a rectangle at y 10 with height 20 starts
        // at 128 - 100 + 70 = 98: the 28 spare rows lie below the canvas in GL's count.
        const float h = g->m_pRenderTarget ? g->m_pRenderTarget->getTextureHeight() : static_cast<float>(c);
        // In 64 bits: the clip's part may already be the largest int.
        out.y = static_cast<float>(static_cast<int64_t>(floatToInt(h)) - c +
                                   floatToInt(static_cast<float>(c) - (r.y + r.height)));
    }
    out.x = static_cast<float>(floatToInt(r.x * sx + ox));
    out.width = static_cast<float>(floatToInt(sx * r.width));
    out.height = static_cast<float>(floatToInt(sy * r.height));
}

void JCHtml5Context::calcScissorRect(int x, int y, int w, int h, Rectangle& out) const {
    Rectangle r;
    r.setTo(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    calcScissorRect(r, out);
}

// ---- Clipping, text ----

void JCHtml5Context::clipRect(float x, float y, float w, float h) {
    // The rectangle replaces the current path, so anything built with moveTo or lineTo before this
    // call is gone. The path must be empty when rect adds to it, or the clip would take in the
    // older shapes as well.
    m_kPath.forgetCurrentPoint();
    m_kPath.clearAll();
    state()->m_bClipApplied = 0;
    m_kPath.rect(x, y, w, h);
    m_kClip.clip();
}

void JCHtml5Context::setMemoryCanvasClip(bool on) {
    // Other canvas types ignore the call, since only memory canvases are cut by the canvas that
    // draws them.
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) m_bMemoryCanvasClip = on;
}

void JCHtml5Context::drawStateText(const char* text, float x, float y, uint32_t colour) {
    if (text == nullptr) return;
    const ContextDataInfo* s = state();
    m_kGlyphs.drawText(text, x, y, s->m_sFont, static_cast<int>(colour),
                       static_cast<TEXT_BASE_LINE_TYPE>(s->m_nTextBaseLineType),
                       static_cast<TEXT_ALIGN_TYPE>(s->m_nTextAlignType));
}

void JCHtml5Context::fillText(const char* text, const char* font, float x, float y, int colour, TEXT_ALIGN_TYPE align) {
    // Font, colour, alignment and the top baseline are written into the current state and stay
    // there after the call. Later text drawn without its own font uses them too, unless the caller
    // wraps the call in save and restore.
    ContextDataInfo* s = state();
    s->setFont(font);
    setFillStyle(static_cast<uint32_t>(colour));
    s->m_nTextAlignType = static_cast<uint16_t>(align);
    s->m_nTextBaseLineType = TEXT_BASE_LINE_TOP;
    if (m_pFontManager != nullptr) m_pFontManager->getFontInfoFromText(s->m_sFont);
    fillText(text, x, y);
}

}  // namespace omsa
