#pragma once
// The render-side dispatcher of one script WebGL context. The script encodes every
// WebGL call as a record of the render stream addressed to its "WebGLContext" object's
// id; this dispatcher decodes the 88 commands and replays them through the renderer's
// shared GL layer (WebGLRenderingContext). Script ids of GL objects and script uniform
// and attribute locations are mapped through its own JCIDGenerator and
// JCProgramLocationTable, which the create and location commands fill, so that no call
// ever waits for a GL answer.
//
// Records are listed in render/webgl/JCWebGLCmd.h and read as every stream's are
// (render/JCCmdReader.h): one handler a command reads its arguments in order; a record
// that cannot be read drops the rest of the buffer with one line, and an unknown
// command is logged and consumes nothing.
//
// Lines about the script's objects name them by the script's own numbers, never by GL's.
// An enum that WebGL 1 does not know makes the call do nothing, as WebGL's INVALID_ENUM
// does, with a line the first time each command meets one in a context: a check of a
// few values, in the handler, on the render thread.
//
// The dispatcher keeps draws inside GL buffers: it tracks the ARRAY_BUFFER and
// ELEMENT_ARRAY_BUFFER bindings and the attribute pointers it set, and skips (with a
// line) attribute pointers without an array buffer, draws from arrays that run past
// their buffers and element draws without an element buffer or past its end.
//
// Framebuffer 0 is the screen canvas, which may be part of the screen: a game whose
// orientations exclude the screen's shape gets a smaller canvas at the screen's top
// left. Viewports and scissor boxes the script sets on framebuffer 0 count from the
// canvas's bottom left corner, and while the canvas is not the whole screen GL's scissor
// test stays on over it, so that clears and draws stay inside it. The script's state
// copy keeps them as the script gave them; GL gets them moved when they are set, at a
// switch of contexts and when the binding goes to framebuffer 0 or leaves it, so that no
// draw pays for it.
//
// GL is shared with the 2D renderer, which draws on a baseline state of its own: blend
// on with premultiplied alpha; no depth, cull, scissor or stencil test; full colour,
// depth and stencil write masks; the view's framebuffer; no program, buffers or
// attribute arrays; texture unit 0; pack and unpack alignments 4. The dispatcher keeps a
// copy of every piece of GL state the script sets (the script's parts start at that
// baseline). Before its first command after other drawing it gives its copy back to GL
// (takeGLState), and when other drawing follows, the baseline goes back
// (giveGLStateBack, called through the layer by the command stream's dispatch loop).
// Copies, not reads: the state moves twice per switch, never once per command, and GL is
// never asked for it.
//
// Render thread only, with the GL context current.
#include <GLES2/gl2.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "common/util/JCLogRateLimit.h"
#include "render/JCCmdReader.h"
#include "render/JCICmdDispatch.h"
#include "render/JCIGLRender.h"
#include "render/geometry/Rectangle.h"
#include "render/webgl/JCIDGenerator.h"
#include "render/webgl/JCProgramLocationTable.h"
#include "render/webgl/JCWebGLCmd.h"

namespace omsa {

class JCImageManager;
class JCTextMemoryCanvas;
class WebGLRenderingContext;

class JCWebGLRender : public JCICmdDispatch, public JCIGLRender {
public:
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
    // bound, when there was one (also in the script's state copy).
    void setIosViewport();

    // Makes GL hold the script's state, taking it from the context that holds it now,
    // if any; the layer then names this context as the holder.
    void takeGLState();
    // Puts the 2D renderer's baseline back over what the script set; the layer then
    // names no holder.
    void giveGLStateBack();

    int getID() const { return m_nID; }
    GLuint getDefaultFramebuffer() const { return m_nDefaultFramebuffer; }
    const Rectangle& getSavedViewport() const { return m_kSavedViewport; }
    const JCIDGenerator& getIDMap() const { return m_kIDMap; }
    const JCProgramLocationTable& getLocationTable() const { return m_kLocations; }

private:
    struct Attrib {
        bool m_bEnabled = false;
        bool m_bPointer = false;  // a pointer into a buffer was set
        bool m_bNormalized = false;
        GLuint m_nBuffer = 0;
        int32_t m_nBufferID = 0;   // the script's number of the buffer
        int32_t m_nLocation = -1;  // the script's location of the attribute
        GLint m_nSize = 0;
        GLenum m_nType = 0;
        GLsizei m_nStride = 0;
        uint32_t m_nOffset = 0;
    };

    using Handler = bool (JCWebGLRender::*)(JCCmdReader&);
    static const Handler s_vHandlers[];

    // Record handlers: false when the record cannot be carried out (a refused upload).
#define OMSA_X(id, name, args) bool _##name(JCCmdReader& r);
    OMSA_WEBGL_CMDS(OMSA_X)
#undef OMSA_X
    // getUniformLocation and getAttribLocation.
    bool lookUpLocation(JCCmdReader& r, bool uniform);
    // The uniform*v records, and the uniformMatrix*fv records.
    template <class T>
    bool uniformValues(JCCmdReader& r, void (WebGLRenderingContext::*set)(GLint, const T*, int));
    bool uniformMatrix(JCCmdReader& r, void (WebGLRenderingContext::*set)(GLint, GLboolean, const GLfloat*, int));
    // The GL location of a script location.
    GLint location(int32_t scriptLocation) const;

    // An enum argument of the record r holds: true when WebGL 1 knows it (ok); else
    // false, said once a context for each command.
    bool known(const JCCmdReader& r, const char* what, GLenum value, bool ok) {
        return ok || unknownEnum(r, what, value);
    }
    bool unknownEnum(const JCCmdReader& r, const char* what, GLenum value);
    bool texParameterKnown(const JCCmdReader& r, GLenum target, GLenum pname, GLenum value);

    GLuint mapID(int32_t id) const;
    GLuint boundBuffer(GLenum target) const;
    // Creates an object, maps it and deletes it again when the id is refused.
    void createObject(int32_t id, int kind);
    void deleteObject(int32_t id, int kind);
    // As WebGL does before a draw: a program must be in use and every enabled attribute
    // array must hold `vertices` vertices in its buffer; otherwise nothing is drawn
    // (GL_INVALID_OPERATION), with a line naming the call.
    bool attribsFit(int64_t vertices, const char* call) const;
    // Before a draw: a depth or stencil test of the view needs the view's buffers on.
    void needDepthStencilForDraw();

    // ---- Framebuffer 0, the screen canvas (WebGLRenderingContext::CanvasArea) ----
    // Whether the script's framebuffer 0 (the view's) is bound.
    bool onCanvas() const;
    // Whether GL's scissor test cuts the drawing to the canvas: framebuffer 0 is bound
    // and the canvas is part of the screen.
    bool cutToCanvas() const;
    // Gives GL the script's viewport, on framebuffer 0 from the canvas's corner.
    void placeViewport();
    // Gives GL the script's scissor test and box: while cutting to the canvas, the test
    // is on and the box the part of the script's that lies in the canvas.
    void placeScissor();
    // Binds a GL framebuffer for the script; the viewport and scissor box move as
    // framebuffer 0 is bound or left.
    void bindFramebuffer(GLuint name);
    // Keeps a copy of the bytes bufferData gives an element buffer (zeros for null data),
    // so that drawElements can check its indices; the buffer bound to another target is
    // forgotten.
    void noteElementData(GLenum target, const char* data, int64_t size);

    // The fields of a texture upload record: texImage2D_06 gives no size (the source's
    // own), texImage2D_09 a size and a border, texSubImage2D a place in the texture.
    struct Upload {
        GLenum m_nTarget = 0;
        GLint m_nLevel = 0;
        GLint m_nInternalFormat = 0;
        GLsizei m_nWidth = 0;
        GLsizei m_nHeight = 0;
        GLint m_nBorder = 0;
        bool m_bSub = false;
        GLint m_nX = 0;
        GLint m_nY = 0;
        GLenum m_nFormat = 0;
        GLenum m_nType = 0;
        bool m_bPremultiply = false;
        int32_t m_nSourceKind = 0;
        // An image id; -1 makes the texture without pixels.
        int32_t m_nSource = 0;
    };
    // Reads the fields of the upload record r holds.
    static Upload readUpload(JCCmdReader& r);
    // The upload: false when it is refused; nothing, and true, for enums WebGL 1 does
    // not know.
    bool uploadKnown(const JCCmdReader& r, const Upload& u);
    bool upload(const Upload& u);
    bool uploadFromTextCanvas(Upload u);
    bool uploadFromImage(Upload u);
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
    // The script's numbers of the two bound buffers, for lines.
    int32_t m_nArrayBufferID = 0;
    int32_t m_nElementBufferID = 0;
    GLuint m_nCurrentProgram = 0;
    Attrib m_vAttribs[kMaxAttribs];

    // The rest of the script's GL state, as it set it (see takeGLState). Caps are bits
    // in the order of the table in the source file.
    struct TextureBinding {
        GLenum m_nUnit;
        GLenum m_nTarget;
        GLuint m_nName;
    };
    struct ScriptState {
        uint32_t m_nCaps;
        uint32_t m_nCapsSet = 0;
        GLenum m_vBlend[4] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        GLboolean m_vColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        GLenum m_nDepthFunc = GL_LESS;
        GLboolean m_bDepthMask = GL_TRUE;
        bool m_bDepthRangeSet = false;
        GLfloat m_vDepthRange[2] = {0.f, 1.f};
        GLenum m_nStencilFunc = GL_ALWAYS;
        GLint m_nStencilRef = 0;
        GLuint m_nStencilFuncMask = ~0u;
        GLuint m_nStencilMask = ~0u;
        GLenum m_vStencilOp[3] = {GL_KEEP, GL_KEEP, GL_KEEP};
        GLenum m_nCullFace = GL_BACK;
        GLenum m_nFrontFace = GL_CCW;
        GLfloat m_vClearColor[4] = {0.f, 0.f, 0.f, 0.f};
        bool m_bViewportSet = false;
        GLint m_vViewport[4] = {0, 0, 0, 0};
        bool m_bScissorSet = false;
        GLint m_vScissor[4] = {0, 0, 0, 0};
        GLuint m_nFramebuffer = 0;
        GLuint m_nRenderbuffer = 0;
        GLenum m_nActiveUnit = GL_TEXTURE0;
        std::vector<TextureBinding> m_vTextures;
        GLint m_nPackAlignment = 4;
        GLint m_nUnpackAlignment = 4;
    };
    // Notes a glEnable or glDisable of a cap the table knows.
    void noteCap(GLenum cap, bool on);
    void noteTexture(GLenum target, GLuint name);
    ScriptState m_kState;
    // A draw or pointer that is skipped is skipped again every frame: its lines are
    // written at most once a second.
    mutable JCLogRateLimit m_kDrawSkipLog;
    JCLogRateLimit m_kPointerSkipLog;
    // The commands that met an enum WebGL 1 does not know, and said so.
    std::bitset<kWebGLCmdCount> m_kUnknownEnumSaid;
};

}  // namespace omsa
