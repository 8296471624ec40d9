#include "brennRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Device.h"
#include "Home.h"
#include "JCBrenn.h"
#include "JCBrennRender.h"
#include "JCIosFileSource.h"
#include "JCProcessPaths.h"
#include "JCScriptRuntime.h"
#include "Reflection.h"
#include "brennConfig.h"
#include "util/Log.h"

namespace {
std::atomic<brennRuntime*> g_pIOSBrennRuntime{nullptr};
}  // namespace

brennRuntime::brennRuntime(oskit::GlView* view, const Rect& frame, int downloadThreadNum, const char* url)
    : m_initFrame(frame), m_currentFrame(frame) {
    m_fRetinaValue = 1.0f;
    g_pIOSBrennRuntime.store(this);
    m_pOmsaAlert = std::make_unique<OmsaAlert>();
    m_pReflection = std::make_unique<Reflection>();
    setBrennRuntimeParam(view, downloadThreadNum);
    m_nCurrentOrientation = -1;
    m_bStopEngine.store(false);
}

brennRuntime::~brennRuntime() {
    destory();
    if (m_pNetworkListener) m_pNetworkListener->stopNotifier();
    brennRuntime* self = this;
    g_pIOSBrennRuntime.compare_exchange_strong(self, nullptr);
}

brennRuntime* brennRuntime::GetIOSBrennRuntime() { return g_pIOSBrennRuntime.load(); }

void brennRuntime::setBrennRuntimeParam(oskit::GlView* view, int downloadThreadNum) {
    const float version = static_cast<float>(std::atof(oskit::Device::current().systemVersion().c_str()));
    const double scale = version >= 8.0f ? oskit::Screen::main().nativeScale() : oskit::Screen::main().scale();
    m_pGLKView = view;
    m_fRetinaValue = static_cast<float>(scale);

    m_nsRootResourcePath = getResourcePath();
    m_nsRootCachePath = getRootCachePath();
    brennConfig* config = brennConfig::GetInstance();
    LOGI("AppVersion=%s", config->m_sAppVersion.c_str());
    m_fIOSVersion = version;

    // The logical resolution follows the allowed orientations: landscape puts the longer
    // side first, portrait the shorter; neither leaves it at 0 by 0.
    m_pResolution = std::make_unique<Point>();
    const double w = m_initFrame.width, h = m_initFrame.height;
    const int mask = config->m_nOrientationType;
    if (mask & (8 | 16)) {
        *m_pResolution = {std::max(w, h), std::min(w, h)};
    } else if (mask & (2 | 4)) {
        *m_pResolution = {std::min(w, h), std::max(w, h)};
    }

    initNetworkListener();
    checkNetworkState();

    // The engine starts with the GL view; a host without one (a test's) starts it itself.
    if (view != nullptr) {
        onGLReady(static_cast<int>(m_pResolution->x * scale), static_cast<int>(m_pResolution->y * scale),
                  downloadThreadNum);
    }
}

void brennRuntime::onGLReady(int width, int height, int downloadThreadNum) {
    if (m_bEngineInited) return;
    LOGI("=============onGLReady width=%d,height=%d", width, height);
    omsa::g_nInnerWidth = width;
    omsa::g_nInnerHeight = height;
    gRedistPath = m_nsRootCachePath;
    gResourcePath = m_nsRootResourcePath + "/";
    gAssetRootPath = gResourcePath + "/cache/";
    m_pAssetsFiles = std::make_unique<omsa::JCIosFileSource>(gResourcePath);
    omsa::JCBrenn::s_pAssetsFiles = m_pAssetsFiles.get();
    m_pBrennEngine = std::make_unique<omsa::JCBrenn>(downloadThreadNum);
    m_pBrennEngine->onAppStart();
    omsa::JCBrenn::s_pBrennRender->onGLReady();
    m_bEngineInited = true;
}

void brennRuntime::renderFrame() {
    if (omsa::JCBrennRender* render = omsa::JCBrenn::s_pBrennRender.get()) render->renderFrame(0, false);
}

void brennRuntime::destory() {
    if (!m_pBrennEngine) return;
    m_bStopEngine.store(true);
    m_pBrennEngine->onAppDestory();
    m_pBrennEngine.reset();
}

void brennRuntime::initNetworkListener() {
    m_pNetworkListener = oskit::Reachability::forInternetConnection();
    m_pNetworkListener->startNotifier([this] { networkStateChange(); });
}

int brennRuntime::checkNetworkState() {
    if (oskit::Reachability::forLocalWiFi()->currentReachabilityStatus() != oskit::NetworkStatus::NotReachable) {
        LOGI(">>>>>>>checkNetworkState wifi");
        return 1;
    }
    if (oskit::Reachability::forInternetConnection()->currentReachabilityStatus() != oskit::NetworkStatus::NotReachable) {
        LOGI(">>>>>>>checkNetworkState 有网络");
        return 4;
    }
    LOGI(">>>>>>>checkNetworkState 没有网络");
    return 0;
}

void brennRuntime::networkStateChange() { checkNetworkState(); }

std::string brennRuntime::getRootCachePath() const { return oskit::homeDirectory() + "/Library/Caches/"; }

std::string brennRuntime::getResourcePath() const { return oskit::Bundle::main().resourcePath(); }

std::shared_ptr<oskit::RunLoop> brennRuntime::jsRunLoop() const {
    std::lock_guard<std::mutex> lock(m_kLoopLock);
    return m_pJSRunLoop;
}

void brennRuntime::setJSRunLoop(std::shared_ptr<oskit::RunLoop> loop) {
    std::shared_ptr<oskit::RunLoop> old;  // released outside the lock
    std::lock_guard<std::mutex> lock(m_kLoopLock);
    old = std::exchange(m_pJSRunLoop, std::move(loop));
}

void brennRuntime::runJsLoop() {
    if (omsa::JCScriptRuntime* runtime = omsa::JCScriptRuntime::s_JSRT) {
        runtime->m_kScriptThread.runQueue();
        runtime->m_kScriptThread.callLoopFunc();
    }
    if (!m_bStopEngine.load()) return;
    if (auto main = oskit::RunLoop::main()) {
        main->post([] {
            if (brennRuntime* host = GetIOSBrennRuntime()) host->reset();
        });
    }
    if (m_pNSTimer) m_pNSTimer->invalidate();
    m_pNSTimer.reset();
    oskit::RunLoop::current()->stop();
}

void brennRuntime::runFunc(oskit::Timer& timer, const FuncObj* obj) {
    if (obj != nullptr && !m_bStopEngine.load() && obj->m_Fuction) obj->m_Fuction();
    timer.invalidate();
}

void brennRuntime::reset() {
    if (m_pOmsaAlert) m_pOmsaAlert->reset();
    if (m_pReflection) m_pReflection->clearReflectionObjects();
}

void brennRuntime::callMethod(int objId, const std::string& className, const std::string& methodName,
                              const std::string& param) {
    m_pReflection->callMethod(objId, className, methodName, param);
}

void brennRuntime::callbackToJSWithClassName(const std::string& className, const std::string& methodName,
                                             const oskit::Value& ret) {
    m_pReflection->callbackToJSWithClassName(className, methodName, ret);
}

void brennRuntime::callbackToJSWithObject(const oskit::Object* object, const std::string& methodName,
                                          const oskit::Value& ret) {
    m_pReflection->callbackToJSWithObject(object, methodName, ret);
}
