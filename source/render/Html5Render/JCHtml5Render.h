#pragma once
// The render-side dispatcher of one 2D canvas: turns each of the canvas's 57 command
// records into a call on its drawing context (JCHtml5Context). The screen canvas (type 0)
// runs its records at once; a render-target or memory canvas (types 1 and 2) copies them
// into the context's saved command list, which the first record of a new frame empties,
// so the list always holds the records of the last frame the script drew the canvas in.
//
// Records (offsets from the command word; f float, i int32, c colour word; a text is a
// count n and n bytes, padded to 4 in an aligned stream, read up to its first zero byte
// and never past its n bytes):
//    0 save  1 restore  2 beginPath  7 clip  15 closePath  19 stroke  25 fill      (4)
//    3 drawImage3 i id, f x, y (16)        4 drawImage5 i id, f x, y, w, h (24)
//    5 drawImage9 i id, 8 f sx..dh (40)    6 rect, 14 clearRect, 17 fillRect,
//   20 strokeRect, 50 clipRect: 4 f x, y, w, h (20)
//    8 scale, 10 translate, 29 moveTo, 30 lineTo: 2 f (12)     9 rotate f (8)
//   11 transform, 12 setTransform, 33 bezierCurveTo: 6 f (28)  13 globalAlpha f (8)
//   16 fillStyle, 18 strokeStyle, 45 shadowColor: c (8)
//   21 strokeText, 23 fillText: f x, y, text (16 + n)
//   22 strokeText2, 24 fillText1: f x, y, i, text (20 + n)
//   26 lineCap, 28 lineJoin, 39 globalCompositeOperation, 40 textBaseline,
//   41 textAlign: i (8)
//   27 lineWidth, 42 miterLimit, 43/44 shadowOffsetX/Y, 46 shadowBlur: f (8)
//   31 arc: 5 f, i anticlockwise (28)   32 arcTo: 5 f (24)   34 quadraticCurveTo: 4 f (20)
//   35/36/37 drawCanvas3/5/9: i id and 2, 4 or 8 f (16, 24, 40)
//   38 font: text (8 + n)      47 fillStyle1: i image id, i repeat, 4 f (28)
//   48 setFilter: 4 f (20)     49 fillBorderText: f x, y, i, c, i, i align, font text,
//                                 text (32 + n1 + 4 + n2)
//   51 setIBVB (68)  52 setFilterMatrix (84)  53 setSkinMesh (64)
//   54 drawParticle2D: i id, f x, y (16)  55 getPixels: 4 f (20)
//   56 toBase64: f quality, type text (12 + n)
// A record that runs past the end of its buffer, or whose count is negative, ends the
// dispatch of that buffer with an error line. Render thread only.
#include <cstdint>
#include <memory>

#include "render/Html5Render/JCHtml5Context.h"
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
    static constexpr int kCmdCount = 57;

    // The shape of a command's record: its fixed bytes (command word included) and,
    // for a record that carries a text, the offset of the text's count word.
    struct CmdLayout {
        uint8_t m_nFixedSize;
        int8_t m_nCountAt;
    };
    static const CmdLayout kCmdLayout[kCmdCount];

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
    using Handler = void (JCHtml5Render::*)(JCMemClass&);
    static const Handler s_vRunFunctions[kCmdCount];
    static const Handler s_vSaveFunctions[kCmdCount];

    // The bytes of the record at the read position, or 0 when it cannot be read (then
    // the buffer's read position is at its end and the error is logged).
    uint32_t recordSize(JCMemClass& stream, uint32_t cmd, const char* who);
    // Checks the command word and the record's bytes, then runs the handler of table.
    void handle(JCMemClass& stream, const Handler* table, const char* who);

    // Run handlers.
    void _save(JCMemClass& s);
    void _restore(JCMemClass& s);
    void _drawImage3(JCMemClass& s);
    void _drawImage5(JCMemClass& s);
    void _drawImage9(JCMemClass& s);
    void _scale(JCMemClass& s);
    void _rotate(JCMemClass& s);
    void _translate(JCMemClass& s);
    void _transform(JCMemClass& s);
    void _setTransform(JCMemClass& s);
    void _globalAlpha(JCMemClass& s);
    void _clearRect(JCMemClass& s);
    void _fillStyle(JCMemClass& s);
    void _fillRect(JCMemClass& s);
    void _strokeStyle(JCMemClass& s);
    void _lineCap(JCMemClass& s);
    void _lineWidth(JCMemClass& s);
    void _lineJoin(JCMemClass& s);
    void _font(JCMemClass& s);
    void _globalCompositeOperation(JCMemClass& s);
    void _textBaseline(JCMemClass& s);
    void _textAlign(JCMemClass& s);
    void _fillStyle1(JCMemClass& s);
    void _drawCanvas3(JCMemClass& s);
    void _drawCanvas5(JCMemClass& s);
    void _drawCanvas9(JCMemClass& s);
    void _setFilter(JCMemClass& s);
    void _setFilterMatrix(JCMemClass& s);
    void _setIBVB(JCMemClass& s);
    void _setSkinMesh(JCMemClass& s);
    void _drawParticle2D(JCMemClass& s);
    void _getPixels(JCMemClass& s);
    void _toBase64(JCMemClass& s);
    // Save handlers of the read-back records: they run at once, then the canvas brings
    // its pixels up to date.
    void _saveGetPixels(JCMemClass& s);
    void _saveToBase64(JCMemClass& s);
    void _beginPath(JCMemClass& s);
    void _rect(JCMemClass& s);
    void _clip(JCMemClass& s);
    void _closePath(JCMemClass& s);
    void _stroke(JCMemClass& s);
    void _strokeRect(JCMemClass& s);
    void _strokeText(JCMemClass& s);
    void _strokeText2(JCMemClass& s);
    void _fillText(JCMemClass& s);
    void _fillText1(JCMemClass& s);
    void _fill(JCMemClass& s);
    void _moveTo(JCMemClass& s);
    void _lineTo(JCMemClass& s);
    void _arc(JCMemClass& s);
    void _arcTo(JCMemClass& s);
    void _bezierCurveTo(JCMemClass& s);
    void _quadraticCurveTo(JCMemClass& s);
    void _fillBorderText(JCMemClass& s);
    void _clipRect(JCMemClass& s);
    // Records whose operation is not drawn by this canvas yet: consumed whole.
    void _skip(JCMemClass& s);
    // Save handlers: the record copied into the saved list as it is, padded as there.
    void _saveRecord(JCMemClass& s);

    int32_t m_nID;
    std::unique_ptr<JCHtml5Context> m_pContext;
    int32_t m_nLastSaveFrame = 0;
    // The frame whose records a screen canvas runs now; its first record begins it.
    int32_t m_nLastRunFrame = 0;
};

}  // namespace omsa
