#include "CToObjectCIOS.h"

#include "JCBrenn.h"
#include "brennRuntime.h"

void CToObjectCIOS::postCmdToMainThread(const postCmdToMainThreadParam& param) {
    if (omsa::JCBrenn* engine = omsa::JCBrenn::s_pBrenn) engine->onRunCmdInMainThread(param.cmd, param.nParam1, param.nParam2);
}

void CToObjectCIOS::postCmdToAlert(const postCmdStringParam& param) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pOmsaAlert) host->m_pOmsaAlert->alert(param.sParam);
}

void CToObjectCIOS::callMethod(const postCmdToReflectionParam& param) {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) {
        host->callMethod(param.iObjID, param.sClsName, param.sMethodName, param.sParamStr);
    }
}
