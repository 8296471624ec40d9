#include "platform/brennRuntime.h"

#include <AL/alc.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "brenn/JCBrenn.h"
#include "brenn/JCDeviceQueries.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JCTouchFilter.h"
#include "brenn/audio/JCAudioManager.h"
#include "common/fileSystem/JCIosFileSource.h"
#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/GlView.h"
#include "oskit/Home.h"
#include "oskit/Keyboard.h"
#include "oskit/NotificationCenter.h"
#include "oskit/SanitizedBuild.h"
#include "platform/CToObjectC.h"
#include "platform/CToObjectCBridge.h"
#include "platform/JCIOSFreeType.h"
#include "platform/OmsaDeviceSensor.h"
#include "platform/OmsaNotifyManager.h"
#include "platform/OmsaPlatformFactory.h"
#include "platform/OmsaToast.h"
#include "platform/Reflection.h"
#include "platform/UIAssistantTouch.h"
#include "platform/brennConfig.h"
#include "render/JCBrennRender.h"

namespace {
std::atomic<brennRuntime*> g_pIOSBrennRuntime{nullptr};
}  // namespace

brennRuntime::brennRuntime(oskit::GlView* view, const Rect& frame, int downloadThreadNum, const char* url)
    : m_initFrame(frame), m_currentFrame(frame), m_nTickTarget(std::numeric_limits<long>::max()) {
    m_fRetinaValue = 1.0f;
    // From here on the engine's log lines go to the system log and, at the alert levels,
    // to the alert queue. The sink holds no state, so it stays after the host.
    omsa::setLogSink(CToObjectCLogSink);
    // The runtime reaches the platform through the bridge; like the sink it holds no
    // state and stays after the host.
    omsa::setPlatformBridge(&CToObjectCBridge::shared());
    g_pIOSBrennRuntime.store(this);
    m_pOmsaAlert = std::make_unique<OmsaAlert>();
    m_pReflection = std::make_unique<Reflection>();
    m_nCurrentOrientation = -1;
    setBrennRuntimeParam(view, downloadThreadNum);
    m_bStopEngine.store(false);
}

brennRuntime::~brennRuntime() {
    destory();
    for (uint64_t token : m_vObservers) oskit::NotificationCenter::defaultCenter().removeObserver(token);
    for (uint64_t token : m_vKeyboardObservers) oskit::NotificationCenter::defaultCenter().removeObserver(token);
    m_pMp3Player.reset();
    // The box leaves the GL view (which outlives the host) while the host still stands.
    m_pEditBox.reset();
    if (m_pNetworkListener) m_pNetworkListener->stopNotifier();
    // The view outlives the host: its assistant leaves with the host.
    if (m_pAssistantTouch) m_pAssistantTouch->removeFromSuperview();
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
    // Every start clears the notifications and the badge that earlier runs left (nothing
    // while config.ini's "notification" is off), on this, the main thread, before the
    // script can schedule any.
    if (config->m_bNotification) OmsaNotifyManager::GetInstance()->deleteAllNotify();
    m_pTouchFilter = std::make_unique<omsa::JCTouchFilter>();
    m_nTouchCount = 0;
    m_fIOSVersion = version;

    const int mask = config->m_nOrientationType.load();
    m_pResolution->set(
        startResolution(m_initFrame.width, m_initFrame.height, mask, "config.ini orientation=" + std::to_string(mask)));

    // The assistant button floats over the GL view, hidden unless config.ini enables it.
    if (view != nullptr) {
        m_pAssistantTouch = UIAssistantTouch::initWithParentView(*view);
        m_pAssistantTouch->setHidden(!config->m_bShowAssistantTouch);
    }

    initPlatform();
    initNetworkListener();
    checkNetworkState();
    // Before the engine starts, so that the script's first edit-box operations find it.
    initEditBox();

    // The platform objects the engine reaches through the bridge exist before its script
    // thread starts, so that the script's first calls find them.
    m_pMp3Player = std::make_unique<JCMp3Player>();
    initExternalWebview();
    // The platform classes a script may reach by name, as it could any class on iOS.
    OmsaToast::registerClass();

    // The engine starts with the GL view; a host without one (a test's) starts it itself.
    if (view != nullptr) {
        const Point res = m_pResolution->get();
        onGLReady(static_cast<int>(res.x * scale), static_cast<int>(res.y * scale), downloadThreadNum);
    }
    addObservers();
}

brennRuntime::Point brennRuntime::startResolution(double w, double h, int mask, const std::string& cause) {
    const bool landscape = (mask & brennConfig::kLandscapeOrientations) != 0;
    const bool portrait = (mask & brennConfig::kPortraitOrientations) != 0;
    // The screen's own shape, when the mask allows it (a square screen has both).
    if ((w >= h && landscape) || (h >= w && portrait)) return {w, h};
    // The screen cannot turn: the game gets the largest size of the shape it allows, in
    // the screen's proportions, that the screen shows whole, at its top left.
    Point fit{0, 0};
    if (landscape) {
        fit = {w, std::floor(w * w / h)};
    } else if (portrait) {
        fit = {std::floor(h * h / w), h};
    } else {
        return fit;  // no orientation at all: config.ini never leaves such a mask
    }
    LOGW(
        "brennRuntime: the screen is %g x %g and the game allows only %s orientations (%s): it gets %g x %g at the "
        "screen's top left; a %s screen shows it whole",
        w, h, landscape ? "landscape" : "portrait", cause.c_str(), fit.x, fit.y, landscape ? "landscape" : "portrait");
    return fit;
}

void brennRuntime::onGLReady(int width, int height, int downloadThreadNum) {
    if (m_bEngineInited) return;
    LOGI("=============onGLReady width=%d,height=%d", width, height);
    omsa::g_nInnerWidth = width;
    omsa::g_nInnerHeight = height;
    // The canvas may be smaller than the screen (a game whose orientations exclude the
    // screen's shape): it is drawn at the screen's top.
    omsa::g_nScreenWidth = m_pGLKView != nullptr ? m_pGLKView->drawableWidth() : 0;
    omsa::g_nScreenHeight = m_pGLKView != nullptr ? m_pGLKView->drawableHeight() : 0;
    gRedistPath = m_nsRootCachePath;
    gResourcePath = m_nsRootResourcePath + "/";
    gAssetRootPath = joinPath(gResourcePath, "cache/");
    m_pAssetsFiles = std::make_unique<omsa::JCIosFileSource>(gResourcePath);
    omsa::JCBrenn::s_pAssetsFiles = m_pAssetsFiles.get();
    m_pBrennEngine = std::make_unique<omsa::JCBrenn>(downloadThreadNum, std::make_unique<omsa::JCIOSFreeType>());
    m_pBrennEngine->onAppStart();
    omsa::JCBrenn::s_pBrennRender->onGLReady();
    m_bEngineInited = true;
    m_nRecordedCanvasWidth = width;
    m_nRecordedCanvasHeight = height;
}

void brennRuntime::renderFrame() {
    omsa::JCBrennRender* render = omsa::JCBrenn::s_pBrennRender.get();
    // A renderer left to the process's end draws no more.
    if (render == nullptr || !m_pBrennEngine) return;
    // As a platform view does before each draw: the view's framebuffer, the viewport
    // over the whole drawable. What draws without a canvas of its own (the performance
    // display) covers the drawable.
    if (m_pGLKView != nullptr) m_pGLKView->bindDrawable();
    render->renderFrame(0, false);
}

bool brennRuntime::frameWaiting() const {
    omsa::JCBrennRender* render = omsa::JCBrenn::s_pBrennRender.get();
    return render != nullptr && m_pBrennEngine && render->hasFrameWaiting();
}

void brennRuntime::destory() {
    if (!m_pBrennEngine) return;
    stopScriptLoop();
    m_pBrennEngine->onAppDestory();
    if (m_bLeaveEngineToProcessEnd) {
        // Taken by the process's end; its threads are ended and joined.
        (void)m_pBrennEngine.release();
    } else {
        m_pBrennEngine.reset();
    }
    // The bundle's file source was registered for the engine and dies with this host:
    // no one may find it there afterwards.
    if (omsa::JCBrenn::s_pAssetsFiles == m_pAssetsFiles.get()) omsa::JCBrenn::s_pAssetsFiles = nullptr;
}

void brennRuntime::leaveEngineToProcessEnd() { m_bLeaveEngineToProcessEnd = !oskit::kSanitizedBuild; }

void brennRuntime::initPlatform() {
    const std::string& name = brennConfig::GetInstance()->m_sPlatformClassName;
    if (name.empty()) return;
    m_pMarket = OmsaPlatformFactory::GetInstance()->CreateInterface(name);
    if (m_pMarket) {
        m_pMarket->OP_Init();
    } else {
        LOGE("严重错误 new Market 的时候错误了");
    }
}

void brennRuntime::initNetworkListener() {
    m_pNetworkListener = oskit::Reachability::forInternetConnection();
    m_pNetworkListener->startNotifier([this] { networkStateChange(); });
}

void brennRuntime::initEditBox() {
    m_pEditBoxDelegate = std::make_shared<OmsaEditBoxDelegate>();
    m_pEditBoxDelegate->setRetinaValue(m_fRetinaValue);
    m_pEditBox = std::make_unique<OmsaEditBox>(m_pGLKView, m_pEditBoxDelegate, m_fRetinaValue);
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    std::weak_ptr<OmsaEditBoxDelegate> delegate = m_pEditBoxDelegate;
    m_vKeyboardObservers.push_back(center.addObserver(oskit::Keyboard::kWillShowNotification,
                                                      [delegate](const oskit::Notification& n) {
                                                          if (auto d = delegate.lock()) d->keyboardWasShown(n);
                                                      }));
    m_vKeyboardObservers.push_back(center.addObserver(oskit::Keyboard::kDidShowNotification,
                                                      [delegate](const oskit::Notification& n) {
                                                          if (auto d = delegate.lock()) d->keyboardWasShownEnd(n);
                                                      }));
}

void brennRuntime::setGLViewFrame(const Rect& frame) {
    if (m_pGLKView == nullptr || m_pGLKView->frame() == frame) return;
    m_pGLKView->setFrame(frame);
    oskit::EventLog::shared().record("glframe", {{"frame", {frame.x, frame.y, frame.width, frame.height}}});
}

void brennRuntime::initExternalWebview() {
    m_pWebView = std::make_unique<OmsaWebView>();
    if (m_pGLKView != nullptr) m_pGLKView->addSubview(m_pWebView->m_pWebView);
}

int brennRuntime::checkNetworkState() { return omsa::deviceNetworkType(); }

void brennRuntime::networkStateChange() {
    const int state = checkNetworkState();
    if (omsa::JCScriptRuntime* runtime = scriptRuntime()) runtime->onNetworkChanged(state);
}

omsa::JCScriptRuntime* brennRuntime::scriptRuntime() const {
    return m_pBrennEngine ? m_pBrennEngine->getScriptRuntime() : nullptr;
}

omsa::JCScriptRuntime* brennRuntime::hostScriptRuntime() {
    brennRuntime* host = GetIOSBrennRuntime();
    return host != nullptr ? host->scriptRuntime() : nullptr;
}

void brennRuntime::addObservers() {
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, std::function<void(const oskit::Notification&)> fn) {
        m_vObservers.push_back(center.addObserver(name, std::move(fn)));
    };
    observe(oskit::Device::kOrientationDidChangeNotification, [this](const oskit::Notification&) { orientChange(); });
    if (m_fIOSVersion >= 6.0f) {
        observe(oskit::AudioSession::kInterruptionNotification,
                [this](const oskit::Notification& note) { handleInterruption(note); });
        observe(oskit::Application::kDidBecomeActiveNotification,
                [this](const oskit::Notification& note) { handleInterruption(note); });
    }
    observe(oskit::Application::kDidEnterBackgroundNotification, [this](const oskit::Notification&) { enterBackground(); });
    observe(oskit::Application::kWillEnterForegroundNotification,
            [this](const oskit::Notification&) { enterForeground(); });
}

// ---- Orientation ----

int brennRuntime::orientationMaskOf(int code) {
    switch (code) {
        case 0: return 8;
        case 1: return 2;
        case 2:
        case 4:
        case 10: return brennConfig::kAnyOrientation;
        case 6: return brennConfig::kLandscapeOrientations;
        case 7: return brennConfig::kPortraitOrientations;
        case 8: return 16;
        case 9: return 4;
        default: return 0;  // 3, 5 and anything else
    }
}

bool brennRuntime::fittedCanvas(int mask, const std::string& cause, int& width, int& height) const {
    if (m_pGLKView == nullptr) return false;
    const Point fit = startResolution(m_initFrame.width, m_initFrame.height, mask, cause);
    width = static_cast<int>(fit.x * m_fRetinaValue);
    height = static_cast<int>(fit.y * m_fRetinaValue);
    return true;
}

bool brennRuntime::turnedCanvas(int code, int& width, int& height) const {
    const int asked = orientationMaskOf(code);
    const int mask = asked != 0 ? asked : brennConfig::GetInstance()->m_nOrientationType.load();
    return fittedCanvas(
        mask, "brennConfig.setScreenOrientation(" + std::to_string(code) + "), orientation=" + std::to_string(mask),
        width, height);
}

void brennRuntime::setScreenOrientation(int code) {
    const double longer = std::max(m_currentFrame.width, m_currentFrame.height);
    const double shorter = std::min(m_currentFrame.width, m_currentFrame.height);
    brennConfig* config = brennConfig::GetInstance();
    const int statusBar = oskit::Application::shared().statusBarOrientation();
    const bool barLandscape = statusBar == 3 || statusBar == 4;
    const bool barPortrait = statusBar == 1 || statusBar == 2;
    // What a code asks for besides the mask: the frame (0 unchanged, 1 landscape size, 2
    // portrait size) and the device orientation (0: none). 3, 5 and anything else: nothing
    // but the resolution below.
    int frame = 0, device = 0;
    switch (code) {
        case 0: frame = 1, device = 3; break;
        case 1: frame = 2, device = 1; break;
        case 6:
            if (!barLandscape) frame = 1, device = 3;
            break;
        case 7:
            if (!barPortrait) frame = 2, device = 1;
            break;
        case 8: frame = 1, device = 4; break;
        case 9: frame = 2, device = 2; break;
        default: break;
    }
    if (const int mask = orientationMaskOf(code); mask != 0) config->m_nOrientationType.store(mask);
    // The GL view's screen does not turn: its frame stays, and the script's request gave
    // the canvas the size that fits it (turnedCanvas).
    if (m_pGLKView != nullptr) frame = 0;
    if (frame == 1) {
        m_currentFrame.width = longer;
        m_currentFrame.height = shorter;
    } else if (frame == 2) {
        m_currentFrame.width = shorter;
        m_currentFrame.height = longer;
    }
    // The device turns as asked, and its turn comes back through orientChange, whose
    // event this request's own stands for.
    m_bApplyingOrientation = true;
    if (device != 0) oskit::Device::current().setOrientation(device);
    m_bApplyingOrientation = false;
    updateResolution();
    if (m_pAssistantTouch) m_pAssistantTouch->onSetScreenOrientation();
    recordOrientation();
    // The script's request has turned the canvas already, on the script thread.
    recordCanvasSize();
}

void brennRuntime::updateResolution() {
    if (m_pGLKView != nullptr) {
        const double scale = m_fRetinaValue;
        m_pResolution->set({omsa::g_nInnerWidth.load() / scale, omsa::g_nInnerHeight.load() / scale});
        return;
    }
    const double longer = std::max(m_currentFrame.width, m_currentFrame.height);
    const double shorter = std::min(m_currentFrame.width, m_currentFrame.height);
    const int device = oskit::Device::current().orientation();
    if (device == 3 || device == 4) {
        m_pResolution->set({longer, shorter});
    } else if (device == 1 || device == 2) {
        m_pResolution->set({shorter, longer});
    }
}

void brennRuntime::orientChange() {
    const int d = oskit::Device::current().orientation();
    const int mask = brennConfig::GetInstance()->m_nOrientationType.load();
    if (d < 1 || d > 4 || d == m_nCurrentOrientation || (mask & (1 << d)) == 0) return;
    const int previous = m_nCurrentOrientation;
    m_nCurrentOrientation = d;
    const bool toLandscape = (d == 3 || d == 4) && (previous == 1 || previous == 2);
    const bool toPortrait = (d == 1 || d == 2) && (previous == 3 || previous == 4);
    if (toLandscape || toPortrait) {
        // A request's own turn: the request gave the canvas already.
        if (!m_bApplyingOrientation) turnCanvas(d, mask);
        updateResolution();
        if (m_pAssistantTouch) {
            m_pAssistantTouch->onSetScreenOrientation();
            m_pAssistantTouch->resetPosition();
        }
    }
    if (m_bApplyingOrientation) return;
    recordOrientation();
    recordCanvasSize();
}

void brennRuntime::turnCanvas(int device, int mask) {
    const bool landscape = device == 3 || device == 4;
    // The screen does not turn: the canvas is the one a game allowing only the
    // orientations of the shape the device now faces gets.
    const int shape = mask & (landscape ? brennConfig::kLandscapeOrientations : brennConfig::kPortraitOrientations);
    int width = 0, height = 0;
    if (!fittedCanvas(shape,
                      "the device turned to " + std::to_string(device) + ", orientation=" + std::to_string(shape),
                      width, height)) {
        // Without a GL view the frame turns, and the canvas's sides with it.
        const int w = omsa::g_nInnerWidth.load(), h = omsa::g_nInnerHeight.load();
        width = landscape ? std::max(w, h) : std::min(w, h);
        height = landscape ? std::min(w, h) : std::max(w, h);
    }
    omsa::g_nInnerWidth.store(width);
    omsa::g_nInnerHeight.store(height);
    omsa::g_bGLCanvasSizeChanged.store(true);
}

void brennRuntime::recordOrientation() const {
    oskit::EventLog::shared().record(
        "orientation", {{"mask", brennConfig::GetInstance()->m_nOrientationType.load()},
                        {"device", oskit::Device::current().orientation()}});
}

void brennRuntime::recordCanvasSize() {
    const int width = omsa::g_nInnerWidth.load(), height = omsa::g_nInnerHeight.load();
    if (width == m_nRecordedCanvasWidth && height == m_nRecordedCanvasHeight) return;
    m_nRecordedCanvasWidth = width;
    m_nRecordedCanvasHeight = height;
    oskit::EventLog::shared().record("resize", {{"width", width}, {"height", height}});
}

// ---- Audio interruptions and the lifecycle ----

void brennRuntime::handleInterruption(const oskit::Notification& note) {
    if (note.name == oskit::AudioSession::kInterruptionNotification) {
        const auto type = note.userInfo.find(oskit::AudioSession::kInterruptionTypeKey);
        if (type == note.userInfo.end()) return;
        if (type->second == static_cast<double>(oskit::AudioSession::Began)) {
            alcMakeContextCurrent(nullptr);
        } else if (type->second == static_cast<double>(oskit::AudioSession::Ended)) {
            if (oskit::Application::shared().applicationState() == oskit::Application::State::Active) {
                resumeAudio();
            } else {
                m_bResumeAudioOnActive = true;
            }
        }
        return;
    }
    if (note.name != oskit::Application::kDidBecomeActiveNotification || !m_bResumeAudioOnActive) return;
    m_bResumeAudioOnActive = false;
    if (!oskit::AudioSession::shared().setCategory(oskit::AudioSession::kCategoryAmbient)) {
        LOGE("set audio session failed.");
        return;
    }
    resumeAudio();
}

void brennRuntime::resumeAudio() {
    oskit::AudioSession::shared().setActive(true);
    alcMakeContextCurrent(omsa::JCAudioManager::GetInstance()->getOpenALContext());
    if (omsa::JCScriptRuntime* runtime = scriptRuntime()) runtime->restoreAudio();
}

void brennRuntime::enterBackground() { OmsaDeviceSensor::GetInstance()->stop(); }

void brennRuntime::enterForeground() { OmsaDeviceSensor::GetInstance()->start(); }

void brennRuntime::didReceiveMemoryWarning() {
    if (omsa::JCScriptRuntime* runtime = scriptRuntime()) {
        runtime->jsGC();
        runtime->jsGC();
    }
}

void brennRuntime::runJS(const char* text) {
    if (text == nullptr) return;
    omsa::JCScriptRuntime* runtime = scriptRuntime();
    if (runtime == nullptr || runtime->threadCmdMgr() == nullptr) return;
    runtime->threadCmdMgr()->postToJS([script = std::string(text)] { CToObjectCRunJS(script.c_str()); });
}

// ---- Touches ----

namespace {

// The y offset the touch filter adds after scaling. None is needed while the edit box
// holds the GL view above the keyboard (m_nGLViewOffset): locations are taken in the
// GL view's own coordinates, which move with the view, so a touch already lands on what
// is drawn under the finger; adding the view's move would put it that far off again.
constexpr int kTouchYOffset = 0;

// Appends one touch to the record: its slot and its location in the GL view (on the
// screen without one), truncated toward zero.
void addEntry(omsa::IOSTouch& record, int slot, const oskit::Touch& touch, const oskit::View* view) {
    const oskit::Point at = view != nullptr ? view->locationOfTouch(touch) : oskit::Point{touch.x(), touch.y()};
    record.id[record.count] = slot;
    record.x[record.count] = static_cast<int32_t>(at.x);
    record.y[record.count] = static_cast<int32_t>(at.y);
    ++record.count;
}

}  // namespace

int brennRuntime::AddTouchToArray(const std::shared_ptr<oskit::Touch>& touch) {
    if (m_nTouchCount >= static_cast<int>(m_vTouch.size())) return -1;
    for (size_t i = 0; i < m_vTouch.size(); ++i) {
        if (!m_vTouch[i]) {
            m_vTouch[i] = touch;
            ++m_nTouchCount;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int brennRuntime::FindTouchToArray(const std::shared_ptr<oskit::Touch>& touch) const {
    if (m_nTouchCount == 0) return -1;
    for (size_t i = 0; i < m_vTouch.size(); ++i) {
        if (m_vTouch[i] && m_vTouch[i] == touch) return static_cast<int>(i);
    }
    return -1;
}

int brennRuntime::RemoveTouchToArray(const std::shared_ptr<oskit::Touch>& touch) {
    if (m_nTouchCount == 0) return -1;
    const int slot = FindTouchToArray(touch);
    if (slot >= 0) {
        m_vTouch[slot].reset();
        --m_nTouchCount;
        return slot;
    }
    // A touch the table never saw: the table no longer matches the screen, start over.
    for (auto& t : m_vTouch) t.reset();
    m_nTouchCount = 0;
    return -1;
}

void brennRuntime::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent& event) {
    if (m_nTouchCount == 0) {
        omsa::IOSTouch first(omsa::IOSTouch::FIRST_DOWN);
        omsa::IOSTouch more(omsa::IOSTouch::OTHER_DOWN);
        bool firstTaken = false;
        for (const auto& touch : event.allTouches) {
            const int slot = AddTouchToArray(touch);
            if (slot < 0) continue;
            if (!firstTaken) {
                addEntry(first, slot, *touch, m_pGLKView);
                firstTaken = true;
            } else {
                addEntry(more, slot, *touch, m_pGLKView);
            }
        }
        first.count = 1;
        sendTouchEvent(first, m_fRetinaValue, kTouchYOffset);
        if (more.count > 0) sendTouchEvent(more, m_fRetinaValue, kTouchYOffset);
        return;
    }
    omsa::IOSTouch more(omsa::IOSTouch::OTHER_DOWN);
    for (const auto& touch : event.allTouches) {
        if (FindTouchToArray(touch) >= 0) continue;
        const int slot = AddTouchToArray(touch);
        if (slot >= 0) addEntry(more, slot, *touch, m_pGLKView);
    }
    sendTouchEvent(more, m_fRetinaValue, kTouchYOffset);
}

void brennRuntime::touchesMoved(const oskit::TouchSet&, const oskit::TouchEvent& event) {
    omsa::IOSTouch moved(omsa::IOSTouch::MOVE);
    for (const auto& touch : event.allTouches) {
        if (moved.count >= omsa::IOSTouch::MAX_TOUCHES) break;
        addEntry(moved, FindTouchToArray(touch), *touch, m_pGLKView);
    }
    sendTouchEvent(moved, m_fRetinaValue, kTouchYOffset);
}

void brennRuntime::touchesEnded(const oskit::TouchSet&, const oskit::TouchEvent& event) {
    HandleTouchEnd(event.allTouches, static_cast<int>(oskit::TouchPhase::Ended));
}

void brennRuntime::touchesCancelled(const oskit::TouchSet&, const oskit::TouchEvent& event) {
    HandleTouchEnd(event.allTouches, -1);
}

void brennRuntime::HandleTouchEnd(const oskit::TouchSet& touches, int state) {
    omsa::IOSTouch lifted(omsa::IOSTouch::OTHER_UP);
    omsa::IOSTouch last(omsa::IOSTouch::LAST_UP);
    last.count = 1;
    for (const auto& touch : touches) {
        if (state != -1 && static_cast<int>(touch->phase()) != state) continue;
        const int slot = RemoveTouchToArray(touch);
        if (slot < 0) {
            LOGI("Can't find this touch pointer！！");
            continue;
        }
        if (m_nTouchCount > 0) {
            addEntry(lifted, slot, *touch, m_pGLKView);
        } else {
            last.count = 0;
            addEntry(last, slot, *touch, m_pGLKView);
            break;
        }
    }
    if (lifted.count > 0) sendTouchEvent(lifted, m_fRetinaValue, kTouchYOffset);
    if (m_nTouchCount == 0) sendTouchEvent(last, m_fRetinaValue, kTouchYOffset);
}

void brennRuntime::sendTouchEvent(omsa::IOSTouch& touch, float ratio, int offset) {
    if (m_bIgnoreCurEvent) return;
    m_pTouchFilter->onTouchEvent(touch, ratio, offset);
}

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
    if (omsa::JCScriptRuntime* runtime = scriptRuntime()) {
        runtime->scriptThread().runQueue();
        runtime->scriptThread().callLoopFunc();
    }
    if (++m_nFrameTicks >= m_nTickTarget.load()) checkFrameTicks();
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

void brennRuntime::stopScriptLoop() {
    m_bStopEngine.store(true);
    // Dropped once the loop has ended.
    if (auto loop = jsRunLoop()) {
        loop->post([this] {
            if (m_pNSTimer) runJsLoop();
        });
    }
}

void brennRuntime::whenFrameTicks(long n, std::function<void()> done) {
    {
        std::lock_guard<std::mutex> lock(m_kTickLock);
        m_mapTicksReached.emplace(n, std::move(done));
        m_nTickTarget.store(m_mapTicksReached.begin()->first);
    }
    if (m_nFrameTicks.load() >= n) checkFrameTicks();
}

void brennRuntime::checkFrameTicks() {
    std::vector<std::function<void()>> reached;
    {
        std::lock_guard<std::mutex> lock(m_kTickLock);
        const long ticks = m_nFrameTicks.load();
        while (!m_mapTicksReached.empty() && m_mapTicksReached.begin()->first <= ticks) {
            reached.push_back(std::move(m_mapTicksReached.begin()->second));
            m_mapTicksReached.erase(m_mapTicksReached.begin());
        }
        m_nTickTarget.store(m_mapTicksReached.empty() ? std::numeric_limits<long>::max()
                                                      : m_mapTicksReached.begin()->first);
    }
    if (reached.empty()) return;
    if (auto main = oskit::RunLoop::main()) {
        for (auto& done : reached) main->post(std::move(done));
    }
}

void brennRuntime::showAlert(const std::string& text) {
    if (!m_pOmsaAlert) return;
    m_pOmsaAlert->alert(text);
    if (m_bPressesAlerts) {
        // Each press shows the next waiting message, which is pressed in turn.
        while (pressAlertOK()) {
        }
    }
}

void brennRuntime::setPressesAlerts(bool on) {
    m_bPressesAlerts = on;
    if (on) {
        while (pressAlertOK()) {
        }
    }
}

bool brennRuntime::pressAlertOK() {
    oskit::AlertView* view = m_pOmsaAlert ? m_pOmsaAlert->alertView() : nullptr;
    if (view == nullptr || !view->isVisible()) return false;
    view->dismissWithClickedButtonIndex(0);
    return true;
}

void brennRuntime::scriptException(const std::string& line) {
    ++m_nScriptExceptions;
    omsa::logText(omsa::LogLevel::Error, line);
}

void brennRuntime::setOnStartScriptFailed(std::function<void()> handler) {
    std::function<void()> missed;
    {
        std::lock_guard<std::mutex> lock(m_kStartFailedLock);
        m_fnStartScriptFailed = std::move(handler);
        if (m_fnStartScriptFailed && std::exchange(m_bStartScriptFailedUnhandled, false)) missed = m_fnStartScriptFailed;
    }
    if (!missed) return;
    if (auto main = oskit::RunLoop::main()) main->post(std::move(missed));
}

void brennRuntime::startScriptFailed() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(m_kStartFailedLock);
        handler = m_fnStartScriptFailed;
        if (!handler) m_bStartScriptFailedUnhandled = true;
    }
    if (!handler) return;
    if (auto main = oskit::RunLoop::main()) main->post(std::move(handler));
}

void brennRuntime::runFunc(oskit::Timer& timer, const FuncObj* obj) {
    if (obj != nullptr && !m_bStopEngine.load() && obj->m_Fuction) obj->m_Fuction();
    timer.invalidate();
}

void brennRuntime::reset() {
    if (m_pOmsaAlert) m_pOmsaAlert->reset();
    if (m_pAssistantTouch) {
        m_pAssistantTouch->showButtonPanel(false);
        m_pAssistantTouch->resetPosition();
    }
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

void brennRuntime::callbackToJSWithClass(const oskit::Class& cls, const std::string& methodName,
                                         const oskit::Value& ret) {
    m_pReflection->callbackToJSWithClass(cls, methodName, ret);
}

void brennRuntime::onVsync(double time) {
    if (omsa::JCScriptRuntime* runtime = scriptRuntime()) runtime->onVSyncEvent(time);
}

void brennRuntime::setFileDataHandler(omsa::FileDataHandler handler) { omsa::setFileDataHandler(handler); }
