/*
 * Builds a GL program lazily from the sources its template holds and the define text it was made
 * with. useProgram goes through getGpuProgram, which calls compile only while m_nProgram is 0;
 * compile hands each stage to compileShader, and checkCompile decides whether that shader lives
 * on. The three GL names are the only build state, and they are set together after a successful
 * link and zeroed together in freeGLResource.
 */
#include "render/gpu/JCGpuProgram.h"

#include <cstring>
#include <string>

#include "common/util/JCLogRateLimit.h"
#include "render/gpu/JCGpuProgramTemplate.h"

namespace omsa {

namespace {
// A program that does not build is tried again at every use, several times a frame:
// each line of its failure is written at most once a second, whichever program repeats it.
JCLogRateLimit s_kVertexCompileLog;
JCLogRateLimit s_kFragmentCompileLog;
JCLogRateLimit s_kLinkLog;
}  // namespace

const char* const JCGpuProgram::shader_SamplerPre = "g_Tex";
const char* const JCGpuProgram::shader_CubeSamplerPre = "g_CubeTex";

JCGpuProgram::JCGpuProgram(JCGpuProgramTemplate* owner, const char* defineText)
    : m_pTemplate(owner), m_sDefine(defineText != nullptr ? defineText : "") {}

JCGpuProgram::~JCGpuProgram() { freeGLResource(); }

GLuint JCGpuProgram::getGpuProgram() {
    if (m_nProgram == 0) compile();
    return m_nProgram;
}

void JCGpuProgram::useProgram() {
    if (getGpuProgram() != 0) glUseProgram(m_nProgram);
}

GLuint JCGpuProgram::compileShader(GLenum type, const std::string& source, const char* stage) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    // Two strings: the define lines first, so the source sees them.
    const GLchar* texts[2] = {m_sDefine.c_str(), source.c_str()};
    // Nothing is inserted between the two strings, so the define text has to end its own last
    // line: "#define A" directly followed by "void main" would reach the compiler as one line.
    const GLint lengths[2] = {static_cast<GLint>(m_sDefine.size()), static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, texts, lengths);
    glCompileShader(shader);
    // checkCompile has already deleted a shader that failed, so its name is dropped here and must
    // not be deleted again.
    return checkCompile(shader, stage) ? shader : 0;
}

bool JCGpuProgram::compile() {
    // Zeroes the three names before anything can fail, so the early returns below leave the object
    // unbuilt instead of pointing at an older build.
    freeGLResource();
    static const std::string kEmpty;
    const std::string& vs = m_pTemplate != nullptr ? m_pTemplate->getVertexSource() : kEmpty;
    const std::string& ps = m_pTemplate != nullptr ? m_pTemplate->getFragmentSource() : kEmpty;
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vs, "VS");
    if (vertex == 0) return false;
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, ps, "PS");
    if (fragment == 0) {
        // The vertex shader is still held only by this local; freeGLResource would not find it, so
        // it would leak without this call.
        glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log;
        if (length > 0) {
            log.resize(static_cast<size_t>(length));
            glGetProgramInfoLog(program, length, nullptr, log.data());
            // GL counts the terminating null in the length: for the log "error" it reports 6, and
            // the cut at the first null leaves 5 characters.
            log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
        }
        LOGE_LIMITED(s_kLinkLog, "JCGpuProgram::compile Could not link program:\n%s\n", log.c_str());
        // Nothing of a failed build stays: the next use starts again from the sources.
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return true;
    }
    // Stored only once linked, so a nonzero m_nProgram means a program that can be used.
    m_nVS = vertex;
    m_nPS = fragment;
    m_nProgram = program;
    return true;
}

bool JCGpuProgram::checkCompile(GLuint shader, const char* stage) {
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::string log(static_cast<size_t>(length), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
        JCLogRateLimit& limit = std::strcmp(stage, "VS") == 0 ? s_kVertexCompileLog : s_kFragmentCompileLog;
        LOGE_LIMITED(limit, "JCGpuProgram::checkCompile Could not compile shader %s:\n%s\n", stage, log.c_str());
    }
    glDeleteShader(shader);
    return false;
}

void JCGpuProgram::freeGLResource() {
    if (m_nVS != 0) glDeleteShader(m_nVS);
    if (m_nPS != 0) glDeleteShader(m_nPS);
    if (m_nProgram != 0) glDeleteProgram(m_nProgram);
    // Zeroing makes a second call harmless and is what sends the next getGpuProgram back to
    // compile.
    m_nVS = m_nPS = m_nProgram = 0;
}

}  // namespace omsa
