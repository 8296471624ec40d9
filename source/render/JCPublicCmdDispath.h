#pragma once
// Dispatcher 0 of the render command stream. Its 30 commands (JCPublicCmd) create and
// delete the per-object dispatchers, register images, GPU buffers, custom shaders and
// shader defines, feed the performance display, set renderer-wide options and the
// special nodes drawn on the main canvas, and restart the whole render side when a
// script thread starts. It lives in slot 0 of the dispatcher table that made it and
// reaches the renderer and its managers through that table. Render thread only.
//
// Each command consumes exactly its record; a record is consumed before its command
// acts, so a failed action never leaves the stream misread. A record that would run past
// the end of the stream, or whose count is negative, ends the dispatch of that stream.
#include <cstdint>

#include "render/JCICmdDispatch.h"
#include "render/JCPublicCmd.h"

namespace omsa {

class JCCmdDispathManager;
class JCHtml5Render;

class JCPublicCmdDispath : public JCICmdDispatch {
public:
    explicit JCPublicCmdDispath(JCCmdDispathManager* table);

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }

    // The bytes of the fixed part of each command's record, command word included; the
    // counted parts of commands 11, 12 and 22 follow it.
    static const uint32_t kFixedSize[kPublicCmdCount];

private:
    using Handler = bool (JCPublicCmdDispath::*)(JCMemClass&);
    static const Handler g_svProcFunctions[kPublicCmdCount];

    // Ends the dispatch of the stream at a record that cannot be read, with a line that
    // says why.
    static bool malformed(JCMemClass& stream, int cmd, const char* why);

    bool _rendercmd_startJSThread(JCMemClass& stream);
    bool _rendercmd_createImage(JCMemClass& stream);
    bool _rendercmd_deleteImage(JCMemClass& stream);
    bool _rendercmd_createHtml5Context(JCMemClass& stream);
    bool _rendercmd_deleteHtml5Context(JCMemClass& stream);
    bool _rendercmd_createWebGLContext(JCMemClass& stream);
    bool _rendercmd_deleteWebGLContext(JCMemClass& stream);
    bool _rendercmd_createNode(JCMemClass& stream);
    bool _rendercmd_deleteNode(JCMemClass& stream);
    bool _rendercmd_setContextType(JCMemClass& stream);
    bool _rendercmd_setHtml5CanvasSize(JCMemClass& stream);
    bool _rendercmd_createVetexBuffer(JCMemClass& stream);
    bool _rendercmd_createShader(JCMemClass& stream);
    bool _rendercmd_createGraphics(JCMemClass& stream);
    bool _rendercmd_deleteGraphics(JCMemClass& stream);
    bool _rendercmd_setRootNode(JCMemClass& stream);
    bool _rendercmd_setMainCanvasScaleInfo(JCMemClass& stream);
    bool _rendercmd_setMemoryCanvasClip(JCMemClass& stream);
    bool _rendercmd_setFPSNode(JCMemClass& stream);
    bool _rendercmd_setLoadingViewNode(JCMemClass& stream);
    bool _rendercmd_createParticalTemplate2D(JCMemClass& stream);
    bool _rendercmd_deleteParticalTemplate2D(JCMemClass& stream);
    bool _rendercmd_registShaderDefine(JCMemClass& stream);
    bool _rendercmd_setTransparentMode(JCMemClass& stream);
    bool _rendercmd_setImageReleaseSpaceTime(JCMemClass& stream);
    bool _rendercmd_PerfAddData(JCMemClass& stream);
    bool _rendercmd_PerfUpdateDt(JCMemClass& stream);
    bool _rendercmd_ImageEnableMerageInAtlas(JCMemClass& stream);
    bool _rendercmd_ImageReleaseTexture(JCMemClass& stream);
    bool _rendercmd_deleteVetexBuffer(JCMemClass& stream);

    // The canvas dispatcher in slot id, or null.
    JCHtml5Render* canvasAt(int id) const;
    // The node owned by the node dispatcher in slot id, or null.
    JCNode2D* nodeAt(int id) const;
    // Consumes a record of the command word and one int; the int.
    static int32_t takeId(JCMemClass& stream);

    JCCmdDispathManager* m_pCmdDispathManager;
};

}  // namespace omsa
