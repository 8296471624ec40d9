#pragma once
// Dispatcher 0 of the render command stream. Its 30 commands (JCPublicCmd) create and
// delete the per-object dispatchers, register images, GPU buffers, custom shaders and
// shader defines, feed the performance display, set renderer-wide options and the
// special nodes drawn on the main canvas, and restart the whole render side when a
// script thread starts. It lives in slot 0 of the dispatcher table that made it and
// reaches the renderer and its managers through that table. Render thread only.
//
// Each command consumes exactly its record; a record is consumed before its command
// acts, so a failed action never leaves the stream misread. Records are read as
// JCCmdReader says.
#include <cstdint>

#include "common/util/JCLogRateLimit.h"
#include "render/JCCmdReader.h"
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

private:
    using Handler = bool (JCPublicCmdDispath::*)(JCCmdReader&);
    static const Handler g_svProcFunctions[kPublicCmdCount];

#define OMSA_X(id, name, args) bool _rendercmd_##name(JCCmdReader& r);
    OMSA_PUBLIC_CMDS(OMSA_X)
#undef OMSA_X

    // The canvas dispatcher in slot id, or null.
    JCHtml5Render* canvasAt(int id) const;
    // Whether canvas id may be an off-screen canvas of width x height within the bound
    // of their pixels (JCHtml5RenderManager); when not, the refusal of `call` is logged.
    bool offscreenFits(const char* call, int id, int width, int height);
    // The node owned by the node dispatcher in slot id, or null.
    JCNode2D* nodeAt(int id) const;
    JCCmdDispathManager* m_pCmdDispathManager;
    // A script that makes canvases in a loop is refused at every one past the bounds.
    JCLogRateLimit m_kCanvasCountLog;
    JCLogRateLimit m_kCanvasPixelsLog;
};

}  // namespace omsa
