/*
 * Replays a script's WebGL calls, which arrive as records in a command stream, on a GL context
 * that a 2D renderer also uses. dispatchRenderCmd takes a record, puts the script's state into GL
 * if this object does not hold it, and calls the handler for the command number. A handler reads
 * its arguments in record order, skips the call if an enum is unknown, turns script ids and
 * location slots into GL names, and calls the layer. State-setting handlers also write a copy,
 * from which takeGLState restores the script's state after giveGLStateBack has returned GL to the
 * 2D renderer's baseline. Draws and uploads are first measured against the known buffer and source
 * sizes, so GL is not told to read past them.
 */
#include "render/webgl/JCWebGLRender.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace omsa {

namespace {

// The kinds of object a script id names.
constexpr int kBuffer = JCIDGenerator::kBuffer, kShader = JCIDGenerator::kShader, kProgram = JCIDGenerator::kProgram,
              kTexture = JCIDGenerator::kTexture, kFramebuffer = JCIDGenerator::kFramebuffer,
              kRenderbuffer = JCIDGenerator::kRenderbuffer;

// The one pname that _getParameter acts on; a record with another pname is read and has no effect.
constexpr GLenum kFramebufferBinding = 36006;

// The caps whose state the script's copy keeps, one bit each in this order: WebGL 1's,
// the only ones enable and disable take. Only the caps the script set (and scissor and
// stencil) are ever set from the copy.
constexpr GLenum kCaps[] = {GL_BLEND,           GL_CULL_FACE,           GL_DEPTH_TEST,
                            GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,        GL_STENCIL_TEST};
// Bit i of the masks below stands for kCaps[i], and the masks are written with fixed shifts:
// GL_SCISSOR_TEST is at index 7, so its bit is 1 << 7. Moving an entry of the array means changing
// them too.
constexpr size_t kCapCount = sizeof(kCaps) / sizeof(kCaps[0]);
// The 2D renderer's baseline: blend and dither on.
constexpr uint32_t kBaselineCaps = 1u << 0 | 1u << 3;
// The depth and stencil tests, whose draws read the view's depth and stencil buffers.
constexpr uint32_t kDepthStencilTestCaps = 1u << 2 | 1u << 8;
// The caps the 2D renderer turns on and off itself (scissor and stencil, for its clips)
// are given back to the script whether or not it set them.
constexpr uint32_t kScissorCap = 1u << 7;
constexpr uint32_t kTwoDCaps = kScissorCap | 1u << 8;

// The 16-bit halves of a word that holds two values, low half first.
uint16_t lowHalf(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
// The word 0x01E00280 gives 0x0280 (640) as its low half and 0x01E0 (480) as its high half. Both
// are unsigned, so a packed value lies between 0 and 65535 and is not negative.
uint16_t highHalf(uint32_t word) { return static_cast<uint16_t>(word >> 16); }

// The size of one index, which _drawElements multiplies by the count. 0 stands for a type that is
// no index type, and _drawElements refuses the draw on it.
int indexBytes(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_UNSIGNED_INT:
        return 4;
    default:
        return 0;
    }
}

// The size of one component, which attribsFit multiplies by the component count to get the bytes
// one vertex takes. It knows more types than isAttribType lets through, so a type added there must
// have its size here: a size of 0 would make the check at draw time too lenient.
int attribComponentBytes(GLenum type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case 0x140B:  // half float
    case 0x8D61:  // half float (OES)
        return 2;
    case GL_FIXED:
    case GL_FLOAT:
    case GL_INT:
    case GL_UNSIGNED_INT:
        return 4;
    default:
        return 0;
    }
}

// ---- The enums WebGL 1 knows, with those of its common extensions ----
// (OES_texture_float and _half_float, WEBGL_depth_texture, OES_element_index_uint,
// EXT_sRGB, EXT_texture_filter_anisotropic, WEBGL_draw_buffers, WEBGL_color_buffer_float,
// EXT_color_buffer_half_float). Anything else, an enum of ES 3 or of desktop GL among
// them, is one WebGL 1 answers with INVALID_ENUM and nothing done.
constexpr GLenum kHalfFloatOES = 0x8D61;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepthStencilAttachment = 0x821A;
constexpr GLenum kUnsignedInt248 = 0x84FA;
constexpr GLenum kSRGB = 0x8C40, kSRGBAlpha = 0x8C42, kSRGB8Alpha8 = 0x8C43;
constexpr GLenum kRGBA32F = 0x8814, kRGB32F = 0x8815, kRGBA16F = 0x881A, kRGB16F = 0x881B;
constexpr GLenum kMaxAnisotropy = 0x84FE;
constexpr GLenum kUnpackFlipY = 0x9240, kUnpackPremultiplyAlpha = 0x9241, kUnpackColorspaceConversion = 0x9243;
// Sixteen colour attachments, 0 to 15, are names the API knows. Whether the device has that many
// is a separate matter that this check does not settle.
constexpr GLenum kLastColorAttachment = GL_COLOR_ATTACHMENT0 + 15;
constexpr GLenum kLastTextureUnit = GL_TEXTURE0 + 31;

bool isCap(GLenum e) {
    for (GLenum cap : kCaps) {
        if (cap == e) return true;
    }
    return false;
}
bool isBufferTarget(GLenum e) { return e == GL_ARRAY_BUFFER || e == GL_ELEMENT_ARRAY_BUFFER; }
bool isBufferUsage(GLenum e) { return e == GL_STREAM_DRAW || e == GL_STATIC_DRAW || e == GL_DYNAMIC_DRAW; }
bool isShaderType(GLenum e) { return e == GL_VERTEX_SHADER || e == GL_FRAGMENT_SHADER; }
bool isShaderParameter(GLenum e) { return e == GL_SHADER_TYPE || e == GL_DELETE_STATUS || e == GL_COMPILE_STATUS; }
// SRC_ALPHA_SATURATE is a source factor only.
bool isBlendFactor(GLenum e, bool source) {
    switch (e) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR:
        case GL_CONSTANT_ALPHA:
        case GL_ONE_MINUS_CONSTANT_ALPHA: return true;
        case GL_SRC_ALPHA_SATURATE: return source;
        default: return false;
    }
}
// The eight compare functions are consecutive enums, GL_NEVER (0x0200) to GL_ALWAYS (0x0207), so a
// range test covers them.
bool isCompareFunc(GLenum e) { return e >= GL_NEVER && e <= GL_ALWAYS; }
bool isStencilOp(GLenum e) {
    return e == GL_KEEP || e == GL_ZERO || e == GL_REPLACE || e == GL_INCR || e == GL_DECR || e == GL_INVERT ||
           e == GL_INCR_WRAP || e == GL_DECR_WRAP;
}
bool isCullFace(GLenum e) { return e == GL_FRONT || e == GL_BACK || e == GL_FRONT_AND_BACK; }
bool isFrontFace(GLenum e) { return e == GL_CW || e == GL_CCW; }
bool isTextureTarget(GLenum e) { return e == GL_TEXTURE_2D || e == GL_TEXTURE_CUBE_MAP; }
// Uploads and attachments name one face of a cube map, not the cube map itself, so
// GL_TEXTURE_CUBE_MAP is refused here though isTextureTarget takes it. The six faces are
// consecutive enums.
bool isImageTarget(GLenum e) {
    return e == GL_TEXTURE_2D || (e >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && e <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
}
// Used for both the internalformat and the format of an upload, which in WebGL 1 come from the
// same unsized names.
bool isTextureFormat(GLenum e) {
    return e == GL_ALPHA || e == GL_RGB || e == GL_RGBA || e == GL_LUMINANCE || e == GL_LUMINANCE_ALPHA ||
           e == GL_DEPTH_COMPONENT || e == kDepthStencil || e == kSRGB || e == kSRGBAlpha;
}
bool isTextureType(GLenum e) {
    return e == GL_UNSIGNED_BYTE || e == GL_UNSIGNED_SHORT_5_6_5 || e == GL_UNSIGNED_SHORT_4_4_4_4 ||
           e == GL_UNSIGNED_SHORT_5_5_5_1 || e == GL_FLOAT || e == kHalfFloatOES || e == GL_UNSIGNED_SHORT ||
           e == GL_UNSIGNED_INT || e == kUnsignedInt248;
}
// The four mipmap filters only make sense when a texture is shrunk, so they are refused for
// GL_TEXTURE_MAG_FILTER.
bool isFilter(GLenum e, bool minifying) {
    if (e == GL_NEAREST || e == GL_LINEAR) return true;
    return minifying && (e == GL_NEAREST_MIPMAP_NEAREST || e == GL_LINEAR_MIPMAP_NEAREST ||
                         e == GL_NEAREST_MIPMAP_LINEAR || e == GL_LINEAR_MIPMAP_LINEAR);
}
bool isWrap(GLenum e) { return e == GL_REPEAT || e == GL_CLAMP_TO_EDGE || e == GL_MIRRORED_REPEAT; }
// A texture parameter and its value: filters and wraps take their enums, the anisotropy
// a number.
bool isTextureParameter(GLenum pname) {
    return pname == GL_TEXTURE_MAG_FILTER || pname == GL_TEXTURE_MIN_FILTER || pname == GL_TEXTURE_WRAP_S ||
           pname == GL_TEXTURE_WRAP_T || pname == kMaxAnisotropy;
}
// The default case accepts any value. It is meant for the anisotropy, so the pname has to pass
// isTextureParameter first, as texParameterKnown sees to.
bool isTextureParameterValue(GLenum pname, GLenum value) {
    switch (pname) {
        case GL_TEXTURE_MAG_FILTER: return isFilter(value, false);
        case GL_TEXTURE_MIN_FILTER: return isFilter(value, true);
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T: return isWrap(value);
        default: return true;
    }
}
bool isPixelStoreParameter(GLenum e) {
    return e == GL_PACK_ALIGNMENT || e == GL_UNPACK_ALIGNMENT || e == kUnpackFlipY || e == kUnpackPremultiplyAlpha ||
           e == kUnpackColorspaceConversion;
}
bool isTextureUnit(GLenum e) { return e >= GL_TEXTURE0 && e <= kLastTextureUnit; }
// The draw modes run from GL_POINTS (0) to GL_TRIANGLE_FAN (6), and GLenum is unsigned, so no
// lower bound is needed.
bool isDrawMode(GLenum e) { return e <= GL_TRIANGLE_FAN; }
bool isIndexType(GLenum e) { return e == GL_UNSIGNED_BYTE || e == GL_UNSIGNED_SHORT || e == GL_UNSIGNED_INT; }
// Narrower than what ES itself takes: GL_FIXED and the 32-bit integer types are not vertex types
// in WebGL 1.
bool isAttribType(GLenum e) {
    return e == GL_BYTE || e == GL_UNSIGNED_BYTE || e == GL_SHORT || e == GL_UNSIGNED_SHORT || e == GL_FLOAT;
}
bool isAttachment(GLenum e) {
    return (e >= GL_COLOR_ATTACHMENT0 && e <= kLastColorAttachment) || e == GL_DEPTH_ATTACHMENT ||
           e == GL_STENCIL_ATTACHMENT || e == kDepthStencilAttachment;
}
bool isRenderbufferFormat(GLenum e) {
    return e == GL_RGBA4 || e == GL_RGB565 || e == GL_RGB5_A1 || e == GL_DEPTH_COMPONENT16 || e == GL_STENCIL_INDEX8 ||
           e == kDepthStencil || e == kSRGB8Alpha8 || e == kRGBA32F || e == kRGB32F || e == kRGBA16F || e == kRGB16F;
}

// A GL log as one log line: its lines joined, without the trailing line end; what to
// say for an empty log.
std::string oneLine(std::string log, const char* empty) {
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ' || log.back() == '\0')) log.pop_back();
    // The search resumes at the text just put in, which has no line end, so the loop moves on and
    // stops. "a\nb\n" first loses its last line end and then becomes "a | b".
    for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at)) log.replace(at, 1, " | ");
    return log.empty() ? std::string(empty) : log;
}

// Premultiplied copy of RGBA pixels, for sources the upload must not change.
std::vector<char> premultipliedCopy(const char* pixels, size_t count) {
    std::vector<char> out(pixels, pixels + count * 4);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + i * 4;
        const unsigned a = p[3];
        // Adding 127 before the division rounds to the nearest value: a colour of 200 at alpha 128
        // gives (25600 + 127) / 255 = 100. Alpha 255 leaves the colour as it was and alpha 0 makes
        // it 0. The alpha byte itself is not changed.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a + 127) / 255);
    }
    return out;
}

}  // namespace

// Needs the GL context to be current, with the view's framebuffer bound: whatever is bound now is
// taken as the canvas's framebuffer for the life of this object. The copy of the caps starts at
// the 2D renderer's baseline, so a cap the script never touches already has its right value there.
JCWebGLRender::JCWebGLRender(int id, JCImageManager* images, JCTextMemoryCanvas* textCanvas,
                             WebGLRenderingContext* layer)
    : m_nID(id), m_pTextCanvas(textCanvas), m_pImageManager(images), m_pLayer(layer) {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    m_nDefaultFramebuffer = static_cast<GLuint>(name);
    m_kState.m_nCaps = kBaselineCaps;
    m_kState.m_nFramebuffer = m_nDefaultFramebuffer;
}

// Hands GL back while the copy of the state still exists, which also clears the layer's holder, so
// no pointer to this object stays there. Like the constructor, it makes GL calls and needs the
// context current.
JCWebGLRender::~JCWebGLRender() {
    if (m_pLayer == nullptr) return;
    if (m_pLayer->getGLStateHolder() == this) giveGLStateBack();
    m_pLayer->releasePending();
}

// Puts GL into the state the script last left, and does nothing if this object already holds it.
// Another holder must give its state back first, because only it knows which caps and attribute
// arrays it changed. State added to the script's copy needs its line here and, where the 2D
// renderer relies on a default, in giveGLStateBack.
void JCWebGLRender::takeGLState() {
    if (m_pLayer == nullptr) return;
    if (JCWebGLRender* holder = m_pLayer->getGLStateHolder()) {
        if (holder == this) return;
        holder->giveGLStateBack();
    }
    const ScriptState& s = m_kState;
    // Every cap the 2D renderer may have changed or the script set.
    const uint32_t caps = s.m_nCapsSet | kTwoDCaps;
    // If the script has set only GL_CULL_FACE (bit 1), caps is 0x182: culling, scissor and stencil
    // are put to the script's values and the other caps are left alone.
    for (size_t i = 0; i < kCapCount; ++i) {
        if ((caps & (1u << i)) == 0) continue;
        if ((s.m_nCaps & (1u << i)) != 0) {
            glEnable(kCaps[i]);
        } else {
            glDisable(kCaps[i]);
        }
    }
    glBlendFuncSeparate(s.m_vBlend[0], s.m_vBlend[1], s.m_vBlend[2], s.m_vBlend[3]);
    glColorMask(s.m_vColorMask[0], s.m_vColorMask[1], s.m_vColorMask[2], s.m_vColorMask[3]);
    glDepthFunc(s.m_nDepthFunc);
    glDepthMask(s.m_bDepthMask);
    // The depth range is touched only once the script has set one. giveGLStateBack tests the same
    // flag, so the two stay a pair.
    if (s.m_bDepthRangeSet) glDepthRangef(s.m_vDepthRange[0], s.m_vDepthRange[1]);
    glStencilFunc(s.m_nStencilFunc, s.m_nStencilRef, s.m_nStencilFuncMask);
    glStencilMask(s.m_nStencilMask);
    glStencilOp(s.m_vStencilOp[0], s.m_vStencilOp[1], s.m_vStencilOp[2]);
    glCullFace(s.m_nCullFace);
    glFrontFace(s.m_nFrontFace);
    glClearColor(s.m_vClearColor[0], s.m_vClearColor[1], s.m_vClearColor[2], s.m_vClearColor[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, s.m_nFramebuffer);
    // After the caps and the binding, which say where they lie and whether GL's scissor
    // test cuts to the canvas.
    if (s.m_bViewportSet || m_pLayer->canvasArea().m_bPartOfScreen) placeViewport();
    // On a canvas that is part of the screen, placeScissor sets both the box and the test,
    // overriding what the loop above did with GL_SCISSOR_TEST. Otherwise the loop has already set
    // the test and only the script's box is missing.
    if (cutToCanvas()) {
        placeScissor();
    } else if (s.m_bScissorSet) {
        glScissor(s.m_vScissor[0], s.m_vScissor[1], s.m_vScissor[2], s.m_vScissor[3]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.m_nRenderbuffer);
    // Each entry is one pair of unit and target. An entry whose name is 0 is bound too, which
    // takes away a texture the 2D renderer may have left on that unit.
    for (const TextureBinding& t : s.m_vTextures) {
        glActiveTexture(t.m_nUnit);
        glBindTexture(t.m_nTarget, t.m_nName);
    }
    // Comes after the loop, which moves the active unit with each entry.
    glActiveTexture(s.m_nActiveUnit);
    glPixelStorei(GL_PACK_ALIGNMENT, s.m_nPackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.m_nUnpackAlignment);
    glUseProgram(m_nCurrentProgram);
    // glVertexAttribPointer stores the buffer bound to GL_ARRAY_BUFFER at the moment of the call,
    // so each attribute's own buffer is bound just before it. An attribute whose buffer was
    // deleted has m_bPointer cleared and is passed over.
    for (GLuint i = 0; i < static_cast<GLuint>(kMaxAttribs); ++i) {
        const Attrib& a = m_vAttribs[i];
        if (a.m_bPointer) {
            glBindBuffer(GL_ARRAY_BUFFER, a.m_nBuffer);
            glVertexAttribPointer(i, a.m_nSize, a.m_nType, a.m_bNormalized ? GL_TRUE : GL_FALSE, a.m_nStride,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(a.m_nOffset)));
        }
        if (a.m_bEnabled) {
            glEnableVertexAttribArray(i);
        } else {
            // Arrays the script has off are turned off explicitly, since the 2D renderer may have
            // left some on.
            glDisableVertexAttribArray(i);
        }
    }
    // The script's own array buffer binding can be restored only now, as the loop above has used
    // that binding for the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, m_nArrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nElementBuffer);
    // Set last, once GL matches the copy. From here dispatchRenderCmd runs commands without coming
    // back to this method until the holder changes.
    m_pLayer->setGLStateHolder(this);
}

// Returns GL to what the 2D renderer expects, without changing the script's copy, so that
// takeGLState can restore everything later. It relies on the copy to know what was changed, and so
// has to run on the object that holds the state.
void JCWebGLRender::giveGLStateBack() {
    const ScriptState& s = m_kState;
    for (size_t i = 0; i < kCapCount; ++i) {
        if ((s.m_nCapsSet & (1u << i)) == 0) continue;
        // A cap the script has set goes to its baseline value whatever the script chose: a script
        // that turned off GL_DITHER gets it turned on here, and one that turned on GL_DEPTH_TEST
        // gets it turned off.
        if ((kBaselineCaps & (1u << i)) != 0) {
            glEnable(kCaps[i]);
        } else {
            glDisable(kCaps[i]);
        }
    }
    // The 2D renderer turns these on itself where it clips.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // Source-over blending for colours already multiplied by their alpha, which is why the source
    // factor is GL_ONE and not GL_SRC_ALPHA.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (s.m_bDepthRangeSet) glDepthRangef(0.f, 1.f);
    glStencilMask(~0u);
    // The view's own framebuffer, not 0: drawing to framebuffer 0 would miss the view where the
    // platform gives it a named one.
    glBindFramebuffer(GL_FRAMEBUFFER, m_nDefaultFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glUseProgram(0);
    for (GLuint i = 0; i < static_cast<GLuint>(kMaxAttribs); ++i) {
        // The flags in m_vAttribs stay set, so the arrays turned off here are turned on again by
        // takeGLState. Clearing them would lose the script's state.
        if (m_vAttribs[i].m_bEnabled) glDisableVertexAttribArray(i);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (m_pLayer != nullptr && m_pLayer->getGLStateHolder() == this) m_pLayer->setGLStateHolder(nullptr);
}

// The canvas's framebuffer is kept in the copy under its real GL name, not as the script's 0, so a
// comparison of names is enough.
bool JCWebGLRender::onCanvas() const { return m_kState.m_nFramebuffer == m_nDefaultFramebuffer; }

// True when drawing must be kept inside a part of the screen. It reads the layer without a null
// test, so callers need one to be present.
bool JCWebGLRender::cutToCanvas() const { return onCanvas() && m_pLayer->canvasArea().m_bPartOfScreen; }

// Turns the script's viewport, which counts from the canvas's corner, into GL's. With the canvas
// at (100, 50), a script viewport of (0, 0, 320, 240) becomes (100, 50, 320, 240). While a
// framebuffer of the script's is bound, the corner is not added.
void JCWebGLRender::placeViewport() {
    const WebGLRenderingContext::CanvasArea& canvas = m_pLayer->canvasArea();
    const ScriptState& s = m_kState;
    // A viewport never set is the canvas's, as WebGL's first one.
    const GLint x = s.m_bViewportSet ? s.m_vViewport[0] : 0, y = s.m_bViewportSet ? s.m_vViewport[1] : 0;
    const GLsizei w = s.m_bViewportSet ? s.m_vViewport[2] : canvas.m_nWidth,
                  h = s.m_bViewportSet ? s.m_vViewport[3] : canvas.m_nHeight;
    if (onCanvas()) {
        m_pLayer->viewport(canvas.m_nX + x, canvas.m_nY + y, w, h);
    } else {
        m_pLayer->viewport(x, y, w, h);
    }
}

// Sets GL's scissor box and test from the copy. It must run after any change to the script's
// scissor box, its scissor cap or the framebuffer binding, and the copy has to hold the new value
// by then.
void JCWebGLRender::placeScissor() {
    const ScriptState& s = m_kState;
    const bool test = (s.m_nCaps & kScissorCap) != 0;
    if (!cutToCanvas()) {
        if (s.m_bScissorSet) m_pLayer->scissor(s.m_vScissor[0], s.m_vScissor[1], s.m_vScissor[2], s.m_vScissor[3]);
        if (test) {
            m_pLayer->enable(GL_SCISSOR_TEST);
        } else {
            m_pLayer->disable(GL_SCISSOR_TEST);
        }
        return;
    }
    // GL's scissor test stays on, its box the canvas, or the part of the script's box
    // (never set: the canvas's size) that lies in it.
    const WebGLRenderingContext::CanvasArea& canvas = m_pLayer->canvasArea();
    // The sums are made in 64 bits, as a script's box can lie anywhere in the 32-bit range and
    // adding the canvas's corner to it could overflow.
    int64_t x0 = canvas.m_nX, y0 = canvas.m_nY;
    int64_t x1 = x0 + canvas.m_nWidth, y1 = y0 + canvas.m_nHeight;
    if (test && s.m_bScissorSet) {
        const int64_t bx = x0 + s.m_vScissor[0], by = y0 + s.m_vScissor[1];
        // A negative width or height counts as an empty box, so nothing is drawn.
        const int64_t bw = std::max(0, s.m_vScissor[2]), bh = std::max(0, s.m_vScissor[3]);
        const int64_t left = std::clamp(bx, x0, x1), bottom = std::clamp(by, y0, y1);
        // Take a canvas at (100, 50) of 200 x 100 and a script box of (-10, 20, 50, 200). Its
        // corner lands at (90, 70) and is clamped to (100, 70); its far corner (140, 270) is
        // clamped to (140, 150). GL gets (100, 70) with 40 x 80. Using left and bottom as the
        // lower limits keeps the size from going negative: a box wholly outside the canvas gets
        // width or height 0.
        x1 = std::clamp(bx + bw, left, x1);
        y1 = std::clamp(by + bh, bottom, y1);
        x0 = left;
        y0 = bottom;
    }
    m_pLayer->scissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
    m_pLayer->enable(GL_SCISSOR_TEST);
}

// Both draws call this after their checks have passed, so a draw that is skipped asks nothing of
// the view. A framebuffer of the script's brings its own depth and stencil attachments and needs
// nothing here.
void JCWebGLRender::needDepthStencilForDraw() {
    if ((m_kState.m_nCaps & kDepthStencilTestCaps) != 0 && m_kState.m_nFramebuffer == m_nDefaultFramebuffer) {
        m_pLayer->needViewDepthStencil();
    }
}

// Turning a cap off marks it as set just as turning it on does, because either may differ from the
// baseline. The mark stays for good, so later switches of state keep handling this cap.
void JCWebGLRender::noteCap(GLenum cap, bool on) {
    for (size_t i = 0; i < kCapCount; ++i) {
        if (kCaps[i] != cap) continue;
        m_kState.m_nCapsSet |= 1u << i;
        if (on) {
            m_kState.m_nCaps |= 1u << i;
        } else {
            m_kState.m_nCaps &= ~(1u << i);
        }
        return;
    }
}

// Files the binding under the active unit and the target, one entry for each pair. Unbinding
// stores the name 0 and keeps the entry, since takeGLState has to bind 0 there as well.
void JCWebGLRender::noteTexture(GLenum target, GLuint name) {
    for (TextureBinding& t : m_kState.m_vTextures) {
        if (t.m_nUnit == m_kState.m_nActiveUnit && t.m_nTarget == target) {
            t.m_nName = name;
            return;
        }
    }
    m_kState.m_vTextures.push_back({m_kState.m_nActiveUnit, target, name});
}

void JCWebGLRender::invalidGLRes() { LOGI("JCWebGLRender::invalidGLRes"); }

// Puts back the last viewport the script set while the canvas was bound, as kept by _viewport. A
// saved width of 0 means there is none to put back. The copy is written before placeViewport,
// which reads its numbers from there.
void JCWebGLRender::setIosViewport() {
    if (m_kSavedViewport.width > 0) {
        const GLint v[4] = {static_cast<GLint>(m_kSavedViewport.x), static_cast<GLint>(m_kSavedViewport.y),
                            static_cast<GLsizei>(m_kSavedViewport.width),
                            static_cast<GLsizei>(m_kSavedViewport.height)};
        std::copy(v, v + 4, m_kState.m_vViewport);
        m_kState.m_bViewportSet = true;
        placeViewport();
    }
}

// The table follows the order of the OMSA_WEBGL_CMDS list, and dispatchRenderCmd indexes it with
// the command number, so the two must agree. Each name in the list needs a handler of the same
// name with an underscore in front.
const JCWebGLRender::Handler JCWebGLRender::s_vHandlers[] = {
#define OMSA_X(id, name, args) &JCWebGLRender::_##name,
    OMSA_WEBGL_CMDS(OMSA_X)
#undef OMSA_X
};

// Runs at most one record for each call. If no record can be taken from the stream, there is
// nothing to run and the answer is true.
bool JCWebGLRender::dispatchRenderCmd(JCMemClass& stream, int) {
    JCCmdReader r;
    if (!JCCmdReader::take(stream, kWebGLStream, r)) return true;
    // The state is taken only when a command is about to run, so a script that sends nothing costs
    // no GL calls here. After the 2D renderer or another WebGL object has had GL, the first
    // command restores everything.
    if (m_pLayer != nullptr && m_pLayer->getGLStateHolder() != this) takeGLState();
    const uint32_t cmd = r.cmd();
    // Only the texture uploads can answer false. The other handlers skip a call they cannot carry
    // out and answer true, so the stream goes on.
    if (!(this->*s_vHandlers[cmd])(r)) {
        LOGE("JCWebGLRender::dispatchRenderCmd Fail to execute command : %d ", static_cast<int>(cmd));
        return false;
    }
    return true;
}

// Logs an enum that was refused and returns false, so that a check can pass the answer straight
// on. One bit is kept for each command, not for each argument: after a bad target, a bad type in
// the same command is no longer logged, though it is still refused.
bool JCWebGLRender::unknownEnum(const JCCmdReader& r, const char* what, GLenum value) {
    const uint32_t cmd = r.cmd();
    if (!m_kUnknownEnumSaid.test(cmd)) {
        m_kUnknownEnumSaid.set(cmd);
        // The call as the script wrote it: texImage2D_09 and bufferData_size are
        // texImage2D and bufferData.
        const char* name = kWebGLCmds[cmd].m_sName;
        // strcspn gives the length up to the first underscore, and %.*s prints only that much: for
        // bufferData_size it is 10, which prints bufferData.
        LOGE("JCWebGLRender::%.*s skipped: %s 0x%x is no enum of WebGL 1 (said once a WebGL context for this call)",
             static_cast<int>(std::strcspn(name, "_")), name, what, value);
    }
    return false;
}

// Two answers need care in callers. kNone is treated as an id that has no object, and must be
// tested for before the name goes to GL; 0 is a name of its own, which _bindFramebuffer takes to
// mean the canvas.
GLuint JCWebGLRender::mapID(int32_t id) const { return m_kIDMap.getRealID(id); }

// Answers from the copy, without asking GL. It is 0 both when no buffer is bound and for a target
// that is no buffer target.
GLuint JCWebGLRender::boundBuffer(GLenum target) const {
    if (target == GL_ARRAY_BUFFER) return m_nArrayBuffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER) return m_nElementBuffer;
    return 0;
}

void JCWebGLRender::createObject(int32_t id, int kind) {
    // Checked before any GL object is made: an object whose id cannot be stored could never be
    // deleted by the script.
    if (id < 0 || id >= JCIDGenerator::kMaxID) {
        m_kIDMap.setRealID(id, 0, kind);  // refuses it with a line
        return;
    }
    GLuint name = 0;
    switch (kind) {
    case kBuffer:
        name = m_pLayer->createBuffer();
        break;
    case kShader:
        break;  // made by its command, which knows the type
    case kProgram:
        name = m_pLayer->createProgram();
        break;
    case kTexture:
        name = m_pLayer->createTexture();
        break;
    case kFramebuffer:
        name = m_pLayer->createFramebuffer();
        break;
    case kRenderbuffer:
        name = m_pLayer->createRenderbuffer();
        break;
    default:
        return;
    }
    m_kIDMap.setRealID(id, name, kind);
}

// Clears the name from the copy of the state, deletes the GL object, and drops the id last. GL may
// give a deleted name to a new object, so a name left in the copy would make takeGLState bind
// something unrelated.
void JCWebGLRender::deleteObject(int32_t id, int kind) {
    const GLuint name = mapID(id);
    if (name == JCIDGenerator::kNone) return;
    switch (kind) {
    case kBuffer:
        if (m_nArrayBuffer == name) m_nArrayBuffer = 0, m_nArrayBufferID = 0;
        if (m_nElementBuffer == name) m_nElementBuffer = 0, m_nElementBufferID = 0;
        // An attribute that is enabled and has lost its pointer makes attribsFit refuse draws
        // until vertexAttribPointer is called again, instead of letting GL read a deleted buffer.
        for (Attrib& a : m_vAttribs) {
            if (a.m_nBuffer == name) a.m_bPointer = false;
        }
        m_pLayer->deleteBuffer(name);
        break;
    case kShader:
        m_pLayer->deleteShader(name);
        break;
    case kProgram:
        // With no current program, attribsFit refuses draws until the next useProgram. GL itself
        // would keep a program that is in use alive until another takes its place.
        if (m_nCurrentProgram == name) m_nCurrentProgram = 0;
        m_pLayer->deleteProgram(name);
        break;
    case kTexture:
        // GL unbinds a deleted texture, framebuffer or renderbuffer; so does the copy.
        for (TextureBinding& t : m_kState.m_vTextures) {
            if (t.m_nName == name) t.m_nName = 0;
        }
        m_pLayer->deleteTexture(name);
        break;
    case kFramebuffer:
        // The copy still holds the deleted name when bindFramebuffer runs below. That is how it
        // sees the binding move from a framebuffer of the script's to the canvas, and so places
        // the viewport and the scissor box again.
        m_pLayer->deleteFramebuffer(name);
        // GL falls back to its framebuffer 0, which is not the view's: as WebGL does, the
        // canvas's is bound instead.
        if (m_kState.m_nFramebuffer == name) bindFramebuffer(m_nDefaultFramebuffer);
        break;
    case kRenderbuffer:
        if (m_kState.m_nRenderbuffer == name) m_kState.m_nRenderbuffer = 0;
        m_pLayer->deleteRenderbuffer(name);
        break;
    default:
        return;
    }
    m_kIDMap.deleteID(id);
}

// Keeps the index data on the CPU side, so that _drawElements can find the largest index of a draw
// without reading a GL buffer back. data is null when the script gave only a size. The buffer must
// still be bound to target, as its name is looked up there.
void JCWebGLRender::noteElementData(GLenum target, const char* data, int64_t size) {
    // A buffer filled through another target holds no indices the renderer must know.
    const GLuint name = boundBuffer(target);
    if (name == 0) return;
    // New contents given through the vertex target make an older copy of this buffer's indices
    // stale, so that copy is dropped.
    if (target != GL_ELEMENT_ARRAY_BUFFER) {
        m_pLayer->elementIndices().forget(name);
    } else if (!m_pLayer->elementIndices().setData(name, data, size)) {
        LOGE("JCWebGLRender::bufferData: no memory for a copy of the %lld indices of buffer %d; it draws nothing",
             static_cast<long long>(size), m_nElementBufferID);
    }
}

// Tells whether the current program and the enabled attributes can serve vertices 0 to vertices -
// 1. The draws call it because GL ES need not check such reads itself. The reasons are logged
// through a limited logger, since a bad draw usually comes back with every frame.
bool JCWebGLRender::attribsFit(int64_t vertices, const char* call) const {
    if (m_nCurrentProgram == 0) {
        LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::%s skipped: no program is in use", call);
        return false;
    }
    for (int i = 0; i < kMaxAttribs; ++i) {
        const Attrib& a = m_vAttribs[i];
        if (!a.m_bEnabled) continue;
        if (!a.m_bPointer) {
            LOGE_LIMITED(m_kDrawSkipLog,
                         "JCWebGLRender::%s skipped: attribute %d is enabled without a pointer into a buffer", call,
                         a.m_nLocation);
            return false;
        }
        // A draw of nothing reads no buffer, but it still has to pass the tests for a program and
        // for pointers above.
        if (vertices <= 0) continue;
        const int64_t element = static_cast<int64_t>(a.m_nSize) * attribComponentBytes(a.m_nType);
        // A stride of 0 means that the vertices are packed, one element after the other.
        const int64_t stride = a.m_nStride > 0 ? a.m_nStride : element;
        // The last vertex needs only its element, not a whole stride. Three floats (12 bytes) at
        // offset 8 with stride 20 need 8 + 3 * 20 + 12 = 80 bytes for 4 vertices. Counting 4 whole
        // strides would refuse buffers that are just large enough.
        const int64_t need = static_cast<int64_t>(a.m_nOffset) + (vertices - 1) * stride + element;
        const int64_t have = m_pLayer->getBufferSize(a.m_nBuffer);
        if (need > have) {
            LOGE_LIMITED(m_kDrawSkipLog,
                         "JCWebGLRender::%s skipped: attribute %d needs %lld bytes of buffer %d, which has %lld", call,
                         a.m_nLocation, static_cast<long long>(need), a.m_nBufferID,
                         static_cast<long long>(have < 0 ? 0 : have));
            return false;
        }
    }
    return true;
}

// ---- Record handlers: each reads its arguments from the reader in order, then acts ----

GLint JCWebGLRender::location(int32_t scriptLocation) const { return m_kLocations.getRealLocation(scriptLocation); }

// Answered by the script object, or the command word alone.
bool JCWebGLRender::_getExtension(JCCmdReader&) { return true; }
bool JCWebGLRender::_getProgramParameter(JCCmdReader&) { return true; }
bool JCWebGLRender::_getShaderInfoLog(JCCmdReader&) { return true; }
bool JCWebGLRender::_getActiveAttrib(JCCmdReader&) { return true; }
bool JCWebGLRender::_getActiveUniform(JCCmdReader&) { return true; }

// ---- Objects ----

bool JCWebGLRender::_createBuffer(JCCmdReader& r) {
    createObject(r.i(), kBuffer);
    return true;
}

bool JCWebGLRender::_createProgram(JCCmdReader& r) {
    createObject(r.i(), kProgram);
    return true;
}

bool JCWebGLRender::_createTexture(JCCmdReader& r) {
    createObject(r.i(), kTexture);
    return true;
}

bool JCWebGLRender::_createFramebuffer(JCCmdReader& r) {
    const int32_t id = r.i();
    // Id 0 names the canvas's framebuffer in _bindFramebuffer, so no GL object is made for it.
    if (id != 0) createObject(id, kFramebuffer);
    return true;
}

bool JCWebGLRender::_createRenderbuffer(JCCmdReader& r) {
    createObject(r.i(), kRenderbuffer);
    return true;
}

bool JCWebGLRender::_createShader(JCCmdReader& r) {
    const GLenum type = r.u();
    const int32_t id = r.i();
    if (!known(r, "type", type, isShaderType(type))) return true;
    // The same test as in createObject, needed here because this command makes its GL object
    // itself: the type is an argument only this command has.
    if (id < 0 || id >= JCIDGenerator::kMaxID) {
        m_kIDMap.setRealID(id, 0, kShader);
        return true;
    }
    m_kIDMap.setRealID(id, m_pLayer->createShader(type), kShader);
    return true;
}

bool JCWebGLRender::_deleteBuffer(JCCmdReader& r) {
    deleteObject(r.i(), kBuffer);
    return true;
}

bool JCWebGLRender::_deleteFramebuffer(JCCmdReader& r) {
    deleteObject(r.i(), kFramebuffer);
    return true;
}

bool JCWebGLRender::_deleteProgram(JCCmdReader& r) {
    deleteObject(r.i(), kProgram);
    return true;
}

bool JCWebGLRender::_deleteRenderbuffer(JCCmdReader& r) {
    deleteObject(r.i(), kRenderbuffer);
    return true;
}

bool JCWebGLRender::_deleteShader(JCCmdReader& r) {
    deleteObject(r.i(), kShader);
    return true;
}

bool JCWebGLRender::_deleteTexture(JCCmdReader& r) {
    deleteObject(r.i(), kTexture);
    return true;
}

bool JCWebGLRender::_isBuffer(JCCmdReader& r) {
    if (GLuint name = mapID(r.i()); name != JCIDGenerator::kNone) m_pLayer->isBuffer(name);
    return true;
}

// ---- Buffers ----

bool JCWebGLRender::_bindBuffer(JCCmdReader& r) {
    const GLenum target = r.u();
    const int32_t id = r.i();
    if (!known(r, "target", target, isBufferTarget(target))) return true;
    GLuint name = mapID(id);
    // An id without an object unbinds the target, like id 0. Keeping the old binding would send
    // later bufferData calls into a buffer the script did not mean.
    if (id == 0 || name == JCIDGenerator::kNone) name = 0;
    m_pLayer->bindBuffer(target, name);
    if (target == GL_ARRAY_BUFFER) {
        m_nArrayBuffer = name;
        // The script's id is kept beside the GL name only for log lines, where the GL name would
        // tell the script's author nothing.
        m_nArrayBufferID = name != 0 ? id : 0;
    } else {
        m_nElementBuffer = name;
        m_nElementBufferID = name != 0 ? id : 0;
    }
    return true;
}

bool JCWebGLRender::_bufferData_vector(JCCmdReader& r) {
    // Declarators in one statement are evaluated from left to right, so the first read is the
    // record's first word. Reads placed side by side as arguments of one call would have no fixed
    // order.
    const GLenum target = r.u(), usage = r.u();
    const JCCmdBytes data = r.bytes();
    if (!known(r, "target", target, isBufferTarget(target)) || !known(r, "usage", usage, isBufferUsage(usage))) {
        return true;
    }
    if (data.m_nSize > 0) {
        const auto n = static_cast<int32_t>(data.m_nSize);
        m_pLayer->bufferData(target, n, data.m_pData, usage);
        // The size noted here is what _vertexAttribPointer, _drawElements and attribsFit measure
        // against. Every change of a buffer's storage has to note it, or later draws are judged by
        // an old size.
        m_pLayer->noteBufferSize(boundBuffer(target), n);
        noteElementData(target, data.m_pData, n);
    }
    return true;
}

bool JCWebGLRender::_bufferData_size(JCCmdReader& r) {
    const GLenum target = r.u(), usage = r.u();
    const int32_t n = r.i();
    if (!known(r, "target", target, isBufferTarget(target)) || !known(r, "usage", usage, isBufferUsage(usage))) {
        return true;
    }
    m_pLayer->bufferData(target, n, nullptr, usage);
    // A negative size is no size a buffer can have, so the size and indices known before are kept.
    if (n >= 0) {
        m_pLayer->noteBufferSize(boundBuffer(target), n);
        noteElementData(target, nullptr, n);
    }
    return true;
}

bool JCWebGLRender::_bufferSubData(JCCmdReader& r) {
    const GLenum target = r.u();
    const int32_t offset = r.i();
    const JCCmdBytes data = r.bytes();
    if (!known(r, "target", target, isBufferTarget(target))) return true;
    if (data.m_nSize >= 1) {
        const auto n = static_cast<int32_t>(data.m_nSize);
        m_pLayer->bufferSubData(target, offset, n, data.m_pData);
        // Keeps the index copy in step with GL: without this, the largest index would be looked
        // for in old data. The size of the buffer does not change, so it is not noted again.
        if (target == GL_ELEMENT_ARRAY_BUFFER) {
            m_pLayer->elementIndices().setSubData(m_nElementBuffer, offset, data.m_pData, n);
        }
    }
    return true;
}

// ---- Shaders and programs ----

bool JCWebGLRender::_shaderSource(JCCmdReader& r) {
    const int32_t id = r.i();
    const JCCmdBytes source = r.bytes();
    const GLuint name = mapID(id);
    if (name != JCIDGenerator::kNone) {
        // The source ends at its first zero byte or, if there is none, at the end of the record's
        // bytes, so it needs no terminator.
        m_pLayer->shaderSource(name, source.m_pData, strnlen(source.m_pData, source.m_nSize));
    }
    return true;
}

bool JCWebGLRender::_compileShader(JCCmdReader& r) {
    if (GLuint name = mapID(r.i()); name != JCIDGenerator::kNone) m_pLayer->compileShader(name);
    return true;
}

bool JCWebGLRender::_getShaderParameter(JCCmdReader& r) {
    const int32_t id = r.i();
    const GLenum pname = r.u();
    if (!known(r, "pname", pname, isShaderParameter(pname))) return true;
    if (GLuint name = mapID(id); name != JCIDGenerator::kNone) m_pLayer->getShaderParameter(name, pname);
    return true;
}

bool JCWebGLRender::_attachShader(JCCmdReader& r) {
    const int32_t programId = r.i(), shaderId = r.i();
    const GLuint program = mapID(programId), shader = mapID(shaderId);
    if (program != JCIDGenerator::kNone && shader != JCIDGenerator::kNone) m_pLayer->attachShader(program, shader);
    return true;
}

bool JCWebGLRender::_linkProgram(JCCmdReader& r) {
    const int32_t id = r.i();
    const GLuint name = mapID(id);
    if (name == JCIDGenerator::kNone) return true;
    using Link = WebGLRenderingContext::LinkResult;
    // A program that cannot be linked is logged with its reason and the stream goes on. The
    // outcomes tell a link that was not tried, for want of a compiled shader or of one shader of
    // each type, from one the linker refused.
    const Link link = m_pLayer->linkProgram(name);
    switch (link.m_eOutcome) {
        case Link::Linked: break;
        case Link::ShaderNotCompiled:
            // The layer reports the shader by its GL name; findID turns it back into the script's
            // id, which is the number the script's author can look up.
            LOGW("JCWebGLRender::linkProgram skipped: shader %d of program %d did not compile: %s",
                 m_kIDMap.findID(link.m_nShader, kShader), id,
                 oneLine(link.m_sLog, "(the compiler gave no reason)").c_str());
            break;
        case Link::NotOneOfEach:
            LOGW(
                "JCWebGLRender::linkProgram skipped: program %d needs one vertex and one fragment shader; it has %d "
                "vertex and %d fragment shaders",
                id, link.m_nVertex, link.m_nFragment);
            break;
        case Link::NotLinked:
            LOGW("JCWebGLRender::linkProgram: program %d did not link: %s", id,
                 oneLine(link.m_sLog, "(the linker gave no reason)").c_str());
            break;
    }
    return true;
}

bool JCWebGLRender::_useProgram(JCCmdReader& r) {
    const int32_t id = r.i();
    const GLuint name = mapID(id);
    if (id != 0 && name != JCIDGenerator::kNone) {
        // attribsFit tests this name before each draw, and takeGLState puts it back into use.
        m_nCurrentProgram = name;
        m_pLayer->useProgram(name);
    }
    return true;
}

bool JCWebGLRender::_getUniformLocation(JCCmdReader& r) { return lookUpLocation(r, true); }

bool JCWebGLRender::_getAttribLocation(JCCmdReader& r) { return lookUpLocation(r, false); }

// The script does not wait for GL to find a location. It picks a slot number, the location found
// is stored under that slot, and later commands send the slot, which location() translates.
// Uniforms and attributes share one table, so a slot must not be used for both at once. A name
// that is not found stores -1.
bool JCWebGLRender::lookUpLocation(JCCmdReader& r, bool uniform) {
    const int32_t programId = r.i(), slot = r.i();
    const std::string name = r.text();
    const GLuint program = mapID(programId);
    if (program != JCIDGenerator::kNone) {
        const GLint found = uniform ? m_pLayer->getUniformLocation(program, name.c_str())
                                    : m_pLayer->getAttribLocation(program, name.c_str());
        m_kLocations.setRealLocation(slot, found);
    }
    return true;
}

bool JCWebGLRender::_bindAttribLocation(JCCmdReader& r) {
    const int32_t programId = r.i();
    const GLuint index = r.u();
    const std::string name = r.text();
    const GLuint program = mapID(programId);
    // The index goes to GL as it is; it is a real attribute index, not a slot. GL applies it at
    // the program's next link.
    if (program != JCIDGenerator::kNone) m_pLayer->bindAttribLocation(program, index, name.c_str());
    return true;
}

// ---- Fixed state ----

bool JCWebGLRender::_disable(JCCmdReader& r) {
    const GLenum cap = r.u();
    if (!known(r, "cap", cap, isCap(cap))) return true;
    // Noted first, because placeScissor reads the scissor cap from the copy.
    noteCap(cap, false);
    // On a canvas that is part of the screen, GL's scissor test may not go off with the script's:
    // it keeps the drawing inside the canvas. placeScissor widens the box to the whole canvas
    // instead.
    if (cap == GL_SCISSOR_TEST && cutToCanvas()) {
        placeScissor();
    } else {
        m_pLayer->disable(cap);
    }
    return true;
}

bool JCWebGLRender::_enable(JCCmdReader& r) {
    const GLenum cap = r.u();
    if (!known(r, "cap", cap, isCap(cap))) return true;
    noteCap(cap, true);
    if (cap == GL_SCISSOR_TEST && cutToCanvas()) {
        placeScissor();
    } else {
        m_pLayer->enable(cap);
    }
    return true;
}

bool JCWebGLRender::_colorMask(JCCmdReader& r) {
    const uint32_t word = r.u();
    GLboolean mask[4];
    // One byte for each channel, red in the lowest: 0x00010101 allows writes to red, green and
    // blue and keeps alpha as it is.
    for (uint32_t k = 0; k < 4; ++k) mask[k] = static_cast<GLboolean>((word >> (8 * k)) & 0xFFu);
    m_pLayer->colorMask(mask[0], mask[1], mask[2], mask[3]);
    for (uint32_t k = 0; k < 4; ++k) m_kState.m_vColorMask[k] = mask[k] != 0 ? GL_TRUE : GL_FALSE;
    return true;
}

bool JCWebGLRender::_viewport(JCCmdReader& r) {
    // Each word packs two values, the first in the low half: 0x0014000A is x = 10 and y = 20.
    const uint32_t xY = r.u(), widthHeight = r.u();
    const uint16_t x = lowHalf(xY), y = highHalf(xY), w = lowHalf(widthHeight), h = highHalf(widthHeight);
    m_kState.m_bViewportSet = true;
    m_kState.m_vViewport[0] = x;
    m_kState.m_vViewport[1] = y;
    m_kState.m_vViewport[2] = w;
    m_kState.m_vViewport[3] = h;
    placeViewport();
    // Only a viewport meant for the canvas is kept for setIosViewport; the size of some offscreen
    // framebuffer would be wrong there.
    if (onCanvas()) m_kSavedViewport.setTo(x, y, w, h);
    return true;
}

bool JCWebGLRender::_clear(JCCmdReader& r) {
    m_pLayer->clear(r.u());
    return true;
}

bool JCWebGLRender::_clearColor(JCCmdReader& r) {
    float c[4];
    r.read(c);
    m_pLayer->clearColor(c[0], c[1], c[2], c[3]);
    std::copy(c, c + 4, m_kState.m_vClearColor);
    return true;
}

bool JCWebGLRender::_blendFunc(JCCmdReader& r) {
    const uint32_t word = r.u();
    const GLenum s = lowHalf(word), d = highHalf(word);
    if (!known(r, "sfactor", s, isBlendFactor(s, true)) || !known(r, "dfactor", d, isBlendFactor(d, false))) {
        return true;
    }
    m_pLayer->blendFunc(s, d);
    // The copy is ordered as glBlendFuncSeparate takes it: source and destination for colour, then
    // source and destination for alpha. A plain blendFunc therefore fills slots 0 and 2 with the
    // source factor and 1 and 3 with the destination factor.
    m_kState.m_vBlend[0] = m_kState.m_vBlend[2] = s;
    m_kState.m_vBlend[1] = m_kState.m_vBlend[3] = d;
    return true;
}

bool JCWebGLRender::_blendFuncSeparate(JCCmdReader& r) {
    const uint32_t rgb = r.u(), alpha = r.u();
    const GLenum f[4] = {lowHalf(rgb), highHalf(rgb), lowHalf(alpha), highHalf(alpha)};
    if (!known(r, "srcRGB", f[0], isBlendFactor(f[0], true)) || !known(r, "dstRGB", f[1], isBlendFactor(f[1], false)) ||
        !known(r, "srcAlpha", f[2], isBlendFactor(f[2], true)) ||
        !known(r, "dstAlpha", f[3], isBlendFactor(f[3], false))) {
        return true;
    }
    m_pLayer->blendFuncSeparate(f[0], f[1], f[2], f[3]);
    std::copy(f, f + 4, m_kState.m_vBlend);
    return true;
}

bool JCWebGLRender::_cullFace(JCCmdReader& r) {
    const GLenum mode = r.u();
    // As in the other state handlers, a refused enum returns before the copy is written, so
    // takeGLState does not bring a refused value back later.
    if (!known(r, "mode", mode, isCullFace(mode))) return true;
    m_pLayer->cullFace(mode);
    m_kState.m_nCullFace = mode;
    return true;
}

bool JCWebGLRender::_frontFace(JCCmdReader& r) {
    const GLenum mode = r.u();
    if (!known(r, "mode", mode, isFrontFace(mode))) return true;
    m_pLayer->frontFace(mode);
    m_kState.m_nFrontFace = mode;
    return true;
}

bool JCWebGLRender::_depthFunc(JCCmdReader& r) {
    const GLenum func = r.u();
    if (!known(r, "func", func, isCompareFunc(func))) return true;
    m_pLayer->depthFunc(func);
    m_kState.m_nDepthFunc = func;
    return true;
}

bool JCWebGLRender::_depthMask(JCCmdReader& r) {
    const auto flag = static_cast<GLboolean>(r.u() & 0xFFu);
    m_pLayer->depthMask(flag);
    m_kState.m_bDepthMask = flag != 0 ? GL_TRUE : GL_FALSE;
    return true;
}

bool JCWebGLRender::_depthRange(JCCmdReader& r) {
    const float nearValue = r.f(), farValue = r.f();
    m_pLayer->depthRange(nearValue, farValue);
    // From now on the depth range is part of every switch between the script and the 2D renderer.
    m_kState.m_bDepthRangeSet = true;
    m_kState.m_vDepthRange[0] = nearValue;
    m_kState.m_vDepthRange[1] = farValue;
    return true;
}

bool JCWebGLRender::_stencilFunc(JCCmdReader& r) {
    const GLenum func = r.u();
    const GLint ref = r.i();
    const GLuint mask = r.u();
    if (!known(r, "func", func, isCompareFunc(func))) return true;
    m_pLayer->stencilFunc(func, ref, mask);
    m_kState.m_nStencilFunc = func;
    m_kState.m_nStencilRef = ref;
    m_kState.m_nStencilFuncMask = mask;
    return true;
}

bool JCWebGLRender::_stencilMask(JCCmdReader& r) {
    const GLuint mask = r.u();
    m_pLayer->stencilMask(mask);
    m_kState.m_nStencilMask = mask;
    return true;
}

bool JCWebGLRender::_stencilOp(JCCmdReader& r) {
    const GLenum fail = r.u(), zfail = r.u(), zpass = r.u();
    if (!known(r, "fail", fail, isStencilOp(fail)) || !known(r, "zfail", zfail, isStencilOp(zfail)) ||
        !known(r, "zpass", zpass, isStencilOp(zpass))) {
        return true;
    }
    m_pLayer->stencilOp(fail, zfail, zpass);
    m_kState.m_vStencilOp[0] = fail;
    m_kState.m_vStencilOp[1] = zfail;
    m_kState.m_vStencilOp[2] = zpass;
    return true;
}

bool JCWebGLRender::_scissor(JCCmdReader& r) {
    GLint box[4];
    r.read(box);
    // The box is kept as the script gave it, counted from the canvas's corner and not clipped,
    // even while the test is off. placeScissor works from it each time, so the box stays right
    // when the canvas or the binding changes.
    m_kState.m_bScissorSet = true;
    std::copy(box, box + 4, m_kState.m_vScissor);
    if (cutToCanvas()) {
        placeScissor();
    } else {
        m_pLayer->scissor(box[0], box[1], box[2], box[3]);
    }
    return true;
}

bool JCWebGLRender::_pixelStorei(JCCmdReader& r) {
    const GLenum pname = r.u();
    const GLint v = r.i();
    if (!known(r, "pname", pname, isPixelStoreParameter(pname))) return true;
    m_pLayer->pixelStorei(pname, v);
    // GL takes only 1, 2, 4 and 8 as an alignment. Another value leaves GL's setting as it was, so
    // the copy keeps its old one too.
    if (v == 1 || v == 2 || v == 4 || v == 8) {
        if (pname == GL_PACK_ALIGNMENT) m_kState.m_nPackAlignment = v;
        if (pname == GL_UNPACK_ALIGNMENT) m_kState.m_nUnpackAlignment = v;
    }
    return true;
}

bool JCWebGLRender::_getParameter(JCCmdReader& r) {
    const GLenum pname = r.u();
    const int32_t id = r.i();
    if (pname == kFramebufferBinding) {
        // Ties the script's id to whichever framebuffer is bound now, so that the script can bind
        // it again later by that id. With the canvas bound, this gives the canvas's framebuffer an
        // id other than 0.
        m_kIDMap.setRealID(id, static_cast<GLuint>(m_pLayer->getParameter(GL_FRAMEBUFFER_BINDING)), kFramebuffer);
    }
    return true;
}

// ---- Textures ----

bool JCWebGLRender::_bindTexture(JCCmdReader& r) {
    const GLenum target = r.u();
    const int32_t id = r.i();
    if (!known(r, "target", target, isTextureTarget(target))) return true;
    const GLuint name = mapID(id);
    const GLuint bound = id == 0 || name == JCIDGenerator::kNone ? 0 : name;
    m_pLayer->bindTexture(target, bound);
    // Records the binding under the active unit, so _activeTexture has to keep that unit up to
    // date for this to be filed rightly.
    noteTexture(target, bound);
    return true;
}

bool JCWebGLRender::_activeTexture(JCCmdReader& r) {
    const GLenum unit = r.u();
    if (!known(r, "texture", unit, isTextureUnit(unit))) return true;
    m_pLayer->activeTexture(unit);
    m_kState.m_nActiveUnit = unit;
    return true;
}

bool JCWebGLRender::texParameterKnown(const JCCmdReader& r, GLenum target, GLenum pname, GLenum value) {
    // Stops at the first argument that fails. The pname has to be checked before the value, as
    // isTextureParameterValue accepts any value for a pname it does not know.
    return known(r, "target", target, isTextureTarget(target)) && known(r, "pname", pname, isTextureParameter(pname)) &&
           known(r, "param", value, isTextureParameterValue(pname, value));
}

bool JCWebGLRender::_texParameterf(JCCmdReader& r) {
    const GLenum target = r.u(), pname = r.u();
    const float value = r.f();
    // A value past every enum (negative, too large, not a number) is checked as 0, which
    // names none: converting it would be undefined.
    const GLenum asEnum = value >= 0 && value < 4294967296.0f ? static_cast<GLenum>(value) : 0u;
    if (!texParameterKnown(r, target, pname, asEnum)) return true;
    // The float itself is passed on, so an anisotropy of 2.5 keeps its fraction; the converted
    // number served only for the check.
    m_pLayer->texParameterf(target, pname, value);
    return true;
}

bool JCWebGLRender::_texParameteri(JCCmdReader& r) {
    const GLenum target = r.u(), pname = r.u();
    const GLint value = r.i();
    if (!texParameterKnown(r, target, pname, static_cast<GLenum>(value))) return true;
    m_pLayer->texParameteri(target, pname, value);
    return true;
}

bool JCWebGLRender::_generateMipmap(JCCmdReader& r) {
    const GLenum target = r.u();
    if (!known(r, "target", target, isTextureTarget(target))) return true;
    m_pLayer->generateMipmap(target);
    return true;
}

// The three upload commands share one path. readUpload tells them apart by the command number and
// reads the fields each of them has.
bool JCWebGLRender::_texImage2D_06(JCCmdReader& r) { return uploadKnown(r, readUpload(r)); }

bool JCWebGLRender::_texImage2D_09(JCCmdReader& r) { return uploadKnown(r, readUpload(r)); }

bool JCWebGLRender::_texSubImage2D(JCCmdReader& r) { return uploadKnown(r, readUpload(r)); }

// The internal format is checked only for texImage2D, since a texSubImage2D record has none. An
// upload with an unknown enum is skipped and answers true, unlike one that upload() refuses, which
// can answer false.
bool JCWebGLRender::uploadKnown(const JCCmdReader& r, const Upload& u) {
    if (!known(r, "target", u.m_nTarget, isImageTarget(u.m_nTarget)) ||
        (!u.m_bSub && !known(r, "internalformat", static_cast<GLenum>(u.m_nInternalFormat),
                             isTextureFormat(static_cast<GLenum>(u.m_nInternalFormat)))) ||
        !known(r, "format", u.m_nFormat, isTextureFormat(u.m_nFormat)) ||
        !known(r, "type", u.m_nType, isTextureType(u.m_nType))) {
        return true;
    }
    return upload(u);
}

// ---- Framebuffers and renderbuffers ----

bool JCWebGLRender::_bindFramebuffer(JCCmdReader& r) {
    const GLenum target = r.u();
    const int32_t id = r.i();
    if (!known(r, "target", target, target == GL_FRAMEBUFFER)) return true;
    const GLuint name = mapID(id);
    // An id that stands for 0 goes to the canvas's framebuffer, whose real name may be another
    // number. An id without an object changes nothing, whereas buffers and textures are unbound in
    // that case.
    if (id == 0 || name == 0) {
        bindFramebuffer(m_nDefaultFramebuffer);
    } else if (name != JCIDGenerator::kNone) {
        bindFramebuffer(name);
    }
    return true;
}

void JCWebGLRender::bindFramebuffer(GLuint name) {
    // Read before the copy changes, to be compared with the answer after it. Going from one
    // framebuffer of the script's to another moves neither the viewport nor the scissor box.
    const bool wasOnCanvas = onCanvas();
    m_pLayer->bindFramebuffer(GL_FRAMEBUFFER, name);
    m_kState.m_nFramebuffer = name;
    // Framebuffer 0 counts from the canvas's corner: the viewport and the scissor box
    // move as the binding goes to it or leaves it.
    if (onCanvas() != wasOnCanvas && m_pLayer->canvasArea().m_bPartOfScreen) {
        placeViewport();
        placeScissor();
    }
}

bool JCWebGLRender::_framebufferTexture2D(JCCmdReader& r) {
    const GLenum target = r.u(), attachment = r.u(), textarget = r.u();
    const int32_t id = r.i();
    const GLint level = r.i();
    if (!known(r, "target", target, target == GL_FRAMEBUFFER) ||
        !known(r, "attachment", attachment, isAttachment(attachment)) ||
        !known(r, "textarget", textarget, isImageTarget(textarget))) {
        return true;
    }
    const GLuint texture = mapID(id);
    if (texture != JCIDGenerator::kNone) m_pLayer->framebufferTexture2D(target, attachment, textarget, texture, level);
    return true;
}

bool JCWebGLRender::_checkFramebufferStatus(JCCmdReader& r) {
    const GLenum target = r.u();
    if (!known(r, "target", target, target == GL_FRAMEBUFFER)) return true;
    m_pLayer->checkFramebufferStatus(target);
    return true;
}

bool JCWebGLRender::_bindRenderbuffer(JCCmdReader& r) {
    const GLenum target = r.u();
    const int32_t id = r.i();
    if (!known(r, "target", target, target == GL_RENDERBUFFER)) return true;
    const GLuint name = mapID(id);
    const GLuint bound = id == 0 || name == JCIDGenerator::kNone ? 0 : name;
    m_pLayer->bindRenderbuffer(target, bound);
    m_kState.m_nRenderbuffer = bound;
    return true;
}

bool JCWebGLRender::_renderbufferStorage(JCCmdReader& r) {
    const GLenum target = r.u(), internalFormat = r.u();
    const GLsizei width = r.i(), height = r.i();
    if (!known(r, "target", target, target == GL_RENDERBUFFER) ||
        !known(r, "internalformat", internalFormat, isRenderbufferFormat(internalFormat))) {
        return true;
    }
    m_pLayer->renderbufferStorage(target, internalFormat, width, height);
    return true;
}

bool JCWebGLRender::_framebufferRenderbuffer(JCCmdReader& r) {
    const GLenum target = r.u(), attachment = r.u(), renderbufferTarget = r.u();
    const int32_t id = r.i();
    if (!known(r, "target", target, target == GL_FRAMEBUFFER) ||
        !known(r, "attachment", attachment, isAttachment(attachment)) ||
        !known(r, "renderbuffertarget", renderbufferTarget, renderbufferTarget == GL_RENDERBUFFER)) {
        return true;
    }
    const GLuint name = mapID(id);
    // Attaching renderbuffer 0 detaches what was there, so id 0 or an id without an object empties
    // the attachment point.
    m_pLayer->framebufferRenderbuffer(target, attachment, renderbufferTarget,
                                      id == 0 || name == JCIDGenerator::kNone ? 0 : name);
    return true;
}

// ---- Uniforms ----

bool JCWebGLRender::_uniform1f(JCCmdReader& r) {
    // Read in a statement of its own, before the value, which follows it in the record. The
    // uniform handlers below do the same. GL ignores a uniform call whose location is -1, so a
    // uniform the linker removed does no harm.
    const GLint l = location(r.i());
    m_pLayer->uniform1f(l, r.f());
    return true;
}

bool JCWebGLRender::_uniform1i(JCCmdReader& r) {
    const GLint l = location(r.i());
    m_pLayer->uniform1i(l, r.i());
    return true;
}

bool JCWebGLRender::_uniform2f(JCCmdReader& r) {
    const GLint l = location(r.i());
    float v[2];
    r.read(v);
    m_pLayer->uniform2f(l, v[0], v[1]);
    return true;
}

bool JCWebGLRender::_uniform2i(JCCmdReader& r) {
    const GLint l = location(r.i());
    GLint v[2];
    r.read(v);
    m_pLayer->uniform2i(l, v[0], v[1]);
    return true;
}

bool JCWebGLRender::_uniform3f(JCCmdReader& r) {
    const GLint l = location(r.i());
    float v[3];
    r.read(v);
    m_pLayer->uniform3f(l, v[0], v[1], v[2]);
    return true;
}

bool JCWebGLRender::_uniform3i(JCCmdReader& r) {
    const GLint l = location(r.i());
    GLint v[3];
    r.read(v);
    m_pLayer->uniform3i(l, v[0], v[1], v[2]);
    return true;
}

bool JCWebGLRender::_uniform4f(JCCmdReader& r) {
    const GLint l = location(r.i());
    float v[4];
    r.read(v);
    m_pLayer->uniform4f(l, v[0], v[1], v[2], v[3]);
    return true;
}

bool JCWebGLRender::_uniform4i(JCCmdReader& r) {
    const GLint l = location(r.i());
    GLint v[4];
    r.read(v);
    m_pLayer->uniform4i(l, v[0], v[1], v[2], v[3]);
    return true;
}

template <class T>
bool JCWebGLRender::uniformValues(JCCmdReader& r, void (WebGLRenderingContext::*set)(GLint, const T*, int)) {
    const int32_t slot = r.i();
    const JCCmdBytes values = r.bytes();
    // The setter gets the number of 4-byte values, not of vectors: 48 bytes for uniform4fv are
    // passed as 12, not 3. T has to be a 4-byte type for the cast and this count to hold. An empty
    // array is skipped.
    if (values.m_nSize == 0) return true;
    (m_pLayer->*set)(location(slot), reinterpret_cast<const T*>(values.m_pData), static_cast<int>(values.m_nSize / 4));
    return true;
}

bool JCWebGLRender::_uniform1fv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform1fv); }
bool JCWebGLRender::_uniform1iv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform1iv); }
bool JCWebGLRender::_uniform2fv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform2fv); }
bool JCWebGLRender::_uniform2iv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform2iv); }
bool JCWebGLRender::_uniform3fv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform3fv); }
bool JCWebGLRender::_uniform3iv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform3iv); }
bool JCWebGLRender::_uniform4fv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform4fv); }
bool JCWebGLRender::_uniform4iv(JCCmdReader& r) { return uniformValues(r, &WebGLRenderingContext::uniform4iv); }

bool JCWebGLRender::uniformMatrix(JCCmdReader& r,
                                  void (WebGLRenderingContext::*set)(GLint, GLboolean, const GLfloat*, int)) {
    const int32_t slot = r.i();
    const auto transpose = static_cast<GLboolean>(r.u() & 0xFFu);
    const JCCmdBytes values = r.bytes();
    const GLint l = location(slot);
    // As with the vectors, the count passed is one of floats: a single 4 x 4 matrix is 64 bytes
    // and gives 16. A matrix for a uniform that was not found is dropped here.
    if (values.m_nSize == 0 || l == -1) return true;
    (m_pLayer->*set)(l, transpose, reinterpret_cast<const GLfloat*>(values.m_pData),
                     static_cast<int>(values.m_nSize / 4));
    return true;
}

bool JCWebGLRender::_uniformMatrix2fv(JCCmdReader& r) {
    return uniformMatrix(r, &WebGLRenderingContext::uniformMatrix2fv);
}

bool JCWebGLRender::_uniformMatrix3fv(JCCmdReader& r) {
    return uniformMatrix(r, &WebGLRenderingContext::uniformMatrix3fv);
}

bool JCWebGLRender::_uniformMatrix4fv(JCCmdReader& r) {
    return uniformMatrix(r, &WebGLRenderingContext::uniformMatrix4fv);
}

// ---- Attributes and draws ----

bool JCWebGLRender::_vertexAttribPointer(JCCmdReader& r) {
    const int32_t slot = r.i();
    const GLint l = location(slot);
    const GLint size = r.i();
    const GLenum type = r.u();
    const auto normalized = static_cast<GLboolean>(r.u() & 0xFFu);
    const GLsizei stride = r.i();
    const int32_t offset = r.i();
    if (!known(r, "type", type, isAttribType(type))) return true;
    // Without a bound buffer, GL ES would take the offset as an address in the program's own
    // memory and read vertices from there.
    if (m_nArrayBuffer == 0) {
        LOGE_LIMITED(m_kPointerSkipLog, "JCWebGLRender::vertexAttribPointer skipped: no ARRAY_BUFFER is bound");
        return true;
    }
    const int64_t have = m_pLayer->getBufferSize(m_nArrayBuffer);
    // A size that is not known, reported as negative, counts as 0. This is only a first test, as
    // the buffer may be given a new size before the draw; attribsFit measures the whole range
    // then.
    if (offset < 0 || offset > (have < 0 ? 0 : have)) {
        LOGE_LIMITED(m_kPointerSkipLog, "JCWebGLRender::vertexAttribPointer skipped: offset %d lies outside buffer %d",
                     offset, m_nArrayBufferID);
        return true;
    }
    m_pLayer->vertexAttribPointer(static_cast<GLuint>(l), size, type, normalized, stride,
                                  static_cast<uintptr_t>(offset));
    // Only locations the array has room for are recorded; -1, for an attribute that was not found,
    // is not.
    if (l >= 0 && l < kMaxAttribs) {
        Attrib& a = m_vAttribs[l];
        a.m_bPointer = true;
        a.m_bNormalized = normalized != 0;
        // The attribute keeps the buffer bound now. Binding another buffer later does not change
        // it, in GL or in this copy.
        a.m_nBuffer = m_nArrayBuffer;
        a.m_nBufferID = m_nArrayBufferID;
        // The script's slot, not GL's location, because the log lines of attribsFit name the
        // attribute by it.
        a.m_nLocation = slot;
        a.m_nSize = size;
        a.m_nType = type;
        a.m_nStride = stride;
        a.m_nOffset = static_cast<uint32_t>(offset);
    }
    return true;
}

bool JCWebGLRender::_enableVertexAttribArray(JCCmdReader& r) {
    const int32_t slot = r.i();
    const GLint l = location(slot);
    m_pLayer->enableVertexAttribArray(static_cast<GLuint>(l));
    // Enabling does not need a pointer yet, but a draw does: attribsFit skips draws while an
    // enabled attribute has none.
    if (l >= 0 && l < kMaxAttribs) {
        m_vAttribs[l].m_bEnabled = true;
        m_vAttribs[l].m_nLocation = slot;
    }
    return true;
}

bool JCWebGLRender::_disableVertexAttribArray(JCCmdReader& r) {
    const GLint l = location(r.i());
    m_pLayer->disableVertexAttribArray(static_cast<GLuint>(l));
    if (l >= 0 && l < kMaxAttribs) m_vAttribs[l].m_bEnabled = false;
    return true;
}

bool JCWebGLRender::_drawElements(JCCmdReader& r) {
    const GLenum mode = r.u();
    const int32_t count = r.i();
    const GLenum type = r.u();
    const int32_t offset = r.i();
    if (!known(r, "mode", mode, isDrawMode(mode)) || !known(r, "type", type, isIndexType(type))) return true;
    // With no index buffer bound, GL ES would take the offset as an address in memory, so the draw
    // is dropped.
    if (m_nElementBuffer == 0) return true;
    const int bytes = indexBytes(type);
    const int64_t have = m_pLayer->getBufferSize(m_nElementBuffer);
    // Six 16-bit indices at offset 12 end at byte 12 + 6 * 2 = 24, which must not exceed the
    // buffer's size. The sum is made in 64 bits, so a huge count cannot wrap round and pass.
    if (bytes == 0 || count < 0 || offset < 0 ||
        static_cast<int64_t>(offset) + static_cast<int64_t>(count) * bytes > have) {
        LOGE_LIMITED(m_kDrawSkipLog,
                     "JCWebGLRender::drawElements skipped: %d indices of type 0x%x at %d do not lie in buffer %d",
                     count, type, offset, m_nElementBufferID);
        return true;
    }
    // As WebGL does, every index drawn must name a vertex that every enabled attribute
    // has in its buffer; otherwise nothing is drawn (GL_INVALID_OPERATION).
    uint32_t largest = 0;
    if (count > 0 && !m_pLayer->elementIndices().maxIndex(m_nElementBuffer, bytes, offset, count, largest)) {
        LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::drawElements skipped: the indices of buffer %d are not known",
                     m_nElementBufferID);
        return true;
    }
    // Vertices count from 0, so the indices 0, 1, 2, 2, 1, 3 need 4 vertices in each enabled
    // attribute. The addition is made in 64 bits because the largest 32-bit index plus one would
    // wrap to 0 and look like a draw of nothing.
    if (!attribsFit(count > 0 ? static_cast<int64_t>(largest) + 1 : 0, "drawElements")) return true;
    needDepthStencilForDraw();
    m_pLayer->drawElements(mode, count, type, static_cast<uintptr_t>(offset));
    return true;
}

bool JCWebGLRender::_drawArrays(JCCmdReader& r) {
    const GLenum mode = r.u();
    const int32_t first = r.i(), count = r.i();
    if (!known(r, "mode", mode, isDrawMode(mode))) return true;
    if (first < 0 || count < 0) {
        LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::drawArrays skipped: first %d, count %d", first, count);
        return true;
    }
    // The last vertex read is first + count - 1, so a draw of 5 from vertex 10 needs 15 vertices
    // in the buffers. The 64-bit sum cannot overflow.
    if (!attribsFit(count > 0 ? static_cast<int64_t>(first) + count : 0, "drawArrays")) return true;
    needDepthStencilForDraw();
    m_pLayer->drawArrays(mode, first, count);
    return true;
}

// ---- Texture uploads ----

JCWebGLRender::Upload JCWebGLRender::readUpload(JCCmdReader& r) {
    // After the target and the level, texSubImage2D has an x and y, texImage2D_09 an internal
    // format, width, height and border, and texImage2D_06 an internal format alone. The remaining
    // fields are common to all three. A width or height that ends up 0 is later taken from the
    // source.
    const auto cmd = static_cast<JCWebGLCmd>(r.cmd());
    Upload u;
    u.m_nTarget = r.u();
    u.m_nLevel = r.i();
    if (cmd == JCWebGLCmd::texSubImage2D) {
        u.m_bSub = true;
        u.m_nX = r.i();
        u.m_nY = r.i();
    } else {
        u.m_nInternalFormat = r.i();
        if (cmd == JCWebGLCmd::texImage2D_09) {
            u.m_nWidth = r.i();
            u.m_nHeight = r.i();
            u.m_nBorder = r.i();
        }
    }
    u.m_nFormat = r.u();
    u.m_nType = r.u();
    u.m_bPremultiply = r.i() != 0;
    u.m_nSourceKind = r.i();
    u.m_nSource = r.i();
    return u;
}

// Tells whether a source of available bytes holds all that GL will read for this size, format and
// type. GL is given only a pointer and cannot check it, so this has to run before pixels are
// passed on.
bool JCWebGLRender::uploadFits(GLsizei width, GLsizei height, GLenum format, GLenum type, int64_t available) {
    const int pixelBytes = WebGLRenderingContext::bytesPerPixel(format, type);
    if (pixelBytes == 0 || width < 0 || height < 0) {
        LOGE("JCWebGLRender::texture upload refused: format 0x%x, type 0x%x, size %d x %d", format, type, width,
             height);
        return false;
    }
    if (width == 0 || height == 0) return true;
    GLint alignment = 4;
    // Asked of GL itself, since this is the value the upload will use.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    const int64_t line = static_cast<int64_t>(width) * pixelBytes;
    const int64_t row = (line + alignment - 1) / alignment * alignment;
    // GL starts each row at a multiple of the alignment, but the last row ends without padding.
    // Three pixels of 3 bytes are a line of 9 and, at alignment 4, a row of 12; two such rows read
    // 12 + 9 = 21 bytes.
    const int64_t need = row * (height - 1) + line;
    if (need > available) {
        LOGE("JCWebGLRender::texture upload refused: %d x %d of format 0x%x, type 0x%x reads %lld bytes of a %lld-byte "
             "source",
             width, height, format, type, static_cast<long long>(need), static_cast<long long>(available));
        return false;
    }
    return true;
}

bool JCWebGLRender::upload(const Upload& u) {
    // A source of -1 means no pixels: the texture gets storage of the given size and its contents
    // come later. There is no source to take a missing size from, so a width or height of 0 is a
    // failure.
    if (u.m_nSource == -1) {
        if (u.m_nWidth == 0 || u.m_nHeight == 0) return false;
        return m_pLayer->texImage2D(u.m_nTarget, u.m_nLevel, u.m_nInternalFormat, u.m_nWidth, u.m_nHeight, u.m_nBorder,
                                    u.m_nFormat, u.m_nType, nullptr);
    }
    if (u.m_nSourceKind == kSourceTextCanvas) return uploadFromTextCanvas(u);
    if (u.m_nSourceKind == kSourceImage) return uploadFromImage(u);
    return true;
}

// Takes the upload by value, as a missing size is filled in below. With no text canvas, no text
// drawn or no pixels there is nothing to send, and the stream goes on with true.
bool JCWebGLRender::uploadFromTextCanvas(Upload u) {
    if (m_pTextCanvas == nullptr) return true;
    JCTextUnitInfo* unit = m_pTextCanvas->getTextInfoFromRenderThread();
    if (!m_pTextCanvas->drawTextToBitmapData(unit)) return true;
    BitmapData* bitmap = m_pTextCanvas->getBitmapData();
    const char* pixels = u.m_bPremultiply ? bitmap->premultiplyAlphaData() : bitmap->m_pImageData;
    if (pixels == nullptr) return true;
    if (u.m_nWidth == 0) u.m_nWidth = bitmap->m_nWidth;
    if (u.m_nHeight == 0) u.m_nHeight = bitmap->m_nHeight;
    // A size the script gives must be the bitmap's own. With another width, GL would start each
    // row at the wrong pixel.
    if (u.m_nWidth != bitmap->m_nWidth || u.m_nHeight != bitmap->m_nHeight) {
        LOGE("JCWebGLRender::texture upload refused: %d x %d given for a %d x %d text", u.m_nWidth, u.m_nHeight,
             bitmap->m_nWidth, bitmap->m_nHeight);
        return false;
    }
    // The bitmap has 4 bytes a pixel, so a format and type that take more are refused here: RGBA
    // in floats would read 16 a pixel.
    if (!uploadFits(u.m_nWidth, u.m_nHeight, u.m_nFormat, u.m_nType,
                    static_cast<int64_t>(bitmap->m_nWidth) * bitmap->m_nHeight * 4)) {
        return false;
    }
    if (u.m_bSub) {
        // The text has its own place in the target region, which is added to the script's offset.
        m_pLayer->texSubImage2D(u.m_nTarget, u.m_nLevel, u.m_nX + unit->m_nX, u.m_nY + unit->m_nY, u.m_nWidth,
                                u.m_nHeight, u.m_nFormat, u.m_nType, pixels);
    } else {
        m_pLayer->texImage2D(u.m_nTarget, u.m_nLevel, u.m_nInternalFormat, u.m_nWidth, u.m_nHeight, u.m_nBorder,
                             u.m_nFormat, u.m_nType, pixels);
    }
    return true;
}

// Uploads from inside the callback of readBitmapData, where the pixels can be read. An image that
// does not exist is skipped with true; one whose pixels are missing, compressed or do not fit
// answers false.
bool JCWebGLRender::uploadFromImage(Upload u) {
    if (m_pImageManager == nullptr) return true;
    JCImage* image = m_pImageManager->getImage(u.m_nSource);
    if (image == nullptr) return true;
    // The callback returns nothing, so its failures come out through this flag. It says nothing if
    // the callback did not run; had covers that case.
    bool ok = true;
    const bool had = image->readBitmapData([&](const BitmapData& bitmap) {
        if (bitmap.m_bCompressed || bitmap.m_pImageData == nullptr) {
            LOGE("JCWebGLRender::texture upload refused: image %d holds no plain pixels", u.m_nSource);
            ok = false;
            return;
        }
        const int w = bitmap.m_nWidth, h = bitmap.m_nHeight;
        // A texSubImage2D record carries no size, so the whole image is sent at the given offset
        // and there is nothing to compare.
        if (!u.m_bSub) {
            if (u.m_nWidth == 0) u.m_nWidth = w;
            if (u.m_nHeight == 0) u.m_nHeight = h;
            if (u.m_nWidth != w || u.m_nHeight != h) {
                LOGE("JCWebGLRender::texture upload refused: %d x %d given for the %d x %d image %d", u.m_nWidth,
                     u.m_nHeight, w, h, u.m_nSource);
                ok = false;
                return;
            }
        }
        if (!uploadFits(w, h, u.m_nFormat, u.m_nType, static_cast<int64_t>(w) * h * 4)) {
            ok = false;
            return;
        }
        // Declared outside the block that fills it, because pixels points into it until the upload
        // below is done.
        std::vector<char> copy;
        const char* pixels = bitmap.m_pImageData;
        if (u.m_bPremultiply) {
            // The image's own pixels stay as they are, so the same image can be uploaded again
            // without its colours being multiplied twice.
            copy = premultipliedCopy(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
            pixels = copy.data();
        }
        if (u.m_bSub) {
            m_pLayer->texSubImage2D(u.m_nTarget, u.m_nLevel, u.m_nX, u.m_nY, w, h, u.m_nFormat, u.m_nType, pixels);
        } else {
            m_pLayer->texImage2D(u.m_nTarget, u.m_nLevel, u.m_nInternalFormat, w, h, u.m_nBorder, u.m_nFormat,
                                 u.m_nType, pixels);
        }
    });
    if (!had) {
        LOGE("JCWebGLRender::texture upload: the pixels of image %d cannot be had", u.m_nSource);
        return false;
    }
    return ok;
}

}  // namespace omsa
