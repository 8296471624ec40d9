#pragma once
// One GPU program: the template's vertex and fragment sources, each preceded by the
// define text, compiled and linked the first time the program is used. A program that
// fails to compile or link keeps the name 0 and leaves no GL object behind; every later
// use tries again, and its line is written at most once a second. Render thread only,
// with the GL context current.
#include <GLES2/gl2.h>

#include <string>

namespace omsa {

class JCGpuProgramTemplate;

class JCGpuProgram {
public:
    // Prefixes of the sampler uniforms whose texture unit is the digit after them.
    static const char* const shader_SamplerPre;
    static const char* const shader_CubeSamplerPre;

    // A null define text is taken as empty.
    JCGpuProgram(JCGpuProgramTemplate* owner, const char* defineText);
    ~JCGpuProgram();
    JCGpuProgram(const JCGpuProgram&) = delete;
    JCGpuProgram& operator=(const JCGpuProgram&) = delete;

    // The GL program, compiled and linked first when there is none; 0 when that fails.
    GLuint getGpuProgram();
    // getGpuProgram, then glUseProgram when it is not 0.
    void useProgram();
    // Compiles both shaders and links them, after dropping what an earlier build left.
    // False when a shader does not compile; a failed link is logged and leaves the
    // program name 0 but returns true. Whatever failed is deleted at once.
    bool compile();
    // True when the shader compiled; otherwise logs its info log under the stage tag
    // ("VS" or "PS"), at most once a second for each stage, and deletes the shader.
    bool checkCompile(GLuint shader, const char* stage);
    // Deletes the shaders and the program; the next use builds them again.
    void freeGLResource();

    const std::string& getDefineText() const { return m_sDefine; }
    JCGpuProgramTemplate* getTemplate() const { return m_pTemplate; }
    GLuint getVertexShader() const { return m_nVS; }
    GLuint getFragmentShader() const { return m_nPS; }

private:
    // A compiled shader of the define text and source, or 0.
    GLuint compileShader(GLenum type, const std::string& source, const char* stage);

    GLuint m_nVS = 0;
    GLuint m_nPS = 0;
    JCGpuProgramTemplate* m_pTemplate;
    std::string m_sDefine;
    GLuint m_nProgram = 0;
};

}  // namespace omsa
