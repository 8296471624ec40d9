#include "CToObjectCIOS.h"

#include <cstring>
#include <vector>

#include "Application.h"
#include "GlView.h"
#include "JCBrenn.h"
#include "JSWrapper/OmsaWrap/JSInput.h"
#include "OmsaDeviceSensor.h"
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
