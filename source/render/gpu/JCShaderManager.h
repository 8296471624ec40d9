#pragma once
// The 2D shaders a script registers by id (the public command createShader) for the
// canvas draws that use script-supplied programs. A record keeps the vertex and fragment
// texts; its program is built from them by the first draw that uses the shader and kept
// from then on, also when the texts are replaced later. Records live until clear, which
// the renderer runs when a new script run starts. Render thread only.
#include <map>
#include <memory>
#include <string>

namespace omsa {

class JCGpuProgram;
class JCGpuProgramTemplate;

class JCShaderManager {
public:
    struct ShaderRecord {
        ShaderRecord(const char* fragmentText, const char* vertexText);
        ~ShaderRecord();
        ShaderRecord(const ShaderRecord&) = delete;
        ShaderRecord& operator=(const ShaderRecord&) = delete;

        // The program of the record, built at the first call from the texts the record
        // has then (empty define text, key 0) and the same one at every later call.
        JCGpuProgram* getProgram();

        std::string m_sFragment;
        std::string m_sVertex;
        // Owns the built program; null until the first getProgram.
        std::unique_ptr<JCGpuProgramTemplate> m_pTemplate;
        JCGpuProgram* m_pProgram = nullptr;
    };

    JCShaderManager();
    ~JCShaderManager();
    JCShaderManager(const JCShaderManager&) = delete;
    JCShaderManager& operator=(const JCShaderManager&) = delete;

    // Replaces both texts of the record of id, keeping a program already built, or makes
    // the record. Null texts are taken as empty.
    void createOrUpdateShader(int id, const char* fragmentText, const char* vertexText);
    // The record of id, or null.
    ShaderRecord* getShaderById(int id);
    // Frees the GL objects of every built program; each is built again at its next use.
    void invalidGLRes();
    // Deletes every record with its program.
    void clear();
    size_t size() const { return m_mapShaders.size(); }

private:
    std::map<int, std::unique_ptr<ShaderRecord>> m_mapShaders;
};

}  // namespace omsa
