#include "JSWrapper/OmsaWrap/JSGlobalExportC.h"

#include "JSWrapper/JSInterface/JSC/JSCGlobal.h"
#include "JSWrapper/OmsaWrap/JSRuntime.h"
#include "util/Log.h"

namespace omsa {

void JSGlobalExportC() {
    JSRuntime* runtime = new JSRuntime();
    runtime->exportJS();

    JSCGlobal* global = JSCGlobal::getInstance();
    global->addFunction("print", &JSPrint);
}

void JSPrint(const char* text) {
    if (text == nullptr) return;
    LOGI("%s\n", text);
}

}  // namespace omsa
