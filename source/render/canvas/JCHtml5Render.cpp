/*
 * Turns serialized canvas commands into calls on the drawing context, or into copies in that
 * context's saved list. dispatchRenderCmd() picks the route by canvas type, and both routes meet
 * in handle(), which takes one record through JCCmdReader and jumps to the handler at the
 * command's index in the run table or the save table. Run handlers pull their arguments in record
 * order and pass them on. Save handlers copy the record, except that read-backs run at once and
 * then flush. Read-back results travel through callbacks to the canvas registry. The two stored
 * frame numbers decide when a frame begins and when the saved list is emptied.
 */
#include "render/canvas/JCHtml5Render.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5RenderManager.h"

namespace omsa {

// handle() indexes this table with the command number, so OMSA_HTML5_CMDS has to list its records
// in number order without gaps. The header declares the handlers from the same list, so a new
// entry there also needs a handler of the matching name here.
const JCHtml5Render::Handler JCHtml5Render::s_vRunFunctions[] = {
#define OMSA_X(id, name, args) &JCHtml5Render::_##name,
    OMSA_HTML5_CMDS(OMSA_X)
#undef OMSA_X
};

// Every record is saved as it is, but read-back, which runs at once, unsaved.
const JCHtml5Render::Handler JCHtml5Render::s_vSaveFunctions[] = {
#define OMSA_X(id, name, args)                                               \
    id == static_cast<int>(JCHtml5Cmd::getPixels) ? &JCHtml5Render::_saveGetPixels \
    : id == static_cast<int>(JCHtml5Cmd::toBase64) ? &JCHtml5Render::_saveToBase64 \
                                                   : &JCHtml5Render::_saveRecord,
    OMSA_HTML5_CMDS(OMSA_X)
#undef OMSA_X
};

// The context receives this before construction is complete: m_nID is already set, but
// getContext() still returns null while the context's constructor runs.
JCHtml5Render::JCHtml5Render(int id, JCResManager* resources, JCImageManager* images, JC2DShaderManager* programs,
                             JCHtml5RenderManager* canvases, JCTextManager* text, JCFontManager* fonts)
    : m_nID(id),
      m_pContext(std::make_unique<JCHtml5Context>(this, resources, images, programs, canvases, text, fonts)) {}

JCHtml5Render::~JCHtml5Render() = default;

// Takes at most one record a call and returns true whatever became of it, so the result does not
// tell whether the record was accepted.
bool JCHtml5Render::dispatchRenderCmd(JCMemClass& stream, int frame) {
    if (m_pContext->getCanvasType() == CANVAS_TYPE_MAIN) {
        // The records of a frame share its number, and beginFrame() belongs before the first of
        // them: for the frames 7, 7, 8 it runs ahead of the first and the third record.
        if (frame != m_nLastRunFrame) {
            m_nLastRunFrame = frame;
            m_pContext->beginFrame();
        }
        runRenderCmd(stream);
        return true;
    }
    // A read-back asks for what the canvas shows: it neither starts a new frame's list
    // nor empties the one the canvas shows.
    const bool readBack = stream.m_pBuffer != nullptr && stream.m_nReadPos < stream.m_nDataSize &&
                          cmdRecordFits(stream, 4) &&
                          (cmdRead<uint32_t>(stream, 0) == static_cast<uint32_t>(JCHtml5Cmd::getPixels) ||
                           cmdRead<uint32_t>(stream, 0) == static_cast<uint32_t>(JCHtml5Cmd::toBase64));
    // Leaving m_nLastSaveFrame alone matters as much as not clearing: a drawing record that
    // follows the read-back in the same new frame still finds the old number and empties the list.
    if (!readBack) {
        // Zero stands for nothing saved yet. With the frames 5, 5, 6 the first two records gather
        // in the list, and the third empties it before it is added itself; clearing after
        // saveRenderCmd() would lose that third record.
        if (m_nLastSaveFrame != 0 && m_nLastSaveFrame != frame) m_pContext->clearSaveCmd();
        m_nLastSaveFrame = frame;
    }
    saveRenderCmd(stream);
    return true;
}

void JCHtml5Render::runRenderCmd(JCMemClass& list) {
    handle(list, kHtml5RunStream, s_vRunFunctions);
}

void JCHtml5Render::saveRenderCmd(JCMemClass& stream) {
    handle(stream, kHtml5SaveStream, s_vSaveFunctions);
}

void JCHtml5Render::handle(JCMemClass& stream, const JCCmdStream& kind, const Handler* table) {
    JCCmdReader r;
    // The index is not checked here: only a record that take() accepts gets this far, so take() is
    // what keeps the number inside the table.
    if (JCCmdReader::take(stream, kind, r)) (this->*table[r.cmd()])(r);
}

// ---- Run handlers: each reads its arguments from the reader, then acts ----

void JCHtml5Render::_save(JCCmdReader& r) {
    // This is the canvas command of that name, run like the others; it has nothing to do with the
    // save table, whose handlers copy records.
    m_pContext->save();
}

void JCHtml5Render::_restore(JCCmdReader& r) {
    m_pContext->restore();
}

void JCHtml5Render::_drawImage3(JCCmdReader& r) {
    const int32_t id = r.i();
    // Each read advances the reader, so the order of reads must be the order in the record.
    // Declarators in one declaration are evaluated left to right; r.f() calls written straight
    // into an argument list would have no fixed order and could swap x and y.
    const float x = r.f(), y = r.f();
    m_pContext->drawImage(id, x, y);
}

void JCHtml5Render::_drawImage5(JCCmdReader& r) {
    const int32_t id = r.i();
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->drawImage(id, x, y, w, h);
}

void JCHtml5Render::_drawImage9(JCCmdReader& r) {
    const int32_t id = r.i();
    float v[8];
    // The array form reads as many values as the array has elements, so the size of v is part of
    // the record's layout: eight floats after the id.
    r.read(v);
    m_pContext->drawImage(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void JCHtml5Render::_scale(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    m_pContext->scale(x, y);
}

void JCHtml5Render::_rotate(JCCmdReader& r) {
    const float angle = r.f();
    m_pContext->rotate(angle);
}

void JCHtml5Render::_translate(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    m_pContext->translate(x, y);
}

void JCHtml5Render::_transform(JCCmdReader& r) {
    float m[6];
    r.read(m);
    m_pContext->transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCHtml5Render::_setTransform(JCCmdReader& r) {
    float m[6];
    r.read(m);
    m_pContext->setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCHtml5Render::_globalAlpha(JCCmdReader& r) {
    const float alpha = r.f();
    m_pContext->setGlobalAlpha(alpha);
}

void JCHtml5Render::_clearRect(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->clearRect(x, y, w, h);
}

void JCHtml5Render::_fillStyle(JCCmdReader& r) {
    const uint32_t colour = r.u();
    m_pContext->setFillStyle(colour);
}

void JCHtml5Render::_fillRect(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->fillRect(x, y, w, h);
}

void JCHtml5Render::_strokeStyle(JCCmdReader& r) {
    const uint32_t colour = r.u();
    m_pContext->setStrokeStyle(colour);
}

void JCHtml5Render::_lineCap(JCCmdReader& r) {
    const int32_t v = r.i();
    m_pContext->setLineCap(v);
}

void JCHtml5Render::_lineWidth(JCCmdReader& r) {
    const float w = r.f();
    m_pContext->setLineWidth(w);
}

void JCHtml5Render::_lineJoin(JCCmdReader& r) {
    const int32_t v = r.i();
    m_pContext->setLineJoin(v);
}

void JCHtml5Render::_font(JCCmdReader& r) {
    const JCCmdBytes text = r.bytes();
    // The text ends at its first zero byte, and at its counted bytes at the latest.
    char font[ContextDataInfo::kMaxFontLength + 1];
    // The bound keeps one byte of font free for the terminator, so a longer text is cut at
    // kMaxFontLength bytes. The counted bytes need not contain a zero, which is why strnlen is
    // used and the terminator is written by hand.
    const size_t length = strnlen(text.m_pData, text.m_nSize < sizeof font - 1 ? text.m_nSize : sizeof font - 1);
    std::memcpy(font, text.m_pData, length);
    font[length] = '\0';
    m_pContext->setFont(font);
}

void JCHtml5Render::_globalCompositeOperation(JCCmdReader& r) {
    const int32_t v = r.i();
    m_pContext->setGlobalCompositeOperation(v);
}

void JCHtml5Render::_textBaseline(JCCmdReader& r) {
    const int32_t v = r.i();
    m_pContext->setTextBaseline(v);
}

void JCHtml5Render::_textAlign(JCCmdReader& r) {
    const int32_t v = r.i();
    m_pContext->setTextAlign(v);
}

void JCHtml5Render::_fillStyle1(JCCmdReader& r) {
    // The two integers come before the four floats; this record reaches the six-argument
    // setFillStyle(), while _fillStyle passes a plain colour to the one-argument overload.
    const int32_t id = r.i(), repeat = r.i();
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->setFillStyle(id, repeat, x, y, w, h);
}

void JCHtml5Render::_drawCanvas3(JCCmdReader& r) {
    const int32_t id = r.i();
    const float x = r.f(), y = r.f();
    m_pContext->drawCanvas(id, x, y);
}

void JCHtml5Render::_drawCanvas5(JCCmdReader& r) {
    const int32_t id = r.i();
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->drawCanvas(id, x, y, w, h);
}

void JCHtml5Render::_drawCanvas9(JCCmdReader& r) {
    const int32_t id = r.i();
    float v[8];
    r.read(v);
    m_pContext->drawCanvas(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void JCHtml5Render::_setFilter(JCCmdReader& r) {
    float v[4];
    r.read(v);
    m_pContext->setFilter(v[0], v[1], v[2], v[3]);
}

void JCHtml5Render::_setIBVB(JCCmdReader& r) {
    // Eight integers, then the position, then the matrix. _setSkinMesh has its matrix before its
    // position, so the read order cannot be carried over from one to the other.
    int32_t p[8];
    float xy[2], matrix[6];
    r.read(p);
    r.read(xy);
    r.read(matrix);
    m_pContext->setIBVB(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], xy[0], xy[1], matrix);
}

void JCHtml5Render::_setSkinMesh(JCCmdReader& r) {
    int32_t v[7];
    float matrix[6], xy[2];
    r.read(v);
    r.read(matrix);
    r.read(xy);
    // Record order: index buffer, vertex buffer, layout, index count, index offset,
    // image, shader.
    m_pContext->setSkinMesh(v[0], v[1], v[2], v[5], v[6], v[4], v[3], matrix, xy[0], xy[1]);
}

void JCHtml5Render::_drawParticle2D(JCCmdReader& r) {
    const int32_t id = r.i();
    const float x = r.f(), y = r.f();
    m_pContext->drawParticle(id, x, y);
}

void JCHtml5Render::_setFilterMatrix(JCCmdReader& r) {
    float matrix[16], offset[4];
    r.read(matrix);
    r.read(offset);
    m_pContext->setFilterMatrix(matrix, offset);
}

namespace {
// A float coordinate toward zero; values no int holds become -1, which asks for nothing.
int32_t truncated(float v) {
    // Converting a float that int32_t cannot hold is undefined, so the range is tested before the
    // cast. 10.9 gives 10 and -0.5 gives 0, which is a valid origin; NaN and 3e9 give -1, which
    // getPixels() turns away both as an origin and as a size.
    return std::isfinite(v) && std::fabs(v) < 2147483520.f ? static_cast<int32_t>(v) : -1;
}
}  // namespace

void JCHtml5Render::_getPixels(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    getPixels(truncated(x), truncated(y), truncated(w), truncated(h));
}

void JCHtml5Render::_toBase64(JCCmdReader& r) {
    const float quality = r.f();
    // The type ends at its first zero byte, and at its counted bytes at the latest.
    const std::string type = r.text();
    toBase64(type.c_str(), quality);
}

void JCHtml5Render::_saveGetPixels(JCCmdReader& r) {
    // The request has to be registered before the flush, because its result is delivered by the
    // next flush. The record itself never enters the saved list, so replaying the list does not
    // repeat the read-back.
    _getPixels(r);
    m_pContext->flushToRenderTarget();
}

void JCHtml5Render::_saveToBase64(JCCmdReader& r) {
    _toBase64(r);
    m_pContext->flushToRenderTarget();
}

void JCHtml5Render::getPixels(int x, int y, int width, int height) {
    // A rejected rectangle makes no request at all, so the receiver is not called, not even with
    // an empty result.
    if (x < 0 || y < 0 || width < 1 || height < 1) return;
    const int id = m_nID;
    JCHtml5RenderManager* registry = m_pContext->getCanvasRegistry();
    // The callback holds the id and the registry by value rather than this, so it does not depend
    // on the dispatcher when it runs; the registry does have to live until then. Ownership of the
    // pixels moves on with each call to the receiver.
    m_pContext->getPixels(x, y, width, height,
                          [id, registry](std::unique_ptr<unsigned char[]> pixels, int byteLength, int w, int h) {
                              if (registry != nullptr) registry->pixelsToScript(id, std::move(pixels), byteLength, w, h);
                          });
}

void JCHtml5Render::toBase64(const char* type, float quality) {
    const int id = m_nID;
    JCHtml5RenderManager* registry = m_pContext->getCanvasRegistry();
    m_pContext->toBase64(type, quality, [id, registry](const char* text) {
        if (registry != nullptr) registry->textToScript(id, text);
    });
}

// ---- Paths, text and clipping ----

void JCHtml5Render::_beginPath(JCCmdReader& r) {
    m_pContext->beginPath();
}

void JCHtml5Render::_rect(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->rect(x, y, w, h);
}

void JCHtml5Render::_clip(JCCmdReader& r) {
    m_pContext->clip();
}

void JCHtml5Render::_closePath(JCCmdReader& r) {
    m_pContext->closePath();
}

void JCHtml5Render::_stroke(JCCmdReader& r) {
    m_pContext->stroke();
}

void JCHtml5Render::_strokeRect(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->strokeRect(x, y, w, h);
}

void JCHtml5Render::_strokeText(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    // The local string keeps the characters and their terminator alive for the whole call that
    // uses c_str().
    const std::string text = r.text();
    m_pContext->strokeText(text.c_str(), x, y);
}

void JCHtml5Render::_strokeText2(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    // The width limit is stored as an integer between the float position and the text, so reading
    // it with r.f() would reinterpret its bits.
    const int32_t maxWidth = r.i();
    const std::string text = r.text();
    m_pContext->strokeText4(text.c_str(), x, y, maxWidth);
}

void JCHtml5Render::_fillText(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    const std::string text = r.text();
    m_pContext->fillText(text.c_str(), x, y);
}

void JCHtml5Render::_fillText1(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    const int32_t maxWidth = r.i();
    const std::string text = r.text();
    m_pContext->fillText4(text.c_str(), x, y, maxWidth);
}

void JCHtml5Render::_fill(JCCmdReader& r) {
    m_pContext->fill();
}

void JCHtml5Render::_moveTo(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    m_pContext->moveTo(x, y);
}

void JCHtml5Render::_lineTo(JCCmdReader& r) {
    const float x = r.f(), y = r.f();
    m_pContext->lineTo(x, y);
}

void JCHtml5Render::_arc(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), radius = r.f(), start = r.f(), end = r.f();
    const bool anticlockwise = r.i() != 0;
    m_pContext->arc(x, y, radius, start, end, anticlockwise);
}

void JCHtml5Render::_arcTo(JCCmdReader& r) {
    const float x1 = r.f(), y1 = r.f(), x2 = r.f(), y2 = r.f(), radius = r.f();
    m_pContext->arcTo(x1, y1, x2, y2, radius);
}

void JCHtml5Render::_bezierCurveTo(JCCmdReader& r) {
    float v[6];
    r.read(v);
    m_pContext->bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void JCHtml5Render::_quadraticCurveTo(JCCmdReader& r) {
    const float cx = r.f(), cy = r.f(), x = r.f(), y = r.f();
    m_pContext->quadraticCurveTo(cx, cy, x, y);
}

void JCHtml5Render::_fillBorderText(JCCmdReader& r) {
    // x, y, a border width the font text carries instead, the colour, a border colour
    // likewise, the align, then the font text and the text.
    const float x = r.f(), y = r.f();
    // The unused word must still be stepped over: without this skip the border width would be read
    // as the colour, and without the next one the border colour would be read as the align.
    r.skip(1);
    const int32_t colour = r.i();
    r.skip(1);
    const int32_t align = r.i();
    const std::string font = r.text();
    const std::string text = r.text();
    m_pContext->fillText(text.c_str(), font.c_str(), x, y, colour, static_cast<TEXT_ALIGN_TYPE>(align));
}

void JCHtml5Render::_clipRect(JCCmdReader& r) {
    const float x = r.f(), y = r.f(), w = r.f(), h = r.f();
    m_pContext->clipRect(x, y, w, h);
}

// No effect on this canvas: the records are consumed whole.
void JCHtml5Render::_miterLimit(JCCmdReader&) {}
void JCHtml5Render::_shadowOffsetX(JCCmdReader&) {}
void JCHtml5Render::_shadowOffsetY(JCCmdReader&) {}
void JCHtml5Render::_shadowColor(JCCmdReader&) {}
void JCHtml5Render::_shadowBlur(JCCmdReader&) {}

void JCHtml5Render::_saveRecord(JCCmdReader& r) {
    // The list belongs to the context and outlives the stream's record, which is why the bytes are
    // copied and no pointer into the stream is kept.
    JCMemClass& list = *m_pContext->getSaveCmd();
    const char* record = r.record();
    const JCCmdInfo& info = kHtml5Cmds[r.cmd()];
    // Without counted parts a record has no padding that could differ between stream and list, so
    // it goes over in one piece.
    if (!info.m_kShape.m_bCounted) {
        list.append(record, static_cast<int>(r.size()));
        return;
    }
    // Counted parts are appended on their own, so that they are padded in the list as
    // the list's alignment wants, whatever the stream's.
    uint32_t from = 0, at = 4;
    // from marks the first byte not yet copied and at the argument being looked at; both start
    // from the command word, hence at = 4. For fillText with two four-byte floats and 5 bytes of
    // text, at reaches 12, bytes 0 to 15 (command, x, y, count) are appended, then the 5 text
    // bytes. If the stream pads those to 8, at and from become 24, the end of the record.
    cmdForEachArg(info.m_sArgs, [&](char type, uint32_t count, std::string_view) {
        if (!cmdIsCounted(type)) {
            at += cmdWordBytes(type) * count;
            return;
        }
        int32_t n;
        // The count is copied out because the record may lie at an address not aligned for an
        // int32_t. It is used as it stands, relying on the check handle() made before.
        std::memcpy(&n, record + at, 4);
        list.append(record + from, static_cast<int>(at + 4 - from));
        list.append(record + at + 4, n);
        // The step uses the stream's padding, since it moves through the source record; the list's
        // own padding is left to append().
        at += 4 + cmdPaddedBytes(r.isAlign(), static_cast<uint32_t>(n));
        from = at;
    });
    // Plain arguments after the last counted part are still pending here; when the record ends
    // with a counted part there are none.
    if (at > from) list.append(record + from, static_cast<int>(at - from));
}

}  // namespace omsa
