/*
 * Decodes a binary stream of canvas commands and either runs them on a JCHtml5Context or records
 * them in that context's saved list. A record starts with a 32-bit command word, which indexes
 * three parallel tables: record sizes, run handlers and save handlers. dispatchRenderCmd picks the
 * handler table by canvas type; handle then checks that the record fits and calls its handler,
 * which relies on that check and moves m_nReadPos past the record. One call consumes at most one
 * record. Pixel and base64 read-backs run at once even on a canvas that records.
 */
#include "render/Html5Render/JCHtml5Render.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/JCHtml5RenderManager.h"

namespace omsa {

namespace {
// Negative, so it cannot be mistaken for a byte offset within a record.
constexpr int8_t kNoText = -1;
// fillBorderText: the font text's count word; the second count follows the font text.
constexpr int kBorderTextCmd = 49;
// dispatchRenderCmd compares raw command words with this number and the next, so they have to
// match rows 55 and 56 of the tables below.
constexpr uint32_t kGetPixelsCmd = 55;
constexpr uint32_t kToBase64Cmd = 56;
}  // namespace

// The row number is the command number. The first value is the record's fixed size in bytes,
// command word and byte count included; the second is the offset of the byte count of a text that
// follows. For fillText, the word, x, y and the count take 4 bytes each: the fixed size is 16, the
// count sits at 12 and the text starts at 16. A handler has to consume just what its row
// describes, or the next record is read from the wrong place.
const JCHtml5Render::CmdLayout JCHtml5Render::kCmdLayout[kCmdCount] = {
    {4, kNoText},   // 0 save
    {4, kNoText},   // 1 restore
    {4, kNoText},   // 2 beginPath
    {16, kNoText},  // 3 drawImage3
    {24, kNoText},  // 4 drawImage5
    {40, kNoText},  // 5 drawImage9
    {20, kNoText},  // 6 rect
    {4, kNoText},   // 7 clip
    {12, kNoText},  // 8 scale
    {8, kNoText},   // 9 rotate
    {12, kNoText},  // 10 translate
    {28, kNoText},  // 11 transform
    {28, kNoText},  // 12 setTransform
    {8, kNoText},   // 13 globalAlpha
    {20, kNoText},  // 14 clearRect
    {4, kNoText},   // 15 closePath
    {8, kNoText},   // 16 fillStyle
    {20, kNoText},  // 17 fillRect
    {8, kNoText},   // 18 strokeStyle
    {4, kNoText},   // 19 stroke
    {20, kNoText},  // 20 strokeRect
    {16, 12},       // 21 strokeText
    {20, 16},       // 22 strokeText2
    {16, 12},       // 23 fillText
    {20, 16},       // 24 fillText1
    {4, kNoText},   // 25 fill
    {8, kNoText},   // 26 lineCap
    {8, kNoText},   // 27 lineWidth
    {8, kNoText},   // 28 lineJoin
    {12, kNoText},  // 29 moveTo
    {12, kNoText},  // 30 lineTo
    {28, kNoText},  // 31 arc
    {24, kNoText},  // 32 arcTo
    {28, kNoText},  // 33 bezierCurveTo
    {20, kNoText},  // 34 quadraticCurveTo
    {16, kNoText},  // 35 drawCanvas3
    {24, kNoText},  // 36 drawCanvas5
    {40, kNoText},  // 37 drawCanvas9
    {8, 4},         // 38 font
    {8, kNoText},   // 39 globalCompositeOperation
    {8, kNoText},   // 40 textBaseline
    {8, kNoText},   // 41 textAlign
    {8, kNoText},   // 42 miterLimit
    {8, kNoText},   // 43 shadowOffsetX
    {8, kNoText},   // 44 shadowOffsetY
    {8, kNoText},   // 45 shadowColor
    {8, kNoText},   // 46 shadowBlur
    {28, kNoText},  // 47 fillStyle1
    {20, kNoText},  // 48 setFilter
    {32, 28},       // 49 fillBorderText: then a second count and text
    {20, kNoText},  // 50 clipRect
    {68, kNoText},  // 51 setIBVB
    {84, kNoText},  // 52 setFilterMatrix
    {64, kNoText},  // 53 setSkinMesh
    {16, kNoText},  // 54 drawParticle2D
    {20, kNoText},  // 55 getPixels
    {12, 8},        // 56 toBase64
};

// Rows follow the order of kCmdLayout. A command without effect still needs an entry, since its
// bytes have to be consumed for the next record to be found.
const JCHtml5Render::Handler JCHtml5Render::s_vRunFunctions[kCmdCount] = {
    &JCHtml5Render::_save,                      // 0
    &JCHtml5Render::_restore,                   // 1
    &JCHtml5Render::_beginPath,                 // 2
    &JCHtml5Render::_drawImage3,                // 3
    &JCHtml5Render::_drawImage5,                // 4
    &JCHtml5Render::_drawImage9,                // 5
    &JCHtml5Render::_rect,                      // 6
    &JCHtml5Render::_clip,                      // 7
    &JCHtml5Render::_scale,                     // 8
    &JCHtml5Render::_rotate,                    // 9
    &JCHtml5Render::_translate,                 // 10
    &JCHtml5Render::_transform,                 // 11
    &JCHtml5Render::_setTransform,              // 12
    &JCHtml5Render::_globalAlpha,               // 13
    &JCHtml5Render::_clearRect,                 // 14
    &JCHtml5Render::_closePath,                 // 15
    &JCHtml5Render::_fillStyle,                 // 16
    &JCHtml5Render::_fillRect,                  // 17
    &JCHtml5Render::_strokeStyle,               // 18
    &JCHtml5Render::_stroke,                    // 19
    &JCHtml5Render::_strokeRect,                // 20
    &JCHtml5Render::_strokeText,                // 21
    &JCHtml5Render::_strokeText2,               // 22
    &JCHtml5Render::_fillText,                  // 23
    &JCHtml5Render::_fillText1,                 // 24
    &JCHtml5Render::_fill,                      // 25
    &JCHtml5Render::_lineCap,                   // 26
    &JCHtml5Render::_lineWidth,                 // 27
    &JCHtml5Render::_lineJoin,                  // 28
    &JCHtml5Render::_moveTo,                    // 29
    &JCHtml5Render::_lineTo,                    // 30
    &JCHtml5Render::_arc,                       // 31
    &JCHtml5Render::_arcTo,                     // 32
    &JCHtml5Render::_bezierCurveTo,             // 33
    &JCHtml5Render::_quadraticCurveTo,          // 34
    &JCHtml5Render::_drawCanvas3,               // 35
    &JCHtml5Render::_drawCanvas5,               // 36
    &JCHtml5Render::_drawCanvas9,               // 37
    &JCHtml5Render::_font,                      // 38
    &JCHtml5Render::_globalCompositeOperation,  // 39
    &JCHtml5Render::_textBaseline,              // 40
    &JCHtml5Render::_textAlign,                 // 41
    &JCHtml5Render::_skip,                      // 42 miterLimit: no effect
    &JCHtml5Render::_skip,                      // 43 shadowOffsetX: no effect
    &JCHtml5Render::_skip,                      // 44 shadowOffsetY: no effect
    &JCHtml5Render::_skip,                      // 45 shadowColor: no effect
    &JCHtml5Render::_skip,                      // 46 shadowBlur: no effect
    &JCHtml5Render::_fillStyle1,                // 47
    &JCHtml5Render::_setFilter,                 // 48
    &JCHtml5Render::_fillBorderText,            // 49
    &JCHtml5Render::_clipRect,                  // 50
    &JCHtml5Render::_setIBVB,                   // 51
    &JCHtml5Render::_setFilterMatrix,           // 52
    &JCHtml5Render::_setSkinMesh,               // 53
    &JCHtml5Render::_drawParticle2D,            // 54
    &JCHtml5Render::_getPixels,                 // 55
    &JCHtml5Render::_toBase64,                  // 56
};

// Commands 0 to 54 are copied unchanged into the saved list and the two read-backs have handlers
// of their own. If kCmdCount grows, a row has to be added here as well: missing entries of the
// array would be null member pointers, and handle calls the entry without testing it.
const JCHtml5Render::Handler JCHtml5Render::s_vSaveFunctions[kCmdCount] = {
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 0-2
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 3-5
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 6-8
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 9-11
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 12-14
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 15-17
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 18-20
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 21-23
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 24-26
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 27-29
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 30-32
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 33-35
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 36-38
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 39-41
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 42-44
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 45-47
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 48-50
    &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord, &JCHtml5Render::_saveRecord,  // 51-53
    &JCHtml5Render::_saveRecord,                                                            // 54
    // Read-back runs at once, unsaved.
    &JCHtml5Render::_saveGetPixels,  // 55 getPixels
    &JCHtml5Render::_saveToBase64,   // 56 toBase64
};

// The context is given this while m_pContext is not yet set, so its constructor may keep the
// pointer but must not call back into methods here that use m_pContext.
JCHtml5Render::JCHtml5Render(int id, JCResManager* resources, JCImageManager* images, JC2DShaderManager* programs,
                             JCHtml5RenderManager* canvases, JCTextManager* text, JCFontManager* fonts)
    : m_nID(id),
      m_pContext(std::make_unique<JCHtml5Context>(this, resources, images, programs, canvases, text, fonts)) {}

JCHtml5Render::~JCHtml5Render() = default;

// A main canvas runs its commands at once, while other canvases collect them in the context's
// saved list. Malformed input is logged further down and does not change the result, which is true
// on both paths.
bool JCHtml5Render::dispatchRenderCmd(JCMemClass& stream, int frame) {
    if (m_pContext->getCanvasType() == CANVAS_TYPE_MAIN) {
        // beginFrame has to come before the first command of a frame and must not repeat for later
        // ones, so it is tied to a change of the frame number.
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
                          (cmdRead<uint32_t>(stream, 0) == kGetPixelsCmd || cmdRead<uint32_t>(stream, 0) == kToBase64Cmd);
    // The test above peeks at the command word without moving the read position, so saveRenderCmd
    // still finds the whole record.
    if (!readBack) {
        // The old list is dropped when the first drawing command of another frame arrives, not
        // when the frame number changes. With commands in frame 7, none in 8 and more in 9, the
        // list of frame 7 survives through 8 and is cleared in 9. A last frame of 0 counts as
        // nothing saved yet, so nothing is cleared then.
        if (m_nLastSaveFrame != 0 && m_nLastSaveFrame != frame) m_pContext->clearSaveCmd();
        m_nLastSaveFrame = frame;
    }
    saveRenderCmd(stream);
    return true;
}

// Saved records keep the layout of the stream, so a list filled by _saveRecord can be decoded here
// just like live commands.
void JCHtml5Render::runRenderCmd(JCMemClass& list) {
    handle(list, s_vRunFunctions, "JCHtml5Render::runRenderCmd");
}

void JCHtml5Render::saveRenderCmd(JCMemClass& stream) {
    handle(stream, s_vSaveFunctions, "JCHtml5Render::saveRenderCmd");
}

// The checks run from the smallest to the largest: the command word has to fit before it is read,
// the number has to be in range before it indexes a table, and the whole record has to fit before
// a handler reads its arguments. Handlers do not repeat these checks, so they must be reached
// through here.
void JCHtml5Render::handle(JCMemClass& stream, const Handler* table, const char* who) {
    // An absent buffer or one that is read to its end is a normal case and is not logged.
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return;
    if (!cmdRecordFits(stream, 4)) {
        LOGE("%s malformed canvas command: a partial command word; the rest of the buffer is dropped", who);
        // With one to three bytes left no further record can be read, so the position goes to the
        // end and the stream counts as used up.
        stream.m_nReadPos = stream.m_nDataSize;
        return;
    }
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    // The word is read as unsigned, so a negative number turns into a very large one and this
    // single comparison catches it too.
    if (cmd >= static_cast<uint32_t>(kCmdCount)) {
        LOGE("%s Wrong command number!,cmd=%d", who, static_cast<int>(cmd));
        return;
    }
    // Only records that carry texts need their size worked out before they run: fixed
    // records are checked against the table.
    if (kCmdLayout[cmd].m_nCountAt == kNoText) {
        if (!cmdRecordFits(stream, kCmdLayout[cmd].m_nFixedSize)) {
            LOGE("%s malformed canvas command %d: the record runs past the end of the buffer; the rest of the "
                 "buffer is dropped",
                 who, static_cast<int>(cmd));
            stream.m_nReadPos = stream.m_nDataSize;
            return;
        }
    } else if (recordSize(stream, cmd, who) == 0) {
        // recordSize has already logged the reason and moved the stream to its end.
        return;
    }
    (this->*table[cmd])(stream);
}

// Returns the full size of a record that carries text, padding included, or 0 when it is
// malformed. A sound record has at least its fixed part, so 0 cannot be a real size. On success
// the read position stays where it is and the handler moves it.
uint32_t JCHtml5Render::recordSize(JCMemClass& stream, uint32_t cmd, const char* who) {
    const CmdLayout& layout = kCmdLayout[cmd];
    const char* why = nullptr;
    // Kept in 64 bits because the sum can outgrow 32: two counts of 2147483647 plus the fixed part
    // already exceed 4294967295, and a wrapped sum would look like a small record that fits.
    uint64_t size = layout.m_nFixedSize;
    // The byte count lies inside the fixed part, so that part has to fit before the count can be
    // read.
    if (!cmdRecordFits(stream, size)) {
        why = "the record runs past the end of the buffer";
    } else {
        const int32_t n = cmdRead<int32_t>(stream, static_cast<uint32_t>(layout.m_nCountAt));
        // Refused before the cast to unsigned, which would turn -1 into 4294967295.
        if (n < 0) {
            why = "a negative byte count";
        } else {
            // If the stream pads texts to 4 bytes, a fillText with 5 bytes of text takes 16 + 8 =
            // 24 bytes.
            size += cmdPaddedSize(stream, static_cast<uint32_t>(n));
            if (cmd == kBorderTextCmd) {
                // The second count follows the font text.
                if (!cmdRecordFits(stream, size + 4)) {
                    why = "the font text runs past the end of the buffer";
                } else {
                    // At this point size is the offset just past the padded font text, which is
                    // where the second count stands. The extra 4 in the check above covers the
                    // count itself.
                    const int32_t n2 = cmdRead<int32_t>(stream, static_cast<uint32_t>(size));
                    if (n2 < 0) {
                        why = "a negative byte count";
                    } else {
                        size += 4 + cmdPaddedSize(stream, static_cast<uint32_t>(n2));
                    }
                }
            }
            // The first reason found is kept. For the border text this checks the second text as
            // well, since size now includes both.
            if (why == nullptr && !cmdRecordFits(stream, size)) why = "the text runs past the end of the buffer";
        }
    }
    if (why != nullptr) {
        LOGE("%s malformed canvas command %d: %s; the rest of the buffer is dropped", who, static_cast<int>(cmd), why);
        // A wrong size leaves no way to tell where the next record starts, so the rest is given up
        // instead of being read as commands.
        stream.m_nReadPos = stream.m_nDataSize;
        return 0;
    }
    return static_cast<uint32_t>(size);
}

// ---- Run handlers: each reads its arguments in place, consumes its record, then acts ----

namespace {
// Offsets count from the start of the current record, that is from m_nReadPos. Arguments therefore
// have to be read before a handler moves the position; afterwards the same offset would land in
// the next record.
inline float f32(const JCMemClass& s, uint32_t at) { return cmdRead<float>(s, at); }
inline int32_t i32(const JCMemClass& s, uint32_t at) { return cmdRead<int32_t>(s, at); }
}  // namespace

// The command word is the whole record, so there is nothing to decode. The position moves before
// the context acts and already points at the next record during the call.
void JCHtml5Render::_save(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->save();
}

void JCHtml5Render::_restore(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->restore();
}

// The id stands right behind the command word, with the floats after it: 4 + 4 + 2 * 4 = 16 bytes,
// as in row 3.
void JCHtml5Render::_drawImage3(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    const float x = f32(s, 8), y = f32(s, 12);
    s.m_nReadPos += 16;
    m_pContext->drawImage(id, x, y);
}

void JCHtml5Render::_drawImage5(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    const float x = f32(s, 8), y = f32(s, 12), w = f32(s, 16), h = f32(s, 20);
    s.m_nReadPos += 24;
    m_pContext->drawImage(id, x, y, w, h);
}

void JCHtml5Render::_drawImage9(JCMemClass& s) {
    float v[8];
    const int32_t id = i32(s, 4);
    // Copies the eight floats in one go, from offset 8 up to 8 + 32 = 40, the end of the record.
    // memcpy works at an address of any alignment.
    std::memcpy(v, s.m_pBuffer + s.m_nReadPos + 8, sizeof v);
    s.m_nReadPos += 40;
    m_pContext->drawImage(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void JCHtml5Render::_scale(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    s.m_nReadPos += 12;
    m_pContext->scale(x, y);
}

void JCHtml5Render::_rotate(JCMemClass& s) {
    const float angle = f32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->rotate(angle);
}

void JCHtml5Render::_translate(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    s.m_nReadPos += 12;
    m_pContext->translate(x, y);
}

// Six floats follow the command word, 4 + 24 = 28 bytes. _setTransform has the same layout, so the
// command number is what tells the two apart.
void JCHtml5Render::_transform(JCMemClass& s) {
    float m[6];
    std::memcpy(m, s.m_pBuffer + s.m_nReadPos + 4, sizeof m);
    s.m_nReadPos += 28;
    m_pContext->transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCHtml5Render::_setTransform(JCMemClass& s) {
    float m[6];
    std::memcpy(m, s.m_pBuffer + s.m_nReadPos + 4, sizeof m);
    s.m_nReadPos += 28;
    m_pContext->setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCHtml5Render::_globalAlpha(JCMemClass& s) {
    const float alpha = f32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setGlobalAlpha(alpha);
}

void JCHtml5Render::_clearRect(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->clearRect(x, y, w, h);
}

void JCHtml5Render::_fillStyle(JCMemClass& s) {
    // Read as unsigned so that a colour with its top bit set keeps its value and does not turn
    // negative.
    const uint32_t colour = cmdRead<uint32_t>(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setFillStyle(colour);
}

void JCHtml5Render::_fillRect(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->fillRect(x, y, w, h);
}

void JCHtml5Render::_strokeStyle(JCMemClass& s) {
    const uint32_t colour = cmdRead<uint32_t>(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setStrokeStyle(colour);
}

void JCHtml5Render::_lineCap(JCMemClass& s) {
    const int32_t v = i32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setLineCap(v);
}

void JCHtml5Render::_lineWidth(JCMemClass& s) {
    const float w = f32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setLineWidth(w);
}

void JCHtml5Render::_lineJoin(JCMemClass& s) {
    const int32_t v = i32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setLineJoin(v);
}

// Copies the font text into a bounded local buffer and adds a terminator, because the counted
// bytes need not contain one. A text longer than kMaxFontLength is cut.
void JCHtml5Render::_font(JCMemClass& s) {
    // The record was measured before: its count is sound and its bytes lie in the buffer.
    const uint32_t n = static_cast<uint32_t>(i32(s, 4));
    const char* text = s.m_pBuffer + s.m_nReadPos + 8;
    // The text ends at its first zero byte, and at its counted bytes at the latest.
    char font[ContextDataInfo::kMaxFontLength + 1];
    // The limit is the smaller of the byte count and the buffer less one byte, which stays free
    // for the terminator. strnlen stops there even when no zero byte is found.
    const size_t length = strnlen(text, n < sizeof font - 1 ? n : sizeof font - 1);
    std::memcpy(font, text, length);
    font[length] = '\0';
    // Moves by the counted size, not by the length copied: with n = 10 and a zero at byte 4, four
    // bytes are used but all ten and their padding are skipped.
    s.m_nReadPos += 8 + cmdPaddedSize(s, n);
    m_pContext->setFont(font);
}

void JCHtml5Render::_globalCompositeOperation(JCMemClass& s) {
    const int32_t v = i32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setGlobalCompositeOperation(v);
}

void JCHtml5Render::_textBaseline(JCMemClass& s) {
    const int32_t v = i32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setTextBaseline(v);
}

void JCHtml5Render::_textAlign(JCMemClass& s) {
    const int32_t v = i32(s, 4);
    s.m_nReadPos += 8;
    m_pContext->setTextAlign(v);
}

// Sets a fill made from an id, a repeat code and a rectangle, through the other overload of
// setFillStyle; the plain colour has its own command, 16.
void JCHtml5Render::_fillStyle1(JCMemClass& s) {
    const int32_t id = i32(s, 4), repeat = i32(s, 8);
    const float x = f32(s, 12), y = f32(s, 16), w = f32(s, 20), h = f32(s, 24);
    s.m_nReadPos += 28;
    m_pContext->setFillStyle(id, repeat, x, y, w, h);
}

void JCHtml5Render::_drawCanvas3(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    const float x = f32(s, 8), y = f32(s, 12);
    s.m_nReadPos += 16;
    m_pContext->drawCanvas(id, x, y);
}

void JCHtml5Render::_drawCanvas5(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    const float x = f32(s, 8), y = f32(s, 12), w = f32(s, 16), h = f32(s, 20);
    s.m_nReadPos += 24;
    m_pContext->drawCanvas(id, x, y, w, h);
}

// Same layout as _drawImage9, but the id is looked up as a canvas by drawCanvas.
void JCHtml5Render::_drawCanvas9(JCMemClass& s) {
    float v[8];
    const int32_t id = i32(s, 4);
    std::memcpy(v, s.m_pBuffer + s.m_nReadPos + 8, sizeof v);
    s.m_nReadPos += 40;
    m_pContext->drawCanvas(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void JCHtml5Render::_setFilter(JCMemClass& s) {
    const float r = f32(s, 4), g = f32(s, 8), b = f32(s, 12), a = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->setFilter(r, g, b, a);
}

// Eight integers, a position and six matrix floats lie one after another: 4 + 32 = 36, 36 + 8 = 44
// and 44 + 24 = 68. A change to one block shifts the offsets behind it and the size in row 51.
void JCHtml5Render::_setIBVB(JCMemClass& s) {
    int32_t p[8];
    float xy[2], matrix[6];
    std::memcpy(p, s.m_pBuffer + s.m_nReadPos + 4, sizeof p);
    std::memcpy(xy, s.m_pBuffer + s.m_nReadPos + 36, sizeof xy);
    std::memcpy(matrix, s.m_pBuffer + s.m_nReadPos + 44, sizeof matrix);
    s.m_nReadPos += 68;
    m_pContext->setIBVB(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], xy[0], xy[1], matrix);
}

// The matrix comes before the position here, the reverse of _setIBVB: 4 + 28 = 32, 32 + 24 = 56
// and 56 + 8 = 64. The call below also takes the integers in another order than the record holds
// them.
void JCHtml5Render::_setSkinMesh(JCMemClass& s) {
    int32_t r[7];
    float matrix[6], xy[2];
    std::memcpy(r, s.m_pBuffer + s.m_nReadPos + 4, sizeof r);
    std::memcpy(matrix, s.m_pBuffer + s.m_nReadPos + 32, sizeof matrix);
    std::memcpy(xy, s.m_pBuffer + s.m_nReadPos + 56, sizeof xy);
    s.m_nReadPos += 64;
    // Record order: index buffer, vertex buffer, layout, index count, index offset,
    // image, shader.
    m_pContext->setSkinMesh(r[0], r[1], r[2], r[5], r[6], r[4], r[3], matrix, xy[0], xy[1]);
}

void JCHtml5Render::_drawParticle2D(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    const float x = f32(s, 8), y = f32(s, 12);
    s.m_nReadPos += 16;
    m_pContext->drawParticle(id, x, y);
}

// Sixteen matrix floats end at 4 + 64 = 68 and four offsets end at 84, the size in row 52.
void JCHtml5Render::_setFilterMatrix(JCMemClass& s) {
    float matrix[16], offset[4];
    std::memcpy(matrix, s.m_pBuffer + s.m_nReadPos + 4, sizeof matrix);
    std::memcpy(offset, s.m_pBuffer + s.m_nReadPos + 68, sizeof offset);
    s.m_nReadPos += 84;
    m_pContext->setFilterMatrix(matrix, offset);
}

namespace {
// A float coordinate toward zero; values no int holds become -1, which asks for nothing.
int32_t truncated(float v) {
    // Converting a float outside the range of int is undefined in C++, so the range is tested
    // first. 2147483520 is the largest float below 2^31. So 12.9 gives 12, -0.5 gives 0, and NaN
    // or infinity gives -1.
    return std::isfinite(v) && std::fabs(v) < 2147483520.f ? static_cast<int32_t>(v) : -1;
}
}  // namespace

// The rectangle arrives as floats. A value that cannot be converted becomes -1, which getPixels
// turns down in any of the four places.
void JCHtml5Render::_getPixels(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    getPixels(truncated(x), truncated(y), truncated(w), truncated(h));
}

void JCHtml5Render::_toBase64(JCMemClass& s) {
    const float quality = f32(s, 4);
    const uint32_t n = static_cast<uint32_t>(i32(s, 8));
    const char* text = s.m_pBuffer + s.m_nReadPos + 12;
    // The type ends at its first zero byte, and at its counted bytes at the latest.
    const std::string type(text, strnlen(text, n));
    s.m_nReadPos += 12 + cmdPaddedSize(s, n);
    toBase64(type.c_str(), quality);
}

// Hands the request to the context and then flushes, and nothing is appended to the saved list.
// The flush also happens when getPixels turns the rectangle down.
void JCHtml5Render::_saveGetPixels(JCMemClass& s) {
    _getPixels(s);
    m_pContext->flushToRenderTarget();
}

// Follows the same order as _saveGetPixels: first the request, then the flush.
void JCHtml5Render::_saveToBase64(JCMemClass& s) {
    _toBase64(s);
    m_pContext->flushToRenderTarget();
}

// A rectangle with a negative origin or without area is dropped silently: no callback is
// registered, so pixelsToScript is not called for it.
void JCHtml5Render::getPixels(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 1 || height < 1) return;
    // The id and the registry pointer are copied into the callback so that it does not use this
    // object. It may then run after this canvas is gone, but the registry has to exist as long as
    // a callback is pending.
    const int id = m_nID;
    JCHtml5RenderManager* registry = m_pContext->getCanvasRegistry();
    m_pContext->getPixels(x, y, width, height,
                          [id, registry](std::unique_ptr<unsigned char[]> pixels, int byteLength, int w, int h) {
                              // Ownership of the pixels passes on to the registry. Without a
                              // registry they are freed when the callback returns.
                              if (registry != nullptr) registry->pixelsToScript(id, std::move(pixels), byteLength, w, h);
                          });
}

void JCHtml5Render::toBase64(const char* type, float quality) {
    const int id = m_nID;
    JCHtml5RenderManager* registry = m_pContext->getCanvasRegistry();
    // As in getPixels, the id and registry are captured by value. The text is a borrowed pointer
    // that the callback passes on without keeping it.
    m_pContext->toBase64(type, quality, [id, registry](const char* text) {
        if (registry != nullptr) registry->textToScript(id, text);
    });
}

// ---- Paths, text and clipping ----

namespace {
// A text of a measured record: from its first counted byte to its first zero byte, and
// never past its n bytes.
std::string textAt(const JCMemClass& s, uint32_t at, uint32_t n) {
    // The offset counts from the record start, so this has to run before the handler moves
    // m_nReadPos. The result is a copy and stays valid afterwards.
    const char* text = s.m_pBuffer + s.m_nReadPos + at;
    return std::string(text, strnlen(text, n));
}
}  // namespace

void JCHtml5Render::_beginPath(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->beginPath();
}

void JCHtml5Render::_rect(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->rect(x, y, w, h);
}

void JCHtml5Render::_clip(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->clip();
}

void JCHtml5Render::_closePath(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->closePath();
}

void JCHtml5Render::_stroke(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->stroke();
}

void JCHtml5Render::_strokeRect(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->strokeRect(x, y, w, h);
}

// Position, byte count and text: the count is at 12 and the text at 16. The position moves by the
// padded count even when a zero byte ended the text earlier.
void JCHtml5Render::_strokeText(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    const uint32_t n = static_cast<uint32_t>(i32(s, 12));
    const std::string text = textAt(s, 16, n);
    s.m_nReadPos += 16 + cmdPaddedSize(s, n);
    m_pContext->strokeText(text.c_str(), x, y);
}

// The width ahead of the count pushes the count to 16 and the text to 20. strokeText4 receives the
// width but draws as strokeText does.
void JCHtml5Render::_strokeText2(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    const int32_t maxWidth = i32(s, 12);
    const uint32_t n = static_cast<uint32_t>(i32(s, 16));
    const std::string text = textAt(s, 20, n);
    s.m_nReadPos += 20 + cmdPaddedSize(s, n);
    m_pContext->strokeText4(text.c_str(), x, y, maxWidth);
}

void JCHtml5Render::_fillText(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    const uint32_t n = static_cast<uint32_t>(i32(s, 12));
    const std::string text = textAt(s, 16, n);
    s.m_nReadPos += 16 + cmdPaddedSize(s, n);
    m_pContext->fillText(text.c_str(), x, y);
}

// Laid out like _strokeText2; here too the width does not change how the text is drawn.
void JCHtml5Render::_fillText1(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    const int32_t maxWidth = i32(s, 12);
    const uint32_t n = static_cast<uint32_t>(i32(s, 16));
    const std::string text = textAt(s, 20, n);
    s.m_nReadPos += 20 + cmdPaddedSize(s, n);
    m_pContext->fillText4(text.c_str(), x, y, maxWidth);
}

void JCHtml5Render::_fill(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pContext->fill();
}

void JCHtml5Render::_moveTo(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    s.m_nReadPos += 12;
    m_pContext->moveTo(x, y);
}

void JCHtml5Render::_lineTo(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8);
    s.m_nReadPos += 12;
    m_pContext->lineTo(x, y);
}

void JCHtml5Render::_arc(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), r = f32(s, 12), start = f32(s, 16), end = f32(s, 20);
    // The direction is a 32-bit integer in the record, and any value but zero means anticlockwise.
    const bool anticlockwise = i32(s, 24) != 0;
    s.m_nReadPos += 28;
    m_pContext->arc(x, y, r, start, end, anticlockwise);
}

void JCHtml5Render::_arcTo(JCMemClass& s) {
    const float x1 = f32(s, 4), y1 = f32(s, 8), x2 = f32(s, 12), y2 = f32(s, 16), radius = f32(s, 20);
    s.m_nReadPos += 24;
    m_pContext->arcTo(x1, y1, x2, y2, radius);
}

// Three points as six floats, passed on in record order: the two control points and then the end
// point.
void JCHtml5Render::_bezierCurveTo(JCMemClass& s) {
    float v[6];
    std::memcpy(v, s.m_pBuffer + s.m_nReadPos + 4, sizeof v);
    s.m_nReadPos += 28;
    m_pContext->bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void JCHtml5Render::_quadraticCurveTo(JCMemClass& s) {
    const float cx = f32(s, 4), cy = f32(s, 8), x = f32(s, 12), y = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->quadraticCurveTo(cx, cy, x, y);
}

// The one record with two texts. The second count has no fixed offset, so it has to be found from
// the padded size of the first text.
void JCHtml5Render::_fillBorderText(JCMemClass& s) {
    // x, y, a border width the font text carries instead, the colour, a border colour
    // likewise, the align, then the font text and the text.
    const float x = f32(s, 4), y = f32(s, 8);
    const int32_t colour = i32(s, 16), align = i32(s, 24);
    const uint32_t n1 = static_cast<uint32_t>(i32(s, 28));
    const std::string font = textAt(s, 32, n1);
    // With a font text of 14 bytes padded to 16, the second count is at 32 + 16 = 48 and the text
    // starts at 52.
    const uint32_t at = 32 + cmdPaddedSize(s, n1);
    const uint32_t n2 = static_cast<uint32_t>(i32(s, at));
    const std::string text = textAt(s, at + 4, n2);
    s.m_nReadPos += at + 4 + cmdPaddedSize(s, n2);
    // This overload stores the font, colour and alignment in the context's state, so the command
    // also affects text commands that follow it.
    m_pContext->fillText(text.c_str(), font.c_str(), x, y, colour, static_cast<TEXT_ALIGN_TYPE>(align));
}

void JCHtml5Render::_clipRect(JCMemClass& s) {
    const float x = f32(s, 4), y = f32(s, 8), w = f32(s, 12), h = f32(s, 16);
    s.m_nReadPos += 20;
    m_pContext->clipRect(x, y, w, h);
}

// Consumes a record without acting on it. The commands now mapped here are fixed 8-byte records;
// the other branch lets a command with text be mapped here too, and since recordSize does not move
// the position on success, its result can be added.
void JCHtml5Render::_skip(JCMemClass& s) {
    const uint32_t cmd = cmdRead<uint32_t>(s, 0);
    s.m_nReadPos += kCmdLayout[cmd].m_nCountAt == kNoText ? kCmdLayout[cmd].m_nFixedSize : recordSize(s, cmd, "");
}

// Copies the record at the read position into the context's saved list without decoding its
// arguments. handle has measured the record, so the counts read here are not negative and the
// bytes lie inside the buffer.
void JCHtml5Render::_saveRecord(JCMemClass& s) {
    const uint32_t cmd = cmdRead<uint32_t>(s, 0);
    JCMemClass& list = *m_pContext->getSaveCmd();
    const char* record = s.m_pBuffer + s.m_nReadPos;
    const CmdLayout& layout = kCmdLayout[cmd];
    if (layout.m_nCountAt == kNoText) {
        list.append(record, layout.m_nFixedSize);
        s.m_nReadPos += layout.m_nFixedSize;
        return;
    }
    // Texts are appended on their own, so that they are padded in the list as the
    // list's alignment wants, whatever the stream's.
    const uint32_t n = static_cast<uint32_t>(cmdRead<int32_t>(s, static_cast<uint32_t>(layout.m_nCountAt)));
    uint32_t at = layout.m_nFixedSize;
    // The fixed part goes in with its byte count, so the saved record can be measured again when
    // the list is decoded.
    list.append(record, static_cast<int>(at));
    list.append(record + at, static_cast<int>(n));
    // Here the stream's own padding counts, since this steps over bytes in the source. The append
    // above got the bare count n, and the list adds its own padding.
    at += cmdPaddedSize(s, n);
    if (cmd == kBorderTextCmd) {
        const uint32_t n2 = static_cast<uint32_t>(cmdRead<int32_t>(s, at));
        // The second count is appended separately because it starts behind the padding of the font
        // text, whose size may differ between stream and list.
        list.append(record + at, 4);
        list.append(record + at + 4, static_cast<int>(n2));
        at += 4 + cmdPaddedSize(s, n2);
    }
    // By now at covers the whole record as it lies in the stream, both texts and their padding
    // included.
    s.m_nReadPos += at;
}

}  // namespace omsa
