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

// Kinds the id map's refusal line names.
enum Kind : int { kBuffer = 1, kShader = 2, kProgram = 3, kTexture = 4, kFramebuffer = 5, kRenderbuffer = 6 };

constexpr GLenum kFramebufferBinding = 36006;

// The caps whose state the script's copy keeps, one bit each in this order. Only the
// caps the script set (and scissor and stencil) are ever set from the copy, so the two
// that exist only in ES 3 never reach an ES 2 context unasked.
constexpr GLenum kCaps[] = {GL_BLEND,           GL_CULL_FACE,  GL_DEPTH_TEST,
                            GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                            0x8C89 /* RASTERIZER_DISCARD */, 0x8D69 /* PRIMITIVE_RESTART_FIXED_INDEX */};
constexpr size_t kCapCount = sizeof(kCaps) / sizeof(kCaps[0]);
// The 2D renderer's baseline: blend and dither on.
constexpr uint32_t kBaselineCaps = 1u << 0 | 1u << 3;
// The depth and stencil tests, whose draws read the view's depth and stencil buffers.
constexpr uint32_t kDepthStencilTestCaps = 1u << 2 | 1u << 8;
// The caps the 2D renderer turns on and off itself (scissor and stencil, for its clips)
// are given back to the script whether or not it set them.
constexpr uint32_t kTwoDCaps = 1u << 7 | 1u << 8;

// A text of at most n bytes at p, ending at its first zero byte.
std::string textAt(const char* p, uint32_t n) { return std::string(p, strnlen(p, n)); }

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

// Premultiplied copy of RGBA pixels, for sources the upload must not change.
std::vector<char> premultipliedCopy(const char* pixels, size_t count) {
    std::vector<char> out(pixels, pixels + count * 4);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + i * 4;
        const unsigned a = p[3];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a + 127) / 255);
    }
    return out;
}

}  // namespace

JCWebGLRender::JCWebGLRender(int id, JCImageManager* images, JCTextMemoryCanvas* textCanvas,
                             WebGLRenderingContext* layer)
    : m_nID(id), m_pTextCanvas(textCanvas), m_pImageManager(images), m_pLayer(layer) {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    m_nDefaultFramebuffer = static_cast<GLuint>(name);
    m_kState.m_nCaps = kBaselineCaps;
    m_kState.m_nFramebuffer = m_nDefaultFramebuffer;
}

JCWebGLRender::~JCWebGLRender() {
    if (m_pLayer == nullptr) return;
    if (m_pLayer->getGLStateHolder() == this) giveGLStateBack();
    m_pLayer->releasePending();
}

void JCWebGLRender::takeGLState() {
    if (m_pLayer == nullptr) return;
    if (JCWebGLRender* holder = m_pLayer->getGLStateHolder()) {
        if (holder == this) return;
        holder->giveGLStateBack();
    }
    const ScriptState& s = m_kState;
    // Every ES 2 cap the 2D renderer may have changed or the script set; ES 3 caps only
    // when the script set them.
    const uint32_t caps = s.m_nCapsSet | kTwoDCaps;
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
    if (s.m_bDepthRangeSet) glDepthRangef(s.m_vDepthRange[0], s.m_vDepthRange[1]);
    glStencilFunc(s.m_nStencilFunc, s.m_nStencilRef, s.m_nStencilFuncMask);
    glStencilMask(s.m_nStencilMask);
    glStencilOp(s.m_vStencilOp[0], s.m_vStencilOp[1], s.m_vStencilOp[2]);
    glCullFace(s.m_nCullFace);
    glFrontFace(s.m_nFrontFace);
    glClearColor(s.m_vClearColor[0], s.m_vClearColor[1], s.m_vClearColor[2], s.m_vClearColor[3]);
    if (s.m_bViewportSet) glViewport(s.m_vViewport[0], s.m_vViewport[1], s.m_vViewport[2], s.m_vViewport[3]);
    if (s.m_bScissorSet) glScissor(s.m_vScissor[0], s.m_vScissor[1], s.m_vScissor[2], s.m_vScissor[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, s.m_nFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s.m_nRenderbuffer);
    for (const TextureBinding& t : s.m_vTextures) {
        glActiveTexture(t.m_nUnit);
        glBindTexture(t.m_nTarget, t.m_nName);
    }
    glActiveTexture(s.m_nActiveUnit);
    glPixelStorei(GL_PACK_ALIGNMENT, s.m_nPackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.m_nUnpackAlignment);
    glUseProgram(m_nCurrentProgram);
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
            glDisableVertexAttribArray(i);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_nArrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nElementBuffer);
    m_pLayer->setGLStateHolder(this);
}

void JCWebGLRender::giveGLStateBack() {
    const ScriptState& s = m_kState;
    for (size_t i = 0; i < kCapCount; ++i) {
        if ((s.m_nCapsSet & (1u << i)) == 0) continue;
        if ((kBaselineCaps & (1u << i)) != 0) {
            glEnable(kCaps[i]);
        } else {
            glDisable(kCaps[i]);
        }
    }
    // The 2D renderer turns these on itself where it clips.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (s.m_bDepthRangeSet) glDepthRangef(0.f, 1.f);
    glStencilMask(~0u);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nDefaultFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glUseProgram(0);
    for (GLuint i = 0; i < static_cast<GLuint>(kMaxAttribs); ++i) {
        if (m_vAttribs[i].m_bEnabled) glDisableVertexAttribArray(i);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (m_pLayer != nullptr && m_pLayer->getGLStateHolder() == this) m_pLayer->setGLStateHolder(nullptr);
}

void JCWebGLRender::needDepthStencilForDraw() {
    if ((m_kState.m_nCaps & kDepthStencilTestCaps) != 0 && m_kState.m_nFramebuffer == m_nDefaultFramebuffer) {
        m_pLayer->needViewDepthStencil();
    }
}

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

void JCWebGLRender::setIosViewport() {
    if (m_kSavedViewport.width > 0) {
        const GLint v[4] = {static_cast<GLint>(m_kSavedViewport.x), static_cast<GLint>(m_kSavedViewport.y),
                            static_cast<GLsizei>(m_kSavedViewport.width),
                            static_cast<GLsizei>(m_kSavedViewport.height)};
        glViewport(v[0], v[1], v[2], v[3]);
        std::copy(v, v + 4, m_kState.m_vViewport);
        m_kState.m_bViewportSet = true;
    }
}

bool JCWebGLRender::malformed(JCMemClass& stream, uint32_t cmd, const char* why) {
    LOGE("JCWebGLRender::dispatchRenderCmd malformed command %u: %s; the rest of the buffer is dropped", cmd, why);
    stream.m_nReadPos = stream.m_nDataSize;
    return true;
}

bool JCWebGLRender::countedFits(JCMemClass& stream, uint32_t at, int32_t n, uint32_t& size) {
    if (n < 0) return false;
    const uint64_t total = static_cast<uint64_t>(at) + cmdPaddedSize(stream, static_cast<uint32_t>(n));
    if (!cmdRecordFits(stream, total)) return false;
    size = static_cast<uint32_t>(total);
    return true;
}

bool JCWebGLRender::dispatchRenderCmd(JCMemClass& stream, int) {
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    if (!cmdRecordFits(stream, 4)) return malformed(stream, 0xFFFFFFFFu, "a partial command word");
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    if (m_pLayer != nullptr && m_pLayer->getGLStateHolder() != this) takeGLState();
    if (cmd >= kWebGLCmdCount) {
        LOGE("JCWebGLRender::dispatchRenderCmd Wrong gl render command number!,cmd=%d,lastCmd=%d,numberRenderCmd=%d",
             static_cast<int>(cmd), 0, 0);
        return true;
    }
    if (!cmdRecordFits(stream, kWebGLCmds[cmd].m_kShape.m_nFixedSize)) {
        return malformed(stream, cmd, "the record runs past the end of the buffer");
    }
    if (!dispatchOne(stream, cmd)) {
        LOGE("JCWebGLRender::dispatchRenderCmd Fail to execute command : %d ", static_cast<int>(cmd));
        return false;
    }
    return true;
}

GLuint JCWebGLRender::mapID(int32_t id) const { return m_kIDMap.getRealID(id); }

GLuint JCWebGLRender::boundBuffer(GLenum target) const {
    if (target == GL_ARRAY_BUFFER) return m_nArrayBuffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER) return m_nElementBuffer;
    return 0;
}

void JCWebGLRender::createObject(int32_t id, int kind) {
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
    m_kIDMap.setRealID(id, name, kind == kRenderbuffer ? kBuffer : kind);
}

void JCWebGLRender::deleteObject(int32_t id, int kind) {
    const GLuint name = mapID(id);
    if (name == JCIDGenerator::kNone) return;
    switch (kind) {
    case kBuffer:
        if (m_nArrayBuffer == name) m_nArrayBuffer = 0;
        if (m_nElementBuffer == name) m_nElementBuffer = 0;
        for (Attrib& a : m_vAttribs) {
            if (a.m_nBuffer == name) a.m_bPointer = false;
        }
        m_pLayer->deleteBuffer(name);
        break;
    case kShader:
        m_pLayer->deleteShader(name);
        break;
    case kProgram:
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
        if (m_kState.m_nFramebuffer == name) m_kState.m_nFramebuffer = m_nDefaultFramebuffer;
        m_pLayer->deleteFramebuffer(name);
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

void JCWebGLRender::noteElementData(GLenum target, const char* data, int64_t size) {
    // A buffer filled through another target holds no indices the renderer must know.
    const GLuint name = boundBuffer(target);
    if (name == 0) return;
    if (target != GL_ELEMENT_ARRAY_BUFFER) {
        m_pLayer->elementIndices().forget(name);
    } else if (!m_pLayer->elementIndices().setData(name, data, size)) {
        LOGE("JCWebGLRender::bufferData: no memory for a copy of the %lld indices of buffer %u; it draws nothing",
             static_cast<long long>(size), name);
    }
}

bool JCWebGLRender::attribsFit(int64_t vertices, const char* call) const {
    if (m_nCurrentProgram == 0) {
        LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::%s skipped: no program is in use", call);
        return false;
    }
    for (int i = 0; i < kMaxAttribs; ++i) {
        const Attrib& a = m_vAttribs[i];
        if (!a.m_bEnabled) continue;
        if (!a.m_bPointer) {
            LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::%s skipped: attribute %d is enabled without a pointer into a buffer",
                         call, i);
            return false;
        }
        if (vertices <= 0) continue;
        const int64_t element = static_cast<int64_t>(a.m_nSize) * attribComponentBytes(a.m_nType);
        const int64_t stride = a.m_nStride > 0 ? a.m_nStride : element;
        const int64_t need = static_cast<int64_t>(a.m_nOffset) + (vertices - 1) * stride + element;
        const int64_t have = m_pLayer->getBufferSize(a.m_nBuffer);
        if (need > have) {
            LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::%s skipped: attribute %d needs %lld bytes of buffer %u, which has %lld",
                         call, i, static_cast<long long>(need), a.m_nBuffer,
                         static_cast<long long>(have < 0 ? 0 : have));
            return false;
        }
    }
    return true;
}

bool JCWebGLRender::dispatchOne(JCMemClass& stream, uint32_t cmd) {
    const uint32_t fixed = kWebGLCmds[cmd].m_kShape.m_nFixedSize;
    const char* rec = stream.m_pBuffer + stream.m_nReadPos;
    auto i32 = [&](uint32_t at) { return cmdRead<int32_t>(stream, at); };
    auto u32 = [&](uint32_t at) { return cmdRead<uint32_t>(stream, at); };
    auto f32 = [&](uint32_t at) { return cmdRead<float>(stream, at); };
    auto u16 = [&](uint32_t at) { return cmdRead<uint16_t>(stream, at); };
    auto u8 = [&](uint32_t at) { return static_cast<uint8_t>(rec[at]); };
    auto loc = [&](uint32_t at) { return m_kLocations.getRealLocation(i32(at)); };
    // The size of a record with a counted part whose count lies at `at`; 0 when it
    // does not fit (the stream is then ended).
    uint32_t size = fixed;
    auto counted = [&](uint32_t at) {
        if (!countedFits(stream, fixed, i32(at), size)) {
            malformed(stream, cmd, "its byte count is negative or runs past the end of the buffer");
            return false;
        }
        return true;
    };

    bool ok = true;
    switch (static_cast<JCWebGLCmd>(cmd)) {
    case JCWebGLCmd::getExtension:
    case JCWebGLCmd::getProgramParameter:  // answered by the script object
    case JCWebGLCmd::getShaderInfoLog:  // the command word alone
    case JCWebGLCmd::getActiveAttrib:
    case JCWebGLCmd::getActiveUniform:
        break;
    case JCWebGLCmd::createBuffer:
        createObject(i32(4), kBuffer);
        break;
    case JCWebGLCmd::bindBuffer: {
        const GLenum target = u32(4);
        GLuint name = mapID(i32(8));
        if (i32(8) == 0 || name == JCIDGenerator::kNone) name = 0;
        m_pLayer->bindBuffer(target, name);
        if (target == GL_ARRAY_BUFFER) m_nArrayBuffer = name;
        if (target == GL_ELEMENT_ARRAY_BUFFER) m_nElementBuffer = name;
        break;
    }
    case JCWebGLCmd::bufferData_vector: {
        if (!counted(12)) return true;
        const int32_t n = i32(12);
        if (n > 0) {
            const GLenum target = u32(4);
            m_pLayer->bufferData(target, n, rec + 16, u32(8));
            m_pLayer->noteBufferSize(boundBuffer(target), n);
            noteElementData(target, rec + 16, n);
        }
        break;
    }
    case JCWebGLCmd::bufferData_size: {
        const GLenum target = u32(4);
        const int32_t n = i32(12);
        m_pLayer->bufferData(target, n, nullptr, u32(8));
        if (n >= 0) {
            m_pLayer->noteBufferSize(boundBuffer(target), n);
            noteElementData(target, nullptr, n);
        }
        break;
    }
    case JCWebGLCmd::createShader: {
        const int32_t id = i32(8);
        if (id < 0 || id >= JCIDGenerator::kMaxID) {
            m_kIDMap.setRealID(id, 0, kShader);
            break;
        }
        m_kIDMap.setRealID(id, m_pLayer->createShader(u32(4)), kShader);
        break;
    }
    case JCWebGLCmd::shaderSource: {
        if (!counted(8)) return true;
        const GLuint name = mapID(i32(4));
        if (name != JCIDGenerator::kNone) {
            const char* text = rec + 12;
            m_pLayer->shaderSource(name, text, strnlen(text, static_cast<size_t>(i32(8))));
        }
        break;
    }
    case JCWebGLCmd::compileShader:
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->compileShader(name);
        break;
    case JCWebGLCmd::getShaderParameter:
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->getShaderParameter(name, u32(8));
        break;
    case JCWebGLCmd::createProgram:
        createObject(i32(4), kProgram);
        break;
    case JCWebGLCmd::attachShader: {
        const GLuint program = mapID(i32(4)), shader = mapID(i32(8));
        if (program != JCIDGenerator::kNone && shader != JCIDGenerator::kNone) m_pLayer->attachShader(program, shader);
        break;
    }
    case JCWebGLCmd::linkProgram:
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->linkProgram(name);
        break;
    case JCWebGLCmd::useProgram: {
        const GLuint name = mapID(i32(4));
        if (i32(4) != 0 && name != JCIDGenerator::kNone) {
            m_nCurrentProgram = name;
            m_pLayer->useProgram(name);
        }
        break;
    }
    case JCWebGLCmd::getUniformLocation:
    case JCWebGLCmd::getAttribLocation: {
        if (!counted(12)) return true;
        const GLuint program = mapID(i32(4));
        if (program != JCIDGenerator::kNone) {
            const std::string name = textAt(rec + 16, static_cast<uint32_t>(i32(12)));
            const GLint location = cmd == static_cast<uint32_t>(JCWebGLCmd::getUniformLocation) ? m_pLayer->getUniformLocation(program, name.c_str())
                                             : m_pLayer->getAttribLocation(program, name.c_str());
            m_kLocations.setRealLocation(i32(8), location);
        }
        break;
    }
    case JCWebGLCmd::disable:
        m_pLayer->disable(u32(4));
        noteCap(u32(4), false);
        break;
    case JCWebGLCmd::enable:
        m_pLayer->enable(u32(4));
        noteCap(u32(4), true);
        break;
    case JCWebGLCmd::colorMask:
        m_pLayer->colorMask(u8(4), u8(5), u8(6), u8(7));
        for (uint32_t k = 0; k < 4; ++k) m_kState.m_vColorMask[k] = u8(4 + k) != 0 ? GL_TRUE : GL_FALSE;
        break;
    case JCWebGLCmd::viewport: {
        const uint16_t x = u16(4), y = u16(6), w = u16(8), h = u16(10);
        m_pLayer->viewport(x, y, w, h);
        m_kState.m_bViewportSet = true;
        m_kState.m_vViewport[0] = x;
        m_kState.m_vViewport[1] = y;
        m_kState.m_vViewport[2] = w;
        m_kState.m_vViewport[3] = h;
        if (static_cast<GLuint>(m_pLayer->getParameter(GL_FRAMEBUFFER_BINDING)) == m_nDefaultFramebuffer) {
            m_kSavedViewport.setTo(x, y, w, h);
        }
        break;
    }
    case JCWebGLCmd::clear:
        m_pLayer->clear(u32(4));
        break;
    case JCWebGLCmd::clearColor:
        m_pLayer->clearColor(f32(4), f32(8), f32(12), f32(16));
        for (uint32_t k = 0; k < 4; ++k) m_kState.m_vClearColor[k] = f32(4 + 4 * k);
        break;
    case JCWebGLCmd::createTexture:
        createObject(i32(4), kTexture);
        break;
    case JCWebGLCmd::bindTexture: {
        const GLuint name = mapID(i32(8));
        const GLuint bound = i32(8) == 0 || name == JCIDGenerator::kNone ? 0 : name;
        m_pLayer->bindTexture(u32(4), bound);
        noteTexture(u32(4), bound);
        break;
    }
    case JCWebGLCmd::pixelStorei: {
        m_pLayer->pixelStorei(u32(4), i32(8));
        const GLint v = i32(8);
        if (v == 1 || v == 2 || v == 4 || v == 8) {
            if (u32(4) == GL_PACK_ALIGNMENT) m_kState.m_nPackAlignment = v;
            if (u32(4) == GL_UNPACK_ALIGNMENT) m_kState.m_nUnpackAlignment = v;
        }
        break;
    }
    case JCWebGLCmd::texImage2D_06:
        ok = omsaTexSubImage2D(i32(32), u32(4), i32(8), i32(12), 0, 0, 0, u32(16), u32(20), false, 0, 0, i32(28),
                               i32(24) != 0);
        break;
    case JCWebGLCmd::texImage2D_09:
        ok = omsaTexSubImage2D(i32(44), u32(4), i32(8), i32(12), i32(16), i32(20), i32(24), u32(28), u32(32), false,
                               0, 0, i32(40), i32(36) != 0);
        break;
    case JCWebGLCmd::texSubImage2D:
        ok = omsaTexSubImage2D(i32(36), u32(4), i32(8), 0, 0, 0, 0, u32(20), u32(24), true, i32(12), i32(16), i32(32),
                               i32(28) != 0);
        break;
    case JCWebGLCmd::texParameterf:
        m_pLayer->texParameterf(u32(4), u32(8), f32(12));
        break;
    case JCWebGLCmd::texParameteri:
        m_pLayer->texParameteri(u32(4), u32(8), i32(12));
        break;
    case JCWebGLCmd::activeTexture:
        m_pLayer->activeTexture(u32(4));
        m_kState.m_nActiveUnit = u32(4);
        break;
    case JCWebGLCmd::uniform1f:
        m_pLayer->uniform1f(loc(4), f32(8));
        break;
    case JCWebGLCmd::uniform1i:
        m_pLayer->uniform1i(loc(4), i32(8));
        break;
    case JCWebGLCmd::uniform2f:
        m_pLayer->uniform2f(loc(4), f32(8), f32(12));
        break;
    case JCWebGLCmd::uniform2i:
        m_pLayer->uniform2i(loc(4), i32(8), i32(12));
        break;
    case JCWebGLCmd::uniform3f:
        m_pLayer->uniform3f(loc(4), f32(8), f32(12), f32(16));
        break;
    case JCWebGLCmd::uniform3i:
        m_pLayer->uniform3i(loc(4), i32(8), i32(12), i32(16));
        break;
    case JCWebGLCmd::uniform4f:
        m_pLayer->uniform4f(loc(4), f32(8), f32(12), f32(16), f32(20));
        break;
    case JCWebGLCmd::uniform4i:
        m_pLayer->uniform4i(loc(4), i32(8), i32(12), i32(16), i32(20));
        break;
    case JCWebGLCmd::uniform1fv:
    case JCWebGLCmd::uniform1iv:
    case JCWebGLCmd::uniform2fv:
    case JCWebGLCmd::uniform2iv:
    case JCWebGLCmd::uniform3fv:
    case JCWebGLCmd::uniform3iv:
    case JCWebGLCmd::uniform4fv:
    case JCWebGLCmd::uniform4iv: {
        if (!counted(8)) return true;
        const int32_t n = i32(8);
        if (n == 0) break;
        const GLint l = loc(4);
        const int values = n / 4;
        const auto* f = reinterpret_cast<const GLfloat*>(rec + 12);
        const auto* v = reinterpret_cast<const GLint*>(rec + 12);
        switch (static_cast<JCWebGLCmd>(cmd)) {
        case JCWebGLCmd::uniform1fv: m_pLayer->uniform1fv(l, f, values); break;
        case JCWebGLCmd::uniform1iv: m_pLayer->uniform1iv(l, v, values); break;
        case JCWebGLCmd::uniform2fv: m_pLayer->uniform2fv(l, f, values); break;
        case JCWebGLCmd::uniform2iv: m_pLayer->uniform2iv(l, v, values); break;
        case JCWebGLCmd::uniform3fv: m_pLayer->uniform3fv(l, f, values); break;
        case JCWebGLCmd::uniform3iv: m_pLayer->uniform3iv(l, v, values); break;
        case JCWebGLCmd::uniform4fv: m_pLayer->uniform4fv(l, f, values); break;
        default: m_pLayer->uniform4iv(l, v, values); break;
        }
        break;
    }
    case JCWebGLCmd::uniformMatrix2fv:
    case JCWebGLCmd::uniformMatrix3fv:
    case JCWebGLCmd::uniformMatrix4fv: {
        if (!counted(12)) return true;
        const int32_t n = i32(12);
        const GLint l = loc(4);
        if (n == 0 || l == -1) break;
        const auto* f = reinterpret_cast<const GLfloat*>(rec + 16);
        const GLboolean transpose = u8(8);
        if (cmd == static_cast<uint32_t>(JCWebGLCmd::uniformMatrix2fv)) m_pLayer->uniformMatrix2fv(l, transpose, f, n / 4);
        if (cmd == static_cast<uint32_t>(JCWebGLCmd::uniformMatrix3fv)) m_pLayer->uniformMatrix3fv(l, transpose, f, n / 4);
        if (cmd == static_cast<uint32_t>(JCWebGLCmd::uniformMatrix4fv)) m_pLayer->uniformMatrix4fv(l, transpose, f, n / 4);
        break;
    }
    case JCWebGLCmd::vertexAttribPointer: {
        const GLint l = loc(4);
        const int32_t offset = i32(24);
        if (m_nArrayBuffer == 0) {
            LOGE_LIMITED(m_kPointerSkipLog, "JCWebGLRender::vertexAttribPointer skipped: no ARRAY_BUFFER is bound");
            break;
        }
        const int64_t have = m_pLayer->getBufferSize(m_nArrayBuffer);
        if (offset < 0 || offset > (have < 0 ? 0 : have)) {
            LOGE_LIMITED(m_kPointerSkipLog, "JCWebGLRender::vertexAttribPointer skipped: offset %d lies outside buffer %u",
                         offset, m_nArrayBuffer);
            break;
        }
        m_pLayer->vertexAttribPointer(static_cast<GLuint>(l), i32(8), u32(12), u8(16), i32(20),
                                      static_cast<uintptr_t>(offset));
        if (l >= 0 && l < kMaxAttribs) {
            Attrib& a = m_vAttribs[l];
            a.m_bPointer = true;
            a.m_bNormalized = u8(16) != 0;
            a.m_nBuffer = m_nArrayBuffer;
            a.m_nSize = i32(8);
            a.m_nType = u32(12);
            a.m_nStride = i32(20);
            a.m_nOffset = static_cast<uint32_t>(offset);
        }
        break;
    }
    case JCWebGLCmd::enableVertexAttribArray:
    case JCWebGLCmd::disableVertexAttribArray: {
        const GLint l = loc(4);
        if (cmd == static_cast<uint32_t>(JCWebGLCmd::enableVertexAttribArray)) {
            m_pLayer->enableVertexAttribArray(static_cast<GLuint>(l));
        } else {
            m_pLayer->disableVertexAttribArray(static_cast<GLuint>(l));
        }
        if (l >= 0 && l < kMaxAttribs) m_vAttribs[l].m_bEnabled = cmd == static_cast<uint32_t>(JCWebGLCmd::enableVertexAttribArray);
        break;
    }
    case JCWebGLCmd::blendFunc:
        m_pLayer->blendFunc(u16(4), u16(6));
        m_kState.m_vBlend[0] = m_kState.m_vBlend[2] = u16(4);
        m_kState.m_vBlend[1] = m_kState.m_vBlend[3] = u16(6);
        break;
    case JCWebGLCmd::bufferSubData: {  // always padded
        const int32_t n = i32(12);
        const uint64_t total = 16ull + ((static_cast<uint64_t>(static_cast<uint32_t>(n)) + 3u) & ~3ull);
        if (n < 0 || !cmdRecordFits(stream, total)) {
            return malformed(stream, cmd, "its byte count is negative or runs past the end of the buffer");
        }
        size = static_cast<uint32_t>(total);
        if (n >= 1) {
            m_pLayer->bufferSubData(u32(4), i32(8), n, rec + 16);
            if (u32(4) == GL_ELEMENT_ARRAY_BUFFER) {
                m_pLayer->elementIndices().setSubData(m_nElementBuffer, i32(8), rec + 16, n);
            }
        }
        break;
    }
    case JCWebGLCmd::drawElements: {
        const GLenum mode = u32(4), type = u32(12);
        const int32_t count = i32(8), offset = i32(16);
        if (m_nElementBuffer == 0) break;
        const int bytes = indexBytes(type);
        const int64_t have = m_pLayer->getBufferSize(m_nElementBuffer);
        if (bytes == 0 || count < 0 || offset < 0 ||
            static_cast<int64_t>(offset) + static_cast<int64_t>(count) * bytes > have) {
            LOGE_LIMITED(m_kDrawSkipLog,
                         "JCWebGLRender::drawElements skipped: %d indices of type 0x%x at %d do not lie in buffer %u",
                         count, type, offset, m_nElementBuffer);
            break;
        }
        // As WebGL does, every index drawn must name a vertex that every enabled
        // attribute has in its buffer; otherwise nothing is drawn (GL_INVALID_OPERATION).
        uint32_t largest = 0;
        if (count > 0 && !m_pLayer->elementIndices().maxIndex(m_nElementBuffer, bytes, offset, count, largest)) {
            LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::drawElements skipped: the indices of buffer %u are not known",
                         m_nElementBuffer);
            break;
        }
        if (!attribsFit(count > 0 ? static_cast<int64_t>(largest) + 1 : 0, "drawElements")) break;
        needDepthStencilForDraw();
        m_pLayer->drawElements(mode, count, type, static_cast<uintptr_t>(offset));
        break;
    }
    case JCWebGLCmd::deleteTexture:
        deleteObject(i32(4), kTexture);
        break;
    case JCWebGLCmd::drawArrays: {
        const int32_t first = i32(8), count = i32(12);
        if (first < 0 || count < 0) {
            LOGE_LIMITED(m_kDrawSkipLog, "JCWebGLRender::drawArrays skipped: first %d, count %d", first, count);
            break;
        }
        if (!attribsFit(count > 0 ? static_cast<int64_t>(first) + count : 0, "drawArrays")) break;
        needDepthStencilForDraw();
        m_pLayer->drawArrays(u32(4), first, count);
        break;
    }
    case JCWebGLCmd::bindAttribLocation: {
        if (!counted(12)) return true;
        const GLuint program = mapID(i32(4));
        if (program != JCIDGenerator::kNone) {
            const std::string name = textAt(rec + 16, static_cast<uint32_t>(i32(12)));
            m_pLayer->bindAttribLocation(program, u32(8), name.c_str());
        }
        break;
    }
    case JCWebGLCmd::cullFace:
        m_pLayer->cullFace(u32(4));
        m_kState.m_nCullFace = u32(4);
        break;
    case JCWebGLCmd::createFramebuffer:
        if (i32(4) != 0) createObject(i32(4), kFramebuffer);
        break;
    case JCWebGLCmd::getParameter:
        if (u32(4) == kFramebufferBinding) {
            m_kIDMap.setRealID(i32(8), static_cast<GLuint>(m_pLayer->getParameter(GL_FRAMEBUFFER_BINDING)),
                               kFramebuffer);
        }
        break;
    case JCWebGLCmd::bindFramebuffer: {
        const int32_t id = i32(8);
        const GLuint name = mapID(id);
        if (id == 0 || name == 0) {
            m_pLayer->bindFramebuffer(u32(4), m_nDefaultFramebuffer);
            if (u32(4) == GL_FRAMEBUFFER) m_kState.m_nFramebuffer = m_nDefaultFramebuffer;
        } else if (name != JCIDGenerator::kNone) {
            m_pLayer->bindFramebuffer(u32(4), name);
            if (u32(4) == GL_FRAMEBUFFER) m_kState.m_nFramebuffer = name;
        }
        break;
    }
    case JCWebGLCmd::depthFunc:
        m_pLayer->depthFunc(u32(4));
        m_kState.m_nDepthFunc = u32(4);
        break;
    case JCWebGLCmd::depthMask:
        m_pLayer->depthMask(u8(4));
        m_kState.m_bDepthMask = u8(4) != 0 ? GL_TRUE : GL_FALSE;
        break;
    case JCWebGLCmd::depthRange:
        m_pLayer->depthRange(f32(4), f32(8));
        m_kState.m_bDepthRangeSet = true;
        m_kState.m_vDepthRange[0] = f32(4);
        m_kState.m_vDepthRange[1] = f32(8);
        break;
    case JCWebGLCmd::stencilFunc:
        m_pLayer->stencilFunc(u32(4), i32(8), u32(12));
        m_kState.m_nStencilFunc = u32(4);
        m_kState.m_nStencilRef = i32(8);
        m_kState.m_nStencilFuncMask = u32(12);
        break;
    case JCWebGLCmd::stencilMask:
        m_pLayer->stencilMask(u32(4));
        m_kState.m_nStencilMask = u32(4);
        break;
    case JCWebGLCmd::stencilOp:
        m_pLayer->stencilOp(u32(4), u32(8), u32(12));
        m_kState.m_vStencilOp[0] = u32(4);
        m_kState.m_vStencilOp[1] = u32(8);
        m_kState.m_vStencilOp[2] = u32(12);
        break;
    case JCWebGLCmd::deleteBuffer:
        deleteObject(i32(4), kBuffer);
        break;
    case JCWebGLCmd::deleteFramebuffer:
        deleteObject(i32(4), kFramebuffer);
        break;
    case JCWebGLCmd::deleteProgram:
        deleteObject(i32(4), kProgram);
        break;
    case JCWebGLCmd::deleteRenderbuffer:
        deleteObject(i32(4), kRenderbuffer);
        break;
    case JCWebGLCmd::deleteShader:
        deleteObject(i32(4), kShader);
        break;
    case JCWebGLCmd::isBuffer:
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->isBuffer(name);
        break;
    case JCWebGLCmd::scissor:
        m_pLayer->scissor(i32(4), i32(8), i32(12), i32(16));
        m_kState.m_bScissorSet = true;
        for (uint32_t k = 0; k < 4; ++k) m_kState.m_vScissor[k] = i32(4 + 4 * k);
        break;
    case JCWebGLCmd::generateMipmap:
        m_pLayer->generateMipmap(u32(4));
        break;
    case JCWebGLCmd::framebufferTexture2D: {
        const GLuint texture = mapID(i32(16));
        if (texture != JCIDGenerator::kNone) m_pLayer->framebufferTexture2D(u32(4), u32(8), u32(12), texture, i32(20));
        break;
    }
    case JCWebGLCmd::checkFramebufferStatus:
        m_pLayer->checkFramebufferStatus(u32(4));
        break;
    case JCWebGLCmd::createRenderbuffer:
        createObject(i32(4), kRenderbuffer);
        break;
    case JCWebGLCmd::bindRenderbuffer: {
        const GLuint name = mapID(i32(8));
        m_pLayer->bindRenderbuffer(u32(4), i32(8) == 0 || name == JCIDGenerator::kNone ? 0 : name);
        m_kState.m_nRenderbuffer = i32(8) == 0 || name == JCIDGenerator::kNone ? 0 : name;
        break;
    }
    case JCWebGLCmd::renderbufferStorage:
        m_pLayer->renderbufferStorage(u32(4), u32(8), i32(12), i32(16));
        break;
    case JCWebGLCmd::framebufferRenderbuffer: {
        const GLuint name = mapID(i32(16));
        m_pLayer->framebufferRenderbuffer(u32(4), u32(8), u32(12),
                                          i32(16) == 0 || name == JCIDGenerator::kNone ? 0 : name);
        break;
    }
    case JCWebGLCmd::blendFuncSeparate:
        m_pLayer->blendFuncSeparate(u16(4), u16(6), u16(8), u16(10));
        for (uint32_t k = 0; k < 4; ++k) m_kState.m_vBlend[k] = u16(4 + 2 * k);
        break;
    case JCWebGLCmd::frontFace:
        m_pLayer->frontFace(u32(4));
        m_kState.m_nFrontFace = u32(4);
        break;
    default:
        break;
    }
    stream.m_nReadPos += size;
    return ok;
}

// ---- Texture uploads ----

bool JCWebGLRender::uploadFits(GLsizei width, GLsizei height, GLenum format, GLenum type, int64_t available) {
    const int pixelBytes = WebGLRenderingContext::bytesPerPixel(format, type);
    if (pixelBytes == 0 || width < 0 || height < 0) {
        LOGE("JCWebGLRender::texture upload refused: format 0x%x, type 0x%x, size %d x %d", format, type, width,
             height);
        return false;
    }
    if (width == 0 || height == 0) return true;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    const int64_t line = static_cast<int64_t>(width) * pixelBytes;
    const int64_t row = (line + alignment - 1) / alignment * alignment;
    const int64_t need = row * (height - 1) + line;
    if (need > available) {
        LOGE("JCWebGLRender::texture upload refused: %d x %d of format 0x%x, type 0x%x reads %lld bytes of a %lld-byte "
             "source",
             width, height, format, type, static_cast<long long>(need), static_cast<long long>(available));
        return false;
    }
    return true;
}

bool JCWebGLRender::omsaTexSubImage2D(int sourceID, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                      GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x,
                                      GLint y, int sourceKind, bool premultiply) {
    if (sourceID == -1) {
        if (width == 0 || height == 0) return false;
        return m_pLayer->texImage2D(target, level, internalFormat, width, height, border, format, type, nullptr);
    }
    if (sourceKind == kSourceTextCanvas) {
        return uploadFromTextCanvas(target, level, internalFormat, width, height, border, format, type, sub, x, y,
                                    premultiply);
    }
    if (sourceKind == kSourceImage) {
        return uploadFromImage(sourceID, target, level, internalFormat, width, height, border, format, type, sub, x, y,
                               premultiply);
    }
    return true;
}

bool JCWebGLRender::uploadFromTextCanvas(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x,
                                         GLint y, bool premultiply) {
    if (m_pTextCanvas == nullptr) return true;
    JCTextUnitInfo* unit = m_pTextCanvas->getTextInfoFromRenderThread();
    if (!m_pTextCanvas->drawTextToBitmapData(unit)) return true;
    BitmapData* bitmap = m_pTextCanvas->getBitmapData();
    const char* pixels = premultiply ? bitmap->premultiplyAlphaData() : bitmap->m_pImageData;
    if (pixels == nullptr) return true;
    if (width == 0) width = bitmap->m_nWidth;
    if (height == 0) height = bitmap->m_nHeight;
    if (width != bitmap->m_nWidth || height != bitmap->m_nHeight) {
        LOGE("JCWebGLRender::texture upload refused: %d x %d given for a %d x %d text", width, height,
             bitmap->m_nWidth, bitmap->m_nHeight);
        return false;
    }
    if (!uploadFits(width, height, format, type, static_cast<int64_t>(bitmap->m_nWidth) * bitmap->m_nHeight * 4)) {
        return false;
    }
    if (sub) {
        m_pLayer->texSubImage2D(target, level, x + unit->m_nX, y + unit->m_nY, width, height, format, type, pixels);
    } else {
        m_pLayer->texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    }
    return true;
}

bool JCWebGLRender::uploadFromImage(int sourceID, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                    GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x,
                                    GLint y, bool premultiply) {
    if (m_pImageManager == nullptr) return true;
    JCImage* image = m_pImageManager->getImage(sourceID);
    if (image == nullptr) return true;
    bool ok = true;
    const bool had = image->readBitmapData([&](const BitmapData& bitmap) {
        if (bitmap.m_bCompressed || bitmap.m_pImageData == nullptr) {
            LOGE("JCWebGLRender::texture upload refused: image %d holds no plain pixels", sourceID);
            ok = false;
            return;
        }
        const int w = bitmap.m_nWidth, h = bitmap.m_nHeight;
        if (!sub) {
            if (width == 0) width = w;
            if (height == 0) height = h;
            if (width != w || height != h) {
                LOGE("JCWebGLRender::texture upload refused: %d x %d given for the %d x %d image %d", width, height, w,
                     h, sourceID);
                ok = false;
                return;
            }
        }
        if (!uploadFits(w, h, format, type, static_cast<int64_t>(w) * h * 4)) {
            ok = false;
            return;
        }
        std::vector<char> copy;
        const char* pixels = bitmap.m_pImageData;
        if (premultiply) {
            copy = premultipliedCopy(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
            pixels = copy.data();
        }
        if (sub) {
            m_pLayer->texSubImage2D(target, level, x, y, w, h, format, type, pixels);
        } else {
            m_pLayer->texImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
        }
    });
    if (!had) {
        LOGE("JCWebGLRender::texture upload: the pixels of image %d cannot be had", sourceID);
        return false;
    }
    return ok;
}

}  // namespace omsa
