/*
 * Holds the source pair its programs read back at each compile, so texts changed by setSrc reach
 * an existing program only when it is next built.
 */
#include "render/gpu/JCGpuProgramTemplate.h"

#include "render/gpu/JCGpuProgram.h"

namespace omsa {

JCGpuProgramTemplate::JCGpuProgramTemplate(const char* vertexSource, const char* fragmentSource) {
    setSrc(vertexSource, fragmentSource);
}

JCGpuProgramTemplate::~JCGpuProgramTemplate() = default;

void JCGpuProgramTemplate::setSrc(const char* vertexSource, const char* fragmentSource) {
    if (vertexSource == nullptr || fragmentSource == nullptr) return;
    m_sVS = vertexSource;
    m_sPS = fragmentSource;
}

JCGpuProgram* JCGpuProgramTemplate::getInst(const char* defineText, int key) {
    // A miss inserts an empty slot, filled below; the map keeps ownership of the returned program.
    std::unique_ptr<JCGpuProgram>& slot = m_vInsts[key];
    if (!slot) slot = std::make_unique<JCGpuProgram>(this, defineText);
    return slot.get();
}

}  // namespace omsa
