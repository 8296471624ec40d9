/*
 * Answers the script's WebGL queries by handing a closure to the renderer's setInterruptFunc and
 * reading what it left behind once that call returns. Program queries go through runQuery, whose
 * closure gets a GL program from programFor and writes m_nParameterResult or the active-info
 * record; the getters then return these on the script thread. Log queries go through infoLog,
 * which remembers one key and answer per kind and otherwise runs a closure that builds temporary
 * GL objects. Those are separate from the program that programFor keeps.
 */
#include "brenn/JSWrapper/OmsaWrap/JSWebGLContext.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <utility>

#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSShaderActiveInfo.h"
#include "common/JCMemorySurvey.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/JCPublicCmd.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace omsa {

const JSClassInfo JSWebGLContext::JSCLSINFO = makeJSClassInfo("JSWebGLContext");

JSWebGLContext::JSWebGLContext() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    // Without a runtime on this thread the id stays 0 and no record is written.
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        m_nID = runtime->getDispathGlobalID();
        runtime->appendPublicCmd(JCPublicCmd::createWebGLContext, m_nID);
    }
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    // Made once and kept until the destructor, so runQuery and activeInfoObject dereference it
    // without a null check.
    m_pActiveInfo = std::make_unique<ActiveInfo>();
}

JSWebGLContext::~JSWebGLContext() {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        runtime->appendPublicDeferredCmd(JCPublicCmd::deleteWebGLContext, m_nID);
    }
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    m_pActiveInfo.reset();
    // The program's GL objects belong to the render thread: the GL layer deletes them
    // there. Without a renderer there is no GL context left to delete them in.
    m_pProgram = nullptr;
    // The template is moved out because, left in the member, it would be destroyed on this thread.
    if (m_pProgramTemplate) {
        JCBrennRender* render = JCBrenn::s_pBrennRender.get();
        if (render != nullptr && render->getWebGLRenderingContext() != nullptr) {
            render->getWebGLRenderingContext()->releaseProgramLater(std::move(m_pProgramTemplate));
        }
    }
}

void JSWebGLContext::exportJS() {
    JSCClass<JSWebGLContext>* binding = JSCClass<JSWebGLContext>::getInstance();
    binding->addProperty("brennID", &JSWebGLContext::getBrennID, nullptr);
    binding->addMethod("setSize", &JSWebGLContext::setSize);
    binding->addMethod("getProgramParameterEx", &JSWebGLContext::getProgramParameterEx);
    binding->addMethod("getActiveAttribEx", &JSWebGLContext::getActiveAttribEx);
    binding->addMethod("getActiveUniformEx", &JSWebGLContext::getActiveUniformEx);
    binding->addMethod("getShaderInfoLogEx", &JSWebGLContext::getShaderInfoLogEx);
    binding->addMethod("getProgramInfoLogEx", &JSWebGLContext::getProgramInfoLogEx);
    binding->m_bIsGlobal = false;
    binding->finishImpl("WebGLContext");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSWebGLContext>::reset);
}

void JSWebGLContext::setSize(int, int) {}

unsigned JSWebGLContext::programFor(const std::string& vertex, const std::string& fragment,
                                    const std::string& defines) {
    // The null test makes the first call build even when all three texts are empty, since the
    // remembered texts start empty too. Later calls with equal texts reuse the outcome, a failed
    // one included: the template stays set, so getInst is not called again.
    if (!m_pProgramTemplate || vertex != m_sVertex || fragment != m_sFragment || defines != m_sDefines) {
        // The pointer is cleared before the template whose instance it names. The old template is
        // destroyed here, on the render thread, where its GL objects belong.
        m_pProgram = nullptr;
        m_pProgramTemplate.reset();
        m_sVertex = vertex;
        m_sFragment = fragment;
        m_sDefines = defines;
        m_pProgramTemplate = std::make_unique<JCGpuProgramTemplate>(vertex.c_str(), fragment.c_str());
        m_pProgram = m_pProgramTemplate->getInst(defines.c_str(), 0);
        // Counts attempts, whether or not the program builds.
        ++m_nProgramBuilds;
    }
    return m_pProgram != nullptr ? m_pProgram->getGpuProgram() : 0;
}

bool JSWebGLContext::runQuery(Query query, const char* vertex, const char* fragment, const char* defines,
                              int argument) {
    JCBrennRender* render = JCBrenn::s_pBrennRender.get();
    if (render == nullptr) return false;
    // Copies: the binding's text buffers are reused by later conversions.
    std::string vs = vertex ? vertex : "", fs = fragment ? fragment : "", defs = defines ? defines : "";
    // Capturing by reference works only because this call returns after the closure has run; a
    // closure run later would find vs, fs and defs gone.
    render->setInterruptFunc([&] {
        const GLuint program = programFor(vs, fs, defs);
        ActiveInfo& info = *m_pActiveInfo;
        if (program == 0) {
            // A program that does not build is not linked and has nothing active.
            m_nParameterResult = 0;
            info = ActiveInfo();
            return;
        }
        switch (query) {
            case Query::Parameter: glGetProgramiv(program, static_cast<GLenum>(argument), &m_nParameterResult); break;
            case Query::Attrib:
                // GL counts the terminating zero in the size it is given, so 255 allows a name of
                // 254 characters plus its zero. m_nLength receives the length without the zero.
                // The int32_t type field has GLenum's size, so GL can write through the cast
                // pointer.
                glGetActiveAttrib(program, static_cast<GLuint>(argument), kNameSize - 1, &info.m_nLength, &info.m_nSize,
                                  reinterpret_cast<GLenum*>(&info.m_nType), info.m_sName);
                break;
            case Query::Uniform:
                glGetActiveUniform(program, static_cast<GLuint>(argument), kNameSize - 1, &info.m_nLength,
                                   &info.m_nSize, reinterpret_cast<GLenum*>(&info.m_nType), info.m_sName);
                break;
        }
    });
    return true;
}

int JSWebGLContext::getProgramParameterEx(const char* vertex, const char* fragment, const char* defines,
                                          int parameter) {
    runQuery(Query::Parameter, vertex, fragment, defines, parameter);
    return m_nParameterResult;
}

JSValueRef JSWebGLContext::activeInfoObject() {
    const ActiveInfo& info = *m_pActiveInfo;
    // The name is copied out of the record because the next query overwrites it; strnlen keeps the
    // read inside the buffer. After a program that did not build, the script gets type 0, size 0
    // and an empty name.
    auto* result = new JSShaderActiveInfo(info.m_nType, info.m_nSize,
                                          std::string(info.m_sName, strnlen(info.m_sName, kNameSize)));
    return JSCClass<JSShaderActiveInfo>::getInstance()->transferObjPtrToJS(result);
}

JSValueRef JSWebGLContext::getActiveAttribEx(const char* vertex, const char* fragment, const char* defines,
                                             int index) {
    runQuery(Query::Attrib, vertex, fragment, defines, index);
    return activeInfoObject();
}

JSValueRef JSWebGLContext::getActiveUniformEx(const char* vertex, const char* fragment, const char* defines,
                                              int index) {
    runQuery(Query::Uniform, vertex, fragment, defines, index);
    return activeInfoObject();
}

namespace {

// A shader of type compiled from the texts; 0 when GL makes none.
GLuint compiled(GLenum type, const std::string& defines, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    // GL joins the two texts with nothing in between, so the define text must end its own last
    // line: "#define A 1" followed by "void main()" would read as one line.
    const GLchar* texts[2] = {defines.c_str(), source.c_str()};
    const GLint lengths[2] = {static_cast<GLint>(defines.size()), static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, texts, lengths);
    // The compile status is not looked at: a shader that failed is returned as well, since its log
    // is what the callers are after. The caller deletes it.
    glCompileShader(shader);
    return shader;
}

}  // namespace

std::string JSWebGLContext::infoLog(LogQuery& last, std::string key, const std::function<std::string()>& fn) {
    // Only the latest key is kept, so a script alternating between two texts asks GL every time.
    if (last.m_bAsked && last.m_sKey == key) return last.m_sLog;
    JCBrennRender* render = JCBrenn::s_pBrennRender.get();
    // Nothing is remembered here, so the same question reaches GL once there is a renderer.
    if (render == nullptr) return {};
    std::string log;
    render->setInterruptFunc([&] { log = fn(); });
    last.m_bAsked = true;
    last.m_sKey = std::move(key);
    last.m_sLog = log;
    return log;
}

std::string JSWebGLContext::getShaderInfoLogEx(int type, const char* source) {
    const auto shaderType = static_cast<GLenum>(type);
    if (shaderType != GL_VERTEX_SHADER && shaderType != GL_FRAGMENT_SHADER) {
        LOGE("WebGLContext.getShaderInfoLogEx: %d is no shader type (%d vertex, %d fragment)", type, GL_VERTEX_SHADER,
             GL_FRAGMENT_SHADER);
        return {};
    }
    std::string text = source != nullptr ? source : "";
    // The first newline ends the number, so the type cannot run into the source. The same text
    // asked as a vertex shader (35633) and as a fragment shader (35632) gets two different keys.
    std::string key = std::to_string(type) + '\n' + text;
    return infoLog(m_kShaderLog, std::move(key), [shaderType, text] {
        const GLuint shader = compiled(shaderType, std::string(), text);
        if (shader == 0) return std::string();
        std::string log = WebGLRenderingContext::shaderInfoLog(shader);
        glDeleteShader(shader);
        return log;
    });
}

std::string JSWebGLContext::getProgramInfoLogEx(const char* vertex, const char* fragment, const char* defines) {
    // For the key below, sources "ab" and "c" give "2,1", a newline and "abc", while "a" and "bc"
    // give "1,2" before the same "abc". The define text needs no length, being whatever remains.
    std::string vs = vertex != nullptr ? vertex : "", fs = fragment != nullptr ? fragment : "",
                defs = defines != nullptr ? defines : "";
    // Lengths first: no text can pass for two others.
    std::string key = std::to_string(vs.size()) + ',' + std::to_string(fs.size()) + '\n' + vs + fs + defs;
    return infoLog(m_kProgramLog, std::move(key), [vs, fs, defs] {
        const GLuint program = glCreateProgram();
        if (program == 0) return std::string();
        // Both stages are attached, compiled or not: GL's linker then says which did not
        // compile, as WebGL's log does.
        const GLuint shaders[2] = {compiled(GL_VERTEX_SHADER, defs, vs), compiled(GL_FRAGMENT_SHADER, defs, fs)};
        for (GLuint shader : shaders) {
            // Attaching 0 would raise a GL error, so a stage GL could not create is left out and
            // the link still runs.
            if (shader != 0) glAttachShader(program, shader);
        }
        glLinkProgram(program);
        std::string log = WebGLRenderingContext::programInfoLog(program);
        for (GLuint shader : shaders) {
            // The shaders are still attached, so this only marks them; GL frees them when the
            // program is deleted below. The log has been copied by then.
            if (shader != 0) glDeleteShader(shader);
        }
        glDeleteProgram(program);
        return log;
    });
}

}  // namespace omsa
