/*
 * Maps script ids to shader texts and builds each program lazily, on the first getProgram call.
 * Each record owns its template, and the program pointer it hands out is borrowed from there.
 */
#include "render/gpu/JCShaderManager.h"

#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"

namespace omsa {

JCShaderManager::ShaderRecord::ShaderRecord(const char* fragmentText, const char* vertexText)
    : m_sFragment(fragmentText ? fragmentText : ""), m_sVertex(vertexText ? vertexText : "") {}

JCShaderManager::ShaderRecord::~ShaderRecord() = default;

JCGpuProgram* JCShaderManager::ShaderRecord::getProgram() {
    if (m_pProgram == nullptr) {
        // The template takes the vertex text first, the reverse of the record's constructor.
        m_pTemplate = std::make_unique<JCGpuProgramTemplate>(m_sVertex.c_str(), m_sFragment.c_str());
        m_pProgram = m_pTemplate->getInst("", 0);
    }
    return m_pProgram;
}

JCShaderManager::JCShaderManager() = default;

JCShaderManager::~JCShaderManager() { clear(); }

void JCShaderManager::createOrUpdateShader(int id, const char* fragmentText, const char* vertexText) {
    // The lookup creates an empty slot for a new id, so a null record means first registration.
    std::unique_ptr<ShaderRecord>& record = m_mapShaders[id];
    if (!record) {
        record = std::make_unique<ShaderRecord>(fragmentText, vertexText);
        return;
    }
    record->m_sFragment = fragmentText ? fragmentText : "";
    record->m_sVertex = vertexText ? vertexText : "";
}

JCShaderManager::ShaderRecord* JCShaderManager::getShaderById(int id) {
    auto it = m_mapShaders.find(id);
    return it == m_mapShaders.end() ? nullptr : it->second.get();
}

void JCShaderManager::invalidGLRes() {
    for (auto& [id, record] : m_mapShaders) {
        // Records never drawn have no program yet and are skipped.
        if (record->m_pProgram != nullptr) record->m_pProgram->freeGLResource();
    }
}

// Pointers obtained from getShaderById dangle after this.
void JCShaderManager::clear() { m_mapShaders.clear(); }

}  // namespace omsa
