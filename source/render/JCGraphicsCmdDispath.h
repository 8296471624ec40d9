#pragma once
// The dispatcher of one retained graphics list (JCGraphics). It never draws while the
// stream is dispatched: each record is saved into the list, or applied to it at once
// (clear, text colour and text replacement), and the list is later replayed through
// the run table or walked by the bounding-box table. The three tables have a handler
// for each of the 29 commands.
//
// Records (offsets from the command word; i int32, f float; a string is an int32 byte
// count and the bytes, padded to 4 in an aligned stream; texts end at their first zero):
//    0 clear (4)   1 destory (4)   2 alpha f (8)   3 rotate f angle, f px, f py (16)
//    4 transform 6 f (28)   5 scale f sx, f sy, f px, f py (20)   6 translate 2 f (12)
//    7 save (4)   8 restore (4)   9 clipRect 4 f (20)   10 blendMode i (8)
//   11 fillText f x, f y, i colour, i align, font, text (24 + font + 4 + text)
//   12 fillBorderText f x, f y, f border, i colour, i border colour, i align, font, text
//      (32 + font + 4 + text)
//   13 drawRect f x, y, w, h, line width, i fill, i stroke, i type (36)
//   14 drawCircle f x, y, r, line width, i fill, i stroke, i type (32)
//   15 drawPie f x, y, r, start, end (degrees), line width, i fill, i stroke, i type (40)
//   16 drawImage i id, f sx, sy, sw, sh, dx, dy, dw, dh, i canvas, f alpha (48)
//   17 drawImageM as 16, then f a, b, c, d, tx, ty (72)
//   18 drawPoly i n, f x, y, line width, i fill, i stroke, i type, n f (32 + 4n)
//   19 drawPath f x, y, i fill words, i stroke words, i data length, path data, fill
//      colour (fill words), stroke colour, join, cap, f line width, f miter limit
//      (stroke words) (24 + data + 4 x words)
//   20 drawLine f x1, y1, x2, y2, line width, i colour (28)
//   21 drawLines, 22 drawCurves f x, y, line width, i colour, i n, n f (24 + 4n)
//   23 replaceTextColor i (8)   24 fillImage i id, i pattern, 10 f (52)
//   25 setSkinMesh 7 i, 8 f (64)   26 drawParticle i template (8)
//   27 drawImageS i id, 8 f, i canvas, point array (48 + points)   28 replaceText text
// A count that is negative or reaches past the end of the buffer ends the dispatch of
// the buffer with an error line. Render thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/JCRenderManagers.h"
#include "render/JCICmdDispatch.h"
#include "render/Matrix32.h"

namespace omsa {

class JCGraphics;

class JCGraphicsCmdDispath : public JCICmdDispatch {
public:
    static constexpr int kCmdCount = 29;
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
    // The bytes of the record at the read position, from its counts; stored is the list
    // form of text records. False, with the reason, for a count that is negative, does
    // not fit the buffer or does not fit the record.
    static bool recordSize(const JCMemClass& s, uint32_t cmd, bool stored, uint64_t& size, const char*& why);

    using SaveFn = void (JCGraphicsCmdDispath::*)(JCMemClass&, uint32_t);
    using RunFn = void (JCGraphicsCmdDispath::*)(const JCMemClass&);
    using BoundFn = void (JCGraphicsCmdDispath::*)(const JCMemClass&, std::vector<Matrix32>&, Matrix32&,
                                                  std::vector<float>&);
    static const SaveFn s_vSaveFunctions[kCmdCount];
    static const RunFn s_vRunFunctions[kCmdCount];
    static const BoundFn s_vBoundFunctions[kCmdCount];

    // Save handlers: the record at the read position, size bytes long.
    void _save_store(JCMemClass& s, uint32_t size);
    void _save_clear(JCMemClass& s, uint32_t size);
    void _save_destory(JCMemClass& s, uint32_t size);
    void _save_fillText(JCMemClass& s, uint32_t size);
    void _save_fillBorderText(JCMemClass& s, uint32_t size);
    void _save_drawImage(JCMemClass& s, uint32_t size);
    void _save_replaceTextColor(JCMemClass& s, uint32_t size);
    void _save_replaceText(JCMemClass& s, uint32_t size);
    // The text records' common part: the font and the text that follow at offset at.
    void saveText(JCMemClass& s, uint32_t at, int colour);

    // Run handlers.
    void _run_none(const JCMemClass& l);
    void _run_alpha(const JCMemClass& l);
    void _run_rotate(const JCMemClass& l);
    void _run_transform(const JCMemClass& l);
    void _run_scale(const JCMemClass& l);
    void _run_translate(const JCMemClass& l);
    void _run_save(const JCMemClass& l);
    void _run_restore(const JCMemClass& l);
    void _run_clipRect(const JCMemClass& l);
    void _run_blendMode(const JCMemClass& l);
    void _run_fillText(const JCMemClass& l);
    void _run_fillBorderText(const JCMemClass& l);
    void _run_drawRect(const JCMemClass& l);
    void _run_drawCircle(const JCMemClass& l);
    void _run_drawPie(const JCMemClass& l);
    void _run_drawImage(const JCMemClass& l);
    void _run_drawImageM(const JCMemClass& l);
    void _run_drawPoly(const JCMemClass& l);
    void _run_drawPath(const JCMemClass& l);
    void _run_drawLine(const JCMemClass& l);
    void _run_drawLines(const JCMemClass& l);
    void _run_drawCurves(const JCMemClass& l);
    void _run_fillImage(const JCMemClass& l);
    void _run_setSkinMesh(const JCMemClass& l);
    void _run_drawParticle(const JCMemClass& l);
    void _run_drawImageS(const JCMemClass& l);

    // Bounding-box handlers.
    void _bound_none(const JCMemClass&, std::vector<Matrix32>&, Matrix32&, std::vector<float>&);
    void _bound_rotate(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_transform(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_scale(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_translate(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>&);
    void _bound_save(const JCMemClass& l, std::vector<Matrix32>& stack, Matrix32& m, std::vector<float>&);
    void _bound_restore(const JCMemClass& l, std::vector<Matrix32>& stack, Matrix32& m, std::vector<float>&);
    void _bound_drawRect(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawCircle(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPie(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawImage(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawImageM(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPoly(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawPath(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawLine(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_drawLines(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);
    void _bound_fillImage(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m, std::vector<float>& p);

    std::unique_ptr<JCGraphics> m_pGraphics;
};

}  // namespace omsa
