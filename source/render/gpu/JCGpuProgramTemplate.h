#pragma once
// One vertex and one fragment source text, and the programs built from them: one
// instance per integer define key, each with its own define text in front of both
// sources. Render thread only.
#include <map>
#include <memory>
#include <string>

namespace omsa {

class JCGpuProgram;

class JCGpuProgramTemplate {
public:
    JCGpuProgramTemplate(const char* vertexSource, const char* fragmentSource);
    ~JCGpuProgramTemplate();
    JCGpuProgramTemplate(const JCGpuProgramTemplate&) = delete;
    JCGpuProgramTemplate& operator=(const JCGpuProgramTemplate&) = delete;

    // Copies both texts only when both are given; otherwise both stay empty.
    void setSrc(const char* vertexSource, const char* fragmentSource);
    // The instance under key, made (not yet compiled) with defineText on a miss. The key
    // alone selects: the define text of an existing instance is not compared.
    JCGpuProgram* getInst(const char* defineText, int key);

    const std::string& getVertexSource() const { return m_sVS; }
    const std::string& getFragmentSource() const { return m_sPS; }

private:
    std::string m_sVS;
    std::string m_sPS;
    std::map<int, std::unique_ptr<JCGpuProgram>> m_vInsts;
};

}  // namespace omsa
