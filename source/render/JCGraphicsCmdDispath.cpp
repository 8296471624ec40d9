/*
 * Decodes packed graphics commands, keeps them in a list and replays that list. A record starts
 * with a 32-bit command number, which indexes the size table and three parallel handler tables:
 * save, run and bound. saveRenderCmd checks one incoming record and either appends it to the
 * graphics' command list or applies it at once; runRenderCmd later replays one list record onto
 * JCGraphics, and calcBoundingBox walks the same records to collect transformed points. Handlers
 * read at offsets from the read position and leave it alone; the dispatching method moves it on by
 * the size from recordSize, which has to accept a record before its handler runs.
 */
#include "render/JCGraphicsCmdDispath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/JCGraphics.h"

namespace omsa {

namespace {

// Offsets count from the start of the current record, as the list and the stream are read at their
// own read position: 0 is the command word and 4 the first argument.
int32_t i32(const JCMemClass& s, uint32_t at) { return cmdRead<int32_t>(s, at); }
uint32_t u32(const JCMemClass& s, uint32_t at) { return cmdRead<uint32_t>(s, at); }
float f32(const JCMemClass& s, uint32_t at) { return cmdRead<float>(s, at); }
// Does no bounds check of its own; recordSize has to have accepted the record first.
const uint8_t* bytesAt(const JCMemClass& s, uint32_t at) {
    return reinterpret_cast<const uint8_t*>(s.m_pBuffer + s.m_nReadPos + at);
}

// The fixed bytes of each record, command word included; for the records with counts,
// the part before the first count's values.
constexpr uint32_t kFixedSize[JCGraphicsCmdDispath::kCmdCount] = {
    4,   // 0 clear
    4,   // 1 destory
    8,   // 2 alpha
    16,  // 3 rotate
    28,  // 4 transform
    20,  // 5 scale
    12,  // 6 translate
    4,   // 7 save
    4,   // 8 restore
    20,  // 9 clipRect
    8,   // 10 blendMode
    24,  // 11 fillText: up to the font's count
    32,  // 12 fillBorderText: up to the font's count
    36,  // 13 drawRect
    32,  // 14 drawCircle
    40,  // 15 drawPie
    48,  // 16 drawImage
    72,  // 17 drawImageM
    32,  // 18 drawPoly: n floats follow
    24,  // 19 drawPath: the data and the colour words follow
    28,  // 20 drawLine
    24,  // 21 drawLines: n floats follow
    24,  // 22 drawCurves: n floats follow
    8,   // 23 replaceTextColor
    52,  // 24 fillImage
    64,  // 25 setSkinMesh
    8,   // 26 drawParticle
    48,  // 27 drawImageS: the point bytes follow
    8,   // 28 replaceText: the text follows
};

// What a list record keeps of the text records: the fixed part without the strings.
constexpr uint32_t kStoredFillText = 20;
// These two sizes are used both when a text record is appended and when recordSize steps over it
// in the list, and the two uses have to agree or the walk loses its place. The 20 bytes of
// fillText end before the font's count word; the 32 bytes here still include it, at offset 28, and
// the replay reads no further than the word at 24.
constexpr uint32_t kStoredFillBorderText = 32;

// The text of a counted field: up to its first zero, never past the field.
std::string textAt(const JCMemClass& s, uint32_t at, uint32_t n, size_t most = std::string::npos) {
    // The count comes from the record, so the search for the zero stops after n bytes: a field of
    // 8 bytes that starts with "abc" and a zero gives "abc", and a field with no zero gives all 8.
    const char* p = s.m_pBuffer + s.m_nReadPos + at;
    size_t len = strnlen(p, n);
    if (len > most) len = most;
    return std::string(p, len);
}

}  // namespace

// The index is the command number, so an entry may only move together with its entries in
// kFixedSize and the run and bound tables. A new command needs a row in all four. Entries that are
// not _save_store either take effect at once (clear, replaceTextColor, replaceText), do nothing
// (destory), or store and also pass something to the graphics (the two text records and
// drawImage).
const JCGraphicsCmdDispath::SaveFn JCGraphicsCmdDispath::s_vSaveFunctions[kCmdCount] = {
    &JCGraphicsCmdDispath::_save_clear,             // 0
    &JCGraphicsCmdDispath::_save_destory,           // 1
    &JCGraphicsCmdDispath::_save_store,             // 2
    &JCGraphicsCmdDispath::_save_store,             // 3
    &JCGraphicsCmdDispath::_save_store,             // 4
    &JCGraphicsCmdDispath::_save_store,             // 5
    &JCGraphicsCmdDispath::_save_store,             // 6
    &JCGraphicsCmdDispath::_save_store,             // 7
    &JCGraphicsCmdDispath::_save_store,             // 8
    &JCGraphicsCmdDispath::_save_store,             // 9
    &JCGraphicsCmdDispath::_save_store,             // 10
    &JCGraphicsCmdDispath::_save_fillText,          // 11
    &JCGraphicsCmdDispath::_save_fillBorderText,    // 12
    &JCGraphicsCmdDispath::_save_store,             // 13
    &JCGraphicsCmdDispath::_save_store,             // 14
    &JCGraphicsCmdDispath::_save_store,             // 15
    &JCGraphicsCmdDispath::_save_drawImage,         // 16
    &JCGraphicsCmdDispath::_save_store,             // 17
    &JCGraphicsCmdDispath::_save_store,             // 18
    &JCGraphicsCmdDispath::_save_store,             // 19
    &JCGraphicsCmdDispath::_save_store,             // 20
    &JCGraphicsCmdDispath::_save_store,             // 21
    &JCGraphicsCmdDispath::_save_store,             // 22
    &JCGraphicsCmdDispath::_save_replaceTextColor,  // 23
    &JCGraphicsCmdDispath::_save_store,             // 24
    &JCGraphicsCmdDispath::_save_store,             // 25
    &JCGraphicsCmdDispath::_save_store,             // 26
    &JCGraphicsCmdDispath::_save_store,             // 27
    &JCGraphicsCmdDispath::_save_replaceText,       // 28
};

// Clear, destory, replaceTextColor and replaceText are never stored.
const JCGraphicsCmdDispath::RunFn JCGraphicsCmdDispath::s_vRunFunctions[kCmdCount] = {
    &JCGraphicsCmdDispath::_run_none,            // 0
    &JCGraphicsCmdDispath::_run_none,            // 1
    &JCGraphicsCmdDispath::_run_alpha,           // 2
    &JCGraphicsCmdDispath::_run_rotate,          // 3
    &JCGraphicsCmdDispath::_run_transform,       // 4
    &JCGraphicsCmdDispath::_run_scale,           // 5
    &JCGraphicsCmdDispath::_run_translate,       // 6
    &JCGraphicsCmdDispath::_run_save,            // 7
    &JCGraphicsCmdDispath::_run_restore,         // 8
    &JCGraphicsCmdDispath::_run_clipRect,        // 9
    &JCGraphicsCmdDispath::_run_blendMode,       // 10
    &JCGraphicsCmdDispath::_run_fillText,        // 11
    &JCGraphicsCmdDispath::_run_fillBorderText,  // 12
    &JCGraphicsCmdDispath::_run_drawRect,        // 13
    &JCGraphicsCmdDispath::_run_drawCircle,      // 14
    &JCGraphicsCmdDispath::_run_drawPie,         // 15
    &JCGraphicsCmdDispath::_run_drawImage,       // 16
    &JCGraphicsCmdDispath::_run_drawImageM,      // 17
    &JCGraphicsCmdDispath::_run_drawPoly,        // 18
    &JCGraphicsCmdDispath::_run_drawPath,        // 19
    &JCGraphicsCmdDispath::_run_drawLine,        // 20
    &JCGraphicsCmdDispath::_run_drawLines,       // 21
    &JCGraphicsCmdDispath::_run_drawCurves,      // 22
    &JCGraphicsCmdDispath::_run_none,            // 23
    &JCGraphicsCmdDispath::_run_fillImage,       // 24
    &JCGraphicsCmdDispath::_run_setSkinMesh,     // 25
    &JCGraphicsCmdDispath::_run_drawParticle,    // 26
    &JCGraphicsCmdDispath::_run_drawImageS,      // 27
    &JCGraphicsCmdDispath::_run_none,            // 28
};

// Text, clipping, alpha, blend modes, skinned meshes, particles and repeated images add
// no points.
const JCGraphicsCmdDispath::BoundFn JCGraphicsCmdDispath::s_vBoundFunctions[kCmdCount] = {
    &JCGraphicsCmdDispath::_bound_none,        // 0
    &JCGraphicsCmdDispath::_bound_none,        // 1
    &JCGraphicsCmdDispath::_bound_none,        // 2
    &JCGraphicsCmdDispath::_bound_rotate,      // 3
    &JCGraphicsCmdDispath::_bound_transform,   // 4
    &JCGraphicsCmdDispath::_bound_scale,       // 5
    &JCGraphicsCmdDispath::_bound_translate,   // 6
    &JCGraphicsCmdDispath::_bound_save,        // 7
    &JCGraphicsCmdDispath::_bound_restore,     // 8
    &JCGraphicsCmdDispath::_bound_none,        // 9
    &JCGraphicsCmdDispath::_bound_none,        // 10
    &JCGraphicsCmdDispath::_bound_none,        // 11
    &JCGraphicsCmdDispath::_bound_none,        // 12
    &JCGraphicsCmdDispath::_bound_drawRect,    // 13
    &JCGraphicsCmdDispath::_bound_drawCircle,  // 14
    &JCGraphicsCmdDispath::_bound_drawPie,     // 15
    &JCGraphicsCmdDispath::_bound_drawImage,   // 16
    &JCGraphicsCmdDispath::_bound_drawImageM,  // 17
    &JCGraphicsCmdDispath::_bound_drawPoly,    // 18
    &JCGraphicsCmdDispath::_bound_drawPath,    // 19
    &JCGraphicsCmdDispath::_bound_drawLine,    // 20
    &JCGraphicsCmdDispath::_bound_drawLines,   // 21
    &JCGraphicsCmdDispath::_bound_drawLines,   // 22
    &JCGraphicsCmdDispath::_bound_none,        // 23
    &JCGraphicsCmdDispath::_bound_fillImage,   // 24
    &JCGraphicsCmdDispath::_bound_none,        // 25
    &JCGraphicsCmdDispath::_bound_none,        // 26
    &JCGraphicsCmdDispath::_bound_none,        // 27
    &JCGraphicsCmdDispath::_bound_none,        // 28
};

JCGraphicsCmdDispath::JCGraphicsCmdDispath(int id, const JCRenderManagers& managers, int textBaseLineType)
    : m_pGraphics(std::make_unique<JCGraphics>(id, managers, textBaseLineType)) {
    // The graphics gets a bare pointer back to its owner. It stays valid because the graphics is
    // destroyed with this object, and only as long as this object keeps its address.
    m_pGraphics->m_pDispath = this;
}

// Defined here, where JCGraphics is a complete type, as the unique_ptr needs that to delete it.
JCGraphicsCmdDispath::~JCGraphicsCmdDispath() = default;

// ---- Record sizes ----

bool JCGraphicsCmdDispath::recordSize(const JCMemClass& s, uint32_t cmd, bool stored, uint64_t& size,
                                      const char*& why) {
    // Finds the full length of the record at the read position in steps: first the fixed part,
    // then, for records with counts, the parts those counts announce. Each step is checked against
    // the buffer before the next one reads from it. cmd has to be below kCmdCount, as it indexes
    // the table unchecked. On false, why holds the reason for the log and size is not to be used.
    size = kFixedSize[cmd];
    if (stored && (cmd == 11 || cmd == 12)) size = cmd == 11 ? kStoredFillText : kStoredFillBorderText;
    // The counts below lie inside the fixed part, so this check has to come before they are read.
    if (!cmdRecordFits(s, size)) {
        why = "the record runs past the end of the buffer";
        return false;
    }
    // A counted part: count bytes at offset `at`, then the rest.
    auto counted = [&](uint32_t at, int64_t count, uint64_t unit) {
        if (count < 0) {
            why = "a negative count";
            return false;
        }
        // Computed in 64 bits, so a huge count gives a size that fails the check and does not wrap
        // round to a small one. A drawPoly with 6 floats gives 32 + 6 * 4 = 56.
        size = static_cast<uint64_t>(at) + static_cast<uint64_t>(count) * unit;
        if (!cmdRecordFits(s, size)) {
            why = "the counted values run past the end of the buffer";
            return false;
        }
        return true;
    };
    // A string whose count word is at `at`: the size up to its end.
    auto string = [&](uint64_t at) {
        if (!cmdRecordFits(s, at + 4)) {
            why = "the record runs past the end of the buffer";
            return false;
        }
        const int32_t n = i32(s, static_cast<uint32_t>(at));
        if (n < 0) {
            why = "a negative text length";
            return false;
        }
        // Stops at the end of the padded text, which is where a following count word stands. With
        // a count word at 20 and a padded size of 12 the result is 20 + 4 + 12 = 36.
        size = at + 4 + cmdPaddedSize(s, static_cast<uint32_t>(n));
        if (!cmdRecordFits(s, size)) {
            why = "the text runs past the end of the buffer";
            return false;
        }
        return true;
    };
    switch (cmd) {
        case 11:
        case 12:
            // In the list the strings are gone, so the size chosen at the top is already the whole
            // record.
            if (stored) return true;
            // The font's count is the last word of the fixed part, hence the - 4. The first call
            // leaves size at the end of the font, and the second reads the text's count word from
            // there, so the order matters.
            return string(kFixedSize[cmd] - 4) && string(size);
        case 18: return counted(32, i32(s, 4), 4);
        case 21:
        case 22: return counted(24, i32(s, 20), 4);
        case 27: return string(44);
        case 28: return string(4);
        case 19: {
            // The path data is counted in bytes, the colours in words. The data length has to be a
            // multiple of 4 to be added up in words, and a stroke needs at least 5 words because
            // _run_drawPath reads that many.
            const int32_t fillWords = i32(s, 12), strokeWords = i32(s, 16), length = i32(s, 20);
            if (fillWords < 0 || strokeWords < 0 || length < 0) {
                why = "a negative count";
                return false;
            }
            if (length % 4 != 0 || (strokeWords != 0 && strokeWords < 5)) {
                why = "a path length or a count of colour words that does not fit the record";
                return false;
            }
            // 24 bytes of path data, one fill word and five stroke words give 24 + (6 + 1 + 5) * 4
            // = 72. The sum is widened to 64 bits, as three large counts could overflow 32.
            return counted(24, static_cast<int64_t>(length) / 4 + fillWords + strokeWords, 4);
        }
        default: return true;
    }
}

// ---- Dispatch ----

bool JCGraphicsCmdDispath::saveRenderCmd(JCMemClass& stream) {
    // Handles at most one record per call and returns true on each path, so the result says
    // nothing about failure; the log does.
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    const char* why = "a partial command word";
    uint64_t size = 0;
    const bool whole = cmdRecordFits(stream, 4);
    // Without four whole bytes there is no command to read, and 0 only fills the number in the log
    // message.
    const uint32_t cmd = whole ? u32(stream, 0) : 0;
    if (whole && cmd >= static_cast<uint32_t>(kCmdCount)) {
        LOGE("JCGraphicsCmdDispath::saveRenderCmd Wrong command number!,cmd=%d", static_cast<int>(cmd));
        return true;
    }
    if (!whole || !recordSize(stream, cmd, false, size, why)) {
        LOGE("JCGraphicsCmdDispath::saveRenderCmd malformed graphics command %d: %s; the rest of the buffer is "
             "dropped",
             static_cast<int>(cmd), why);
        // With no valid size there is no telling where the next record starts, so reading on would
        // take arguments for commands.
        stream.m_nReadPos = stream.m_nDataSize;
        return true;
    }
    if (!m_pGraphics->getCmdList()) {
        // With no list to save into, the record is still stepped over, so that the next call
        // starts on the next command.
        stream.m_nReadPos += static_cast<uint32_t>(size);
        return true;
    }
    // Dropped ahead of each saved record. Of the save handlers here only _save_drawImage sets the
    // flag again, so a drawImage followed by another command does not keep it.
    m_pGraphics->removeDrawImageFlag();
    const uint32_t start = stream.m_nReadPos;
    const SaveFn save = s_vSaveFunctions[cmd];
    (this->*save)(stream, static_cast<uint32_t>(size));
    // Counted from the saved start and not from where the handler left off, so a handler need not
    // consume its record. Bytes it does not read, such as padding, are stepped over as well.
    stream.m_nReadPos = start + static_cast<uint32_t>(size);
    m_pGraphics->repaint();
    return true;
}

namespace {
// The list walks: false, with the read position at the end, for a record that cannot be
// read; the walk ends.
bool listRecord(JCMemClass& list, const char* who, uint32_t& cmd, uint64_t& size,
                bool (*sizeOf)(const JCMemClass&, uint32_t, bool, uint64_t&, const char*&)) {
    if (list.m_pBuffer == nullptr || list.m_nReadPos >= list.m_nDataSize) return false;
    // A tail shorter than a command word cannot be a record; moving to the end finishes the walk.
    if (!cmdRecordFits(list, 4)) {
        list.m_nReadPos = list.m_nDataSize;
        return false;
    }
    cmd = u32(list, 0);
    if (cmd >= static_cast<uint32_t>(JCGraphicsCmdDispath::kCmdCount)) {
        LOGE("JCGraphicsCmdDispath::%s Wrong command number!,cmd=%d", who, static_cast<int>(cmd));
        return false;
    }
    const char* why = "";
    // The true asks for stored sizes, as text records in the list are shorter than in the stream.
    // With stream sizes the bytes of the next record would be taken for a font length.
    if (!sizeOf(list, cmd, true, size, why)) {
        LOGE("JCGraphicsCmdDispath::%s malformed graphics command %d: %s", who, static_cast<int>(cmd), why);
        list.m_nReadPos = list.m_nDataSize;
        return false;
    }
    return true;
}
}  // namespace

// Replays the one record at the read position. Like saveRenderCmd it returns true on each path, so
// the caller has to follow the progress by the read position.
bool JCGraphicsCmdDispath::runRenderCmd(JCMemClass& list) {
    uint32_t cmd = 0;
    uint64_t size = 0;
    if (m_pGraphics->getContext() == nullptr) return true;
    if (!listRecord(list, "runRenderCmd", cmd, size, &JCGraphicsCmdDispath::recordSize)) return true;
    const uint32_t start = list.m_nReadPos;
    const RunFn run = s_vRunFunctions[cmd];
    (this->*run)(list);
    list.m_nReadPos = start + static_cast<uint32_t>(size);
    return true;
}

// Handles one record per call. The matrix, the stack of saved matrices and the points belong to
// the caller and carry the state from one record to the next, so a whole list has to be walked in
// order with the same three objects. Points are added as x, y pairs already mapped by the matrix
// in force at that record.
bool JCGraphicsCmdDispath::calcBoundingBox(JCMemClass& list, std::vector<Matrix32>& stack, Matrix32& matrix,
                                           std::vector<float>& points) {
    uint32_t cmd = 0;
    uint64_t size = 0;
    if (!listRecord(list, "calcBoundingBox", cmd, size, &JCGraphicsCmdDispath::recordSize)) return true;
    const uint32_t start = list.m_nReadPos;
    const BoundFn bound = s_vBoundFunctions[cmd];
    (this->*bound)(list, stack, matrix, points);
    list.m_nReadPos = start + static_cast<uint32_t>(size);
    return true;
}

// ---- Save ----

void JCGraphicsCmdDispath::_save_store(JCMemClass& s, uint32_t size) {
    // Copies the record unchanged, command word included, so the list can be walked with the same
    // offsets as the stream. The list is not null here: saveRenderCmd returns before dispatching
    // when there is none.
    m_pGraphics->getCmdList()->append(s.m_pBuffer + s.m_nReadPos, static_cast<int>(size));
}

// Applied at once, while the stream is being read; nothing is appended.
void JCGraphicsCmdDispath::_save_clear(JCMemClass&, uint32_t) { m_pGraphics->clear(); }

// The graphics itself goes with the public delete record.
void JCGraphicsCmdDispath::_save_destory(JCMemClass&, uint32_t) {}

// Reads the two strings that the list leaves out: at the given offset stands the font's count
// word, then the padded font, then the text's count word and the text. The counts were checked by
// recordSize, so they are not negative and the conversions to unsigned keep their values. The
// strings and the colour then go to the graphics, from where the replay has to get them.
void JCGraphicsCmdDispath::saveText(JCMemClass& s, uint32_t at, int colour) {
    const auto fontLength = static_cast<uint32_t>(i32(s, at));
    const std::string font = textAt(s, at + 4, fontLength, kMaxFontLength);
    // The padded length is used, not the plain one, because the text's count word follows the
    // padding; this has to match the way recordSize adds up the font.
    const uint32_t textAtOffset = at + 4 + cmdPaddedSize(s, fontLength);
    const auto textLength = static_cast<uint32_t>(i32(s, textAtOffset));
    const std::string text = textAt(s, textAtOffset + 4, textLength);
    m_pGraphics->setTextInfo(text, font, colour);
}

void JCGraphicsCmdDispath::_save_fillText(JCMemClass& s, uint32_t) {
    m_pGraphics->getCmdList()->append(s.m_pBuffer + s.m_nReadPos, static_cast<int>(kStoredFillText));
    // The font's count word is at 20. The colour at 12 goes through the override and is handed
    // over with the strings; _run_fillText does not read the colour word left in the list.
    saveText(s, 20, m_pGraphics->getTextColorOverride(i32(s, 12)));
}

void JCGraphicsCmdDispath::_save_fillBorderText(JCMemClass& s, uint32_t) {
    m_pGraphics->getCmdList()->append(s.m_pBuffer + s.m_nReadPos, static_cast<int>(kStoredFillBorderText));
    // Same scheme as fillText, shifted by the longer fixed part: the font's count word is at 28
    // and the colour at 16.
    saveText(s, 28, m_pGraphics->getTextColorOverride(i32(s, 16)));
}

void JCGraphicsCmdDispath::_save_drawImage(JCMemClass& s, uint32_t size) {
    _save_store(s, size);
    // The values are those _run_drawImage reads, in the same order, with the float at 44 ahead of
    // the integer at 40. saveRenderCmd has cleared the flag just before, so this has to stay in
    // the handler and not move ahead of the dispatch.
    m_pGraphics->setDrawImageFlag(i32(s, 4), f32(s, 8), f32(s, 12), f32(s, 16), f32(s, 20), f32(s, 24), f32(s, 28),
                                  f32(s, 32), f32(s, 36), f32(s, 44), i32(s, 40));
}

void JCGraphicsCmdDispath::_save_replaceTextColor(JCMemClass& s, uint32_t) {
    // Changes the graphics' text colour at once and leaves no record, which is why the run table
    // has _run_none for it.
    m_pGraphics->replaceTextColor(i32(s, 4));
}

void JCGraphicsCmdDispath::_save_replaceText(JCMemClass& s, uint32_t) {
    // The length word is at 4 and the text follows at 8. Nothing is appended, so the text records
    // already in the list keep their place.
    m_pGraphics->replaceText(textAt(s, 8, static_cast<uint32_t>(i32(s, 4))));
}

// ---- Run ----

void JCGraphicsCmdDispath::_run_none(const JCMemClass&) {}
void JCGraphicsCmdDispath::_run_alpha(const JCMemClass& l) { m_pGraphics->alpha(f32(l, 4)); }
// The angle is at 4 and the pivot at 8 and 12, the same split as in _bound_rotate.
void JCGraphicsCmdDispath::_run_rotate(const JCMemClass& l) { m_pGraphics->rotate(f32(l, 4), f32(l, 8), f32(l, 12)); }
void JCGraphicsCmdDispath::_run_transform(const JCMemClass& l) {
    m_pGraphics->transform(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), f32(l, 24));
}
void JCGraphicsCmdDispath::_run_scale(const JCMemClass& l) {
    // The factors are at 4 and 8, the pivot at 12 and 16, as in _bound_scale.
    m_pGraphics->scale(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16));
}
void JCGraphicsCmdDispath::_run_translate(const JCMemClass& l) { m_pGraphics->translate(f32(l, 4), f32(l, 8)); }
void JCGraphicsCmdDispath::_run_save(const JCMemClass&) { m_pGraphics->save(); }
void JCGraphicsCmdDispath::_run_restore(const JCMemClass&) { m_pGraphics->restore(); }
void JCGraphicsCmdDispath::_run_clipRect(const JCMemClass& l) {
    m_pGraphics->clipRect(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16));
}
void JCGraphicsCmdDispath::_run_blendMode(const JCMemClass& l) { m_pGraphics->blendMode(i32(l, 4)); }
void JCGraphicsCmdDispath::_run_fillText(const JCMemClass& l) {
    // Only position and alignment come from the record. The text, font and colour were given to
    // the graphics by saveText when the record was saved, so the colour word at 12 is passed over.
    m_pGraphics->fillText(f32(l, 4), f32(l, 8), i32(l, 16));
}
void JCGraphicsCmdDispath::_run_fillBorderText(const JCMemClass& l) {
    // The word at 16 is passed over: it is the colour that _save_fillBorderText has already handed
    // to the graphics.
    m_pGraphics->fillBorderText(f32(l, 4), f32(l, 8), f32(l, 12), i32(l, 24));
}
void JCGraphicsCmdDispath::_run_drawRect(const JCMemClass& l) {
    // The argument order is not the record order: the words at 24 and 28 go ahead of the float at
    // 20. drawCircle and drawPie swap theirs in the same way, so check the offsets before changing
    // any of these calls.
    m_pGraphics->drawRect(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), u32(l, 24), u32(l, 28), f32(l, 20),
                          i32(l, 32));
}
void JCGraphicsCmdDispath::_run_drawCircle(const JCMemClass& l) {
    m_pGraphics->drawCircle(f32(l, 4), f32(l, 8), f32(l, 12), u32(l, 20), u32(l, 24), f32(l, 16), i32(l, 28));
}
void JCGraphicsCmdDispath::_run_drawPie(const JCMemClass& l) {
    m_pGraphics->drawPie(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), u32(l, 28), u32(l, 32),
                         f32(l, 24), i32(l, 36));
}
void JCGraphicsCmdDispath::_run_drawImage(const JCMemClass& l) {
    m_pGraphics->drawImage(i32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), f32(l, 24), f32(l, 28),
                           f32(l, 32), f32(l, 36), f32(l, 44), i32(l, 40));
}
void JCGraphicsCmdDispath::_run_drawImageM(const JCMemClass& l) {
    // The six floats from 48 to 68 are the image's own matrix, which _bound_drawImageM reads from
    // the same offsets.
    m_pGraphics->drawImageM(i32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), f32(l, 24), f32(l, 28),
                            f32(l, 32), f32(l, 36), f32(l, 48), f32(l, 52), f32(l, 56), f32(l, 60), f32(l, 64),
                            f32(l, 68), f32(l, 44), i32(l, 40));
}

namespace {
// n floats of the list record at offset at.
std::vector<float> floatsAt(const JCMemClass& l, uint32_t at, int n) {
    // A count of zero or less gives an empty vector and no copy. memcpy is used because the record
    // may start at an address that is not aligned for float. The count is not checked against the
    // buffer here; that is recordSize's part.
    std::vector<float> v(static_cast<size_t>(std::max(n, 0)));
    if (n > 0) std::memcpy(v.data(), l.m_pBuffer + l.m_nReadPos + at, v.size() * sizeof(float));
    return v;
}
}  // namespace

void JCGraphicsCmdDispath::_run_drawPoly(const JCMemClass& l) {
    // The number of floats stands in the first argument, while the floats themselves start after
    // the fixed part at 32.
    const int n = i32(l, 4);
    const std::vector<float> points = floatsAt(l, 32, n);
    m_pGraphics->drawPoly(f32(l, 8), f32(l, 12), u32(l, 20), u32(l, 24), f32(l, 16), points.data(), n, i32(l, 28));
}

// The record holds three variable parts in a row from offset 24: the path data, the fill words and
// the stroke words. Their starts have to be worked out from the counts, since only the first has a
// fixed place.
void JCGraphicsCmdDispath::_run_drawPath(const JCMemClass& l) {
    const int32_t fillWords = i32(l, 12), strokeWords = i32(l, 16), length = i32(l, 20);
    const uint8_t* data = bytesAt(l, 24);
    const uint32_t tail = 24 + static_cast<uint32_t>(length);
    // Without a fill colour word the path fills white.
    const uint32_t fill = fillWords >= 1 ? u32(l, tail) : 0xFFFFFFFFu;
    if (strokeWords <= 0) {
        if (fillWords < 0) return;
        // Without stroke words the last argument is true even when there is no fill word, so the
        // path is filled in white. With a stroke it is true only if a fill word is present.
        m_pGraphics->drawPath(f32(l, 4), f32(l, 8), fill, data, length, true);
        return;
    }
    // Skips all the fill words, though only the first is read. With 24 bytes of data and one fill
    // word, tail is 48 and the stroke starts at 52: its colour is at 52, two integers at 56 and
    // 60, and two floats at 64 and 68, the later of which is passed first, as an integer.
    const uint32_t at = tail + 4 * static_cast<uint32_t>(fillWords);
    m_pGraphics->drawPath(f32(l, 4), f32(l, 8), fill, u32(l, at), i32(l, at + 4), i32(l, at + 8),
                          floatToInt(f32(l, at + 16)), f32(l, at + 12), data, length, fillWords >= 1);
}

void JCGraphicsCmdDispath::_run_drawLine(const JCMemClass& l) {
    m_pGraphics->drawLine(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), u32(l, 24), f32(l, 20));
}

void JCGraphicsCmdDispath::_run_drawLines(const JCMemClass& l) {
    // The count is the last word of the fixed part, at 20, with the floats right behind it.
    // drawCurves has the same layout.
    const int n = i32(l, 20);
    const std::vector<float> points = floatsAt(l, 24, n);
    m_pGraphics->drawLine(f32(l, 4), f32(l, 8), u32(l, 16), f32(l, 12), points.data(), n);
}

void JCGraphicsCmdDispath::_run_drawCurves(const JCMemClass& l) {
    const int n = i32(l, 20);
    const std::vector<float> points = floatsAt(l, 24, n);
    m_pGraphics->drawCurves(f32(l, 4), f32(l, 8), u32(l, 16), f32(l, 12), points.data(), n);
}

void JCGraphicsCmdDispath::_run_fillImage(const JCMemClass& l) {
    // Ten floats from offset 12 end at 52, the fixed size of the record, so no count is needed.
    const std::vector<float> v = floatsAt(l, 12, 10);
    m_pGraphics->fillImage(i32(l, 4), i32(l, 8), v.data());
}

void JCGraphicsCmdDispath::_run_setSkinMesh(const JCMemClass& l) {
    // The canvas takes the integers in the order k1, k2, k3, k6, k7, k5, k4.
    const int32_t k[7] = {i32(l, 4), i32(l, 8), i32(l, 12), i32(l, 24), i32(l, 28), i32(l, 20), i32(l, 16)};
    // Eight floats from offset 32 end at 64, the fixed size of the record.
    const std::vector<float> m = floatsAt(l, 32, 8);
    m_pGraphics->setSkinMesh(k, m.data());
}

// Particle templates are drawn by the canvas; the record is kept in the list and stepped
// over here.
void JCGraphicsCmdDispath::_run_drawParticle(const JCMemClass& l) { m_pGraphics->drawParticle(i32(l, 4)); }

void JCGraphicsCmdDispath::_run_drawImageS(const JCMemClass& l) {
    // The word at 44 counts bytes, not floats. The division drops a partial float at the end: 30
    // bytes give 7 floats.
    const int n = i32(l, 44) / 4;
    const std::vector<float> points = floatsAt(l, 48, n);
    m_pGraphics->drawImageS(i32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), f32(l, 24), f32(l, 28),
                            f32(l, 32), f32(l, 36), i32(l, 40), points.data(), n);
}

// ---- Bounding points ----

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, float w, float h,
                                          const Matrix32& matrix) {
    // All four corners are mapped, as under a rotation or skew any of them can be the outermost. A
    // rectangle at 10, 20 of 30 by 40 gives (10, 20), (40, 20), (10, 60) and (40, 60) before the
    // matrix. The overloads differ only in the number of floats, so one argument more or less
    // silently picks another shape.
    addPointResult(points, x, y, matrix);
    addPointResult(points, x + w, y, matrix);
    addPointResult(points, x, y + h, matrix);
    addPointResult(points, x + w, y + h, matrix);
}

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, float r, float start,
                                          float end, const Matrix32& matrix) {
    // Walks the arc from start in steps of kPieStep and adds a point at each step. The angles go
    // straight to cos and sin.
    float a = start;
    // Bounded: angles far apart, or so large that a step no longer changes them, would
    // otherwise never end.
    for (int i = 0; a < end && i < kMaxPiePoints; ++i) {
        addPointResult(points, x + std::cos(a) * r, y + std::sin(a) * r, matrix);
        const float next = a + kPieStep;
        if (next == a) break;
        a = next;
    }
    // The steps seldom land exactly on the end angle, so the end point is added by itself, unless
    // the loop arrived there. It is also added when the point limit cut the walk short.
    if (a != end) addPointResult(points, x + std::cos(end) * r, y + std::sin(end) * r, matrix);
}

void JCGraphicsCmdDispath::addPointResult(std::vector<float>& points, float x, float y, const Matrix32& matrix) {
    float px = 0.f, py = 0.f;
    matrix.transVert(x, y, px, py);
    // Points are kept as a flat list of x, y, x, y, so the two values have to be pushed together
    // and in this order.
    points.push_back(px);
    points.push_back(py);
}

void JCGraphicsCmdDispath::_bound_none(const JCMemClass&, std::vector<Matrix32>&, Matrix32&, std::vector<float>&) {}

namespace {
// translate(-px, -py), then op, then translate(px, py), on a new identity matrix.
template <class Op>
Matrix32 aboutPivot(float px, float py, Op&& op) {
    // Moving the pivot to the origin first makes it the fixed point of the operation. Scaling by 2
    // about x = 10 takes 15 to 5, then to 10, then back to 20, while 10 itself stays at 10.
    Matrix32 m;
    m.identity();
    m.translate(-px, -py);
    op(m);
    m.translate(px, py);
    return m;
}
}  // namespace

void JCGraphicsCmdDispath::_bound_rotate(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                         std::vector<float>&) {
    const float angle = f32(l, 4);
    const Matrix32 r = aboutPivot(f32(l, 8), f32(l, 12), [angle](Matrix32& t) { t.rotate(angle); });
    // Changes the caller's matrix, so the rotation holds for the following records until a restore
    // takes back a saved matrix.
    m.concat(&r);
}

void JCGraphicsCmdDispath::_bound_transform(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>&) {
    Matrix32 t;
    t.setTransform(f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), f32(l, 24));
    m.concat(&t);
}

void JCGraphicsCmdDispath::_bound_scale(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                        std::vector<float>&) {
    const float sx = f32(l, 4), sy = f32(l, 8);
    const Matrix32 s = aboutPivot(f32(l, 12), f32(l, 16), [sx, sy](Matrix32& t) { t.scale(sx, sy); });
    m.concat(&s);
}

void JCGraphicsCmdDispath::_bound_translate(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>&) {
    m.translate(f32(l, 4), f32(l, 8));
}

void JCGraphicsCmdDispath::_bound_save(const JCMemClass&, std::vector<Matrix32>& stack, Matrix32& m,
                                       std::vector<float>&) {
    // Stores a copy of the matrix. The clip, alpha and blend mode need no saving here, since they
    // have no effect on the points.
    stack.push_back(m);
}

void JCGraphicsCmdDispath::_bound_restore(const JCMemClass&, std::vector<Matrix32>& stack, Matrix32& m,
                                          std::vector<float>&) {
    // A restore without a matching save leaves the matrix as it is; back() and pop_back() on an
    // empty vector would be undefined.
    if (stack.empty()) return;
    m = stack.back();
    stack.pop_back();
}

void JCGraphicsCmdDispath::_bound_drawRect(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    addPointResult(p, f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), m);
}

void JCGraphicsCmdDispath::_bound_drawCircle(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                             std::vector<float>& p) {
    const float r = f32(l, 12);
    // The circle counts as the square around it: a centre of 50, 50 and a radius of 10 give a
    // corner at 40, 40 and sides of 20.
    addPointResult(p, f32(l, 4) - r, f32(l, 8) - r, 2 * r, 2 * r, m);
}

// The start and end angles are taken as radians here, though the pie is drawn with them
// as degrees.
void JCGraphicsCmdDispath::_bound_drawPie(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                          std::vector<float>& p) {
    addPointResult(p, f32(l, 4), f32(l, 8), f32(l, 12), f32(l, 16), f32(l, 20), m);
}

void JCGraphicsCmdDispath::_bound_drawImage(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    // The rectangle is taken from the floats at 24 to 36; the four at 8 to 20 do not enter the
    // bounds.
    addPointResult(p, f32(l, 24), f32(l, 28), f32(l, 32), f32(l, 36), m);
}

void JCGraphicsCmdDispath::_bound_drawImageM(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                             std::vector<float>& p) {
    // Works on a copy, because the image's matrix applies to this record alone. Adding it to m, as
    // _bound_transform does, would carry it over to the records that follow.
    Matrix32 own = m;
    Matrix32 t;
    t.setTransform(f32(l, 48), f32(l, 52), f32(l, 56), f32(l, 60), f32(l, 64), f32(l, 68));
    own.concat(&t);
    addPointResult(p, f32(l, 24), f32(l, 28), f32(l, 32), f32(l, 36), own);
}

void JCGraphicsCmdDispath::_bound_drawPoly(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    const int n = i32(l, 4);
    // The count is of floats, two to a point, so an odd count or one below 2 adds nothing.
    if (n < 2 || n % 2 != 0) return;
    // Only the offset is cut to a whole number, towards zero: 10.7 becomes 10 and -10.7 becomes
    // -10. The points keep their fractions.
    const float x = std::trunc(f32(l, 8)), y = std::trunc(f32(l, 12));
    const std::vector<float> points = floatsAt(l, 32, n);
    for (int i = 0; i + 1 < n; i += 2) addPointResult(p, points[i] + x, points[i + 1] + y, m);
}

void JCGraphicsCmdDispath::_bound_drawPath(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    // Walks the path data as 4-byte words and adds one point for each command it knows. Both the
    // offset and the points are cut to whole numbers before they are added, so 10.6 and 5.6 give
    // 15, not 16.
    const float x = std::trunc(f32(l, 4)), y = std::trunc(f32(l, 8));
    const int32_t length = i32(l, 20);
    int32_t at = 0;
    auto point = [&](uint32_t off) {
        addPointResult(p, x + std::trunc(f32(l, off)), y + std::trunc(f32(l, off + 4)), m);
    };
    // Command 0 or 1 takes 12 bytes, the word and a point. Command 2 takes 24, the word and five
    // floats, of which the third and fourth are the point. With 36 bytes of data, a 0 at the start
    // moves on to 12; a 2 there has 36 - 12 - 4 = 20 bytes left, just enough, and ends the walk at
    // 36.
    while (length - at >= 4) {
        const uint32_t off = 24 + static_cast<uint32_t>(at);
        const int32_t word = i32(l, off);
        const int32_t left = length - at - 4;
        if ((word == 0 || word == 1) && left >= 8) {
            point(off + 4);
            at += 12;
        } else if (word == 2 && left >= 20) {
            point(off + 12);
            at += 24;
        } else if (word == 0 || word == 1 || word == 2) {
            // A command whose values do not fit the data ends the path.
            break;
        } else {
            // A word that is none of the three commands is stepped over by itself, and the next
            // word is tried as a command.
            at += 4;
        }
    }
}

void JCGraphicsCmdDispath::_bound_drawLine(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                           std::vector<float>& p) {
    // The two end points are enough, since the matrix maps a straight line to a straight line.
    addPointResult(p, f32(l, 4), f32(l, 8), m);
    addPointResult(p, f32(l, 12), f32(l, 16), m);
}

void JCGraphicsCmdDispath::_bound_drawLines(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    // The bound table uses this handler for drawCurves too, which works because both records have
    // the same layout; for a curve the bounds come from its listed points. Unlike in
    // _bound_drawPoly, the offset keeps its fraction.
    const int n = i32(l, 20);
    if (n < 2 || n % 2 != 0) return;
    const float x = f32(l, 4), y = f32(l, 8);
    const std::vector<float> points = floatsAt(l, 24, n);
    for (int i = 0; i + 1 < n; i += 2) addPointResult(p, x + points[i], y + points[i + 1], m);
}

void JCGraphicsCmdDispath::_bound_fillImage(const JCMemClass& l, std::vector<Matrix32>&, Matrix32& m,
                                            std::vector<float>& p) {
    const std::vector<float> v = floatsAt(l, 12, 10);
    // The corner is the sum of two pairs, the floats at 28 and 32 plus those at 36 and 40; the
    // width and height are at 44 and 48. With pairs of 100, 50 and 5, 5 the corner is at 105, 55.
    addPointResult(p, v[4] + v[6], v[5] + v[7], v[8], v[9], m);
}

}  // namespace omsa
