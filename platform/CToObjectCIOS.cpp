#include "CToObjectCIOS.h"

#include <cstring>
#include <vector>

#include "Application.h"
#include "GlView.h"
#include "JCBrenn.h"
#include "JSWrapper/OmsaWrap/JSInput.h"
#include "NotificationCenter.h"
#include "OmsaDeviceSensor.h"
#include "brennRuntime.h"
#include "downloadMgr/Curl.h"
#include "util/JCScriptLiteral.h"
#include "util/Log.h"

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

void CToObjectCIOS::captureScreen() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || host->m_pGLKView == nullptr) return;
    oskit::GlView& view = *host->m_pGLKView;
    const std::vector<uint8_t> pixels = view.snapshotRGBA();
    // A failed read still answers the script: no block, length 0.
    char* bytes = nullptr;
    if (!pixels.empty()) {
        bytes = new char[pixels.size()];
        std::memcpy(bytes, pixels.data(), pixels.size());
    }
    omsa::JSInput::getInstance()->captureScreenCallBack(bytes, static_cast<int>(pixels.size()), view.drawableWidth(),
                                                        view.drawableHeight());
}

// --- Web page overlay -------------------------------------------------------------

void CToObjectCIOS::showWebview(const postCmdParam& param) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pWebView) host->m_pWebView->m_pWebView->setHidden(!param.bParam);
}

void CToObjectCIOS::showExternalWebview(const postCmdString4IntParam& param) {
    // The query of a page's URL may carry tokens: it is left out of the log line.
    LOGI(">>>>showExternalWebview url=%s", omsa::urlForLog(param.sBuffer.c_str()).c_str());
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || !host->m_pWebView) return;
    host->m_pWebView->showWebView(param.sBuffer, param.iParam0, param.iParam1, param.iParam2, param.iParam3,
                                  param.bParam4);
}

void CToObjectCIOS::closeWebview() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pWebView) host->m_pWebView->closeWebView();
}

void CToObjectCIOS::runtimeJSCallWebviewJS(const postCmd3StringParam& param) {
    // The JSON text may carry login or payment data: the log line gives its length.
    LOGE("****runtimeJSCallWebviewJS [%s] [%zu bytes] [%s]", param.sParam0.c_str(), param.sParam1.size(),
         param.sParam2.c_str());
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pWebView && !host->m_pWebView->m_pWebView->isHidden()) {
        host->m_pWebView->callWebviewJS(param.sParam0, param.sParam1, param.sParam2);
        return;
    }
    const std::string text = param.sParam0 + "(" + omsa::toScriptStringLiteral(param.sParam1) + ");";
    oskit::NotificationCenter::defaultCenter().postNotification("brennCallOmsaBroswerJS", text);
}

// --- Screen wake lock and device sensors --------------------------------------------

void CToObjectCIOS::setScreenWakeLock(const postCmdParam& param) {
    oskit::Application::shared().setIdleTimerDisabled(param.bParam);
}

void CToObjectCIOS::setSensorAble(const postCmdParam& param) {
    OmsaDeviceSensor* sensor = OmsaDeviceSensor::GetInstance();
    if (param.bParam) {
        sensor->active(true);
        sensor->start();
    } else {
        sensor->stop();
        sensor->active(false);
    }
}
