#pragma once
// The dispatcher of one retained graphics list (JCGraphics). It never draws while the
// stream is dispatched: each record is saved into the list, or applied to it at once
// (clear, text colour and text replacement), and the list is later replayed through
// the run table or walked by the bounding-box table. The three tables are written from
// the handler columns of the command list.
//
// Its records are listed in render/graphics/JCGraphicsCmd.h and read as JCCmdReader says.
// Render thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/JCRenderManagers.h"
#include "render/graphics/JCGraphicsCmd.h"
#include "render/JCICmdDispatch.h"
#include "render/geometry/Matrix32.h"

namespace omsa {

class JCGraphics;

class JCGraphicsCmdDispath : public JCICmdDispatch {
public:
    // A font text longer than this is cut.
    static constexpr size_t kMaxFontLength = 63;
    // The angle step of a pie's bounding points.
    static constexpr float kPieStep = 0.3926991f;
    // A pie's bounding points stop after this many, whatever its angles.
    static constexpr int kMaxPiePoints = 65536;

    JCGraphicsCmdDispath(int id, const JCRenderManagers& managers, int textBaseLineType);
    ~JCGraphicsCmdDispath() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int) override { return saveRenderCmd(stream); }
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int) override { return saveRenderCmd(stream); }

    // Saves or applies the record at the stream's read position.
    bool saveRenderCmd(JCMemClass& stream);
    // Replays the list record at the read position through the graphics.
    bool runRenderCmd(JCMemClass& list);
    // Adds the bounding points of the list record at the read position under matrix.
    bool calcBoundingBox(JCMemClass& list, std::vector<Matrix32>& stack, Matrix32& matrix,
                         std::vector<float>& points);

    // The corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) mapped by matrix.
    static void addPointResult(std::vector<float>& points, float x, float y, float w, float h, const Matrix32& matrix);
    // The points of an arc from start to end (radians) in steps of kPieStep, and the end.
    static void addPointResult(std::vector<float>& points, float x, float y, float r, float start, float end,
                               const Matrix32& matrix);
    static void addPointResult(std::vector<float>& points, float x, float y, const Matrix32& matrix);

    JCGraphics* getGraphics() const { return m_pGraphics.get(); }

private:
    using SaveFn = void (JCGraphicsCmdDispath::*)(const JCCmdReader&);
    using RunFn = void (JCGraphicsCmdDispath::*)(const JCCmdReader&);
    using BoundFn = void (JCGraphicsCmdDispath::*)(const JCCmdReader&, std::vector<Matrix32>&, Matrix32&,
                                                  std::vector<float>&);
    static const SaveFn s_vSaveFunctions[kGraphicsCmdCount];
    static const RunFn s_vRunFunctions[kGraphicsCmdCount];
    static const BoundFn s_vBoundFunctions[kGraphicsCmdCount];

    // Save handlers.
    void _save_store(const JCCmdReader& r);
    void _save_clear(const JCCmdReader& r);
    void _save_destory(const JCCmdReader& r);
    void _save_fillText(const JCCmdReader& r);
    void _save_fillBorderText(const JCCmdReader& r);
    void _save_drawImage(const JCCmdReader& r);
    void _save_replaceTextColor(const JCCmdReader& r);
    void _save_replaceText(const JCCmdReader& r);
    // The text records' common part: the list form of the record, then the font and the
    // text whose first count word is at offset textAt.
    void saveText(const JCCmdReader& record, uint32_t textAt, int colour);

    // Run handlers.
    void _run_none(const JCCmdReader& l);
    void _run_alpha(const JCCmdReader& l);
    void _run_rotate(const JCCmdReader& l);
    void _run_transform(const JCCmdReader& l);
    void _run_scale(const JCCmdReader& l);
    void _run_translate(const JCCmdReader& l);
    void _run_save(const JCCmdReader& l);
    void _run_restore(const JCCmdReader& l);
    void _run_clipRect(const JCCmdReader& l);
    void _run_blendMode(const JCCmdReader& l);
    void _run_fillText(const JCCmdReader& l);
    void _run_fillBorderText(const JCCmdReader& l);
    void _run_drawRect(const JCCmdReader& l);
    void _run_drawCircle(const JCCmdReader& l);
    void _run_drawPie(const JCCmdReader& l);
    void _run_drawImage(const JCCmdReader& l);
    void _run_drawImageM(const JCCmdReader& l);
    void _run_drawPoly(const JCCmdReader& l);
    void _run_drawPath(const JCCmdReader& l);
    void _run_drawLine(const JCCmdReader& l);
    void _run_drawLines(const JCCmdReader& l);
    void _run_drawCurves(const JCCmdReader& l);
    void _run_fillImage(const JCCmdReader& l);
    void _run_setSkinMesh(const JCCmdReader& l);
    void _run_drawParticle(const JCCmdReader& l);
    void _run_drawImageS(const JCCmdReader& l);

    // Bounding-box handlers.
    void _bound_none(const JCCmdReader&, std::vector<Matrix32>&, Matrix32&, std::vector<float>&);
    void _bound_rotate(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_transform(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_scale(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_translate(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_save(const JCCmdReader& l, std::vector<Matrix32>& stack, Matrix32& m, std::vector<float>&);
    void _bound_restore(const JCCmdReader& l, std::vector<Matrix32>& stack, Matrix32& m, std::vector<float>&);
    void _bound_drawRect(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawCircle(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPie(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawImage(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawImageM(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPoly(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPath(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawLine(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawLines(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_fillImage(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);

    std::unique_ptr<JCGraphics> m_pGraphics;
};

}  // namespace omsa
