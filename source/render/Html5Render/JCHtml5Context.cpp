/*
 * Turns canvas calls into textured or coloured quads queued for one later flush. A draw reads the
 * current state record, fills the one scratch quad, transforms and culls it, takes a material from
 * the pool and appends both to the mesh. The mesh is handed pointers to pool materials, so mesh
 * and pool have to be emptied in step, and the count of used materials follows the pool. Size and
 * canvas type decide whether the flush reaches the screen. Image draws give up quietly while an
 * image is disabled or has no texture yet.
 */
#include "render/Html5Render/JCHtml5Context.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "render/3DRS/JCBrennMesh2D.h"
#include "render/3DRS/JCMaterial.h"
#include "render/3DRS/JCMaterialManager.h"
#include "render/JC2DShaderManager.h"
#include "render/JCDisplayRes.h"
#include "render/JCImage.h"
#include "render/JCImageManager.h"
#include "render/JCRenderTarget.h"
#include "render/JCTexture.h"

namespace omsa {

const uint16_t rectIndex[6] = {0, 1, 2, 2, 3, 0};

namespace {

constexpr int kSaveCmdSize = 1024;
constexpr int kQuadVertexBytes = static_cast<int>(sizeof(RectGeometry::VertexInfo) * 4);
constexpr int kQuadIndexBytes = static_cast<int>(sizeof rectIndex);

// m must have room for 16 floats. Only the diagonal is set, so the result is the same in row-major
// and column-major order.
void setIdentity(float* m) {
    std::fill(m, m + 16, 0.f);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

// Halves away from zero, as the pixel-perfect draws round.
float roundPixel(float v) { return std::round(v); }

}  // namespace

// The managers are borrowed: the context stores the pointers and never deletes them. The image and
// shader managers may be null; the draws test for that before using them. The data table is filled
// before its address goes to the mesh.
JCHtml5Context::JCHtml5Context(JCHtml5Render* owner, JCResManager* resources, JCImageManager* images,
                               JC2DShaderManager* programs, JCHtml5RenderManager* canvases, JCTextManager* text,
                               JCFontManager* fonts)
    : m_pOwner(owner),
      m_pImageManager(images),
      m_pResManager(resources),
      m_pHtml5RenderManager(canvases),
      m_pTextManager(text),
      m_pFontManager(fonts),
      m_p2DShaderManager(programs) {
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
    // mmat starts at float 2, so this also sets the last two floats of g_DevInfo, to 1 and 0.
    setIdentity(m_fShaderValues + kMMat);
    setIdentity(m_fShaderValues + kWorldMat);
    m_fShaderValues[kAlpha] = 1.f;

    m_pContextData = std::make_unique<JCContextSaveData>();
    m_pMaterialManager = std::make_unique<JCMaterialManager>();
    m_pRectGeometry = std::make_unique<RectGeometry>();
    m_pRectGeometry->visible = 1;
    m_pMesh = std::make_unique<JCBrennMesh2D>();
    // The table gives offsets in bytes, hence the * 4 above; renderToGpu passes the value block as
    // a char pointer to match.
    m_pMesh->setNamedData(JCMaterial().getNamedData(), &m_kShaderDataTable);

    m_pSaveCmd = std::make_unique<JCMemClass>(kSaveCmdSize, kSaveCmdSize);
    m_pSaveCmd->setAlign(true);
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
JCHtml5Context::~JCHtml5Context() {
    m_pOwner = nullptr;
    m_pTarget = nullptr;
}

// ---- Canvas ----

void JCHtml5Context::setCanvasSize(int width, int height) {
    if (width == m_nWidth && height == m_nHeight) return;
    // Refused before a field is written, so the previous size and state stay in force.
    if (width < 0 || height < 0) {
        LOGE("JCHtml5Context::setCanvasSize refused the size %d x %d", width, height);
        return;
    }
    m_nWidth = width;
    m_nHeight = height;
    // Only floats 0 and 1 are written. Floats 2 and 3 already belong to mmat, and writing them
    // would spoil the matrix.
    m_fShaderValues[kDevInfo] = static_cast<float>(width);
    m_fShaderValues[kDevInfo + 1] = static_cast<float>(height);
    m_kMemoryCanvasClipRect.setTo(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
    m_pContextData->reset(width, height);
    if (m_nCanvasType != CANVAS_TYPE_RENDER_TARGET) return;
    // The limit is inclusive: 2048 x 2048 stays a render target, 2049 x 10 does not. The target
    // object may not exist, hence the null test.
    if (width <= kMaxRenderTargetSize && height <= kMaxRenderTargetSize) {
        if (m_pRenderTarget) m_pRenderTarget->setSize(width, height);
        return;
    }
    // The change is one way: shrinking the canvas later does not turn it back, that takes a new
    // setCanvasType call.
    m_pRenderTarget.reset();
    m_nCanvasType = CANVAS_TYPE_MEMORY;
    LOGW("JCHtml5Context::setCanvasSize size > 2048 auto change to memory canvas");
}

void JCHtml5Context::setCanvasType(CANVAS_TYPE type) {
    if (type == m_nCanvasType) return;
    switch (type) {
        case CANVAS_TYPE_MAIN:
            m_pTarget = this;
            m_nCanvasType = CANVAS_TYPE_MAIN;
            break;
        case CANVAS_TYPE_RENDER_TARGET:
            // The size is tested here as well as in setCanvasSize, because type and size can be
            // set in either order. A refused request stores the memory type, so asking again after
            // shrinking gets past the early return and is tested anew.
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

void JCHtml5Context::clearSaveCmd() {
    m_bNeedsRedraw = true;
    // Size and read position go back together, so that no reader starts beyond the end of the
    // emptied data.
    m_pSaveCmd->m_nDataSize = 0;
    m_pSaveCmd->m_nReadPos = 0;
    m_pMesh->resetData();
    // A memory canvas is never flushed: its pool rewinds with its mesh.
    m_pMaterialManager->reset();
    m_nMaterialsUsed = 0;
}

void JCHtml5Context::invalidGLRes() {
    m_pMesh->freeGLResource();
    m_bNeedsRedraw = true;
}

// Nothing is redrawn or rescaled here: the values take effect in the viewport of the next
// renderToGpu.
void JCHtml5Context::setScreenScaleInfo(float scaleX, float scaleY, float offsetX, float offsetY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_fOffsetX = offsetX;
    m_fOffsetY = offsetY;
}

void JCHtml5Context::renderToGpu() {
    if (m_nCanvasType == CANVAS_TYPE_MAIN) {
        // Scissor and stencil tests are state of the whole GL context; left on by earlier drawing
        // they would cut this canvas. The flags are set to match.
        m_bGLScissorOn = false;
        glDisable(GL_SCISSOR_TEST);
        m_bScissorOn = false;
        glDisable(GL_STENCIL_TEST);
        m_bStencilOn = false;
        const int w = static_cast<int>(m_fScaleX * static_cast<float>(m_nWidth));
        const int h = static_cast<int>(m_fScaleY * static_cast<float>(m_nHeight));
        // GL measures the viewport from the bottom edge, the offset counts from the top, so y is
        // flipped. With an inner height of 1080, an offset of 30 and a canvas height of 500 at
        // scale 2, h is 1000 and y is 1080 - 30 - 1000 = 50.
        const int y = static_cast<int>(static_cast<float>(g_nInnerHeight.load()) - m_fOffsetY - static_cast<float>(h));
        glViewport(static_cast<int>(m_fOffsetX), y, w, h);
        m_pMesh->render(reinterpret_cast<char*>(m_fShaderValues));
    }
    // Render-target canvases are drawn into their target when another canvas draws
    // them; memory canvases are never drawn here.
    m_pMaterialManager->reset();
    m_nMaterialsUsed = 0;
    std::vector<std::function<void()>> callbacks;
    // The list is emptied before the callbacks run, so one that registers another neither disturbs
    // this loop nor runs it now: the new one waits for the next flush.
    callbacks.swap(m_vAfterRender);
    for (auto& fn : callbacks) fn();
}

void JCHtml5Context::onRenderEnd() {}

void JCHtml5Context::beginFrame() {
    // Both counts are tested, since either one above zero means there is something left to empty.
    if (m_pMesh->getCurrentGroupPos() == 0 && m_nMaterialsUsed == 0) return;
    m_pMesh->resetData();
    m_pMaterialManager->reset();
    m_nMaterialsUsed = 0;
}

int JCHtml5Context::getMaterialsUsed() const { return m_nMaterialsUsed; }

// ---- State ----

void JCHtml5Context::setGlobalCompositeOperation(int blendType) {
    state()->m_nBlendType = static_cast<uint16_t>(blendType);
}

// The colour is packed with alpha in the top byte, then red, green and blue, as fillRect unpacks
// it.
void JCHtml5Context::setFillStyle(uint32_t colour) {
    ContextDataInfo* s = state();
    s->m_nFillStyleType = 0;
    s->m_nFillColor = colour;
}

// The image id shares the field of the plain colour, so the style type must be read first to know
// which it is. The image is not looked up until fillRect, so the id may be set before the image is
// ready. For the meaning of repeat see the switch in fillRect.
void JCHtml5Context::setFillStyle(int imageId, int repeat, float x, float y, float w, float h) {
    ContextDataInfo* s = state();
    s->m_nFillStyleType = 1;
    s->m_nFillColor = static_cast<uint32_t>(imageId);
    s->m_nPatternType = static_cast<uint16_t>(repeat);
    s->m_kPatternRect.setTo(x, y, w, h);
}

void JCHtml5Context::setStrokeStyle(uint32_t colour) { state()->m_nStrokeColor = colour; }

// The bound is the largest float below 2^31. Converting NaN or a value outside the integer range
// is undefined in C++, so the test comes before the cast. The cast drops the fraction: 2.9 stores
// 2.
void JCHtml5Context::setLineWidth(float width) {
    // Whole units; a value no integer can hold stores 0.
    state()->m_nLineWidth = std::isfinite(width) && std::fabs(width) < 2147483520.f ? static_cast<int32_t>(width) : 0;
}

void JCHtml5Context::setLineCap(int cap) { LOGI("setLineCap:%d", cap); }

void JCHtml5Context::setLineJoin(int join) { LOGI("setLineJoin:%d", join); }

void JCHtml5Context::setFont(const char* font) { state()->setFont(font); }

void JCHtml5Context::setTextAlign(int align) { state()->m_nTextAlignType = static_cast<uint16_t>(align); }

void JCHtml5Context::setTextBaseline(int baseline) { state()->m_nTextBaseLineType = static_cast<uint16_t>(baseline); }

// ---- Transforms and the state stack ----

void JCHtml5Context::translate(float x, float y) { state()->m_kMatrix.translate(x, y); }

void JCHtml5Context::scale(float sx, float sy) { state()->m_kMatrix.scale(sx, sy); }

void JCHtml5Context::rotate(float radians) { state()->m_kMatrix.rotate(radians); }

void JCHtml5Context::transform(float a, float b, float c, float d, float tx, float ty) {
    state()->m_kMatrix.transform(a, b, c, d, tx, ty);
}

void JCHtml5Context::setTransform(float a, float b, float c, float d, float tx, float ty) {
    state()->m_kMatrix.setTransform(a, b, c, d, tx, ty);
}

void JCHtml5Context::save() { m_pContextData->save(); }

void JCHtml5Context::restore() { m_pContextData->restore(); }

// ---- The quad path ----

void JCHtml5Context::setQuad(float x, float y, float w, float h, float uL, float vT, float uR, float vB) {
    // The visible flag is set again because the previous draw may have been culled. Vertex colours
    // are not touched, so a draw that needs them sets them after this call, as fillRect does.
    RectGeometry* q = m_pRectGeometry.get();
    q->visible = 1;
    q->x = x;
    q->y = y;
    q->width = w;
    q->height = h;
    RectGeometry::VertexInfo* v = q->vertex;
    v[0].x = x;
    v[0].y = y;
    v[0].u = uL;
    v[0].v = vT;
    v[1].x = x + w;
    v[1].y = y;
    v[1].u = uR;
    v[1].v = vT;
    v[2].x = x + w;
    v[2].y = y + h;
    v[2].u = uR;
    v[2].v = vB;
    v[3].x = x;
    v[3].y = y + h;
    v[3].u = uL;
    v[3].v = vB;
}

// Changes the vertices in place, so a second call on the same quad would transform it twice.
void JCHtml5Context::applyMatrix(RectGeometry* quad, int kind) {
    const ContextDataInfo* s = state();
    const Matrix32& m = s->m_kMatrix;
    // With a pure translation, adding tx and ty gives the same result as the full matrix for less
    // work.
    if (m.m_nOnlyTrans) {
        quad->applyTranslate(m.tx, m.ty);
    } else {
        quad->applyMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty);
    }
    // With another kind the visible flag stays as the caller left it.
    if (kind != kClipTypeBounds) return;
    float tx = 0.f, ty = 0.f, tw = static_cast<float>(m_nWidth), th = static_cast<float>(m_nHeight);
    if (s->m_bClipApplied) {
        tx = s->m_kClipRect.x;
        ty = s->m_kClipRect.y;
        tw = s->m_kClipRect.width;
        th = s->m_kClipRect.height;
    }
    const RectGeometry::VertexInfo* v = quad->vertex;
    // Rotation or a negative size can put any corner at any extreme, so all four are compared.
    const float minX = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
    const float maxX = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
    const float minY = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
    const float maxY = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
    // On an 800 wide canvas, a quad 100 wide at x = -100 has maxX 0 and still counts as visible;
    // at x = -101 it does not. A rotated quad may pass by its bounding box alone, which costs a
    // needless draw but loses nothing.
    quad->visible = minX <= tx + tw && maxX >= tx && maxY >= ty && minY <= ty + th ? 1 : 0;
}

// Uses up the scratch quad, so setQuad must come before each call. A culled quad returns before a
// material is taken. One that is partly outside goes into the mesh whole. setup runs before this
// returns, so the callers' lambdas may capture locals by reference.
template <class Setup>
void JCHtml5Context::pushQuad(Setup&& setup, bool newGroup, bool pixelPerfect) {
    RectGeometry* q = m_pRectGeometry.get();
    applyMatrix(q, kClipTypeBounds);
    if (!q->visible) return;
    // Rounding has to follow the transform: x = 10.3 moved by 0.4 lands on 11, while rounding
    // first would leave it at 10.4, between pixels.
    if (pixelPerfect) {
        for (RectGeometry::VertexInfo& v : q->vertex) {
            v.x = roundPixel(v.x);
            v.y = roundPixel(v.y);
        }
    }
    JCMaterial* material = m_pMaterialManager->getMaterial();
    // Goes up with each material taken and back to zero wherever the pool is reset; beginFrame
    // relies on it.
    ++m_nMaterialsUsed;
    setup(material);
    m_pMesh->pushElements(JCBrennMesh2D::kLayoutQuad, material, 4, q->vertex, kQuadVertexBytes, rectIndex,
                          kQuadIndexBytes, newGroup);
}

// ---- Images ----

void JCHtml5Context::drawImage(int imageId, float x, float y) {
    JCImage* image = m_pImageManager != nullptr ? m_pImageManager->getImage(imageId) : nullptr;
    if (image == nullptr) return;
    xDrawImage5(image, x, y, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
}

void JCHtml5Context::drawImage(int imageId, float x, float y, float w, float h) {
    JCImage* image = m_pImageManager != nullptr ? m_pImageManager->getImage(imageId) : nullptr;
    if (image == nullptr) return;
    xDrawImage5(image, x, y, w, h);
}

// image must not be null; the callers test it. The region of the image within its texture is
// turned into 0 to 1 coordinates: a 128 x 64 region at (256, 0) of a 1024 x 512 texture gives u
// 0.25 to 0.375 and v 0 to 0.125.
void JCHtml5Context::xDrawImage5(JCImage* image, float x, float y, float w, float h) {
    if (image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& r = res->m_kRect;
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    xDrawTexture(res, x, y, w, h, r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th);
}

void JCHtml5Context::drawImage(int imageId, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                               float dh) {
    JCImage* image = m_pImageManager != nullptr ? m_pImageManager->getImage(imageId) : nullptr;
    if (image == nullptr) {
        LOGE("JCHtml5Context::drawImage get image error,imgid:%d", imageId);
        return;
    }
    // A negative source size runs the other way from its origin; the destination only
    // takes the magnitude.
    if (sw < 0.f) {
        // For example sx 50 with sw -20 becomes sx 30 with sw 20: the same span, drawn without
        // mirroring.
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
        // With sx -20, sw 100, dx 0 and dw 200, part is -0.2: dx becomes 40, dw 160, sw 80 and sx
        // 0, so the scale stays 2. dx must move before dw shrinks, as it needs the full width.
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
    // Catches a source wholly outside to the left or above: sx -100 with sw 50 leaves sw at -50.
    // Written as a negation so that NaN stops here too.
    if (!(sw > 0.f) || !(sh > 0.f)) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& r = res->m_kRect;
    // Only the texture coordinates keep within the region; the destination stays.
    const float usedW = std::min(sw, static_cast<float>(static_cast<int>(r.width)));
    // With sy 0, a source 300 high over a region of 200 samples 200 rows and stretches them over
    // the whole of dh.
    const float usedH = std::min(sh, static_cast<float>(static_cast<int>(r.height)));
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    // sx and sy count from the image's own corner, so the region's position in the texture is
    // added.
    xDrawTexture(res, dx, dy, dw, dh, (sx + r.x) / tw, (sy + r.y) / th, (sx + usedW + r.x) / tw,
                 (sy + usedH + r.y) / th);
}

// res is used without a null test, and the texture coordinates must already be divided by the
// texture size. Alpha and blend type are read from the state now, so later state changes concern
// later draws.
void JCHtml5Context::xDrawTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                  float uR, float vB) {
    JCTexture* texture = res->getTexture();
    setQuad(x, y, w, h, uL, vT, uR, vB);
    const ContextDataInfo* s = state();
    JCGpuProgram* program = m_p2DShaderManager != nullptr ? m_p2DShaderManager->getProgram(kProgramDrawImage) : nullptr;
    pushQuad(
        [&](JCMaterial* m) {
            m->setShaderProgram(program);
            m->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);
        },
        false, false);
}

// Corners are rounded one by one while the texture coordinates stay, so the size can change
// slightly: edges at 10.4 and 20.6 become 10 and 21, a width of 11 instead of 10.2.
void JCHtml5Context::xDrawTexturePixelPerfect(JCDisplayRes* res, float x, float y, float w, float h, float uL,
                                              float vT, float uR, float vB) {
    JCTexture* texture = res->getTexture();
    setQuad(x, y, w, h, uL, vT, uR, vB);
    const ContextDataInfo* s = state();
    JCGpuProgram* program = m_p2DShaderManager != nullptr ? m_p2DShaderManager->getProgram(kProgramDrawImage) : nullptr;
    pushQuad(
        [&](JCMaterial* m) {
            m->setShaderProgram(program);
            m->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);
        },
        false, true);
}

// uL to uR may run past the end of the pattern; the origin and size of the pattern, also in
// texture coordinates, go into the material with the texture.
void JCHtml5Context::xFillTexture(JCDisplayRes* res, float x, float y, float w, float h, float uL, float vT,
                                  float uR, float vB, float uOrigin, float uSize, float vOrigin, float vSize) {
    JCTexture* texture = res->getTexture();
    setQuad(x, y, w, h, uL, vT, uR, vB);
    const ContextDataInfo* s = state();
    JCGpuProgram* program = m_p2DShaderManager != nullptr ? m_p2DShaderManager->getProgram(kProgramFillImage) : nullptr;
    // Asks for a new group, because the pattern's origin and size live in the material: a quad
    // joined to an earlier group would be drawn with that group's pattern.
    pushQuad(
        [&](JCMaterial* m) {
            m->setShaderProgram(program);
            m->setFillImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType, uOrigin, uSize, vOrigin, vSize);
        },
        true, false);
}

// ---- Rectangles ----

void JCHtml5Context::fillRect(float x, float y, float w, float h) {
    // s points at the live state record, and nothing below changes it before the material is set
    // up.
    const ContextDataInfo* s = state();
    if (s->m_nFillStyleType == 0) {
        const uint32_t c = s->m_nFillColor;
        setQuad(x, y, w, h, 0.f, 0.f, 0.f, 0.f);
        const float r = static_cast<float>((c >> 16) & 0xFF) / 255.f;
        const float g = static_cast<float>((c >> 8) & 0xFF) / 255.f;
        const float b = static_cast<float>(c & 0xFF) / 255.f;
        // Must follow setQuad and precede pushQuad, which copies the scratch quad's vertices into
        // the mesh.
        for (RectGeometry::VertexInfo& v : m_pRectGeometry->vertex) {
            v.r = r;
            v.g = g;
            v.b = b;
            v.a = 1.f;
        }
        // Vertex alpha stays 1; the colour's alpha travels in the material, multiplied by the
        // global alpha. 0x80FF0000 at global alpha 0.5 gives red 1 and alpha 128 / 255 * 0.5,
        // about 0.25.
        const float alpha = static_cast<float>(c >> 24) / 255.f * s->m_fAlpha;
        JCGpuProgram* program =
            m_p2DShaderManager != nullptr ? m_p2DShaderManager->getProgram(kProgramFillColor) : nullptr;
        pushQuad(
            [&](JCMaterial* m) {
                m->setShaderProgram(program);
                m->setFillColorShaderParam(alpha, s->m_nBlendType);
            },
            false, false);
        return;
    }
    if (s->m_nFillStyleType != 1) {
        LOGW("JCHtml5Context::fillRect can't support fillStyle =%d", static_cast<int>(s->m_nFillStyleType));
        return;
    }
    JCImage* image =
        m_pImageManager != nullptr ? m_pImageManager->getImage(static_cast<int>(s->m_nFillColor)) : nullptr;
    if (image == nullptr) {
        LOGE("JCHtml5Context::fillRect 图片没有下载成功就开始使用");
        return;
    }
    if (image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res->getTexture();
    if (texture == nullptr) return;
    const Rectangle& pattern = s->m_kPatternRect;
    // The repeat type limits the rectangle to one pattern length on the axes that do not repeat.
    // For a 200 x 100 rectangle and a 64 x 64 pattern, 0 fills 200 x 100, 1 fills 200 x 64, 2
    // fills 64 x 100 and other values 64 x 64.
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
    // The pattern is anchored to the origin of the coordinate system, not to the rectangle, so
    // adjoining rectangles continue it. With ax 128, x 32, w 256 and a texture 512 wide, uL is
    // 0.3125, uR 0.8125 and the pattern's origin 0.25.
    const float uL = (ax + x) / tw, vT = (ay + y) / th;
    xFillTexture(res, x, y, w, h, uL, vT, uL + w / tw, vT + h / th, ax / tw, pattern.width / tw, ay / th,
                 pattern.height / th);
}

void JCHtml5Context::clearRect(float, float, float, float) {
    // A memory canvas has no framebuffer of its own; going on would wipe whichever one is bound.
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) return;
    // Takes effect at once, while draws wait in the mesh: quads queued before this call still
    // appear at the next flush. The clear colour stays set in GL afterwards.
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace omsa
