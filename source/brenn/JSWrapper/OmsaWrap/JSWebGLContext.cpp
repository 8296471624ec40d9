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
#include "render/JCBrennRender.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/JCPublicCmd.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace omsa {

const JSClassInfo JSWebGLContext::JSCLSINFO = makeJSClassInfo("JSWebGLContext");

JSWebGLContext::JSWebGLContext() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        m_nID = runtime->getDispathGlobalID();
        runtime->appendPublicCmd(JCPublicCmd::createWebGLContext, m_nID);
    }
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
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
    binding->m_bIsGlobal = false;
    binding->finishImpl("WebGLContext");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSWebGLContext>::reset);
}

void JSWebGLContext::setSize(int, int) {}

unsigned JSWebGLContext::programFor(const std::string& vertex, const std::string& fragment,
                                    const std::string& defines) {
    if (!m_pProgramTemplate || vertex != m_sVertex || fragment != m_sFragment || defines != m_sDefines) {
        m_pProgram = nullptr;
        m_pProgramTemplate.reset();
        m_sVertex = vertex;
        m_sFragment = fragment;
        m_sDefines = defines;
        m_pProgramTemplate = std::make_unique<JCGpuProgramTemplate>(vertex.c_str(), fragment.c_str());
        m_pProgram = m_pProgramTemplate->getInst(defines.c_str(), 0);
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
    render->setInterruptFunc([&] {
        const GLuint program = programFor(vs, fs, defs);
        if (program == 0) return;
        ActiveInfo& info = *m_pActiveInfo;
        switch (query) {
        case Query::Parameter:
            glGetProgramiv(program, static_cast<GLenum>(argument), &m_nParameterResult);
            break;
        case Query::Attrib:
            glGetActiveAttrib(program, static_cast<GLuint>(argument), kNameSize - 1, &info.m_nLength, &info.m_nSize,
                              reinterpret_cast<GLenum*>(&info.m_nType), info.m_sName);
            break;
        case Query::Uniform:
            glGetActiveUniform(program, static_cast<GLuint>(argument), kNameSize - 1, &info.m_nLength, &info.m_nSize,
                               reinterpret_cast<GLenum*>(&info.m_nType), info.m_sName);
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

}  // namespace omsa
