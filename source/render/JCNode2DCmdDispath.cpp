/*
 * Turns the node records of the render stream into calls on the one JCNode2D that this dispatcher
 * owns. dispatchRenderCmd reads the command word, takes the record's length from kRecordSize,
 * checks it against the written stream and calls the handler at the same index. Handlers read
 * their arguments at fixed offsets from the command word. Other nodes, graphics and canvases are
 * named by dispatcher id and looked up while the record is handled, so they must be in the table
 * by then. A malformed record costs the rest of the stream, because nothing marks where the next
 * one starts.
 */
#include "render/JCNode2DCmdDispath.h"

#include "common/util/Log.h"
#include "render/Html5Render/JCHtml5Render.h"
#include "render/JCGraphics.h"
#include "render/JCGraphicsCmdDispath.h"
#include "render/JCNode2D.h"

namespace omsa {

// Bytes from the command word to the end of the fixed arguments; the dispatcher id, which the
// dispatch loop has consumed, is not counted. Thus pos takes 4 + 2 x 4 = 12 and filterMatrix 4 +
// 20 x 4 = 84. An entry must fit a uint8_t, so at most 255.
const uint8_t JCNode2DCmdDispath::kRecordSize[kCmdCount] = {
    12,  // 0 addChildAt
    8,   // 1 removeChild
    12,  // 2 size
    12,  // 3 pos
    12,  // 4 pivot
    12,  // 5 scale
    12,  // 6 skew
    8,   // 7 rotate
    8,   // 8 bgColor
    8,   // 9 font: the count; its bytes follow
    4,   // 10 text
    28,  // 11 transform
    28,  // 12 setTransform
    8,   // 13 alpha
    20,  // 14 filter
    8,   // 15 visible
    8,   // 16 blendMode
    20,  // 17 scrollRect
    8,   // 18 mask
    8,   // 19 graphics
    8,   // 20 custom
    8,   // 21 removeType
    8,   // 22 cacheAs
    8,   // 23 border
    8,   // 24 optimizeScrollRect
    8,   // 25 blurFilter
    20,  // 26 glowFilter
    84,  // 27 filterMatrix
    4,   // 28 repaint
    8,   // 29 setZOrder
    4,   // 30 updateZOrder
    16,  // 31 drawToCanvas
};

// Indexed by command number like kRecordSize: a command added to or moved in one table needs the
// same change in the other, or a handler would run on a record checked for another length.
const JCNode2DCmdDispath::Handler JCNode2DCmdDispath::s_vProcFunctions[kCmdCount] = {
    &JCNode2DCmdDispath::_rendercmd_addChildAt,
    &JCNode2DCmdDispath::_rendercmd_removeChild,
    &JCNode2DCmdDispath::_rendercmd_size,
    &JCNode2DCmdDispath::_rendercmd_pos,
    &JCNode2DCmdDispath::_rendercmd_pivot,
    &JCNode2DCmdDispath::_rendercmd_scale,
    &JCNode2DCmdDispath::_rendercmd_skew,
    &JCNode2DCmdDispath::_rendercmd_rotate,
    &JCNode2DCmdDispath::_rendercmd_bgColor,
    &JCNode2DCmdDispath::_rendercmd_font,
    &JCNode2DCmdDispath::_rendercmd_text,
    &JCNode2DCmdDispath::_rendercmd_transform,
    &JCNode2DCmdDispath::_rendercmd_setTransform,
    &JCNode2DCmdDispath::_rendercmd_alpha,
    &JCNode2DCmdDispath::_rendercmd_filter,
    &JCNode2DCmdDispath::_rendercmd_visible,
    &JCNode2DCmdDispath::_rendercmd_blendMode,
    &JCNode2DCmdDispath::_rendercmd_scrollRect,
    &JCNode2DCmdDispath::_rendercmd_mask,
    &JCNode2DCmdDispath::_rendercmd_graphics,
    &JCNode2DCmdDispath::_rendercmd_custom,
    &JCNode2DCmdDispath::_rendercmd_removeType,
    &JCNode2DCmdDispath::_rendercmd_cacheAs,
    &JCNode2DCmdDispath::_rendercmd_border,
    &JCNode2DCmdDispath::_rendercmd_optimizeScrollRect,
    &JCNode2DCmdDispath::_rendercmd_blurFilter,
    &JCNode2DCmdDispath::_rendercmd_glowFilter,
    &JCNode2DCmdDispath::_rendercmd_filterMatrix,
    &JCNode2DCmdDispath::_rendercmd_repaint,
    &JCNode2DCmdDispath::_rendercmd_setZOrder,
    &JCNode2DCmdDispath::_rendercmd_updateZOrder,
    &JCNode2DCmdDispath::_rendercmd_drawToCanvas,
};

// The table is kept as a plain pointer and may be null, so whatever looks up another dispatcher
// tests it first.
JCNode2DCmdDispath::JCNode2DCmdDispath(int id, const JCRenderManagers& managers, JCCmdDispathManager* table)
    : m_pCmdDispathManager(table), m_pNode(std::make_unique<JCNode2D>(id, managers, table)) {}

// Defined where JCNode2D is a complete type, which the unique_ptr needs in order to delete the
// node.
JCNode2DCmdDispath::~JCNode2DCmdDispath() = default;

namespace {
void dropRest(JCMemClass& stream, int cmd, const char* why) {
    LOGE("JCNode2DCmdDispath::dispatchRenderCmd malformed node command %d: %s; the rest of the buffer is dropped", cmd,
         why);
    // With the read position at the end, a further call on this stream returns at its first test.
    stream.m_nReadPos = stream.m_nDataSize;
}

// Offsets count from the command word, so the first argument is at 4 and the second at 8. Nothing
// is checked here: dispatchRenderCmd has to establish that the record fits before a handler reads.
int32_t i32(const JCMemClass& s, uint32_t at) { return cmdRead<int32_t>(s, at); }
float f32(const JCMemClass& s, uint32_t at) { return cmdRead<float>(s, at); }
}  // namespace

bool JCNode2DCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    // Reached with 1 to 3 bytes left. The log gets -1 because no command word can be read.
    if (!cmdRecordFits(stream, 4)) {
        dropRest(stream, -1, "a partial command word");
        return true;
    }
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    // Compared as unsigned, so a negative command word becomes a large number and one test covers
    // both ends of the range.
    if (cmd >= static_cast<uint32_t>(kCmdCount)) {
        LOGE("JCNode2DCmdDispath::dispatchRenderCmd Wrong command number!,cmd=%d", static_cast<int>(cmd));
        return true;
    }
    uint64_t size = kRecordSize[cmd];
    // The count is read only if it lies within the stream. If it does not, size stays 8 and the
    // check below rejects the record.
    if (cmd == 9 && cmdRecordFits(stream, 8)) {
        const int32_t n = i32(stream, 4);
        if (n < 0) {
            dropRest(stream, 9, "a negative text length");
            return true;
        }
        // A count of 5 takes 8 bytes in an aligned stream, making the record 16 long; unaligned it
        // is 13. The sum is 64 bits wide, so a huge count cannot wrap round and pass the check
        // below.
        size += cmdPaddedSize(stream, static_cast<uint32_t>(n));
    }
    // This one check covers the reads of every handler, which is why none of them tests the stream
    // again.
    if (!cmdRecordFits(stream, size)) {
        dropRest(stream, static_cast<int>(cmd), "the record runs past the end of the buffer");
        return true;
    }
    // Each handler reads its arguments in place; the record is consumed before it acts.
    const uint32_t start = stream.m_nReadPos;
    (this->*s_vProcFunctions[cmd])(stream);
    // Set from start and size, whatever the handler read, so records whose arguments are ignored,
    // such as font, are passed as well. The cast loses nothing, since size was found to fit the
    // stream.
    stream.m_nReadPos = start + static_cast<uint32_t>(size);
    return true;
}

// Null covers a missing table, an id without a dispatcher, and a dispatcher that owns no node,
// such as one for graphics; callers need not tell these apart.
JCNode2D* JCNode2DCmdDispath::nodeAt(int32_t id) const {
    if (m_pCmdDispathManager == nullptr) return nullptr;
    JCICmdDispatch* d = m_pCmdDispathManager->getDispath(id);
    return d != nullptr ? d->getNode2D() : nullptr;
}

void JCNode2DCmdDispath::_rendercmd_addChildAt(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    JCNode2D* child = nodeAt(id);
    if (child == nullptr) {
        LOGE("JCNode2DCmdDispath::_rendercmd_addChildAt error can't find the node id=%d", id);
        return;
    }
    // The index goes to the node as it was read; no range is checked here.
    m_pNode->addChildAt(child, i32(s, 8));
}

void JCNode2DCmdDispath::_rendercmd_removeChild(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    JCNode2D* child = nodeAt(id);
    if (child == nullptr) {
        LOGE("JCNode2DCmdDispath::_rendercmd_removeChild error can't find the node id=%d", id);
        return;
    }
    // The child is only taken out of the node; its own dispatcher still owns it.
    m_pNode->removeChild(child);
}

void JCNode2DCmdDispath::_rendercmd_size(JCMemClass& s) { m_pNode->size(f32(s, 4), f32(s, 8)); }
void JCNode2DCmdDispath::_rendercmd_pos(JCMemClass& s) { m_pNode->pos(f32(s, 4), f32(s, 8)); }
void JCNode2DCmdDispath::_rendercmd_pivot(JCMemClass& s) { m_pNode->pivot(f32(s, 4), f32(s, 8)); }
void JCNode2DCmdDispath::_rendercmd_scale(JCMemClass& s) { m_pNode->scale(f32(s, 4), f32(s, 8)); }
void JCNode2DCmdDispath::_rendercmd_skew(JCMemClass& s) { m_pNode->skew(f32(s, 4), f32(s, 8)); }
void JCNode2DCmdDispath::_rendercmd_rotate(JCMemClass& s) { m_pNode->rotate(f32(s, 4)); }
// Read as unsigned, so a colour with its top bit set does not turn negative.
void JCNode2DCmdDispath::_rendercmd_bgColor(JCMemClass& s) { m_pNode->bgColor(cmdRead<uint32_t>(s, 4)); }
// The node has no use for its font or text: the records are stepped over.
void JCNode2DCmdDispath::_rendercmd_font(JCMemClass&) {}
void JCNode2DCmdDispath::_rendercmd_text(JCMemClass&) {}

void JCNode2DCmdDispath::_rendercmd_transform(JCMemClass& s) {
    m_pNode->transform(f32(s, 4), f32(s, 8), f32(s, 12), f32(s, 16), f32(s, 20), f32(s, 24));
}

void JCNode2DCmdDispath::_rendercmd_setTransform(JCMemClass& s) {
    m_pNode->setTransform(f32(s, 4), f32(s, 8), f32(s, 12), f32(s, 16), f32(s, 20), f32(s, 24));
}

void JCNode2DCmdDispath::_rendercmd_alpha(JCMemClass& s) { m_pNode->alpha(f32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_filter(JCMemClass& s) {
    m_pNode->filter(f32(s, 4), f32(s, 8), f32(s, 12), f32(s, 16));
}
// Any nonzero word counts as true, not just 1.
void JCNode2DCmdDispath::_rendercmd_visible(JCMemClass& s) { m_pNode->visible(i32(s, 4) != 0); }
void JCNode2DCmdDispath::_rendercmd_blendMode(JCMemClass& s) { m_pNode->blendMode(i32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_scrollRect(JCMemClass& s) {
    m_pNode->scrollRect(f32(s, 4), f32(s, 8), f32(s, 12), f32(s, 16));
}

void JCNode2DCmdDispath::_rendercmd_mask(JCMemClass& s) {
    // An id that finds no node reaches the node as a null mask, without the error line that
    // addChildAt writes.
    m_pNode->mask(nodeAt(i32(s, 4)));
}

void JCNode2DCmdDispath::_rendercmd_graphics(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    // The cast gives null for a dispatcher of another kind, so a wrong id and an unused one take
    // the same path below.
    auto* d = m_pCmdDispathManager != nullptr
                  ? dynamic_cast<JCGraphicsCmdDispath*>(m_pCmdDispathManager->getDispath(id))
                  : nullptr;
    if (d == nullptr || d->getGraphics() == nullptr) {
        // A failed lookup also replaces the graphics the node had, so it does not go on with the
        // previous list.
        m_pNode->graphics(nullptr, true);
        LOGE("JCNode2DCmdDispath::_rendercmd_graphics error can't find the graphics id=%d", id);
        return;
    }
    // The node gets a borrowed pointer: the graphics dispatcher holds the list in a unique_ptr and
    // deletes it.
    m_pNode->graphics(d->getGraphics(), true);
}

void JCNode2DCmdDispath::_rendercmd_custom(JCMemClass& s) {
    const int32_t id = i32(s, 4);
    // Only a missing table or an id outside the table clears the node's custom commands and logs.
    if (m_pCmdDispathManager == nullptr || id < 0 || id >= m_pCmdDispathManager->getDispathCount()) {
        m_pNode->custom(nullptr);
        LOGE("JCNode2DCmdDispath::_rendercmd_custom error can't find the graphics id=%d", id);
        return;
    }
    auto* canvas = dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(id));
    // An id inside the table that names no canvas, or a canvas without a context, leaves the
    // node's custom commands as they were.
    if (canvas == nullptr || canvas->getContext() == nullptr) return;
    m_pNode->custom(canvas->getContext()->getSaveCmd());
}

void JCNode2DCmdDispath::_rendercmd_removeType(JCMemClass& s) { m_pNode->removeType(i32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_cacheAs(JCMemClass& s) { m_pNode->cacheAs(i32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_border(JCMemClass& s) { m_pNode->border(cmdRead<uint32_t>(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_optimizeScrollRect(JCMemClass& s) { m_pNode->optimizeScrollRect(i32(s, 4) != 0); }
void JCNode2DCmdDispath::_rendercmd_blurFilter(JCMemClass& s) { m_pNode->blurFilter(f32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_glowFilter(JCMemClass& s) {
    m_pNode->glowFilter(cmdRead<uint32_t>(s, 4), f32(s, 8), f32(s, 12), f32(s, 16));
}

void JCNode2DCmdDispath::_rendercmd_filterMatrix(JCMemClass& s) {
    float values[20];
    // The last value, i = 19, is read at offset 80 and ends at 84, the record's full size.
    for (uint32_t i = 0; i < 20; ++i) values[i] = f32(s, 4 + 4 * i);
    // The node gets two pointers into one array: the first 16 values, then the 4 that follow them.
    // The array lives on the stack, so both are valid only during this call.
    m_pNode->filterMatrix(values, values + 16);
}

void JCNode2DCmdDispath::_rendercmd_repaint(JCMemClass&) { m_pNode->repaint(); }
void JCNode2DCmdDispath::_rendercmd_setZOrder(JCMemClass& s) { m_pNode->setZOrder(f32(s, 4)); }
void JCNode2DCmdDispath::_rendercmd_updateZOrder(JCMemClass&) { m_pNode->updateOrder(); }

void JCNode2DCmdDispath::_rendercmd_drawToCanvas(JCMemClass& s) {
    if (m_pCmdDispathManager == nullptr) return;
    auto* canvas = dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(i32(s, 4)));
    // An id that names no canvas skips the drawing silently; the record is still consumed by
    // dispatchRenderCmd.
    if (canvas == nullptr) return;
    m_pNode->drawToCanvas(canvas, f32(s, 8), f32(s, 12));
}

}  // namespace omsa
