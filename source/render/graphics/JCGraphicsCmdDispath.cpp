/*
 * Moves the records of a graphics list through three stages: saving into the retained list,
 * replaying through the graphics' drawing operations, and measuring into bounding points. Each
 * stage takes one record, has it checked against its stream and jumps through a table indexed by
 * command id. Handlers that store append the raw bytes, so replaying and measuring later read the
 * same fixed offsets. Replay needs the context that the graphics holds, while measuring works on a
 * matrix and a stack passed in by the caller. Those two carry state from record to record, so a
 * list has to be measured in its stored order.
 */
#include "render/graphics/JCGraphicsCmdDispath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/graphics/JCGraphics.h"

namespace omsa {

namespace {

// The text of a counted field: up to its first zero, never past the field, and at most
// `most` bytes.
std::string textOf(const JCCmdBytes& b, size_t most = std::string::npos) {
    // The field need not contain a zero, so the search stops at its counted size. A field of 8
    // bytes holding two letters and then zeros gives a string of length 2.
    size_t len = strnlen(b.m_pData, b.m_nSize);
    if (len > most) len = most;
    return std::string(b.m_pData, len);
}

}  // namespace

// Returns the reason for refusing a record, or null to accept it. The fields are read without a
// size check, so a drawPath record must already be known to hold its first 24 bytes.
const char* graphicsRecordCheck(uint32_t cmd, const char* record) {
    if (cmd != static_cast<uint32_t>(JCGraphicsCmd::drawPath)) return nullptr;
    int32_t strokeWords, length;
    // The command word, x, y and fillWords take the first 16 bytes, which puts strokeWords at 16
    // and the length word of the path at 20.
    std::memcpy(&strokeWords, record + 16, 4);
    std::memcpy(&length, record + 20, 4);
    // A stroke count of 0 means no stroke, and 5 is the least that covers colour, join, cap, width
    // and miter; 1 to 4 and negative counts are refused. A path of 24 bytes passes, one of 26 does
    // not, since replay and measuring walk it word by word.
    if (length % 4 != 0 || (strokeWords != 0 && strokeWords < 5)) {
        return "a path length or a count of colour words that does not fit the record";
    }
    return nullptr;
}

// Written from the list's save, run and bound columns. Clear, destory, replaceTextColor
// and replaceText are never stored; text, clipping, alpha, blend modes, skinned meshes,
// particles and repeated images add no points.
#define OMSA_X(id, name, save, run, bound, args, listArgs) &JCGraphicsCmdDispath::_save_##save,
// The three tables follow the row order of the command list, and the command id is used as index
// without a search.
const JCGraphicsCmdDispath::SaveFn JCGraphicsCmdDispath::s_vSaveFunctions[kGraphicsCmdCount] = {
    OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
#define OMSA_X(id, name, save, run, bound, args, listArgs) &JCGraphicsCmdDispath::_run_##run,
const JCGraphicsCmdDispath::RunFn JCGraphicsCmdDispath::s_vRunFunctions[kGraphicsCmdCount] = {
    OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
#define OMSA_X(id, name, save, run, bound, args, listArgs) &JCGraphicsCmdDispath::_bound_##bound,
const JCGraphicsCmdDispath::BoundFn JCGraphicsCmdDispath::s_vBoundFunctions[kGraphicsCmdCount] = {
    OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X

JCGraphicsCmdDispath::JCGraphicsCmdDispath(int id, const JCRenderManagers& managers, int textBaseLineType)
    : m_pGraphics(std::make_unique<JCGraphics>(id, managers, textBaseLineType)) {
    // The back pointer is the address of this dispatcher, which owns the graphics, so it holds
    // only while the dispatcher stays where it was built.
    m_pGraphics->m_pDispath = this;
}

// Defaulted here, where JCGraphics is a complete type, because destroying the unique_ptr has to
// see its destructor.
JCGraphicsCmdDispath::~JCGraphicsCmdDispath() = default;

// ---- Dispatch ----

bool JCGraphicsCmdDispath::saveRenderCmd(JCMemClass& stream) {
    JCCmdReader r;
    // A refused record changes nothing, and the result is true all the same, so the return value
    // does not tell whether a record was saved. After a successful take the command must be below
    // kGraphicsCmdCount, as the table lookup does not check it.
    if (!JCCmdReader::take(stream, kGraphicsStream, r)) return true;
    if (!m_pGraphics->getCmdList()) return true;
    // Has to come before the handler: a new record may end the single-image state, and the
    // drawImage handler sets the flag anew. Removed afterwards, the flag just set would be lost.
    m_pGraphics->removeDrawImageFlag();
    (this->*s_vSaveFunctions[r.cmd()])(r);
    // Comes after the handler so that nodes are told once the list has its new content; this also
    // covers clear and the text replacements, which store no record.
    m_pGraphics->repaint();
    return true;
}

bool JCGraphicsCmdDispath::runRenderCmd(JCMemClass& list) {
    // The run handlers draw through the graphics' context, so without one the record is left
    // unread.
    if (m_pGraphics->getContext() == nullptr) return true;
    JCCmdReader r;
    if (JCCmdReader::take(list, kGraphicsRunStream, r)) (this->*s_vRunFunctions[r.cmd()])(r);
    return true;
}

bool JCGraphicsCmdDispath::calcBoundingBox(JCMemClass& list, std::vector<Matrix32>& stack, Matrix32& matrix,
                                           std::vector<float>& points) {
    // No context is needed here, as the handlers work on the matrix, stack and points alone. The
    // matrix and the stack are changed in place for the records that follow.
    JCCmdReader r;
    if (JCCmdReader::take(list, kGraphicsBoundStream, r)) (this->*s_vBoundFunctions[r.cmd()])(r, stack, matrix, points);
    return true;
}

// ---- Save ----

void JCGraphicsCmdDispath::_save_store(const JCCmdReader& r) {
    // Copies the whole record, command word included, so the offsets of the incoming record hold
    // for the stored one too.
    m_pGraphics->getCmdList()->append(r.record(), static_cast<int>(r.size()));
}

void JCGraphicsCmdDispath::_save_clear(const JCCmdReader&) { m_pGraphics->clear(); }

// The graphics itself goes with the public delete record.
void JCGraphicsCmdDispath::_save_destory(const JCCmdReader&) {}

// The list keeps the words before the texts; the graphics keeps the texts.
void JCGraphicsCmdDispath::saveText(const JCCmdReader& record, uint32_t textAt, int colour) {
    // Cuts the record at the fixed size of its list layout, so the font and text bytes never reach
    // the list. The colour word is stored as it was sent; a replaced colour goes to the graphics
    // instead.
    m_pGraphics->getCmdList()->append(record.record(),
                                      static_cast<int>(kGraphicsListCmds[record.cmd()].m_kShape.m_nFixedSize));
    JCCmdReader r = record;
    // The copied reader stands at the first argument, byte 4, and skips whole words. For fillText
    // the font starts at 20, so (20 - 4) / 4 = 4 words are passed; for fillBorderText it starts at
    // 28, which gives 6.
    r.skip((textAt - 4) / 4);
    const std::string font = textOf(r.bytes(), kMaxFontLength);
    const std::string text = textOf(r.bytes());
    // Goes with the record appended above: replay hands over only position, border width and
    // alignment, so each stored text record needs its own setTextInfo call.
    m_pGraphics->setTextInfo(text, font, colour);
}

void JCGraphicsCmdDispath::_save_fillText(const JCCmdReader& r) {
    saveText(r, 20, m_pGraphics->getTextColorOverride(r.at<int32_t>(12)));
}

void JCGraphicsCmdDispath::_save_fillBorderText(const JCCmdReader& r) {
    saveText(r, 28, m_pGraphics->getTextColorOverride(r.at<int32_t>(16)));
}

void JCGraphicsCmdDispath::_save_drawImage(const JCCmdReader& r) {
    // The image is stored like any other record as well, so the list can still be replayed when
    // the single-image state ends.
    _save_store(r);
    float v[8];
    // Reading moves the cursor, and r is const, so a copy is read. The array size of v makes the
    // read take the eight floats of the source and destination rectangles.
    JCCmdReader args = r;
    const int32_t id = args.i();
    args.read(v);
    const int32_t canvas = args.i();
    const float alpha = args.f();
    m_pGraphics->setDrawImageFlag(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], alpha, canvas);
}

void JCGraphicsCmdDispath::_save_replaceTextColor(const JCCmdReader& r) { m_pGraphics->replaceTextColor(r.at<int32_t>(4)); }

void JCGraphicsCmdDispath::_save_replaceText(const JCCmdReader& r) {
    // Changes the texts held by the graphics and stores nothing, so a later replay of the same
    // list shows the new text.
    JCCmdReader args = r;
    m_pGraphics->replaceText(textOf(args.bytes()));
}

// ---- Run ----

void JCGraphicsCmdDispath::_run_none(const JCCmdReader&) {}
void JCGraphicsCmdDispath::_run_alpha(const JCCmdReader& l) { m_pGraphics->alpha(l.at<float>(4)); }
void JCGraphicsCmdDispath::_run_rotate(const JCCmdReader& l) { m_pGraphics->rotate(l.at<float>(4), l.at<float>(8), l.at<float>(12)); }
void JCGraphicsCmdDispath::_run_transform(const JCCmdReader& l) {
    m_pGraphics->transform(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<float>(24));
}
void JCGraphicsCmdDispath::_run_scale(const JCCmdReader& l) {
    m_pGraphics->scale(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16));
}
void JCGraphicsCmdDispath::_run_translate(const JCCmdReader& l) { m_pGraphics->translate(l.at<float>(4), l.at<float>(8)); }
void JCGraphicsCmdDispath::_run_save(const JCCmdReader&) { m_pGraphics->save(); }
void JCGraphicsCmdDispath::_run_restore(const JCCmdReader&) { m_pGraphics->restore(); }
void JCGraphicsCmdDispath::_run_clipRect(const JCCmdReader& l) {
    m_pGraphics->clipRect(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16));
}
void JCGraphicsCmdDispath::_run_blendMode(const JCCmdReader& l) { m_pGraphics->blendMode(l.at<int32_t>(4)); }
void JCGraphicsCmdDispath::_run_fillText(const JCCmdReader& l) {
    // The colour at 12 is passed over, as the graphics received the colour to use when the text
    // was saved.
    m_pGraphics->fillText(l.at<float>(4), l.at<float>(8), l.at<int32_t>(16));
}
void JCGraphicsCmdDispath::_run_fillBorderText(const JCCmdReader& l) {
    m_pGraphics->fillBorderText(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<int32_t>(24));
}
void JCGraphicsCmdDispath::_run_drawRect(const JCCmdReader& l) {
    // The record has the line width at 20, before the colours, while the graphics takes it after
    // them; the circle and pie handlers reorder in the same way.
    m_pGraphics->drawRect(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<uint32_t>(24), l.at<uint32_t>(28), l.at<float>(20),
                          l.at<int32_t>(32));
}
void JCGraphicsCmdDispath::_run_drawCircle(const JCCmdReader& l) {
    m_pGraphics->drawCircle(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<uint32_t>(20), l.at<uint32_t>(24), l.at<float>(16), l.at<int32_t>(28));
}
void JCGraphicsCmdDispath::_run_drawPie(const JCCmdReader& l) {
    m_pGraphics->drawPie(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<uint32_t>(28), l.at<uint32_t>(32),
                         l.at<float>(24), l.at<int32_t>(36));
}
void JCGraphicsCmdDispath::_run_drawImage(const JCCmdReader& l) {
    // The canvas word at 40 comes before alpha at 44 in the record, the reverse of the parameter
    // order.
    m_pGraphics->drawImage(l.at<int32_t>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<float>(24), l.at<float>(28),
                           l.at<float>(32), l.at<float>(36), l.at<float>(44), l.at<int32_t>(40));
}
void JCGraphicsCmdDispath::_run_drawImageM(const JCCmdReader& l) {
    m_pGraphics->drawImageM(l.at<int32_t>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<float>(24), l.at<float>(28),
                            l.at<float>(32), l.at<float>(36), l.at<float>(48), l.at<float>(52), l.at<float>(56), l.at<float>(60), l.at<float>(64),
                            l.at<float>(68), l.at<float>(44), l.at<int32_t>(40));
}

namespace {
// n floats of the list record at offset at.
std::vector<float> floatsAt(const JCCmdReader& l, uint32_t at, int n) {
    // A negative count gives an empty vector. The copy is skipped when there is nothing to read,
    // since memcpy must not be given the null pointer an empty vector may return.
    std::vector<float> v(static_cast<size_t>(std::max(n, 0)));
    if (n > 0) std::memcpy(v.data(), l.record() + at, v.size() * sizeof(float));
    return v;
}
}  // namespace

void JCGraphicsCmdDispath::_run_drawPoly(const JCCmdReader& l) {
    // The count is of floats, not of points: a triangle has 6.
    const int n = l.at<int32_t>(4);
    const std::vector<float> points = floatsAt(l, 32, n);
    m_pGraphics->drawPoly(l.at<float>(8), l.at<float>(12), l.at<uint32_t>(20), l.at<uint32_t>(24), l.at<float>(16), points.data(), n, l.at<int32_t>(28));
}

void JCGraphicsCmdDispath::_run_drawPath(const JCCmdReader& l) {
    const int32_t fillWords = l.at<int32_t>(12), strokeWords = l.at<int32_t>(16), length = l.at<int32_t>(20);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(l.record() + 24);
    // The colour words follow the path data, so their offsets depend on its length: with 24 bytes
    // of path the tail starts at byte 48.
    const uint32_t tail = 24 + static_cast<uint32_t>(length);
    // Without a fill colour word the path fills white.
    const uint32_t fill = fillWords >= 1 ? l.at<uint32_t>(tail) : 0xFFFFFFFFu;
    // Without stroke words the path is filled even when it brings no fill colour, which is where
    // the white default is used.
    if (strokeWords <= 0) {
        if (fillWords < 0) return;
        m_pGraphics->drawPath(l.at<float>(4), l.at<float>(8), fill, data, length, true);
        return;
    }
    // The stroke words follow the fill words. With 24 bytes of path and one fill word, the stroke
    // colour is at 52, join at 56, cap at 60, line width at 64 and miter at 68; the miter is a
    // float in the record and an integer for the graphics.
    const uint32_t at = tail + 4 * static_cast<uint32_t>(fillWords);
    m_pGraphics->drawPath(l.at<float>(4), l.at<float>(8), fill, l.at<uint32_t>(at), l.at<int32_t>(at + 4), l.at<int32_t>(at + 8),
                          floatToInt(l.at<float>(at + 16)), l.at<float>(at + 12), data, length, fillWords >= 1);
}

void JCGraphicsCmdDispath::_run_drawLine(const JCCmdReader& l) {
    m_pGraphics->drawLine(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<uint32_t>(24), l.at<float>(20));
}

void JCGraphicsCmdDispath::_run_drawLines(const JCCmdReader& l) {
    const int n = l.at<int32_t>(20);
    const std::vector<float> points = floatsAt(l, 24, n);
    m_pGraphics->drawLine(l.at<float>(4), l.at<float>(8), l.at<uint32_t>(16), l.at<float>(12), points.data(), n);
}

void JCGraphicsCmdDispath::_run_drawCurves(const JCCmdReader& l) {
    const int n = l.at<int32_t>(20);
    const std::vector<float> points = floatsAt(l, 24, n);
    m_pGraphics->drawCurves(l.at<float>(4), l.at<float>(8), l.at<uint32_t>(16), l.at<float>(12), points.data(), n);
}

void JCGraphicsCmdDispath::_run_fillImage(const JCCmdReader& l) {
    // The ten values start at 12, after the image id and the pattern type.
    const std::vector<float> v = floatsAt(l, 12, 10);
    m_pGraphics->fillImage(l.at<int32_t>(4), l.at<int32_t>(8), v.data());
}

void JCGraphicsCmdDispath::_run_setSkinMesh(const JCCmdReader& l) {
    // The canvas takes the integers in the order k1, k2, k3, k6, k7, k5, k4.
    const int32_t k[7] = {l.at<int32_t>(4), l.at<int32_t>(8), l.at<int32_t>(12), l.at<int32_t>(24), l.at<int32_t>(28), l.at<int32_t>(20), l.at<int32_t>(16)};
    const std::vector<float> m = floatsAt(l, 32, 8);
    m_pGraphics->setSkinMesh(k, m.data());
}

// Particle templates are drawn by the canvas; the record is kept in the list and stepped
// over here.
void JCGraphicsCmdDispath::_run_drawParticle(const JCCmdReader& l) { m_pGraphics->drawParticle(l.at<int32_t>(4)); }

void JCGraphicsCmdDispath::_run_drawImageS(const JCCmdReader& l) {
    // The word at 44 is a length in bytes, so it is divided down to whole floats: 16 bytes give 4
    // floats, or two positions.
    const int n = l.at<int32_t>(44) / 4;
    const std::vector<float> points = floatsAt(l, 48, n);
    m_pGraphics->drawImageS(l.at<int32_t>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<float>(24), l.at<float>(28),
                            l.at<float>(32), l.at<float>(36), l.at<int32_t>(40), points.data(), n);
}

// ---- Bounding points ----

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, float w, float h,
                                          const Matrix32& matrix) {
    // All four corners are needed, because under a rotation any of them can be the outermost. The
    // overloads of this name are told apart by their number of floats: two for a point, four for a
    // rectangle, five for an arc.
    addPointResult(points, x, y, matrix);
    addPointResult(points, x + w, y, matrix);
    addPointResult(points, x, y + h, matrix);
    addPointResult(points, x + w, y + h, matrix);
}

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, float r, float start,
                                          float end, const Matrix32& matrix) {
    float a = start;
    // Bounded: angles far apart, or so large that a step no longer changes them, would
    // otherwise never end.
    for (int i = 0; a < end && i < kMaxPiePoints; ++i) {
        addPointResult(points, x + std::cos(a) * r, y + std::sin(a) * r, matrix);
        // The arc is sampled at steps of kPieStep and each sample is transformed on its own, so
        // the matrix may rotate or skew the pie.
        const float next = a + kPieStep;
        if (next == a) break;
        a = next;
    }
    if (a != end) addPointResult(points, x + std::cos(end) * r, y + std::sin(end) * r, matrix);
}

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, const Matrix32& matrix) {
    float px = 0.f, py = 0.f;
    // The point takes the matrix as it is at this record, so transforms further down the list do
    // not move points already added.
    matrix.transVert(x, y, px, py);
    points.push_back(px);
    points.push_back(py);
}

void JCGraphicsCmdDispath::_bound_none(const JCCmdReader&, std::vector<Matrix32>&, Matrix32&, std::vector<float>&) {}

namespace {
// translate(-px, -py), then op, then translate(px, py), on a new identity matrix.
template <class Op>
Matrix32 aboutPivot(float px, float py, Op&& op) {
    // The three steps in this order leave the pivot itself in place: it goes to the origin, where
    // a rotation or a scale does not move it, and then back.
    Matrix32 m;
    m.identity();
    m.translate(-px, -py);
    op(m);
    m.translate(px, py);
    return m;
}
}  // namespace

void JCGraphicsCmdDispath::_bound_rotate(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                         std::vector<float>&) {
    const float angle = l.at<float>(4);
    const Matrix32 r = aboutPivot(l.at<float>(8), l.at<float>(12), [angle](Matrix32& t) { t.rotate(angle); });
    // Changes the caller's matrix, so the rotation stays in force for the following records until
    // a restore brings an earlier matrix back.
    m.concat(&r);
}

void JCGraphicsCmdDispath::_bound_transform(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>&) {
    Matrix32 t;
    t.setTransform(l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), l.at<float>(24));
    m.concat(&t);
}

void JCGraphicsCmdDispath::_bound_scale(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                        std::vector<float>&) {
    const float sx = l.at<float>(4), sy = l.at<float>(8);
    const Matrix32 s = aboutPivot(l.at<float>(12), l.at<float>(16), [sx, sy](Matrix32& t) { t.scale(sx, sy); });
    m.concat(&s);
}

void JCGraphicsCmdDispath::_bound_translate(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>&) {
    m.translate(l.at<float>(4), l.at<float>(8));
}

void JCGraphicsCmdDispath::_bound_save(const JCCmdReader&, std::vector<Matrix32>& stack, Matrix32& m,
                                       std::vector<float>&) {
    // Keeps a copy, so changes to m after the save do not reach the saved matrix.
    stack.push_back(m);
}

void JCGraphicsCmdDispath::_bound_restore(const JCCmdReader&, std::vector<Matrix32>& stack, Matrix32& m,
                                          std::vector<float>&) {
    // A restore without a matching save leaves the matrix as it is.
    if (stack.empty()) return;
    m = stack.back();
    stack.pop_back();
}

void JCGraphicsCmdDispath::_bound_drawRect(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    addPointResult(p, l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), m);
}

void JCGraphicsCmdDispath::_bound_drawCircle(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                             std::vector<float>& p) {
    // A circle is measured by the square around it: centre (50, 50) and radius 10 give the corners
    // from (40, 40) to (60, 60).
    const float r = l.at<float>(12);
    addPointResult(p, l.at<float>(4) - r, l.at<float>(8) - r, 2 * r, 2 * r, m);
}

// The start and end angles are taken as radians here, though the pie is drawn with them
// as degrees.
void JCGraphicsCmdDispath::_bound_drawPie(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                          std::vector<float>& p) {
    addPointResult(p, l.at<float>(4), l.at<float>(8), l.at<float>(12), l.at<float>(16), l.at<float>(20), m);
}

void JCGraphicsCmdDispath::_bound_drawImage(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    // The destination rectangle starts at 24; the source rectangle at 8 says nothing about where
    // the image lands.
    addPointResult(p, l.at<float>(24), l.at<float>(28), l.at<float>(32), l.at<float>(36), m);
}

void JCGraphicsCmdDispath::_bound_drawImageM(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                             std::vector<float>& p) {
    // The image's own transform is joined to a copy, because it applies to this image alone;
    // joining it to m would also move the shapes after it.
    Matrix32 own = m;
    Matrix32 t;
    t.setTransform(l.at<float>(48), l.at<float>(52), l.at<float>(56), l.at<float>(60), l.at<float>(64), l.at<float>(68));
    own.concat(&t);
    addPointResult(p, l.at<float>(24), l.at<float>(28), l.at<float>(32), l.at<float>(36), own);
}

void JCGraphicsCmdDispath::_bound_drawPoly(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    const int n = l.at<int32_t>(4);
    // An odd count, or one below a single pair, adds no points at all.
    if (n < 2 || n % 2 != 0) return;
    // The origin loses its fraction before the points are added, so an x of 10.7 moves them by 10
    // and one of -0.5 by 0. The points keep their fractions.
    const float x = std::trunc(l.at<float>(8)), y = std::trunc(l.at<float>(12));
    const std::vector<float> points = floatsAt(l, 32, n);
    for (int i = 0; i + 1 < n; i += 2) addPointResult(p, points[i] + x, points[i + 1] + y, m);
}

void JCGraphicsCmdDispath::_bound_drawPath(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    const float x = std::trunc(l.at<float>(4)), y = std::trunc(l.at<float>(8));
    const int32_t length = l.at<int32_t>(20);
    int32_t at = 0;
    auto point = [&](uint32_t off) {
        // Origin and coordinate are truncated separately and then added: 10.6 and 0.6 give 10, not
        // 11.
        addPointResult(p, x + std::trunc(l.at<float>(off)), y + std::trunc(l.at<float>(off + 4)), m);
    };
    // Goes on while a whole command word is left. A moveTo, a lineTo and a closePath take 12, 12
    // and 4 bytes, so at runs 0, 12, 24 and ends at 28.
    while (length - at >= 4) {
        const uint32_t off = 24 + static_cast<uint32_t>(at);
        const int32_t word = l.at<int32_t>(off);
        const int32_t left = length - at - 4;
        // The two floats after the word need 8 more bytes. Checking left first keeps the reads
        // inside the path data, as the colour words come right behind it.
        if ((word == 0 || word == 1) && left >= 8) {
            point(off + 4);
            at += 12;
        } else if (word == 2 && left >= 20) {
            // The word and x1, y1 take 12 bytes, so x2, y2 start at off + 12; the radius after
            // them is stepped over with the rest of the 24 bytes.
            point(off + 12);
            at += 24;
        } else if (word == 0 || word == 1 || word == 2) {
            // A command whose values do not fit the data ends the path.
            break;
        } else {
            // A closePath has no values and adds no point. Any other word is also passed over one
            // word at a time.
            at += 4;
        }
    }
}

void JCGraphicsCmdDispath::_bound_drawLine(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    addPointResult(p, l.at<float>(4), l.at<float>(8), m);
    addPointResult(p, l.at<float>(12), l.at<float>(16), m);
}

void JCGraphicsCmdDispath::_bound_drawLines(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    // The bound column of drawCurves names this handler too, so a curve is measured by its listed
    // points. That works because both records have the same layout, with the count at 20 and the
    // floats at 24.
    const int n = l.at<int32_t>(20);
    if (n < 2 || n % 2 != 0) return;
    // Unlike the polygon and path handlers, this one keeps the fraction of the origin.
    const float x = l.at<float>(4), y = l.at<float>(8);
    const std::vector<float> points = floatsAt(l, 24, n);
    for (int i = 0; i + 1 < n; i += 2) addPointResult(p, x + points[i], y + points[i + 1], m);
}

void JCGraphicsCmdDispath::_bound_fillImage(const JCCmdReader& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    const std::vector<float> v = floatsAt(l, 12, 10);
    // The filled rectangle, v[6] to v[9], is placed relative to the origin in v[4] and v[5]:
    // origin (5, 5) and rectangle (10, 20, 30, 40) give the corners from (15, 25) to (45, 65). The
    // pattern's own rectangle in the first four values adds nothing.
    addPointResult(p, v[4] + v[6], v[5] + v[7], v[8], v[9], m);
}

}  // namespace omsa
