/*
 * Holds the canvas's programs by slot index and ties their lifetime to their templates. setProgram
 * stores a template and caches the instance it hands out; getProgram returns that raw pointer,
 * which must not be used after the slot is refilled or emptied or the manager is destroyed.
 */
#include "render/gpu/JC2DShaderManager.h"

#include <utility>

#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"

namespace omsa {

const char* const JC2DShaderManager::kVertexFile = "shaders/todevVS.glsl";
// The position in this list is the slot index, so entries cannot be reordered on their own.
const char* const JC2DShaderManager::kFragmentFiles[kSlotCount] = {
    "shaders/fillColorPS.glsl",         "shaders/drawImagePS.glsl",  "shaders/fillImagePS.glsl",
    "shaders/drawFilterImagePS.glsl",   "shaders/blurImg.glsl",      "shaders/glowImg.glsl",
    "shaders/drawMatFilterImagePS.glsl", "shaders/fillImageMatFilterPS.glsl",
};

JC2DShaderManager::JC2DShaderManager() = default;

// Defined here because unique_ptr needs the complete template type to delete it, and the header
// only forward-declares that type.
JC2DShaderManager::~JC2DShaderManager() = default;

JCGpuProgram* JC2DShaderManager::setProgram(int slot, std::unique_ptr<JCGpuProgramTemplate> owner,
                                            const char* defineText) {
    if (slot < 0 || slot >= kSlotCount || !owner) return nullptr;
    Slot& s = m_vSlots[static_cast<size_t>(slot)];
    s.owner = std::move(owner);
    // The move above has already destroyed the previous template, so the old program pointer has
    // to be replaced here.
    s.program = s.owner->getInst(defineText, 0);
    return s.program;
}

JCGpuProgram* JC2DShaderManager::getProgram(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return m_vSlots[static_cast<size_t>(slot)].program;
}

void JC2DShaderManager::deleteProgram(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    Slot& s = m_vSlots[static_cast<size_t>(slot)];
    s.program = nullptr;
    s.owner.reset();
}

}  // namespace omsa
