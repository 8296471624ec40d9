/*
 * Replays a recorded command list into a canvas context. renderGraphics stores the context and the
 * offset, rewinds the list and has the dispatcher run it record by record; the drawing methods
 * rely on that stored context and offset. Texts live outside the list and are matched to text
 * draws purely by order. The object also knows the nodes that show it, so that it can ask them to
 * repaint and mark them while the whole list is a single image.
 */
#include "render/graphics/JCGraphics.h"

#include <algorithm>
#include <cstring>

#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/graphics/JCGraphicsWordInfo.h"
#include "render/nodes/JCNode2D.h"

namespace omsa {

namespace {
constexpr float kFullCircle = 6.2831855f;
constexpr float kDegree = 0.017453292f;
// The type of a shape is one number: -3 draws nothing, -1 strokes, -2 fills, and any other value,
// such as 0, does both.
constexpr int kNothing = -3;
constexpr int kStrokeOnly = -1;
constexpr int kFillOnly = -2;

bool fills(int type) { return type != kNothing && type != kStrokeOnly; }
bool strokes(int type) { return type != kNothing && type != kFillOnly; }

// The bytes of a path may start at any address, so the value is copied out; reading through a cast
// pointer would need alignment.
float f32At(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
int32_t i32At(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace

JCGraphics::JCGraphics(int id, const JCRenderManagers& managers, int textBaseLineType)
    : m_nID(id),
      m_pCmdList(std::make_unique<JCMemClass>(kListStep, kListStep)),
      m_pFontManager(managers.m_pFontManager),
      m_pTextManager(managers.m_pTextManager),
      m_nTextBaseLineType(textBaseLineType) {
    m_pCmdList->setAlign(true);
}

JCGraphics::~JCGraphics() { destory(); }

// ---- Replay ----

void JCGraphics::renderGraphics(JCHtml5Context* context, float x, float y) {
    // Each text draw takes the next entry of m_vWordInfos, so every replay has to start again at
    // the first.
    m_nNextWord = 0;
    // The drawing methods use this pointer without a check, so they may run only once a replay has
    // set a context that is not null. It stays set after the replay ends.
    m_pContext = context;
    m_fOffsetX = x;
    m_fOffsetY = y;
    if (!m_pCmdList || m_pDispath == nullptr || context == nullptr) return;
    JCMemClass& list = *m_pCmdList;
    list.m_nReadPos = 0;
    while (list.m_nDataSize > 0 && list.m_nReadPos < list.m_nDataSize) {
        const uint32_t before = list.m_nReadPos;
        m_pDispath->runRenderCmd(list);
        // A record that is not understood ends the walk instead of repeating.
        if (list.m_nReadPos <= before) break;
    }
}

// Walks the records as renderGraphics does, but has the dispatcher work on points instead of
// drawing. The matrix and the stack are passed on from record to record. It moves the same read
// position as a replay, so the two must not be nested.
void JCGraphics::getCmdPoints(std::vector<float>& points, std::vector<Matrix32>& stack, Matrix32& matrix) {
    if (!m_pCmdList || m_pDispath == nullptr) return;
    JCMemClass& list = *m_pCmdList;
    list.m_nReadPos = 0;
    while (list.m_nReadPos < list.m_nDataSize) {
        const uint32_t before = list.m_nReadPos;
        m_pDispath->calcBoundingBox(list, stack, matrix, points);
        if (list.m_nReadPos <= before) break;
    }
}

// Multiplies into the current state and does not undo it, so it also affects the commands that
// follow.
void JCGraphics::alpha(float a) { m_pContext->state()->m_fAlpha *= a; }

// The pivot is moved to the origin, turned and moved back, so it stays where it was. With an
// offset of (100, 50) and a pivot of (10, 0) the turn is about (110, 50).
void JCGraphics::rotate(float angle, float px, float py) {
    const float cx = m_fOffsetX + px, cy = m_fOffsetY + py;
    m_pContext->translate(cx, cy);
    m_pContext->rotate(angle);
    m_pContext->translate(-cx, -cy);
}

void JCGraphics::transform(float a, float b, float c, float d, float tx, float ty) {
    m_pContext->transform(a, b, c, d, tx, ty);
}

// Uses the same pivot steps as rotate: the point (px, py), shifted by the offset, keeps its place
// while all else grows or shrinks around it.
void JCGraphics::scale(float sx, float sy, float px, float py) {
    const float cx = m_fOffsetX + px, cy = m_fOffsetY + py;
    m_pContext->translate(cx, cy);
    m_pContext->scale(sx, sy);
    m_pContext->translate(-cx, -cy);
}

void JCGraphics::translate(float tx, float ty) { m_pContext->translate(tx, ty); }

void JCGraphics::drawParticle(int templateId) {
    // A template id of -1 means there is nothing to draw.
    if (templateId != -1) m_pContext->drawParticle(templateId, m_fOffsetX, m_fOffsetY);
}
void JCGraphics::save() { m_pContext->save(); }
void JCGraphics::restore() { m_pContext->restore(); }

void JCGraphics::clipRect(float x, float y, float w, float h) {
    // Starts a new path, as otherwise shapes left from an earlier command would become part of the
    // clip.
    m_pContext->beginPath();
    m_pContext->rect(m_fOffsetX + x, m_fOffsetY + y, w, h);
    m_pContext->clip();
}

void JCGraphics::blendMode(int mode) { m_pContext->setGlobalCompositeOperation(mode); }

void JCGraphics::fillText(float x, float y, int align) { drawText(x, y, align); }

// The unnamed float is ignored: at this point bordered text is drawn just as fillText draws it.
void JCGraphics::fillBorderText(float x, float y, float, int align) { drawText(x, y, align); }

void JCGraphics::drawText(float x, float y, int align) {
    // A text command without a matching entry draws nothing. The index advances only when an entry
    // is used.
    if (m_nNextWord < 0 || static_cast<size_t>(m_nNextWord) >= m_vWordInfos.size()) return;
    JCGraphicsWordInfo& info = *m_vWordInfos[static_cast<size_t>(m_nNextWord++)];
    std::vector<JCWordRes*>& words = info.getWordRes(m_pContext, m_pFontManager, m_pTextManager);
    const int size = info.fontSize();
    float top = m_fOffsetY + y;
    TEXT_BASE_LINE_TYPE baseline = TEXT_BASE_LINE_TOP;
    if (m_nTextBaseLineType == kBaselineMiddle) {
        baseline = TEXT_BASE_LINE_MIDDLE;
        // The half is an integer division, so a font size of 25 moves the anchor down by 12, not
        // 12.5.
        top += static_cast<float>(size / 2);
    }
    m_pContext->xDrawWordRes(words, info.m_nWidth, size, floatToInt(m_fOffsetX + x), floatToInt(top),
                             baseline, static_cast<TEXT_ALIGN_TYPE>(align));
}

// Works on the path the caller has just built. The fill comes first, so that the stroke stays
// visible on top of it along the edge.
void JCGraphics::fillAndStroke(uint32_t fill, uint32_t stroke, float lineWidth, int type) {
    if (fills(type)) {
        m_pContext->setFillStyle(fill);
        m_pContext->fill();
    }
    if (strokes(type)) {
        m_pContext->setLineWidth(lineWidth);
        m_pContext->setStrokeStyle(stroke);
        m_pContext->stroke();
    }
}

void JCGraphics::drawRect(float x, float y, float w, float h, uint32_t fill, uint32_t stroke, float lineWidth,
                          int type) {
    const float left = m_fOffsetX + x, top = m_fOffsetY + y;
    if (fills(type)) {
        m_pContext->setFillStyle(fill);
        m_pContext->fillRect(left, top, w, h);
    }
    if (strokes(type)) {
        m_pContext->setLineWidth(lineWidth);
        m_pContext->setStrokeStyle(stroke);
        m_pContext->strokeRect(left, top, w, h);
    }
}

void JCGraphics::drawCircle(float x, float y, float r, uint32_t fill, uint32_t stroke, float lineWidth, int type) {
    m_pContext->beginPath();
    m_pContext->arc(m_fOffsetX + x, m_fOffsetY + y, r, 0.f, kFullCircle, true);
    m_pContext->closePath();
    fillAndStroke(fill, stroke, lineWidth, type);
}

void JCGraphics::drawPie(float x, float y, float r, float start, float end, uint32_t fill, uint32_t stroke,
                         float lineWidth, int type) {
    const float cx = m_fOffsetX + x, cy = m_fOffsetY + y;
    m_pContext->beginPath();
    m_pContext->moveTo(cx, cy);
    // Angles arrive in degrees and the context takes radians: 0 to 90 becomes 0 to about 1.571. As
    // the path began at the centre, the arc is joined to it by one straight side, and closePath
    // adds the other.
    m_pContext->arc(cx, cy, r, start * kDegree, end * kDegree, false);
    m_pContext->closePath();
    fillAndStroke(fill, stroke, lineWidth, type);
}

// A nonzero canvas value makes id name a canvas instead of an image. The offset is not added here;
// callers have to include it in dx and dy or in the matrix.
void JCGraphics::drawOneImage(int id, int canvas, float sx, float sy, float sw, float sh, float dx, float dy,
                              float dw, float dh) {
    if (canvas != 0) {
        m_pContext->drawCanvas(id, sx, sy, sw, sh, dx, dy, dw, dh);
    } else {
        m_pContext->drawImage(id, sx, sy, sw, sh, dx, dy, dw, dh);
    }
}

void JCGraphics::drawImage(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                           float alpha, int canvas) {
    // Only the alpha changes, so it is kept in a local instead of saving the whole state. With 0.5
    // in force and an alpha of 0.5 the image is drawn at 0.25, and then 0.5 is put back.
    const float old = m_pContext->state()->m_fAlpha;
    m_pContext->state()->m_fAlpha = old * alpha;
    drawOneImage(id, canvas, sx, sy, sw, sh, m_fOffsetX + dx, m_fOffsetY + dy, dw, dh);
    m_pContext->state()->m_fAlpha = old;
}

void JCGraphics::drawImageM(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                            float a, float b, float c, float d, float tx, float ty, float alpha, int canvas) {
    m_pContext->save();
    m_pContext->state()->m_fAlpha *= alpha;
    // Here the offset goes into the matrix and dx and dy are passed bare. Adding it to them as
    // well would count it twice, the second time scaled and turned by the matrix.
    m_pContext->transform(a, b, c, d, m_fOffsetX + tx, m_fOffsetY + ty);
    drawOneImage(id, canvas, sx, sy, sw, sh, dx, dy, dw, dh);
    m_pContext->restore();
}

void JCGraphics::drawImageS(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                            int canvas, const float* points, int n) {
    // n counts floats, not points: each pair is the place of one more copy of the image. With n =
    // 5 two copies are drawn and the last float is ignored.
    for (int i = 0; i + 1 < n; i += 2) {
        drawOneImage(id, canvas, sx, sy, sw, sh, m_fOffsetX + dx + points[i], m_fOffsetY + dy + points[i + 1], dw,
                     dh);
    }
}

void JCGraphics::drawPoly(float x, float y, uint32_t fill, uint32_t stroke, float lineWidth, const float* points,
                          int n, int type) {
    // n counts floats, and the first point needs two of them. Below that points is not read at
    // all.
    if (n < 2) return;
    const float ox = m_fOffsetX + x, oy = m_fOffsetY + y;
    m_pContext->beginPath();
    m_pContext->moveTo(ox + points[0], oy + points[1]);
    for (int i = 2; i + 1 < n; i += 2) m_pContext->lineTo(ox + points[i], oy + points[i + 1]);
    m_pContext->closePath();
    if (fills(type)) {
        m_pContext->setFillStyle(fill);
        m_pContext->fill();
    }
    if (strokes(type)) {
        m_pContext->setStrokeStyle(stroke);
        m_pContext->setLineWidth(lineWidth);
        m_pContext->stroke();
    }
}

// Appends to the current path; the caller begins it. The data is a run of 4-byte words, each
// followed by its floats: 0 moves and 1 draws a line (two floats, 12 bytes in all), 2 is an arcTo
// (five floats, 24 bytes), 3 closes the path (4 bytes). A move, a line and a close thus take 12 +
// 12 + 4 = 28 bytes.
void JCGraphics::addPathData(float x, float y, const uint8_t* data, int length) {
    const float ox = m_fOffsetX + x, oy = m_fOffsetY + y;
    int at = 0;
    while (length - at > 0) {
        // One to three bytes at the end cannot hold a word and are ignored.
        if (length - at < 4) break;
        const int32_t word = i32At(data + at);
        const uint8_t* a = data + at + 4;
        const int left = length - at - 4;
        switch (word) {
            case 0:
            case 1:
                // A command whose values do not fit the data ends the path.
                if (left < 8) return;
                if (word == 0) {
                    m_pContext->moveTo(ox + f32At(a), oy + f32At(a + 4));
                } else {
                    m_pContext->lineTo(ox + f32At(a), oy + f32At(a + 4));
                }
                at += 12;
                break;
            case 2:
                if (left < 20) return;
                // The first four values are two points and take the offset; the fifth is the
                // radius, a length, and does not.
                m_pContext->arcTo(ox + f32At(a), oy + f32At(a + 4), ox + f32At(a + 8), oy + f32At(a + 12),
                                  f32At(a + 16));
                at += 24;
                break;
            case 3:
                m_pContext->closePath();
                at += 4;
                break;
            default:
                // Only the word itself is skipped, so the four bytes after it are read as the next
                // word. The step also guarantees that the loop ends.
                at += 4;
                break;
        }
    }
}

// Leaves the path in the context, filled or not, and the overload with a stroke builds on that.
void JCGraphics::drawPath(float x, float y, uint32_t fill, const uint8_t* data, int length, bool doFill) {
    if (length <= 0) return;
    m_pContext->beginPath();
    addPathData(x, y, data, length);
    if (doFill) {
        m_pContext->setFillStyle(fill);
        m_pContext->fill();
    }
}

void JCGraphics::drawPath(float x, float y, uint32_t fill, uint32_t stroke, int join, int cap, int miter,
                          float lineWidth, const uint8_t* data, int length, bool doFill) {
    if (length <= 0) return;
    // With doFill false this call only builds the path that is stroked below. For a length of 0 it
    // would build none, and the stroke would hit an older path, hence the check above.
    drawPath(x, y, fill, data, length, doFill);
    m_pContext->setStrokeStyle(stroke);
    m_pContext->setLineWidth(lineWidth);
    m_pContext->setLineJoin(join);
    m_pContext->setLineCap(cap);
    m_pContext->setMiterLimit(static_cast<float>(miter));
    m_pContext->stroke();
}

void JCGraphics::drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth) {
    m_pContext->beginPath();
    m_pContext->setLineWidth(lineWidth);
    m_pContext->setStrokeStyle(colour);
    m_pContext->moveTo(m_fOffsetX + x1, m_fOffsetY + y1);
    m_pContext->lineTo(m_fOffsetX + x2, m_fOffsetY + y2);
    m_pContext->stroke();
}

void JCGraphics::drawLine(float x, float y, uint32_t colour, float lineWidth, const float* points, int n) {
    // The message does not stop the drawing: the loop below just leaves out a last float without a
    // partner.
    if (n % 2 != 0) LOGE("JCGraphics::drawLine the point number must be even");
    if (n < 2) return;
    const float ox = m_fOffsetX + x, oy = m_fOffsetY + y;
    m_pContext->beginPath();
    m_pContext->setLineWidth(lineWidth);
    m_pContext->setStrokeStyle(colour);
    m_pContext->moveTo(ox + points[0], oy + points[1]);
    for (int i = 2; i + 1 < n; i += 2) m_pContext->lineTo(ox + points[i], oy + points[i + 1]);
    m_pContext->stroke();
}

void JCGraphics::drawCurves(float x, float y, uint32_t colour, float lineWidth, const float* points, int n) {
    // One start point takes two floats, and each curve takes four more, a control point and an end
    // point. So n = 10 is a start and two curves. With n = 8 the message is logged, one curve is
    // drawn and the last two floats are ignored.
    if ((n + 2) % 4 != 0) LOGE("JCGraphics::drawCurves the point number must be multiple of 4 plus 2");
    if (n < 2) return;
    const float ox = m_fOffsetX + x, oy = m_fOffsetY + y;
    m_pContext->beginPath();
    m_pContext->setLineWidth(lineWidth);
    m_pContext->setStrokeStyle(colour);
    m_pContext->moveTo(ox + points[0], oy + points[1]);
    for (int i = 2; i + 3 < n; i += 4) {
        m_pContext->quadraticCurveTo(ox + points[i], oy + points[i + 1], ox + points[i + 2], oy + points[i + 3]);
    }
    m_pContext->stroke();
}

void JCGraphics::fillImage(int id, int patternType, const float* v) {
    // v must hold ten floats: four for the fill style, two for the translation and four for the
    // rectangle.
    const float tx = v[4] + m_fOffsetX, ty = v[5] + m_fOffsetY;
    m_pContext->translate(tx, ty);
    m_pContext->setFillStyle(id, patternType, v[0], v[1], v[2], v[3]);
    m_pContext->fillRect(v[6], v[7], v[8], v[9]);
    // Undone by the opposite translation, without save and restore, so the fill style set above
    // stays in force.
    m_pContext->translate(-tx, -ty);
}

void JCGraphics::setSkinMesh(const int32_t* k, const float* m) {
    m_pContext->setSkinMesh(k[0], k[1], k[2], k[3], k[4], k[5], k[6], m, m_fOffsetX, m_fOffsetY);
}

// ---- Save time ----

void JCGraphics::setTextInfo(const std::string& text, const std::string& font, int colour) {
    // drawText reads the entries back by position, so texts must be added in the order in which
    // their draw commands are recorded.
    m_vWordInfos.push_back(std::make_unique<JCGraphicsWordInfo>(m_pFontManager, m_pTextManager, text, font, colour));
}

// Recolours the texts already stored and remembers the colour, with a flag that tells a colour of
// 0 from none set. clear() resets both.
void JCGraphics::replaceTextColor(int colour) {
    m_nTextColor = colour;
    m_nTextColorSet = 1;
    for (auto& info : m_vWordInfos) info->modifyTextInfo(colour);
}

void JCGraphics::replaceText(const std::string& text) {
    for (auto& info : m_vWordInfos) info->modifyTextInfo(text);
}

void JCGraphics::clear() {
    if (m_pCmdList) {
        // Only the lengths go back to 0; the list object is kept for the next recording. The
        // attached nodes stay attached too.
        m_pCmdList->m_nDataSize = 0;
        m_pCmdList->m_nReadPos = 0;
    }
    m_nTextColorSet = 0;
    m_nTextColor = 0;
    m_nSingleImageID = -1;
    m_nCmdCount = 0;
    m_vWordInfos.clear();
    m_nNextWord = 0;
}

// Counts a command and ends the single image state. After the first call the count is 1 and
// setDrawImageFlag may still mark the nodes; a second call takes the mark away and raises the
// count to 2, so that setDrawImageFlag refuses until clear() or destory() resets the count.
void JCGraphics::removeDrawImageFlag() {
    ++m_nCmdCount;
    if (m_nSingleImageID == -1) return;
    for (JCNode2D* node : m_vNodes) node->m_nType &= ~JCNode2D::kImage;
    m_nSingleImageID = -1;
}

void JCGraphics::setDrawImageFlag(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                  float dh, float alpha, int canvas) {
    if (m_nCmdCount > 1) return;
    for (JCNode2D* node : m_vNodes) node->m_nType |= JCNode2D::kImage;
    m_nSingleImageID = id;
    if (!m_pSingleImage) m_pSingleImage = std::make_unique<SingleImage>();
    *m_pSingleImage = {sx, sy, sw, sh, dx, dy, dw, dh, alpha, canvas};
}

void JCGraphics::repaint() {
    for (JCNode2D* node : m_vNodes) node->repaint();
}

// ---- Nodes ----

void JCGraphics::notifyAttachTo(JCNode2D* node) {
    if (node == nullptr) return;
    // A node is held once however often it attaches, so one repaint reaches it once and one detach
    // removes it.
    if (std::find(m_vNodes.begin(), m_vNodes.end(), node) == m_vNodes.end()) m_vNodes.push_back(node);
}

void JCGraphics::notifyDetachFrom(JCNode2D* node) {
    m_vNodes.erase(std::remove(m_vNodes.begin(), m_vNodes.end(), node), m_vNodes.end());
}

void JCGraphics::destory() {
    // With the dispatcher gone, renderGraphics and getCmdPoints return before they touch the list.
    m_pDispath = nullptr;
    m_pContext = nullptr;
    // Each node drops the list; the copy keeps the walk safe while they do.
    const std::vector<JCNode2D*> nodes = m_vNodes;
    for (JCNode2D* node : nodes) node->graphics(nullptr, false);
    m_vNodes.clear();
    m_nCmdCount = 0;
    m_pCmdList.reset();
    m_nSingleImageID = -1;
    m_pSingleImage.reset();
    m_vWordInfos.clear();
}

}  // namespace omsa
