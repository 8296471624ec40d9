#include "CToObjectCIOS.h"

#include "brennRuntime.h"

void CToObjectCIOS::postCmdToMainThread(const postCmdToMainThreadParam& param) {
    // The engine object's main-thread commands (reload, back) are run here once the
    // engine object is part of the program.
    (void)param;
}

void CToObjectCIOS::postCmdToAlert(const postCmdStringParam& param) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pOmsaAlert) host->m_pOmsaAlert->alert(param.sParam);
}
