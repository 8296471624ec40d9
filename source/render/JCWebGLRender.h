#pragma once
// The render-side dispatcher of one script WebGL context. The script encodes every
// WebGL call as a record of the render stream addressed to its "WebGLContext" object's
// id; this dispatcher decodes the 88 commands and replays them through the renderer's
// shared GL layer (WebGLRenderingContext). Script ids of GL objects and script uniform
// and attribute locations are mapped through its own JCIDGenerator and
// JCProgramLocationTable, which the create and location commands fill, so that no call
// ever waits for a GL answer.
//
// Records: [dispatcher id][command id][arguments], little-endian words; counted texts and
// byte arrays are a byte count n and n bytes, padded to 4 when the stream is aligned;
// texts end at their first zero byte. A record that does not fit in the stream, or whose
// count is negative or runs past the stream, ends the dispatch of that stream with a
// line; command ids above 87 consume nothing.
//
// The dispatcher keeps draws inside GL buffers: it tracks the ARRAY_BUFFER and
// ELEMENT_ARRAY_BUFFER bindings and the attribute pointers it set, and skips (with a
// line) attribute pointers without an array buffer, draws from arrays that run past
// their buffers and element draws without an element buffer or past its end.
//
// Render thread only, with the GL context current. Nothing saves GL state around the
// commands: the state they leave is what later drawing of the frame finds.
#include <GLES2/gl2.h>

#include <cstdint>

#include "render/JCICmdDispatch.h"
#include "render/JCIDGenerator.h"
#include "render/JCIGLRender.h"
#include "render/JCProgramLocationTable.h"
#include "render/Rectangle.h"

namespace omsa {

class JCImageManager;
class JCTextMemoryCanvas;
class WebGLRenderingContext;

class JCWebGLRender : public JCICmdDispatch, public JCIGLRender {
public:
    static constexpr uint32_t kCommandCount = 88;
    // The vertex attributes whose pointers the dispatcher follows.
    static constexpr int kMaxAttribs = 16;
    // Where the uploads take their pixels from.
    enum SourceKind : int32_t { kSourceImage = 0, kSourceTextCanvas = 3 };

    // Reads the default framebuffer (the one bound now: the platform view's). Any of
    // the managers may be null; uploads from a missing one are ignored.
    JCWebGLRender(int id, JCImageManager* images, JCTextMemoryCanvas* textCanvas, WebGLRenderingContext* layer);
    // GL objects the context made stay in the layer's sets; query programs the script
    // gave up are released here.
    ~JCWebGLRender() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass&, int) override { return true; }

    void onGLReady() override {}
    bool renderFrame(long, bool) override { return true; }
    void invalidGLRes() override;

    // Start of every frame: the viewport last set while the default framebuffer was
    // bound, when there was one.
    void setIosViewport();

    // The fixed bytes of each command's record after the dispatcher id, command word
    // included; counted parts follow.
    static const uint8_t kFixedSize[kCommandCount];

    int getID() const { return m_nID; }
    GLuint getDefaultFramebuffer() const { return m_nDefaultFramebuffer; }
    const Rectangle& getSavedViewport() const { return m_kSavedViewport; }
    const JCIDGenerator& getIDMap() const { return m_kIDMap; }
    const JCProgramLocationTable& getLocationTable() const { return m_kLocations; }

private:
    struct Attrib {
        bool m_bEnabled = false;
        bool m_bPointer = false;  // a pointer into a buffer was set
        GLuint m_nBuffer = 0;
        GLint m_nSize = 0;
        GLenum m_nType = 0;
        GLsizei m_nStride = 0;
        uint32_t m_nOffset = 0;
    };

    bool dispatchOne(JCMemClass& stream, uint32_t cmd);
    // Ends the dispatch of the stream with a line naming the command.
    static bool malformed(JCMemClass& stream, uint32_t cmd, const char* why);
    // The counted part at `at` (from the command word) of n bytes: whether it fits,
    // with the record's whole size.
    static bool countedFits(JCMemClass& stream, uint32_t at, int32_t n, uint32_t& size);

    GLuint mapID(int32_t id) const;
    GLuint boundBuffer(GLenum target) const;
    // Creates an object, maps it and deletes it again when the id is refused.
    void createObject(int32_t id, int kind);
    void deleteObject(int32_t id, int kind);
    // As WebGL does before a draw: a program must be in use and every enabled attribute
    // array must hold `vertices` vertices in its buffer; otherwise nothing is drawn
    // (GL_INVALID_OPERATION), with a line naming the call.
    bool attribsFit(int64_t vertices, const char* call) const;
    // Keeps a copy of the bytes bufferData gives an element buffer (zeros for null data),
    // so that drawElements can check its indices; the buffer bound to another target is
    // forgotten.
    void noteElementData(GLenum target, const char* data, int64_t size);

    // The texture upload of commands 25, 26 and 27.
    bool omsaTexSubImage2D(int sourceID, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x, GLint y,
                           int sourceKind, bool premultiply);
    bool uploadFromTextCanvas(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, bool sub, GLint x, GLint y, bool premultiply);
    bool uploadFromImage(int sourceID, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type, bool sub, GLint x, GLint y,
                         bool premultiply);
    // Whether GL reads at most `available` bytes for a width x height upload of format
    // and type under the current unpack alignment; a line says why not.
    static bool uploadFits(GLsizei width, GLsizei height, GLenum format, GLenum type, int64_t available);

    int m_nID;
    JCTextMemoryCanvas* m_pTextCanvas;
    Rectangle m_kSavedViewport{0, 0, 0, 0};
    GLuint m_nDefaultFramebuffer = 0;
    JCImageManager* m_pImageManager;
    WebGLRenderingContext* m_pLayer;
    JCIDGenerator m_kIDMap;
    JCProgramLocationTable m_kLocations;
    GLuint m_nArrayBuffer = 0;
    GLuint m_nElementBuffer = 0;
    GLuint m_nCurrentProgram = 0;
    Attrib m_vAttribs[kMaxAttribs];
};

}  // namespace omsa
