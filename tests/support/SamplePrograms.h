#pragma once
// The renderer's eight built-in 2D programs from the sample bundle's shaders, for tests
// and benchmarks that draw without starting an engine.
#include <memory>
#include <string>

#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "support/BundleText.h"

namespace omsa_test {

#ifdef OMSA_SOURCE_DIR
// Sets every slot of programs from the sample bundle. Returns nullptr when all files were
// read, else the name of the first one that could not be.
inline const char* loadSamplePrograms(omsa::JC2DShaderManager& programs) {
    const std::string vs = bundleText(omsa::JC2DShaderManager::kVertexFile);
    if (vs.empty()) return omsa::JC2DShaderManager::kVertexFile;
    for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) {
        const std::string ps = bundleText(omsa::JC2DShaderManager::kFragmentFiles[slot]);
        if (ps.empty()) return omsa::JC2DShaderManager::kFragmentFiles[slot];
        programs.setProgram(slot, std::make_unique<omsa::JCGpuProgramTemplate>(vs.c_str(), ps.c_str()), "");
    }
    return nullptr;
}
#endif

}  // namespace omsa_test
