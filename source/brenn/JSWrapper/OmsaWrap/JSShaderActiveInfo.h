#pragma once
// The native half of the script class "JSShaderActiveInfo": what the active-attribute
// and active-uniform queries of "WebGLContext" answer, read-only "type", "size" and
// "name". Script thread only.
#include <cstdint>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSShaderActiveInfo : public JsObjBase, public JSObjNode {
public:
    static constexpr const char* kSurveyName = "JSShaderActiveInfo";
    static constexpr int kSurveySize = 64;

    // Zero type and size, empty name.
    JSShaderActiveInfo();
    JSShaderActiveInfo(int32_t type, int32_t size, std::string name);
    ~JSShaderActiveInfo() override;

    // Exports the script class "JSShaderActiveInfo" into the thread's script context.
    static void exportJS();

    int getType() { return m_nType; }
    int getSize() { return m_nSize; }
    const char* getName() { return m_sName.c_str(); }

    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nType = 0;
    int32_t m_nSize = 0;
    std::string m_sName;
};

}  // namespace omsa
