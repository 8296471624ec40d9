/*
 * Passes WebGL calls to GL and adds the bookkeeping GL does not do for the renderer. Create and
 * delete methods keep the name sets in step with GL, which lets deleteAllGPURes walk them later.
 * Textures without data are given zeros here, and linking is checked before GL sees it. Query
 * programs cross from other threads through a locked queue that releasePending empties; the rest
 * of the state has no lock and belongs to the render thread. Clears and canvas placement depend on
 * the keeper and the area set beforehand.
 */
#include "render/webgl/WebGLRenderingContext.h"

#include <utility>

#include "common/util/Log.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/webgl/JCWebGLRender.h"

namespace omsa {

namespace {
// Formats and types of ES 2 and of the common extensions (half float, depth).
constexpr GLenum kHalfFloatOES = 0x8D61;
// The OES extension and ES 3 give half float different values, so bytesPerPixel accepts both.
constexpr GLenum kHalfFloat = 0x140B;
constexpr GLenum kUnsignedInt248 = 0x84FA;
constexpr GLenum kRed = 0x1903;
constexpr GLenum kRG = 0x8227;
constexpr GLenum kDepthStencil = 0x84F9;

// Counts the components of a format whose components are stored separately. The 0 for an unknown
// format carries through the multiplication in bytesPerPixel, and texImage2D then refuses the zero
// fill.
int componentCount(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case kRed:
        return 1;
    case GL_LUMINANCE_ALPHA:
    case kRG:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        return 0;
    }
}

// These wrappers give every kind of object the same delete signature, so that deleteAll can take
// any of them: GL deletes textures by count and array, but programs and shaders by single name.
void deleteTextureName(GLuint n) { glDeleteTextures(1, &n); }
void deleteFramebufferName(GLuint n) { glDeleteFramebuffers(1, &n); }
void deleteProgramName(GLuint n) { glDeleteProgram(n); }
void deleteShaderName(GLuint n) { glDeleteShader(n); }
void deleteRenderbufferName(GLuint n) { glDeleteRenderbuffers(1, &n); }
void deleteBufferName(GLuint n) { glDeleteBuffers(1, &n); }
}  // namespace

WebGLRenderingContext::WebGLRenderingContext() {
    for (NameSet* set : {&m_vTextures, &m_vFramebuffers, &m_vPrograms, &m_vShaders, &m_vRenderbuffers, &m_vBuffers}) {
        set->max_load_factor(1.0f);
    }
}

WebGLRenderingContext::~WebGLRenderingContext() { releasePending(); }

GLuint WebGLRenderingContext::createBuffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    m_vBuffers.insert(n);
    return n;
}

GLuint WebGLRenderingContext::createFramebuffer() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    m_vFramebuffers.insert(n);
    return n;
}

GLuint WebGLRenderingContext::createRenderbuffer() {
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    m_vRenderbuffers.insert(n);
    return n;
}

GLuint WebGLRenderingContext::createTexture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    m_vTextures.insert(n);
    return n;
}

GLuint WebGLRenderingContext::createProgram() {
    const GLuint n = glCreateProgram();
    m_vPrograms.insert(n);
    return n;
}

GLuint WebGLRenderingContext::createShader(GLenum type) {
    const GLuint n = glCreateShader(type);
    m_vShaders.insert(n);
    return n;
}

// Inspects the attached shaders first and calls glLinkProgram only when they pass. The outcome
// starts as Linked and is lowered by the first check that fails, so a returned Linked means GL
// reported success.
WebGLRenderingContext::LinkResult WebGLRenderingContext::linkProgram(GLuint program) {
    LinkResult result;
    GLuint shaders[8];
    GLsizei count = 0;
    // GL writes at most 8 names and sets count to the number written, which keeps the loop inside
    // the array.
    glGetAttachedShaders(program, 8, &count, shaders);
    for (GLsizei k = 0; k < count; ++k) {
        // Starting from GL_FALSE makes a shader whose query writes nothing count as not compiled.
        GLint compiled = GL_FALSE, type = 0;
        glGetShaderiv(shaders[k], GL_COMPILE_STATUS, &compiled);
        glGetShaderiv(shaders[k], GL_SHADER_TYPE, &type);
        // Only the first failure is recorded, so the shader and the log belong together; later
        // shaders are still counted by type.
        if (compiled != GL_TRUE && result.m_eOutcome == LinkResult::Linked) {
            result.m_eOutcome = LinkResult::ShaderNotCompiled;
            result.m_nShader = shaders[k];
            result.m_sLog = shaderInfoLog(shaders[k]);
        }
        result.m_nVertex += type == GL_VERTEX_SHADER;
        result.m_nFragment += type == GL_FRAGMENT_SHADER;
    }
    // A compile failure is reported ahead of wrong counts: a lone vertex shader that did not
    // compile gives ShaderNotCompiled, not NotOneOfEach.
    if (result.m_eOutcome != LinkResult::Linked) return result;
    if (result.m_nVertex != 1 || result.m_nFragment != 1) {
        result.m_eOutcome = LinkResult::NotOneOfEach;
        return result;
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        result.m_eOutcome = LinkResult::NotLinked;
        result.m_sLog = programInfoLog(program);
    }
    return result;
}

std::string WebGLRenderingContext::shaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminating null, so 1 means an empty log.
    if (length <= 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, log.data());
    // written leaves out the terminator: a length of 10 normally gives 9 written, and the resize
    // drops the trailing null from the string.
    log.resize(static_cast<size_t>(written < 0 ? 0 : written));
    return log;
}

std::string WebGLRenderingContext::programInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, log.data());
    log.resize(static_cast<size_t>(written < 0 ? 0 : written));
    return log;
}

void WebGLRenderingContext::deleteBuffer(GLuint name) {
    // The size and the index bytes must go with the name. GL may hand the same number to a later
    // buffer, which would otherwise inherit them.
    m_vBuffers.erase(name);
    m_mBufferSizes.erase(name);
    m_kElementIndices.forget(name);
    deleteBufferName(name);
}

void WebGLRenderingContext::deleteFramebuffer(GLuint name) {
    m_vFramebuffers.erase(name);
    deleteFramebufferName(name);
}

void WebGLRenderingContext::deleteProgram(GLuint name) {
    m_vPrograms.erase(name);
    deleteProgramName(name);
}

void WebGLRenderingContext::deleteRenderbuffer(GLuint name) {
    m_vRenderbuffers.erase(name);
    deleteRenderbufferName(name);
}

void WebGLRenderingContext::deleteShader(GLuint name) {
    m_vShaders.erase(name);
    deleteShaderName(name);
}

void WebGLRenderingContext::deleteTexture(GLuint name) {
    m_vTextures.erase(name);
    deleteTextureName(name);
}

void WebGLRenderingContext::deleteAll(NameSet& set, void (*del)(GLuint)) {
    // Names are deleted while iterating and the set is emptied afterwards, so a second call finds
    // nothing to delete.
    for (GLuint name : set) del(name);
    set.clear();
}

void WebGLRenderingContext::deleteAllGPURes() {
    deleteAll(m_vTextures, &deleteTextureName);
    deleteAll(m_vFramebuffers, &deleteFramebufferName);
    deleteAll(m_vPrograms, &deleteProgramName);
    deleteAll(m_vShaders, &deleteShaderName);
    deleteAll(m_vRenderbuffers, &deleteRenderbufferName);
    deleteAll(m_vBuffers, &deleteBufferName);
    // Sizes and index copies are keyed by the buffer names just deleted, so they are dropped along
    // with them.
    m_mBufferSizes.clear();
    m_kElementIndices.clear();
    releasePending();
}

// Query programs waiting in the pending queue are not part of this count.
size_t WebGLRenderingContext::objectCount() const {
    return m_vTextures.size() + m_vFramebuffers.size() + m_vPrograms.size() + m_vShaders.size() +
           m_vRenderbuffers.size() + m_vBuffers.size();
}

void WebGLRenderingContext::noteBufferSize(GLuint name, int64_t size) {
    // Name 0 means no buffer is bound, so it never gets a size and getBufferSize(0) stays -1.
    if (name != 0) m_mBufferSizes[name] = size;
}

int64_t WebGLRenderingContext::getBufferSize(GLuint name) const {
    auto it = m_mBufferSizes.find(name);
    // -1 keeps an unknown buffer apart from a known one of 0 bytes.
    return it == m_mBufferSizes.end() ? -1 : it->second;
}

void WebGLRenderingContext::releaseProgramLater(std::unique_ptr<JCGpuProgramTemplate> program) {
    if (!program) return;
    std::lock_guard<std::mutex> lock(m_kPendingLock);
    m_vPendingPrograms.push_back(std::move(program));
    // Set after the push and under the same lock, so a releasePending that sees the flag and takes
    // the lock finds the program in the queue.
    m_bHasPending = true;
}

void WebGLRenderingContext::releasePending() {
    // Most frames have nothing to release: they take no lock. A program queued after
    // the test goes with the next frame.
    if (!m_bHasPending.load()) return;
    // Declared outside the locked block, so the programs are destroyed after the lock is released
    // and a thread queuing another does not wait for GL deletions.
    std::vector<std::unique_ptr<JCGpuProgramTemplate>> programs;
    {
        std::lock_guard<std::mutex> lock(m_kPendingLock);
        programs.swap(m_vPendingPrograms);
        // Cleared together with the swap. A program queued just after sets it again, so it is not
        // left behind unnoticed.
        m_bHasPending = false;
    }
    // The templates' destructors delete their GL programs here, on the render thread.
}

// Packed types are settled first, since one value holds the whole pixel whatever the component
// count. Otherwise the size is components times bytes per component: RGB with unsigned bytes is 3,
// RGBA with floats is 16, RGBA with 5_5_5_1 is 2.
int WebGLRenderingContext::bytesPerPixel(GLenum format, GLenum type) {
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case kUnsignedInt248:
        return format == kDepthStencil ? 4 : 0;
    default:
        break;
    }
    const int components = componentCount(format);
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return components;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case kHalfFloat:
    case kHalfFloatOES:
        return components * 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return components * 4;
    default:
        return 0;
    }
}

bool WebGLRenderingContext::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                       GLsizei height, GLint border, GLenum format, GLenum type, const void* data) {
    // Null data passed on to GL would leave the texels undefined, while WebGL promises zeros;
    // hence the separate path below.
    if (data != nullptr) {
        glTexImage2D(target, level, internalFormat, width, height, border, format, type, data);
        return true;
    }
    const int pixelBytes = bytesPerPixel(format, type);
    // Checked before any multiplication, because a negative side would turn into a huge unsigned
    // value.
    if (width < 0 || height < 0 || width > kMaxZeroFillSide || height > kMaxZeroFillSide || pixelBytes == 0) {
        LOGE("WebGLRenderingContext::texImage2D cannot fill a %d x %d texture of format 0x%x, type 0x%x with zeros",
             width, height, format, type);
        return false;
    }
    GLint alignment = 4;
    // GL reads rows padded to this alignment, which the script can change through pixelStorei, so
    // the zero block has to be sized with the value in force.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    // At most kMaxZeroFillSide * 16 bytes a row and kMaxZeroFillSide rows: no overflow.
    const uint64_t row = (static_cast<uint64_t>(width) * static_cast<uint64_t>(pixelBytes) +
                          static_cast<uint64_t>(alignment) - 1) / static_cast<uint64_t>(alignment) *
                         static_cast<uint64_t>(alignment);
    // With 5 pixels of 3 bytes and an alignment of 4, a row of 15 bytes is rounded up to 16, and
    // 10 rows take 160 bytes.
    const uint64_t bytes = row * static_cast<uint64_t>(height);
    // Sides within the limit can still be too much together: 16384 x 16384 at 4 bytes is 2^30
    // bytes, over the 2^28 allowed. 8192 x 8192 at 4 bytes is exactly 2^28 and passes.
    if (bytes > kMaxZeroFillBytes) {
        LOGE("WebGLRenderingContext::texImage2D cannot fill a %d x %d texture of format 0x%x, type 0x%x with zeros",
             width, height, format, type);
        return false;
    }
    m_nLastFillBytes = static_cast<size_t>(bytes);
    // 1024 x 1024 at 4 bytes is exactly kScratchSize and still uses the shared block. GL only
    // reads from it, so it stays zeroed for the next texture.
    if (bytes <= kScratchSize) {
        m_bLastFillScratch = true;
        // Made on the first texture without data: most games never make one, and a
        // zeroed block of this size costs a thousand page faults at start.
        if (!m_pScratch) m_pScratch = std::make_unique<char[]>(kScratchSize);
        glTexImage2D(target, level, internalFormat, width, height, border, format, type, m_pScratch.get());
        return true;
    }
    m_bLastFillScratch = false;
    // GL has copied the pixels when glTexImage2D returns, so the block can be freed at the end of
    // this call.
    auto zeros = std::make_unique<char[]>(static_cast<size_t>(bytes));  // value-initialised: zeros
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, zeros.get());
    return true;
}

void WebGLRenderingContext::texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                          GLsizei height, GLenum format, GLenum type, const void* data) {
    glTexSubImage2D(target, level, x, y, width, height, format, type, data);
}

void WebGLRenderingContext::pixelStorei(GLenum parameter, GLint value) {
    // WebGL's own parameters, such as the flip on upload, are unknown to GL and would raise an
    // error there. Letting through others that change the row layout would also break the size
    // computed in texImage2D.
    if (parameter == GL_PACK_ALIGNMENT || parameter == GL_UNPACK_ALIGNMENT) glPixelStorei(parameter, value);
}

void WebGLRenderingContext::shaderSource(GLuint shader, const char* text, size_t length) {
    // With the length passed, the text needs no terminating null.
    const GLint n = static_cast<GLint>(length);
    glShaderSource(shader, 1, &text, &n);
}

GLint WebGLRenderingContext::getShaderParameter(GLuint shader, GLenum parameter) {
    GLint value = 0;
    glGetShaderiv(shader, parameter, &value);
    return value;
}

void WebGLRenderingContext::clear(GLbitfield mask) {
    // With a keeper set, the whole mask goes to it and glClear is not called here.
    if (m_pViewDepthStencil != nullptr) {
        m_pViewDepthStencil->clear(mask);
    } else {
        glClear(mask);
    }
}

void WebGLRenderingContext::needViewDepthStencil() {
    if (m_pViewDepthStencil != nullptr) m_pViewDepthStencil->attach();
}

GLint WebGLRenderingContext::getParameter(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void WebGLRenderingContext::setCanvasArea(int width, int height, int screenWidth, int screenHeight) {
    // GL counts rows from the bottom while the canvas sits at the top: a canvas 600 high on a
    // screen 1080 high starts at row 480. A canvas of the screen's size starts at 0 and is not
    // marked as part of it.
    m_kCanvasArea = {0, screenHeight - height, width, height, width != screenWidth || height != screenHeight};
}

void WebGLRenderingContext::releaseGLState() {
    // The holder is forgotten once it has given the state back, so a repeated call does nothing
    // until setGLStateHolder names another.
    if (m_pGLStateHolder != nullptr) m_pGLStateHolder->giveGLStateBack();
    m_pGLStateHolder = nullptr;
}

}  // namespace omsa
