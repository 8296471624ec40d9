#pragma once
// The render-side dispatcher of one 2D canvas: turns each of the canvas's 57 command
// records into a call on its drawing context (JCHtml5Context). The screen canvas (type 0)
// runs its records at once; a render-target or memory canvas (types 1 and 2) copies them
// into the context's saved command list, which the first record of a new frame empties,
// so the list always holds the records of the last frame the script drew the canvas in.
//
// Its records are listed in render/canvas/JCHtml5Cmd.h and read as JCCmdReader says.
// Render thread only.
#include <cstdint>
#include <memory>

#include "render/canvas/JCHtml5Cmd.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/JCICmdDispatch.h"
#include "render/JCIGLRender.h"

namespace omsa {

class JC2DShaderManager;
class JCBufferManager;
class JCCmdDispathManager;
class JCFontManager;
class JCHtml5RenderManager;
class JCImageManager;
class JCResManager;
class JCShaderManager;
class JCTextManager;

class JCHtml5Render : public JCICmdDispatch, public JCIGLRender {
public:
    JCHtml5Render(int id, JCResManager* resources, JCImageManager* images, JC2DShaderManager* programs,
                  JCHtml5RenderManager* canvases, JCTextManager* text, JCFontManager* fonts);
    ~JCHtml5Render() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }

    void onGLReady() override {}
    bool renderFrame(long, bool) override { return true; }
    void invalidGLRes() override { m_pContext->invalidGLRes(); }

    void setCanvasType(CANVAS_TYPE type) { m_pContext->setCanvasType(type); }
    // Memory canvases only: drawing the canvas clips it to its destination.
    void setMemoryCanvasClip(bool on) { m_pContext->setMemoryCanvasClip(on); }
    void setCanvasSize(int width, int height) { m_pContext->setCanvasSize(width, height); }
    // The script's buffers and custom shaders for the mesh draws (records 51 and 53).
    void setScriptMeshSources(JCBufferManager* buffers, JCShaderManager* shaders) {
        m_pContext->setScriptMeshSources(buffers, shaders);
    }

    // The dispatcher table drawParticle (record 54) finds particle templates in.
    void setDispatchTable(JCCmdDispathManager* table) { m_pContext->setDispatchTable(table); }

    // One record each, at the read position: executed on the context, or copied into its
    // saved list. Unknown commands log and consume nothing.
    void runRenderCmd(JCMemClass& list);
    void saveRenderCmd(JCMemClass& stream);

    int getID() const { return m_nID; }
    JCHtml5Context* getContext() const { return m_pContext.get(); }
    bool getMemoryCanvasClip() const { return m_pContext->getMemoryCanvasClip(); }

    // Read-back: the pixels of the rectangle (nothing for a negative origin or an empty
    // size) or the canvas as a data URL, handed with this canvas's id to the registry's
    // read-back receivers after the canvas's next flush.
    void getPixels(int x, int y, int width, int height);
    void toBase64(const char* type, float quality);

private:
    using Handler = void (JCHtml5Render::*)(JCCmdReader&);
    static const Handler s_vRunFunctions[];
    static const Handler s_vSaveFunctions[];

    // Checks the command word and the record's bytes, then runs the handler of table.
    void handle(JCMemClass& stream, const JCCmdStream& kind, const Handler* table);

    // Run handlers. miterLimit and the shadow records have no effect on this canvas.
#define OMSA_X(id, name, args) void _##name(JCCmdReader& r);
    OMSA_HTML5_CMDS(OMSA_X)
#undef OMSA_X
    // Save handlers of the read-back records: they run at once, then the canvas brings
    // its pixels up to date.
    void _saveGetPixels(JCCmdReader& r);
    void _saveToBase64(JCCmdReader& r);
    // Save handlers: the record copied into the saved list as it is, its counted parts
    // padded as the list's alignment wants.
    void _saveRecord(JCCmdReader& r);

    int32_t m_nID;
    std::unique_ptr<JCHtml5Context> m_pContext;
    int32_t m_nLastSaveFrame = 0;
    // The frame whose records a screen canvas runs now; its first record begins it.
    int32_t m_nLastRunFrame = 0;
};

}  // namespace omsa
