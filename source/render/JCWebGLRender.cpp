/*
 * Carries out a script's WebGL commands on the shared GL layer. dispatchRenderCmd makes sure that
 * a whole record is there, dispatchOne decodes it, and the script's object ids and locations are
 * translated to GL's own before the call. Alongside, the code shadows what draws depend on: the
 * bound buffers, the program in use, the attribute pointers, the buffer sizes and a copy of the
 * index data. A draw is compared with that shadow and skipped when it would read past its buffers,
 * so each command that changes such state must update the shadow too. Texture uploads take pixels
 * from an image or the text canvas after a size check.
 */
#include "render/JCWebGLRender.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/util/Log.h"
#include "render/BitmapData.h"
#include "render/JCImage.h"
#include "render/JCImageManager.h"
#include "render/JCTextMemoryCanvas.h"
#include "render/WebGLRenderingContext.h"

namespace omsa {

namespace {

// Kinds the id map's refusal line names.
enum Kind : int { kBuffer = 1, kShader = 2, kProgram = 3, kTexture = 4, kFramebuffer = 5, kRenderbuffer = 6 };

// The value of GL_FRAMEBUFFER_BINDING, the one parameter that the getParameter command acts on.
constexpr GLenum kFramebufferBinding = 36006;

// A text of at most n bytes at p, ending at its first zero byte.
std::string textAt(const char* p, uint32_t n) { return std::string(p, strnlen(p, n)); }

// 0 marks a type that cannot be used for indices, and drawElements skips the draw on it.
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

// Bytes of one component. attribsFit multiplies it by the number of components, so an attribute of
// three GL_FLOAT takes 12 bytes per vertex.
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
        // Adding 127 before the division rounds to the nearest value: 201 at alpha 128 gives
        // (25728 + 127) / 255 = 101, where plain division would give 100. Alpha itself is kept,
        // and at alpha 255 the colours come out unchanged.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a + 127) / 255);
    }
    return out;
}

}  // namespace

// Size in bytes of each record's fixed part, the command word included, indexed by command number.
// For records with counted bytes it is also the place where those bytes begin, such as 16 for
// bufferData_vector. dispatchRenderCmd checks this size and the cases then read their fixed fields
// without further tests, so an entry must reach at least to the end of the last field its case
// reads.
const uint8_t JCWebGLRender::kFixedSize[kCommandCount] = {
    4,  8,  12, 16, 16, 12, 12, 8,  12, 8,   // 0-9
    12, 8,  12, 8,  16, 16, 8,  8,  8,  12,  // 10-19
    8,  20, 8,  12, 12, 36, 48, 40, 16, 16,  // 20-29
    8,  4,  12, 12, 16, 16, 20, 20, 24, 24,  // 30-39
    12, 12, 12, 12, 12, 12, 12, 12, 16, 16,  // 40-49
    16, 28, 8,  8,  16, 20, 8,  16, 16, 8,   // 50-59
    8,  12, 12, 8,  8,  12, 16, 8,  16, 8,   // 60-69
    8,  8,  8,  8,  8,  8,  20, 8,  24, 8,   // 70-79
    8,  12, 20, 20, 12, 8,  12, 12,          // 80-87
};

JCWebGLRender::JCWebGLRender(int id, JCImageManager* images, JCTextMemoryCanvas* textCanvas,
                             WebGLRenderingContext* layer)
    : m_nID(id), m_pTextCanvas(textCanvas), m_pImageManager(images), m_pLayer(layer) {
    // Whatever framebuffer is bound now is taken as the default one, because on some platforms the
    // screen is not framebuffer 0. The object therefore has to be made on the GL thread while the
    // screen's framebuffer is bound; bindFramebuffer with id 0 returns to it.
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    m_nDefaultFramebuffer = static_cast<GLuint>(name);
}

// The layer is shared and not owned: it is asked to release what is pending and otherwise left in
// place.
JCWebGLRender::~JCWebGLRender() {
    if (m_pLayer != nullptr) m_pLayer->releasePending();
}

void JCWebGLRender::invalidGLRes() { LOGI("JCWebGLRender::invalidGLRes"); }

// Sets again the last viewport that was used on the default framebuffer. While no width above 0
// has been saved, GL's viewport is left alone.
void JCWebGLRender::setIosViewport() {
    if (m_kSavedViewport.width > 0) {
        glViewport(static_cast<GLint>(m_kSavedViewport.x), static_cast<GLint>(m_kSavedViewport.y),
                   static_cast<GLsizei>(m_kSavedViewport.width), static_cast<GLsizei>(m_kSavedViewport.height));
    }
}

// When the length of a record is not known, the start of the next one is not known either, so the
// read position goes to the end of the data. The result is true because dropping the rest is the
// whole handling; the caller has no failed command to report.
bool JCWebGLRender::malformed(JCMemClass& stream, uint32_t cmd, const char* why) {
    LOGE("JCWebGLRender::dispatchRenderCmd malformed command %u: %s; the rest of the buffer is dropped", cmd, why);
    stream.m_nReadPos = stream.m_nDataSize;
    return true;
}

// Adds the counted bytes, padded as the stream demands, to the fixed part at. The sum is made in
// 64 bits, so a count near 2147483647 cannot wrap round to a small size. With padding to four
// bytes, a fixed part of 16 and a count of 5 give 24. size is written on success and otherwise
// keeps its value.
bool JCWebGLRender::countedFits(JCMemClass& stream, uint32_t at, int32_t n, uint32_t& size) {
    if (n < 0) return false;
    const uint64_t total = static_cast<uint64_t>(at) + cmdPaddedSize(stream, static_cast<uint32_t>(n));
    if (!cmdRecordFits(stream, total)) return false;
    size = static_cast<uint32_t>(total);
    return true;
}

bool JCWebGLRender::dispatchRenderCmd(JCMemClass& stream, int) {
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    // 0xFFFFFFFF fills the place of the command number in the log line, since none could be read.
    if (!cmdRecordFits(stream, 4)) return malformed(stream, 0xFFFFFFFFu, "a partial command word");
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    if (cmd >= kCommandCount) {
        LOGE("JCWebGLRender::dispatchRenderCmd Wrong gl render command number!,cmd=%d,lastCmd=%d,numberRenderCmd=%d",
             static_cast<int>(cmd), 0, 0);
        return true;
    }
    // This check covers the fixed part alone. A record with counted bytes is checked again in
    // dispatchOne, once its count can be read.
    if (!cmdRecordFits(stream, kFixedSize[cmd])) {
        return malformed(stream, cmd, "the record runs past the end of the buffer");
    }
    // False can come from the three texture upload commands. The record has been consumed by then,
    // so the stream stands at the next one even after a failure.
    if (!dispatchOne(stream, cmd)) {
        LOGE("JCWebGLRender::dispatchRenderCmd Fail to execute command : %d ", static_cast<int>(cmd));
        return false;
    }
    return true;
}

// An id without an object gives JCIDGenerator::kNone. The cases either skip their call on it or
// use name 0 in its place, so the marker itself is not handed to GL.
GLuint JCWebGLRender::mapID(int32_t id) const { return m_kIDMap.getRealID(id); }

// Answers from the shadow and does not ask GL, so bindBuffer and deleteObject have to keep the two
// members current. Other targets give 0, the same as nothing bound.
GLuint JCWebGLRender::boundBuffer(GLenum target) const {
    if (target == GL_ARRAY_BUFFER) return m_nArrayBuffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER) return m_nElementBuffer;
    return 0;
}

void JCWebGLRender::createObject(int32_t id, int kind) {
    // The range is checked before any GL object is made; otherwise a refused id would leave an
    // object that no command could name or delete.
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

// Deletes the GL object and its id, and first removes the name from the shadow state. An id
// without an object is ignored.
void JCWebGLRender::deleteObject(int32_t id, int kind) {
    const GLuint name = mapID(id);
    if (name == JCIDGenerator::kNone) return;
    switch (kind) {
    case kBuffer:
        // GL may give a deleted name to a later buffer, and a leftover entry here would then pass
        // for the new one. The attributes stay enabled but lose their pointer, so attribsFit
        // refuses draws with them until vertexAttribPointer is called again or they are disabled.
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
        // Draws are skipped from here on until useProgram names another program.
        if (m_nCurrentProgram == name) m_nCurrentProgram = 0;
        m_pLayer->deleteProgram(name);
        break;
    case kTexture:
        m_pLayer->deleteTexture(name);
        break;
    case kFramebuffer:
        m_pLayer->deleteFramebuffer(name);
        break;
    case kRenderbuffer:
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
    // Name 0 means that nothing is bound to the target, or that the target is not one of the two
    // shadowed here.
    if (name == 0) return;
    if (target != GL_ELEMENT_ARRAY_BUFFER) {
        // The same buffer may have held indices before. Its old copy no longer matches the new
        // contents, so it is dropped.
        m_pLayer->elementIndices().forget(name);
    } else if (!m_pLayer->elementIndices().setData(name, data, size)) {
        LOGE("JCWebGLRender::bufferData: no memory for a copy of the %lld indices of buffer %u; it draws nothing",
             static_cast<long long>(size), name);
    }
}

// Tells whether every enabled attribute has data for the given number of vertices, which is the
// highest vertex number plus one. An empty draw passes 0: it still needs a program and a pointer
// for each enabled attribute, but no bytes are measured.
bool JCWebGLRender::attribsFit(int64_t vertices, const char* call) const {
    if (m_nCurrentProgram == 0) {
        LOGE("JCWebGLRender::%s skipped: no program is in use", call);
        return false;
    }
    for (int i = 0; i < kMaxAttribs; ++i) {
        const Attrib& a = m_vAttribs[i];
        if (!a.m_bEnabled) continue;
        if (!a.m_bPointer) {
            LOGE("JCWebGLRender::%s skipped: attribute %d is enabled without a pointer into a buffer", call, i);
            return false;
        }
        if (vertices <= 0) continue;
        const int64_t element = static_cast<int64_t>(a.m_nSize) * attribComponentBytes(a.m_nType);
        // A stride of 0 means tightly packed in GL, so the distance between vertices is then the
        // element itself.
        const int64_t stride = a.m_nStride > 0 ? a.m_nStride : element;
        // The last vertex needs its element and not a whole stride. With three floats, offset 8,
        // stride 20 and 4 vertices, the need is 8 + 3 * 20 + 12 = 80 bytes. The sum is in 64 bits,
        // since vertex numbers can come near the 32-bit limit.
        const int64_t need = static_cast<int64_t>(a.m_nOffset) + (vertices - 1) * stride + element;
        const int64_t have = m_pLayer->getBufferSize(a.m_nBuffer);
        // A negative size stands for a buffer without noted data; any draw with vertices exceeds
        // it, and the log shows it as 0.
        if (need > have) {
            LOGE("JCWebGLRender::%s skipped: attribute %d needs %lld bytes of buffer %u, which has %lld", call, i,
                 static_cast<long long>(need), a.m_nBuffer, static_cast<long long>(have < 0 ? 0 : have));
            return false;
        }
    }
    return true;
}

bool JCWebGLRender::dispatchOne(JCMemClass& stream, uint32_t cmd) {
    // The caller has checked that the fixed part lies in the buffer. The helpers below read
    // relative to the read position, which must not move while a case runs; it advances once,
    // after the switch.
    const uint32_t fixed = kFixedSize[cmd];
    const char* rec = stream.m_pBuffer + stream.m_nReadPos;
    auto i32 = [&](uint32_t at) { return cmdRead<int32_t>(stream, at); };
    auto u32 = [&](uint32_t at) { return cmdRead<uint32_t>(stream, at); };
    auto f32 = [&](uint32_t at) { return cmdRead<float>(stream, at); };
    auto u16 = [&](uint32_t at) { return cmdRead<uint16_t>(stream, at); };
    auto u8 = [&](uint32_t at) { return static_cast<uint8_t>(rec[at]); };
    // GL ignores a uniform call at location -1 without raising an error, so the scalar uniform
    // cases pass the translated location on with no test of their own.
    auto loc = [&](uint32_t at) { return m_kLocations.getRealLocation(i32(at)); };
    // The size of a record with a counted part whose count lies at `at`; 0 when it
    // does not fit (the stream is then ended).
    uint32_t size = fixed;
    auto counted = [&](uint32_t at) {
        // On success size grows to the whole record. On failure malformed has already moved the
        // stream to its end, so the case must return at once and not reach the advance after the
        // switch.
        if (!countedFits(stream, fixed, i32(at), size)) {
            malformed(stream, cmd, "its byte count is negative or runs past the end of the buffer");
            return false;
        }
        return true;
    };

    bool ok = true;
    switch (cmd) {
    // These records ask nothing of GL; leaving the switch still moves the stream past them.
    case 0:   // getExtension
    case 12:  // getProgramParameter: answered by the script object
    case 31:  // getShaderInfoLog: the command word alone
    case 86:  // getActiveAttrib
    case 87:  // getActiveUniform
        break;
    case 1:  // createBuffer
        createObject(i32(4), kBuffer);
        break;
    case 2: {  // bindBuffer
        const GLenum target = u32(4);
        GLuint name = mapID(i32(8));
        // Id 0 and an id without an object both unbind. GL and the shadow get the same name, so
        // that later checks speak of the buffer GL really uses.
        if (i32(8) == 0 || name == JCIDGenerator::kNone) name = 0;
        m_pLayer->bindBuffer(target, name);
        if (target == GL_ARRAY_BUFFER) m_nArrayBuffer = name;
        if (target == GL_ELEMENT_ARRAY_BUFFER) m_nElementBuffer = name;
        break;
    }
    case 3: {  // bufferData_vector
        if (!counted(12)) return true;
        const int32_t n = i32(12);
        if (n > 0) {
            const GLenum target = u32(4);
            m_pLayer->bufferData(target, n, rec + 16, u32(8));
            // Both notes serve the draw checks: the size bounds attributes and index ranges, and
            // the copy of the data gives the largest index. They belong to the buffer bound to the
            // target now.
            m_pLayer->noteBufferSize(boundBuffer(target), n);
            noteElementData(target, rec + 16, n);
        }
        break;
    }
    case 4: {  // bufferData_size
        const GLenum target = u32(4);
        const int32_t n = i32(12);
        m_pLayer->bufferData(target, n, nullptr, u32(8));
        // A negative size is not noted, so the shadow keeps describing the buffer as it was
        // before.
        if (n >= 0) {
            m_pLayer->noteBufferSize(boundBuffer(target), n);
            noteElementData(target, nullptr, n);
        }
        break;
    }
    case 5: {  // createShader
        const int32_t id = i32(8);
        // A shader needs its type from the record and so is not made by createObject. The same
        // range test stands here, to keep a shader from being made under an id the map refuses.
        if (id < 0 || id >= JCIDGenerator::kMaxID) {
            m_kIDMap.setRealID(id, 0, kShader);
            break;
        }
        m_kIDMap.setRealID(id, m_pLayer->createShader(u32(4)), kShader);
        break;
    }
    case 6: {  // shaderSource
        if (!counted(8)) return true;
        const GLuint name = mapID(i32(4));
        if (name != JCIDGenerator::kNone) {
            const char* text = rec + 12;
            // The source ends at the first zero byte within its count, so filler after the text is
            // not passed on as shader code.
            m_pLayer->shaderSource(name, text, strnlen(text, static_cast<size_t>(i32(8))));
        }
        break;
    }
    case 7:  // compileShader
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->compileShader(name);
        break;
    case 8:  // getShaderParameter
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->getShaderParameter(name, u32(8));
        break;
    case 9:  // createProgram
        createObject(i32(4), kProgram);
        break;
    case 10: {  // attachShader
        // Both objects must be known; with either one missing nothing is attached.
        const GLuint program = mapID(i32(4)), shader = mapID(i32(8));
        if (program != JCIDGenerator::kNone && shader != JCIDGenerator::kNone) m_pLayer->attachShader(program, shader);
        break;
    }
    case 11:  // linkProgram
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->linkProgram(name);
        break;
    case 13: {  // useProgram
        const GLuint name = mapID(i32(4));
        // Id 0 and unknown ids leave the program in use as it is, for GL and for the shadow alike.
        if (i32(4) != 0 && name != JCIDGenerator::kNone) {
            m_nCurrentProgram = name;
            m_pLayer->useProgram(name);
        }
        break;
    }
    case 14:    // getUniformLocation
    case 15: {  // getAttribLocation
        if (!counted(12)) return true;
        const GLuint program = mapID(i32(4));
        if (program != JCIDGenerator::kNone) {
            const std::string name = textAt(rec + 16, static_cast<uint32_t>(i32(12)));
            const GLint location = cmd == 14 ? m_pLayer->getUniformLocation(program, name.c_str())
                                             : m_pLayer->getAttribLocation(program, name.c_str());
            // The script chooses the number at offset 8 itself, and GL's answer is filed under it.
            // Later records can name the location by that number without the script waiting for
            // the render thread. Uniforms and attributes share this one map, so their numbers must
            // not collide.
            m_kLocations.setRealLocation(i32(8), location);
        }
        break;
    }
    case 16:
        m_pLayer->disable(u32(4));
        break;
    case 17:
        m_pLayer->enable(u32(4));
        break;
    case 18:
        // The four flags share one word, a byte each, which is why the record is just 8 bytes
        // long.
        m_pLayer->colorMask(u8(4), u8(5), u8(6), u8(7));
        break;
    case 19: {  // viewport
        const uint16_t x = u16(4), y = u16(6), w = u16(8), h = u16(10);
        m_pLayer->viewport(x, y, w, h);
        // A viewport set while a render target is bound is not saved, or setIosViewport would
        // later give the screen the size of that target.
        if (static_cast<GLuint>(m_pLayer->getParameter(GL_FRAMEBUFFER_BINDING)) == m_nDefaultFramebuffer) {
            m_kSavedViewport.setTo(x, y, w, h);
        }
        break;
    }
    case 20:
        m_pLayer->clear(u32(4));
        break;
    case 21:
        m_pLayer->clearColor(f32(4), f32(8), f32(12), f32(16));
        break;
    case 22:
        createObject(i32(4), kTexture);
        break;
    case 23: {  // bindTexture
        const GLuint name = mapID(i32(8));
        m_pLayer->bindTexture(u32(4), i32(8) == 0 || name == JCIDGenerator::kNone ? 0 : name);
        break;
    }
    case 24:
        m_pLayer->pixelStorei(u32(4), i32(8));
        break;
    case 25:  // texImage2D_06
        // The three upload records share one function, and fields a record lacks are passed as 0.
        // This one has no width or height, and 0 lets the upload take the size of its source.
        ok = omsaTexSubImage2D(i32(32), u32(4), i32(8), i32(12), 0, 0, 0, u32(16), u32(20), false, 0, 0, i32(28),
                               i32(24) != 0);
        break;
    case 26:  // texImage2D_09
        ok = omsaTexSubImage2D(i32(44), u32(4), i32(8), i32(12), i32(16), i32(20), i32(24), u32(28), u32(32), false,
                               0, 0, i32(40), i32(36) != 0);
        break;
    case 27:  // texSubImage2D
        // An update in part has no internal format, size or border of its own; the flag true
        // selects the path that writes at the given x and y.
        ok = omsaTexSubImage2D(i32(36), u32(4), i32(8), 0, 0, 0, 0, u32(20), u32(24), true, i32(12), i32(16), i32(32),
                               i32(28) != 0);
        break;
    case 28:
        m_pLayer->texParameterf(u32(4), u32(8), f32(12));
        break;
    case 29:
        m_pLayer->texParameteri(u32(4), u32(8), i32(12));
        break;
    case 30:
        m_pLayer->activeTexture(u32(4));
        break;
    case 32:
        m_pLayer->uniform1f(loc(4), f32(8));
        break;
    case 33:
        m_pLayer->uniform1i(loc(4), i32(8));
        break;
    case 34:
        m_pLayer->uniform2f(loc(4), f32(8), f32(12));
        break;
    case 35:
        m_pLayer->uniform2i(loc(4), i32(8), i32(12));
        break;
    case 36:
        m_pLayer->uniform3f(loc(4), f32(8), f32(12), f32(16));
        break;
    case 37:
        m_pLayer->uniform3i(loc(4), i32(8), i32(12), i32(16));
        break;
    case 38:
        m_pLayer->uniform4f(loc(4), f32(8), f32(12), f32(16), f32(20));
        break;
    case 39:
        m_pLayer->uniform4i(loc(4), i32(8), i32(12), i32(16), i32(20));
        break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47: {  // uniform1fv to uniform4iv
        if (!counted(8)) return true;
        const int32_t n = i32(8);
        if (n == 0) break;
        const GLint l = loc(4);
        // The record counts bytes, while the layer is given the number of 4-byte values, not of
        // vectors: 24 bytes for uniform3fv pass 6. The bytes are viewed both as floats and as
        // integers, and the command number decides which view is used.
        const int values = n / 4;
        const auto* f = reinterpret_cast<const GLfloat*>(rec + 12);
        const auto* v = reinterpret_cast<const GLint*>(rec + 12);
        switch (cmd) {
        case 40: m_pLayer->uniform1fv(l, f, values); break;
        case 41: m_pLayer->uniform1iv(l, v, values); break;
        case 42: m_pLayer->uniform2fv(l, f, values); break;
        case 43: m_pLayer->uniform2iv(l, v, values); break;
        case 44: m_pLayer->uniform3fv(l, f, values); break;
        case 45: m_pLayer->uniform3iv(l, v, values); break;
        case 46: m_pLayer->uniform4fv(l, f, values); break;
        default: m_pLayer->uniform4iv(l, v, values); break;
        }
        break;
    }
    case 48:
    case 49:
    case 50: {  // uniformMatrix2fv to uniformMatrix4fv
        if (!counted(12)) return true;
        const int32_t n = i32(12);
        const GLint l = loc(4);
        // With no values or no location there is nothing to set. The stream still moves past the
        // counted bytes, as size already includes them.
        if (n == 0 || l == -1) break;
        const auto* f = reinterpret_cast<const GLfloat*>(rec + 16);
        const GLboolean transpose = u8(8);
        if (cmd == 48) m_pLayer->uniformMatrix2fv(l, transpose, f, n / 4);
        if (cmd == 49) m_pLayer->uniformMatrix3fv(l, transpose, f, n / 4);
        if (cmd == 50) m_pLayer->uniformMatrix4fv(l, transpose, f, n / 4);
        break;
    }
    case 51: {  // vertexAttribPointer
        const GLint l = loc(4);
        const int32_t offset = i32(24);
        // With no buffer bound, GLES would take the offset as an address in client memory, so the
        // pointer is refused.
        if (m_nArrayBuffer == 0) {
            LOGE("JCWebGLRender::vertexAttribPointer skipped: no ARRAY_BUFFER is bound");
            break;
        }
        const int64_t have = m_pLayer->getBufferSize(m_nArrayBuffer);
        // An offset equal to the size is accepted here. Whether the vertices of a draw fit behind
        // the offset is left to attribsFit, as the number of vertices is known only then.
        if (offset < 0 || offset > (have < 0 ? 0 : have)) {
            LOGE("JCWebGLRender::vertexAttribPointer skipped: offset %d lies outside buffer %u", offset,
                 m_nArrayBuffer);
            break;
        }
        m_pLayer->vertexAttribPointer(static_cast<GLuint>(l), i32(8), u32(12), u8(16), i32(20),
                                      static_cast<uintptr_t>(offset));
        if (l >= 0 && l < kMaxAttribs) {
            // The attribute remembers the buffer bound at this moment, as GL does. A later
            // bindBuffer does not change where it reads, so the draw check must not use
            // m_nArrayBuffer.
            Attrib& a = m_vAttribs[l];
            a.m_bPointer = true;
            a.m_nBuffer = m_nArrayBuffer;
            a.m_nSize = i32(8);
            a.m_nType = u32(12);
            a.m_nStride = i32(20);
            a.m_nOffset = static_cast<uint32_t>(offset);
        }
        break;
    }
    case 52:    // enableVertexAttribArray
    case 75: {  // disableVertexAttribArray
        const GLint l = loc(4);
        if (cmd == 52) {
            m_pLayer->enableVertexAttribArray(static_cast<GLuint>(l));
        } else {
            m_pLayer->disableVertexAttribArray(static_cast<GLuint>(l));
        }
        // Locations outside the shadow array, -1 among them, are not noted.
        if (l >= 0 && l < kMaxAttribs) m_vAttribs[l].m_bEnabled = cmd == 52;
        break;
    }
    case 53:
        // The blend factors are GL constants that fit in 16 bits, so two of them share a word.
        m_pLayer->blendFunc(u16(4), u16(6));
        break;
    case 54: {  // bufferSubData: always padded
        const int32_t n = i32(12);
        // This record is padded to four bytes whatever the stream does elsewhere, so the size is
        // worked out here and not by counted: 5 bytes give 16 + 8 = 24. A negative count turns
        // into a huge unsigned number in the sum, and the test of n below refuses it.
        const uint64_t total = 16ull + ((static_cast<uint64_t>(static_cast<uint32_t>(n)) + 3u) & ~3ull);
        if (n < 0 || !cmdRecordFits(stream, total)) {
            return malformed(stream, cmd, "its byte count is negative or runs past the end of the buffer");
        }
        size = static_cast<uint32_t>(total);
        if (n >= 1) {
            m_pLayer->bufferSubData(u32(4), i32(8), n, rec + 16);
            // The copy of the indices gets the same change as the GL buffer; otherwise
            // drawElements would judge the draw by the old indices.
            if (u32(4) == GL_ELEMENT_ARRAY_BUFFER) {
                m_pLayer->elementIndices().setSubData(m_nElementBuffer, i32(8), rec + 16, n);
            }
        }
        break;
    }
    case 55: {  // drawElements
        const GLenum mode = u32(4), type = u32(12);
        const int32_t count = i32(8), offset = i32(16);
        // Without an element buffer the offset would be read as a client memory address, so
        // nothing is drawn.
        if (m_nElementBuffer == 0) break;
        const int bytes = indexBytes(type);
        const int64_t have = m_pLayer->getBufferSize(m_nElementBuffer);
        // The whole index range must lie in the buffer: 6 indices of GL_UNSIGNED_SHORT at offset 4
        // need 4 + 12 = 16 bytes. The 64-bit sum cannot wrap for large counts.
        if (bytes == 0 || count < 0 || offset < 0 ||
            static_cast<int64_t>(offset) + static_cast<int64_t>(count) * bytes > have) {
            LOGE("JCWebGLRender::drawElements skipped: %d indices of type 0x%x at %d do not lie in buffer %u", count,
                 type, offset, m_nElementBuffer);
            break;
        }
        // As WebGL does, every index drawn must name a vertex that every enabled
        // attribute has in its buffer; otherwise nothing is drawn (GL_INVALID_OPERATION).
        uint32_t largest = 0;
        if (count > 0 && !m_pLayer->elementIndices().maxIndex(m_nElementBuffer, bytes, offset, count, largest)) {
            LOGE("JCWebGLRender::drawElements skipped: the indices of buffer %u are not known", m_nElementBuffer);
            break;
        }
        // Vertices count from 0, so a largest index of 99 asks for 100 vertices. The widening to
        // 64 bits comes before the addition, which keeps the index 4294967295 from turning into 0.
        if (!attribsFit(count > 0 ? static_cast<int64_t>(largest) + 1 : 0, "drawElements")) break;
        m_pLayer->drawElements(mode, count, type, static_cast<uintptr_t>(offset));
        break;
    }
    case 56:
        deleteObject(i32(4), kTexture);
        break;
    case 57: {  // drawArrays
        const int32_t first = i32(8), count = i32(12);
        if (first < 0 || count < 0) {
            LOGE("JCWebGLRender::drawArrays skipped: first %d, count %d", first, count);
            break;
        }
        // With first 10 and count 6 the last vertex is 15, so 16 vertices must be there. An empty
        // draw asks for none, whatever first is.
        if (!attribsFit(count > 0 ? static_cast<int64_t>(first) + count : 0, "drawArrays")) break;
        m_pLayer->drawArrays(u32(4), first, count);
        break;
    }
    case 58: {  // bindAttribLocation
        if (!counted(12)) return true;
        const GLuint program = mapID(i32(4));
        if (program != JCIDGenerator::kNone) {
            const std::string name = textAt(rec + 16, static_cast<uint32_t>(i32(12)));
            m_pLayer->bindAttribLocation(program, u32(8), name.c_str());
        }
        break;
    }
    case 59:
        m_pLayer->cullFace(u32(4));
        break;
    case 60:  // createFramebuffer
        // Id 0 stands for the default framebuffer in bindFramebuffer, so no object is made under
        // it.
        if (i32(4) != 0) createObject(i32(4), kFramebuffer);
        break;
    case 61:  // getParameter
        if (u32(4) == kFramebufferBinding) {
            // Files the framebuffer bound now under an id chosen by the script, which can come
            // back to it later with bindFramebuffer.
            m_kIDMap.setRealID(i32(8), static_cast<GLuint>(m_pLayer->getParameter(GL_FRAMEBUFFER_BINDING)),
                               kFramebuffer);
        }
        break;
    case 62: {  // bindFramebuffer
        const int32_t id = i32(8);
        const GLuint name = mapID(id);
        // A name of 0 can come from getParameter, when framebuffer 0 was bound at that time; like
        // id 0 it leads to the default framebuffer noted at construction. An id without an object
        // leaves the binding as it is.
        if (id == 0 || name == 0) {
            m_pLayer->bindFramebuffer(u32(4), m_nDefaultFramebuffer);
        } else if (name != JCIDGenerator::kNone) {
            m_pLayer->bindFramebuffer(u32(4), name);
        }
        break;
    }
    case 63:
        m_pLayer->depthFunc(u32(4));
        break;
    case 64:
        m_pLayer->depthMask(u8(4));
        break;
    case 65:
        m_pLayer->depthRange(f32(4), f32(8));
        break;
    case 66:
        m_pLayer->stencilFunc(u32(4), i32(8), u32(12));
        break;
    case 67:
        m_pLayer->stencilMask(u32(4));
        break;
    case 68:
        m_pLayer->stencilOp(u32(4), u32(8), u32(12));
        break;
    case 69:
        deleteObject(i32(4), kBuffer);
        break;
    case 70:
        deleteObject(i32(4), kFramebuffer);
        break;
    case 71:
        deleteObject(i32(4), kProgram);
        break;
    case 72:
        deleteObject(i32(4), kRenderbuffer);
        break;
    case 73:
        deleteObject(i32(4), kShader);
        break;
    case 74:  // isBuffer
        if (GLuint name = mapID(i32(4)); name != JCIDGenerator::kNone) m_pLayer->isBuffer(name);
        break;
    case 76:
        m_pLayer->scissor(i32(4), i32(8), i32(12), i32(16));
        break;
    case 77:
        m_pLayer->generateMipmap(u32(4));
        break;
    case 78: {  // framebufferTexture2D
        const GLuint texture = mapID(i32(16));
        // An unknown texture leaves the attachment alone, unlike framebufferRenderbuffer below,
        // which detaches on an unknown id.
        if (texture != JCIDGenerator::kNone) m_pLayer->framebufferTexture2D(u32(4), u32(8), u32(12), texture, i32(20));
        break;
    }
    case 79:
        m_pLayer->checkFramebufferStatus(u32(4));
        break;
    case 80:
        createObject(i32(4), kRenderbuffer);
        break;
    case 81: {  // bindRenderbuffer
        const GLuint name = mapID(i32(8));
        m_pLayer->bindRenderbuffer(u32(4), i32(8) == 0 || name == JCIDGenerator::kNone ? 0 : name);
        break;
    }
    case 82:
        m_pLayer->renderbufferStorage(u32(4), u32(8), i32(12), i32(16));
        break;
    case 83: {  // framebufferRenderbuffer
        const GLuint name = mapID(i32(16));
        // Name 0 detaches the renderbuffer in GL, and both id 0 and an id without an object come
        // to that.
        m_pLayer->framebufferRenderbuffer(u32(4), u32(8), u32(12),
                                          i32(16) == 0 || name == JCIDGenerator::kNone ? 0 : name);
        break;
    }
    case 84:
        m_pLayer->blendFuncSeparate(u16(4), u16(6), u16(8), u16(10));
        break;
    case 85:
        m_pLayer->frontFace(u32(4));
        break;
    default:
        break;
    }
    // The one place where the stream moves on. It is reached after a failed upload as well, so one
    // refused texture does not disturb the records behind it.
    stream.m_nReadPos += size;
    return ok;
}

// ---- Texture uploads ----

bool JCWebGLRender::uploadFits(GLsizei width, GLsizei height, GLenum format, GLenum type, int64_t available) {
    // Works out how many bytes GL would read for this upload and compares them with what the
    // source holds. An unknown pair of format and type, or a negative side, is refused, since no
    // length can be computed for it.
    const int pixelBytes = WebGLRenderingContext::bytesPerPixel(format, type);
    if (pixelBytes == 0 || width < 0 || height < 0) {
        LOGE("JCWebGLRender::texture upload refused: format 0x%x, type 0x%x, size %d x %d", format, type, width,
             height);
        return false;
    }
    if (width == 0 || height == 0) return true;
    GLint alignment = 4;
    // A script can change the alignment with pixelStorei, so the current value is asked for each
    // time.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    const int64_t line = static_cast<int64_t>(width) * pixelBytes;
    // GL starts every row at a multiple of the alignment, but the last row is read without
    // padding. For 5 x 4 pixels of 3 bytes at alignment 4, a line is 15 bytes and a row 16, so the
    // need is 16 * 3 + 15 = 63.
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

// Chooses the source of the pixels: id -1 stands for none, and otherwise the kind selects the text
// canvas or an image. A kind that is neither counts as done with nothing uploaded.
bool JCWebGLRender::omsaTexSubImage2D(int sourceID, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                      GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x,
                                      GLint y, int sourceKind, bool premultiply) {
    if (sourceID == -1) {
        // Without a source there is no size to fall back on, so a zero side is refused; otherwise
        // the texture is allocated with undefined contents.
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
    // The text is drawn into the canvas's bitmap right here, so the bitmap may be read only after
    // drawTextToBitmapData has succeeded. A missing canvas, a failed drawing or missing pixels
    // skip the upload and count as done.
    JCTextUnitInfo* unit = m_pTextCanvas->getTextInfoFromRenderThread();
    if (!m_pTextCanvas->drawTextToBitmapData(unit)) return true;
    BitmapData* bitmap = m_pTextCanvas->getBitmapData();
    // The canvas supplies its premultiplied pixels itself, whereas uploadFromImage sees a const
    // bitmap and has to make a copy.
    const char* pixels = premultiply ? bitmap->premultiplyAlphaData() : bitmap->m_pImageData;
    if (pixels == nullptr) return true;
    if (width == 0) width = bitmap->m_nWidth;
    if (height == 0) height = bitmap->m_nHeight;
    // GL takes the row length from the given width, so a width other than the bitmap's would shift
    // each row against the one before.
    if (width != bitmap->m_nWidth || height != bitmap->m_nHeight) {
        LOGE("JCWebGLRender::texture upload refused: %d x %d given for a %d x %d text", width, height,
             bitmap->m_nWidth, bitmap->m_nHeight);
        return false;
    }
    if (!uploadFits(width, height, format, type, static_cast<int64_t>(bitmap->m_nWidth) * bitmap->m_nHeight * 4)) {
        return false;
    }
    if (sub) {
        // The text unit has its own position, which is added to the one in the record.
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
    // The bitmap is used inside the callback, so the upload to GL is finished there as well and no
    // pointer to the pixels is kept. ok carries a refusal out of the callback, while the returned
    // value tells whether there were pixels to look at.
    const bool had = image->readBitmapData([&](const BitmapData& bitmap) {
        if (bitmap.m_bCompressed || bitmap.m_pImageData == nullptr) {
            LOGE("JCWebGLRender::texture upload refused: image %d holds no plain pixels", sourceID);
            ok = false;
            return;
        }
        const int w = bitmap.m_nWidth, h = bitmap.m_nHeight;
        // An update in part sends the whole image at x and y, and the size in the record is not
        // used. A full upload must give the image's own size, or 0 to take it.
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
        // Declared outside the block that fills it, because pixels may point into it until the GL
        // call has read them.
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
    // This differs from a missing image, which is skipped above with true: here the image exists
    // but its pixels could not be supplied, and the command fails.
    if (!had) {
        LOGE("JCWebGLRender::texture upload: the pixels of image %d cannot be had", sourceID);
        return false;
    }
    return ok;
}

}  // namespace omsa
