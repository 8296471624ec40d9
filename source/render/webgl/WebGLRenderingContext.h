#pragma once
// The renderer's one OpenGL ES 2.0 call layer for every WebGL context of the script. It
// passes WebGL calls to GL on the calling (render) thread and keeps one set per kind of
// GL object it created, so that the renderer can delete all of them at once: GL objects
// outlive the WebGL context that made them until deleteAllGPURes.
//
// It also knows the byte size of every buffer it gave data to, so that the dispatchers
// can keep draws and attribute pointers inside their buffers, and it holds the query
// programs the script thread gave up until the render thread releases them.
#include <GLES2/gl2.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/webgl/WebGLElementIndices.h"

namespace omsa {

class JCDepthStencilDetach;
class JCGpuProgramTemplate;
class JCWebGLRender;

class WebGLRenderingContext {
public:
    // The zeroed block passed as the data of textures created without data.
    static constexpr size_t kScratchSize = 4194304;
    // Sides of a texture without data beyond this are refused: no GL accepts them, and
    // the zeroed block would be gigabytes.
    static constexpr int32_t kMaxZeroFillSide = 16384;
    // Nor is a zero fill of more bytes than this made.
    static constexpr uint64_t kMaxZeroFillBytes = 1ull << 28;

    WebGLRenderingContext();
    // Releases the query programs still waiting; the GL objects of the sets stay to the
    // caller of deleteAllGPURes.
    ~WebGLRenderingContext();
    WebGLRenderingContext(const WebGLRenderingContext&) = delete;
    WebGLRenderingContext& operator=(const WebGLRenderingContext&) = delete;

    // ---- Objects ----
    GLuint createBuffer();
    GLuint createFramebuffer();
    GLuint createRenderbuffer();
    GLuint createTexture();
    GLuint createProgram();
    GLuint createShader(GLenum type);
    // Each forgets the name when its set holds it and deletes it in GL in any case.
    void deleteBuffer(GLuint name);
    void deleteFramebuffer(GLuint name);
    void deleteProgram(GLuint name);
    void deleteRenderbuffer(GLuint name);
    void deleteShader(GLuint name);
    void deleteTexture(GLuint name);
    // Deletes every object of every set (textures, framebuffers, programs, shaders,
    // renderbuffers, buffers) and empties them; also releases the waiting query programs.
    void deleteAllGPURes();
    // How many objects the sets hold, all kinds together.
    size_t objectCount() const;

    // ---- Buffer sizes ----
    // The byte size of a buffer after bufferData gave it size bytes; -1 for a name that
    // never had data.
    void noteBufferSize(GLuint name, int64_t size);
    int64_t getBufferSize(GLuint name) const;
    // The bytes of the element buffers, which draws check their indices against.
    WebGLElementIndices& elementIndices() { return m_kElementIndices; }

    // ---- Query programs given up on the script thread ----
    // Any thread: keeps the program until releasePending runs on the render thread.
    void releaseProgramLater(std::unique_ptr<JCGpuProgramTemplate> program);
    // Render thread: deletes the kept programs with their GL objects.
    void releasePending();

    // ---- Whose GL state GL holds (render thread) ----
    // The WebGL context whose script state GL holds now; null while the 2D renderer's
    // baseline is in place (see JCWebGLRender::takeGLState).
    // The keeper of the view's depth and stencil buffers (not owned; none in a context
    // that draws elsewhere), and asking it for them before a draw that tests them.
    void setViewDepthStencil(JCDepthStencilDetach* keeper) { m_pViewDepthStencil = keeper; }
    void needViewDepthStencil();

    // ---- Framebuffer 0: the screen canvas (render thread) ----
    // The screen canvas's rectangle in the view's framebuffer, in GL's pixels (rows from
    // the bottom). Framebuffer 0 of every context stands for it: viewports and scissor
    // boxes count from its bottom left corner, and while it is not the whole screen,
    // nothing outside it is drawn.
    struct CanvasArea {
        GLint m_nX = 0;
        GLint m_nY = 0;
        GLsizei m_nWidth = 0;
        GLsizei m_nHeight = 0;
        bool m_bPartOfScreen = false;  // it is not the whole screen
    };
    // At the start of every frame: the canvas of width x height lies at the top left of
    // the screen of screenWidth x screenHeight.
    void setCanvasArea(int width, int height, int screenWidth, int screenHeight);
    const CanvasArea& canvasArea() const { return m_kCanvasArea; }

    JCWebGLRender* getGLStateHolder() const { return m_pGLStateHolder; }
    void setGLStateHolder(JCWebGLRender* holder) { m_pGLStateHolder = holder; }
    // Puts the baseline back when a context holds GL: other drawing follows.
    void releaseGLState();

    // ---- Textures ----
    // With data, passed to GL. Without data the texture is filled with zeros, sized from
    // width, height, the bytes per pixel of format and type and the unpack alignment:
    // the scratch block when that fits, else a zeroed block made for the call. False,
    // with a line, for a size that cannot be filled (a negative side, a side beyond
    // kMaxZeroFillSide, more than kMaxZeroFillBytes, a format and type pair of unknown
    // size).
    bool texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const void* data);
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, const void* data);
    // Only GL_PACK_ALIGNMENT and GL_UNPACK_ALIGNMENT reach GL.
    void pixelStorei(GLenum parameter, GLint value);
    // The bytes of one pixel of format and type; 0 for a pair of unknown size.
    static int bytesPerPixel(GLenum format, GLenum type);
    // Whether the last zero fill used the scratch block (false: a block of its own).
    bool lastZeroFillUsedScratch() const { return m_bLastFillScratch; }
    size_t lastZeroFillBytes() const { return m_nLastFillBytes; }

    // ---- Shaders and programs ----
    void shaderSource(GLuint shader, const char* text, size_t length);
    void compileShader(GLuint shader) { glCompileShader(shader); }
    GLint getShaderParameter(GLuint shader, GLenum parameter);
    void attachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
    // What linkProgram did, for the dispatcher's line, which names the objects by the
    // script's numbers.
    struct LinkResult {
        enum Outcome { Linked, ShaderNotCompiled, NotOneOfEach, NotLinked };
        Outcome m_eOutcome = Linked;
        GLuint m_nShader = 0;  // ShaderNotCompiled: the first attached shader that did not compile
        int m_nVertex = 0;     // the vertex and fragment shaders attached
        int m_nFragment = 0;
        std::string m_sLog;  // ShaderNotCompiled: its compile log; NotLinked: the link log
    };
    // Links only a program with one compiled vertex and one compiled fragment shader, as
    // WebGL does: no other can link, and Mesa's linker reads freed memory on a program
    // holding a fragment shader alone.
    LinkResult linkProgram(GLuint program);
    // The info logs GL keeps, as getShaderInfoLog and getProgramInfoLog give them: empty
    // when there is none.
    static std::string shaderInfoLog(GLuint shader);
    static std::string programInfoLog(GLuint program);
    void useProgram(GLuint program) { glUseProgram(program); }
    void bindAttribLocation(GLuint program, GLuint index, const char* name) {
        glBindAttribLocation(program, index, name);
    }
    GLint getUniformLocation(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
    GLint getAttribLocation(GLuint program, const char* name) { return glGetAttribLocation(program, name); }

    // ---- Uniforms ----
    void uniform1f(GLint l, GLfloat x) { glUniform1f(l, x); }
    void uniform1i(GLint l, GLint x) { glUniform1i(l, x); }
    void uniform2f(GLint l, GLfloat x, GLfloat y) { glUniform2f(l, x, y); }
    void uniform2i(GLint l, GLint x, GLint y) { glUniform2i(l, x, y); }
    void uniform3f(GLint l, GLfloat x, GLfloat y, GLfloat z) { glUniform3f(l, x, y, z); }
    void uniform3i(GLint l, GLint x, GLint y, GLint z) { glUniform3i(l, x, y, z); }
    void uniform4f(GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w) { glUniform4f(l, x, y, z, w); }
    void uniform4i(GLint l, GLint x, GLint y, GLint z, GLint w) { glUniform4i(l, x, y, z, w); }
    // values counts floats or integers; GL gets values divided by the vector size
    // (rounded down) as its element count.
    void uniform1fv(GLint l, const GLfloat* v, int values) { glUniform1fv(l, values, v); }
    void uniform2fv(GLint l, const GLfloat* v, int values) { glUniform2fv(l, values / 2, v); }
    void uniform3fv(GLint l, const GLfloat* v, int values) { glUniform3fv(l, values / 3, v); }
    void uniform4fv(GLint l, const GLfloat* v, int values) { glUniform4fv(l, values / 4, v); }
    void uniform1iv(GLint l, const GLint* v, int values) { glUniform1iv(l, values, v); }
    void uniform2iv(GLint l, const GLint* v, int values) { glUniform2iv(l, values / 2, v); }
    void uniform3iv(GLint l, const GLint* v, int values) { glUniform3iv(l, values / 3, v); }
    void uniform4iv(GLint l, const GLint* v, int values) { glUniform4iv(l, values / 4, v); }
    // values counts floats; GL gets values divided by 4, 9 and 16.
    void uniformMatrix2fv(GLint l, GLboolean t, const GLfloat* v, int values) { glUniformMatrix2fv(l, values / 4, t, v); }
    void uniformMatrix3fv(GLint l, GLboolean t, const GLfloat* v, int values) { glUniformMatrix3fv(l, values / 9, t, v); }
    void uniformMatrix4fv(GLint l, GLboolean t, const GLfloat* v, int values) {
        glUniformMatrix4fv(l, values / 16, t, v);
    }

    // ---- Everything else: the GL call with the same arguments ----
    void activeTexture(GLenum unit) { glActiveTexture(unit); }
    void bindBuffer(GLenum target, GLuint name) { glBindBuffer(target, name); }
    void bindFramebuffer(GLenum target, GLuint name) { glBindFramebuffer(target, name); }
    void bindRenderbuffer(GLenum target, GLuint name) { glBindRenderbuffer(target, name); }
    void bindTexture(GLenum target, GLuint name) { glBindTexture(target, name); }
    void blendFunc(GLenum s, GLenum d) { glBlendFunc(s, d); }
    void blendFuncSeparate(GLenum sRGB, GLenum dRGB, GLenum sA, GLenum dA) { glBlendFuncSeparate(sRGB, dRGB, sA, dA); }
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferData(target, size, data, usage);
    }
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
        glBufferSubData(target, offset, size, data);
    }
    // A clear of the view waits, for its depth and stencil part, until the view's buffers
    // are back on (see JCDepthStencilDetach).
    void clear(GLbitfield mask);
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glClearColor(r, g, b, a); }
    void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { glColorMask(r, g, b, a); }
    void cullFace(GLenum mode) { glCullFace(mode); }
    void depthFunc(GLenum f) { glDepthFunc(f); }
    void depthMask(GLboolean flag) { glDepthMask(flag); }
    void depthRange(GLfloat n, GLfloat f) { glDepthRangef(n, f); }
    void disable(GLenum cap) { glDisable(cap); }
    void enable(GLenum cap) { glEnable(cap); }
    void disableVertexAttribArray(GLuint index) { glDisableVertexAttribArray(index); }
    void enableVertexAttribArray(GLuint index) { glEnableVertexAttribArray(index); }
    void drawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
    void drawElements(GLenum mode, GLsizei count, GLenum type, uintptr_t offset) {
        glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));
    }
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint rb) {
        glFramebufferRenderbuffer(target, attachment, rbTarget, rb);
    }
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level) {
        glFramebufferTexture2D(target, attachment, texTarget, texture, level);
    }
    void frontFace(GLenum mode) { glFrontFace(mode); }
    void generateMipmap(GLenum target) { glGenerateMipmap(target); }
    bool isBuffer(GLuint name) { return glIsBuffer(name) == GL_TRUE; }
    void renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) {
        glRenderbufferStorage(target, format, w, h);
    }
    void scissor(GLint x, GLint y, GLsizei w, GLsizei h) { glScissor(x, y, w, h); }
    void stencilFunc(GLenum f, GLint ref, GLuint mask) { glStencilFunc(f, ref, mask); }
    void stencilMask(GLuint mask) { glStencilMask(mask); }
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { glStencilOp(fail, zfail, zpass); }
    void texParameterf(GLenum target, GLenum p, GLfloat v) { glTexParameterf(target, p, v); }
    void texParameteri(GLenum target, GLenum p, GLint v) { glTexParameteri(target, p, v); }
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             uintptr_t offset) {
        glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
    }
    void viewport(GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); }
    // glGetIntegerv of one value.
    GLint getParameter(GLenum name);
    // Whether GL returns a non-zero status.
    bool checkFramebufferStatus(GLenum target) { return glCheckFramebufferStatus(target) != 0; }

private:
    using NameSet = std::unordered_set<GLuint>;
    static void deleteAll(NameSet& set, void (*del)(GLuint));

    NameSet m_vTextures;
    NameSet m_vFramebuffers;
    NameSet m_vPrograms;
    NameSet m_vShaders;
    NameSet m_vRenderbuffers;
    NameSet m_vBuffers;
    std::unique_ptr<char[]> m_pScratch;
    std::unordered_map<GLuint, int64_t> m_mBufferSizes;
    WebGLElementIndices m_kElementIndices;
    bool m_bLastFillScratch = false;
    JCWebGLRender* m_pGLStateHolder = nullptr;
    CanvasArea m_kCanvasArea;
    JCDepthStencilDetach* m_pViewDepthStencil = nullptr;
    size_t m_nLastFillBytes = 0;
    std::mutex m_kPendingLock;
    std::vector<std::unique_ptr<JCGpuProgramTemplate>> m_vPendingPrograms;  // under m_kPendingLock
    std::atomic<bool> m_bHasPending{false};  // set and cleared under m_kPendingLock
};

}  // namespace omsa
