#pragma once
// The drawing state of a 2D canvas and the stack of its save levels.
//
// ContextDataInfo is one flat record of everything a draw reads (styles, text settings,
// transform, clip, pattern, filters, font); JCContextSaveData keeps one record per save
// level in a single block that grows 20 records at a time and never shrinks. save()
// copies the current record one level up; restore() steps back down, leaving the
// popped level's changes behind. Render thread only.
#include <cstdint>
#include <memory>

#include "render/geometry/Matrix32.h"
#include "render/geometry/Rectangle.h"

namespace omsa {

struct ContextDataInfo {
    // The longest font text the record holds, without its terminator.
    static constexpr int kMaxFontLength = 63;

    // 0 plain colour, 1 image pattern.
    uint16_t m_nFillStyleType = 0;
    uint16_t m_nTextBaseLineType = 1;
    uint16_t m_nTextAlignType = 0;
    // The blend type every material gets.
    uint16_t m_nBlendType = 0;
    // 0 repeat, 1 repeat-x, 2 repeat-y, other no-repeat.
    uint16_t m_nPatternType = 0;
    // 0 none, 1 colour filter, 2 colour matrix.
    uint16_t m_nFilterType = 0;
    // The clip rectangle is in force.
    uint16_t m_bClipApplied = 0;
    // The clips made at this level, as bits: 1 stencil, 2 scissor (3 both).
    uint16_t nClipType = 0;
    // 0xAARRGGBB, or the image id of a pattern.
    uint32_t m_nFillColor = 0xFFFFFFFF;
    uint32_t m_nStrokeColor = 0xFFFFFFFF;
    int32_t m_nLineWidth = 1;
    float m_fAlpha = 1.f;
    Rectangle m_kPathRect;
    Rectangle m_kClipRect;
    // The scissor rectangle in force at this level, kept apart from the clip rectangle,
    // which a later stencil clip of the same level replaces.
    Rectangle m_kScissorRect;
    // The rectangle of the level's first stencil clip: every pixel the level's stencil
    // clips counted up lies in it, and restore counts them down over it.
    Rectangle m_kStencilRect;
    // How many stencil clips the level made: restore lowers the depth by as many.
    uint16_t m_nStencilClips = 0;
    Rectangle m_kPatternRect;
    float m_fFilter[4] = {1.f, 1.f, 1.f, 0.f};
    Matrix32 m_kMatrix;
    float m_fColorMatrix[16] = {};
    float m_fColorOffset[4] = {};
    char m_sFont[kMaxFontLength + 1] = {};

    // Stores the text's first kMaxFontLength characters and a terminator; null stores
    // an empty text.
    void setFont(const char* font);
};

class JCContextSaveData {
public:
    // The block holds this many records at first and grows by as many.
    static constexpr int kGrowStep = 20;

    JCContextSaveData();
    ~JCContextSaveData();
    JCContextSaveData(const JCContextSaveData&) = delete;
    JCContextSaveData& operator=(const JCContextSaveData&) = delete;

    // One fresh record at depth 0 whose path and clip rectangles are (0, 0, w, h); the
    // block keeps its capacity. True.
    bool reset(int width, int height);
    // Pushes a copy of the current record, with no clip of its own. True.
    bool save();
    // Pops back to the level below; at depth 0 logs an error and returns false.
    bool restore();

    int getDepth() const { return m_nDepth; }
    // The record restore() returns to; null at depth 0.
    ContextDataInfo* below() { return m_nDepth > 0 ? &m_pBlock[static_cast<size_t>(m_nDepth - 1)] : nullptr; }
    int getCapacity() const { return m_nCapacity; }

    // The top of the stack. It moves with save and restore (and the block with growth):
    // read it again after either.
    ContextDataInfo* m_pCurrentContextData;

private:
    std::unique_ptr<ContextDataInfo[]> m_pBlock;
    int m_nDepth = 0;
    int m_nCapacity = 0;
};

}  // namespace omsa
