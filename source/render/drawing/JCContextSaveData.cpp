/*
 * Keeps the canvas state as an array of records indexed by save depth, with a public pointer to
 * the current one. Saving copies a record upwards and restoring only moves the pointer back, so
 * each change of depth or block must set that pointer again.
 */
#include "render/drawing/JCContextSaveData.h"

#include <algorithm>
#include <cstring>

#include "common/util/Log.h"

namespace omsa {

void ContextDataInfo::setFont(const char* font) {
    // Longer text is cut to 63 bytes, which leaves the last byte for the terminator.
    const size_t n = font != nullptr ? strnlen(font, kMaxFontLength) : 0;
    if (n > 0) std::memcpy(m_sFont, font, n);
    m_sFont[n] = '\0';
}

JCContextSaveData::JCContextSaveData()
    : m_pBlock(std::make_unique<ContextDataInfo[]>(kGrowStep)), m_nCapacity(kGrowStep) {
    // Set in the body because this member is declared, and so initialised, before the block.
    m_pCurrentContextData = &m_pBlock[0];
}

JCContextSaveData::~JCContextSaveData() = default;

bool JCContextSaveData::reset(int width, int height) {
    std::fill(m_pBlock.get(), m_pBlock.get() + m_nCapacity, ContextDataInfo());
    ContextDataInfo& first = m_pBlock[0];
    first.m_kPathRect.setTo(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
    first.m_kClipRect = first.m_kPathRect;
    m_nDepth = 0;
    m_pCurrentContextData = &first;
    return true;
}

bool JCContextSaveData::save() {
    ++m_nDepth;
    if (m_nDepth >= m_nCapacity) {
        const int capacity = m_nCapacity + kGrowStep;
        auto block = std::make_unique<ContextDataInfo[]>(static_cast<size_t>(capacity));
        std::copy(m_pBlock.get(), m_pBlock.get() + m_nCapacity, block.get());
        // The 20th save reaches depth 20 with 20 records: the block grows to 40 and record 19 is
        // copied to 20. This must precede the move below, which frees the old block.
        block[static_cast<size_t>(m_nDepth)] = block[static_cast<size_t>(m_nDepth - 1)];
        m_pBlock = std::move(block);
        m_nCapacity = capacity;
    } else {
        m_pBlock[static_cast<size_t>(m_nDepth)] = *m_pCurrentContextData;
    }
    m_pCurrentContextData = &m_pBlock[static_cast<size_t>(m_nDepth)];
    // Clips made below belong to those levels; counting them here would undo them twice.
    m_pCurrentContextData->nClipType = 0;
    m_pCurrentContextData->m_nStencilClips = 0;
    return true;
}

bool JCContextSaveData::restore() {
    if (m_nDepth == 0) {
        LOGE("JCContextSaveData::restore save and restore don't make a pair.");
        return false;
    }
    --m_nDepth;
    m_pCurrentContextData = &m_pBlock[static_cast<size_t>(m_nDepth)];
    return true;
}

}  // namespace omsa
