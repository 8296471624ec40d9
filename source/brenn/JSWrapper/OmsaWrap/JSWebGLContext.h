#pragma once
// The native half of the script class "WebGLContext", one per WebGL context of the
// script. Constructing it creates the render-side WebGL dispatcher under the object's
// render object id (public record createWebGLContext); finalising it deletes that
// dispatcher (deleteWebGLContext, through the delete buffer). The script encodes the
// WebGL calls itself as records addressed to "brennID". This object answers the queries
// the stream cannot, since the script needs their result at once: they run on the render
// thread while the script thread waits. The frame's records have not reached the render
// side when the script asks, so the queries take the texts the script gave its shaders,
// not their numbers.
//
// The program queries build their program from the three texts the script passes
// (vertex source, fragment source, define text) and keep it while the texts stay the
// same. The program is made and used on the render thread only; when the object goes,
// it is handed to the renderer's GL layer, which deletes it on the render thread. The
// info-log queries compile (and link) the texts anew, unless they are the texts of the
// last such query, whose answer is kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <JavaScriptCore/JavaScript.h>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JCGpuProgramTemplate;
class JCGpuProgram;

class JSWebGLContext : public JsObjBase, public JSObjNode {
public:
    static constexpr const char* kSurveyName = "webGLContext";
    static constexpr int kSurveySize = 1024000;
    // The name buffer of the active-info record, terminating zero included.
    static constexpr int kNameSize = 256;

    struct ActiveInfo {
        int32_t m_nLength = 0;
        int32_t m_nSize = 0;
        int32_t m_nType = 0;
        char m_sName[kNameSize] = {};
    };

    // Takes a render object id and writes the createWebGLContext record after flushing
    // the shared command area.
    JSWebGLContext();
    ~JSWebGLContext() override;

    // Exports the script class "WebGLContext" into the thread's script context.
    static void exportJS();

    int getBrennID() { return m_nID; }
    // No effect: the script sizes its drawing with viewport records.
    void setSize(int width, int height);
    int getProgramParameterEx(const char* vertex, const char* fragment, const char* defines, int parameter);
    JSValueRef getActiveAttribEx(const char* vertex, const char* fragment, const char* defines, int index);
    JSValueRef getActiveUniformEx(const char* vertex, const char* fragment, const char* defines, int index);
    // WebGL 1's getShaderInfoLog of a shader of type (VERTEX_SHADER or FRAGMENT_SHADER)
    // given source and compiled: the compiler's log, empty when it had nothing to say.
    std::string getShaderInfoLogEx(int type, const char* source);
    // WebGL 1's getProgramInfoLog of the program of the two sources, each after the
    // define text, linked: the linker's log, empty when it had nothing to say.
    std::string getProgramInfoLogEx(const char* vertex, const char* fragment, const char* defines);

    // How many programs the queries have built (tests).
    int getProgramBuildCount() const { return m_nProgramBuilds; }

    static const JSClassInfo JSCLSINFO;

private:
    enum class Query { Parameter, Attrib, Uniform };
    // Runs the query on the render thread while this thread waits; false when there is
    // no renderer to run it.
    bool runQuery(Query query, const char* vertex, const char* fragment, const char* defines, int argument);
    // Render thread: the GL program of the three texts, built when they changed.
    unsigned programFor(const std::string& vertex, const std::string& fragment, const std::string& defines);
    JSValueRef activeInfoObject();

    int32_t m_nID = 0;
    int32_t m_nParameterResult = 0;
    std::unique_ptr<ActiveInfo> m_pActiveInfo;
    std::unique_ptr<JCGpuProgramTemplate> m_pProgramTemplate;
    JCGpuProgram* m_pProgram = nullptr;  // the template's instance
    std::string m_sVertex;
    std::string m_sFragment;
    std::string m_sDefines;
    int m_nProgramBuilds = 0;
    // The texts and the answer of the last info-log query of each kind.
    struct LogQuery {
        bool m_bAsked = false;
        std::string m_sKey;
        std::string m_sLog;
    };
    LogQuery m_kShaderLog;
    LogQuery m_kProgramLog;
    // Runs fn on the render thread and keeps its answer for key; the kept answer when
    // the key is that of the last query.
    std::string infoLog(LogQuery& last, std::string key, const std::function<std::string()>& fn);
};

}  // namespace omsa
