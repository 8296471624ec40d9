#pragma once
// The native half of the script's global object "brenn": the script's channel to the
// engine. One instance per script-thread start, bound by JSGlobalExportC. The callbacks
// it stores live in the script runtime's handles, with this object as their owner, so
// they are called with "brenn" as this.
#include <JavaScriptCore/JavaScript.h>

#include "JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JCScriptRuntime;

class JSRuntime : public JsObjBase, public JSObjNode {
public:
    JSRuntime();
    ~JSRuntime() override;

    // Registers the members and binds this instance as the global "brenn"; script
    // thread, once per script context.
    void exportJS();

    // "setOnFrame": the frame callback, called last in every frame update.
    void setOnFrameFunction(JSValueRef func);
    // "setOnDraw": the draw callback, called with the frame time in milliseconds; while
    // it is set, every frame update hands a frame over to the render side.
    void setOnDrawFunction(JSValueRef func);

    static const JSClassInfo JSCLSINFO;

private:
    JCScriptRuntime* m_pScrpitRuntime;
};

}  // namespace omsa
