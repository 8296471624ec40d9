/*
 * Gathers engine, renderer, device and download settings behind one script object, the global
 * brennConfig. A setting travels by one of three ways: it is stored in a static or global value,
 * passed to a manager that is running now, or sent to the renderer as a command through the script
 * runtime. The way decides what happens before the engine is up: stored values stay, while a call
 * for an absent manager or runtime is dropped without notice. getInstance() makes the object on
 * first use, and exportJS() binds the object it is called on to the script.
 */
#include "brenn/JSWrapper/OmsaWrap/JSBrennConfig.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "brenn/JCBrenn.h"
#include "brenn/JCDeviceQueries.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "brenn/audio/JCAudioManager.h"
#include "brenn/audio/JCAudioWavPlayer.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemClass.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
#include "render/hud/JCPerfHUD.h"
#include "render/hud/perfBarData.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "brennConfig";
constexpr int kSurveySize = 128;

// Public render commands that the configuration object writes (dispatcher 0).

// Frame limiting (g_kSystemConfig.m_kFrameLimit's m_nFrameMode).
constexpr int32_t kFrameModeLimited = 0;
constexpr int32_t kFrameModeFree = 1;
constexpr int32_t kFrameModeTouchFree = 2;
// In milliseconds, for the same field that setLimitFPS() fills; 32 comes to about 31 frames a
// second.
constexpr int32_t kSlowFrameInterval = 32;

// The running engine's download manager; null when there is none.
JCDownloadMgr* downloadMgr() { return gDownloadMgr.load(); }

// The file-resource manager the script runtime holds; null without one.
JCFileResManager* fileResManager() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime ? runtime->fileResManager() : nullptr;
}

}  // namespace

const JSClassInfo JSBrennConfig::JSCLSINFO = makeJSClassInfo("JSBrennConfig");
JSBrennConfig* JSBrennConfig::ms_pInstance = nullptr;

// The first call makes the object, with no lock, so calls belong on one thread. The destructor
// clears the pointer, and a later call then makes a new object.
JSBrennConfig* JSBrennConfig::getInstance() {
    if (ms_pInstance == nullptr) ms_pInstance = new JSBrennConfig();
    return ms_pInstance;
}

JSBrennConfig::JSBrennConfig() {
    m_pClassInfo = &JSCLSINFO;
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSBrennConfig::~JSBrennConfig() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    // Without this getInstance() would go on handing out the destroyed object.
    ms_pInstance = nullptr;
}

void JSBrennConfig::exportJS() {
    JSCClass<JSBrennConfig>* binding = JSCClass<JSBrennConfig>::getInstance();
    // A null setter leaves the property without one: these three are for reading.
    binding->addProperty("supportTextureCustomData", &JSBrennConfig::getSupportTextureCustomData, nullptr);
    binding->addProperty("glCaps", &JSBrennConfig::getGLCaps, nullptr);
    binding->addProperty("paramExt", &JSBrennConfig::getParamExt, nullptr);
    binding->addProperty("urlIgnoreCase", &JSBrennConfig::getUrlIgnoreCase, &JSBrennConfig::setUrlIgnoreCase);
    binding->addProperty("maxTextureMemSize", &JSBrennConfig::getMaxTextureMemSize,
                         &JSBrennConfig::setMaxTextureMemSize);
    binding->addProperty("pushAtlasLimitSize", &JSBrennConfig::getPushAtlasLimitSize,
                         &JSBrennConfig::setPushAtlasLimitSize);
    binding->addProperty("atlasNum", &JSBrennConfig::getAtlasNum, &JSBrennConfig::setAtlasNum);
    binding->addProperty("localizable", &JSBrennConfig::getLocalizable, &JSBrennConfig::setLocalizable);
    binding->addProperty("useAndroidSystemFont", &JSBrennConfig::getUseAndroidSystemFont,
                         &JSBrennConfig::setUseAndroidSystemFont);

    binding->addMethod("getStoragePath", &JSBrennConfig::getStoragePath);
    binding->addMethod("getTotalMem", &JSBrennConfig::getTotalMem);
    binding->addMethod("getUsedMem", &JSBrennConfig::getUsedMem);
    binding->addMethod("getAvalidMem", &JSBrennConfig::getAvalidMem);
    binding->addMethod("getScreenInch", &JSBrennConfig::getScreenInch);
    binding->addMethod("setTouchMoveRange", &JSBrennConfig::setTouchMoveRange);
    binding->addMethod("setScreenOrientation", &JSBrennConfig::setScreenOrientation);
    binding->addMethod("setScreenScale", &JSBrennConfig::setScreenScale);
    binding->addMethod("getScreenScaleW", &JSBrennConfig::getScreenScaleW);
    binding->addMethod("getScreenScaleH", &JSBrennConfig::getScreenScaleH);
    // Offered as methods as well as through the property above, over the same two functions.
    binding->addMethod("setUrlIgnoreCase", &JSBrennConfig::setUrlIgnoreCase);
    binding->addMethod("getUrlIgnoreCase", &JSBrennConfig::getUrlIgnoreCase);
    binding->addMethod("getNetworkType", &JSBrennConfig::getNetworkType);
    binding->addMethod("getRuntimeVersion", &JSBrennConfig::getRuntimeVersion);
    binding->addMethod("setDownloadTryNum", &JSBrennConfig::setDownloadTryNum);
    binding->addMethod("setDownloadPathReplace", &JSBrennConfig::setDownloadPathReplace);
    binding->addMethod("setDownloadTail", &JSBrennConfig::setDownloadTail);
    binding->addMethod("setDownloadNoResponseTimeout", &JSBrennConfig::setDownloadNoResponseTimeout);
    binding->addMethod("setDownloadReplaceExt", &JSBrennConfig::setDownloadReplaceExt);
    binding->addMethod("setDownloadIgnoreCRLR", &JSBrennConfig::setDownloadIgnoreCRLR);
    binding->addMethod("addChkIgnoreChksumExt", &JSBrennConfig::addChkIgnoreChksumExt);
    binding->addMethod("clearChkIgnoreChksumExt", &JSBrennConfig::clearChkIgnoreChksumExt);
    binding->addMethod("setDownloadUnmask", &JSBrennConfig::setDownloadUnmask);
    binding->addMethod("resetDownloadUnmask", &JSBrennConfig::resetDownloadUnmask);
    binding->addMethod("setDownloadVersionString", &JSBrennConfig::setDownloadVersionString);
    binding->addMethod("getOS", &JSBrennConfig::getOS);
    binding->addMethod("getAppVersion", &JSBrennConfig::getAppVersion);
    binding->addMethod("getAppLocalVersion", &JSBrennConfig::getAppLocalVersion);
    binding->addMethod("getBrowserInfo", &JSBrennConfig::getBrowserInfo);
    binding->addMethod("getGuid", &JSBrennConfig::getGuid);
    binding->addMethod("getDeviceModel", &JSBrennConfig::getDeviceModel);
    binding->addMethod("getDeviceInfo", &JSBrennConfig::getDeviceInfo);
    binding->addMethod("getSystemVersion", &JSBrennConfig::getSystemVersion);
    binding->addMethod("getIsPlug", &JSBrennConfig::getIsPlug);
    binding->addMethod("setLimitFPS", &JSBrennConfig::setLimitFPS);
    binding->addMethod("setMouseFrame", &JSBrennConfig::setMouseFrame);
    binding->addMethod("setSlowFrame", &JSBrennConfig::setSlowFrame);
    binding->addMethod("setCurlProxy", &JSBrennConfig::setCurlProxy);
    binding->addMethod("setWebsocketProxy", &JSBrennConfig::setWebsocketProxy);
    binding->addMethod("setTouchMode", &JSBrennConfig::setTouchMode);
    binding->addMethod("getTouchMode", &JSBrennConfig::getTouchMode);
    binding->addMethod("setTransparentMode", &JSBrennConfig::setTransparentMode);
    binding->addMethod("setDebugLevel", &JSBrennConfig::setDebugLevel);
    binding->addMethod("setImageReleaseSpaceTime", &JSBrennConfig::setImageReleaseSpaceTime);
    binding->addMethod("enableMemorySurvey", &JSBrennConfig::enableMemorySurvey);
    binding->addMethod("printAllMemorySurvey", &JSBrennConfig::printAllMemorySurvey);
    binding->addMethod("showInternalPerfBar", &JSBrennConfig::showInternalPerfBar);
    binding->addMethod("useChoreographer", &JSBrennConfig::useChoreographer);
    binding->addMethod("setGraphicsTextBaseLine", &JSBrennConfig::setGraphicsTextBaseLine);
    binding->addMethod("test_sleep", &JSBrennConfig::test_sleep);
    binding->addMethod("setImageMisoperationWarningTime", &JSBrennConfig::setImageMisoperationWarningTime);
    binding->addMethod("setDownloadConnTimeout", &JSBrennConfig::setDownloadConnTimeout);
    binding->addMethod("setDownloadOptTimeout", &JSBrennConfig::setDownloadOptTimeout);
    binding->addMethod("enableEncodeURI", &JSBrennConfig::enableEncodeURI);
    binding->addMethod("setSoundGarbageCollectionTime", &JSBrennConfig::setSoundGarbageCollectionTime);

    // Binds this existing object to a global name, so scripts use it without constructing one; the
    // class's reset function is then left with the thread's class manager.
    binding->finishToGlobal("brennConfig", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSBrennConfig>::reset);
}

const char* JSBrennConfig::getLocalStoragePath() {
    JCBrenn* engine = JCBrenn::s_pBrenn;
    // The pointer leads into the engine's own string: it must not be kept past the engine's life
    // or a change of that path.
    return engine ? engine->m_sLocalStoragePath.c_str() : "";
}

float JSBrennConfig::getCurrentDeviceSystemVersion() { return deviceSystemVersion(); }

// ---- Properties ----

int JSBrennConfig::getGLCaps() { return JCRenderer::s_nGLCaps.load(); }

const char* JSBrennConfig::getParamExt() { return g_kSystemConfig.m_sJsonparamExt.c_str(); }

// False also stands for an absent manager, so a script cannot tell that from a flag that is off.
bool JSBrennConfig::getUrlIgnoreCase() {
    JCFileResManager* manager = fileResManager();
    return manager != nullptr && manager->m_bIgnoreCase.load();
}

// Without a manager the value is dropped, and the getter goes on answering false.
void JSBrennConfig::setUrlIgnoreCase(bool ignore) {
    if (JCFileResManager* manager = fileResManager()) manager->m_bIgnoreCase.store(ignore);
}

int JSBrennConfig::getMaxTextureMemSize() { return g_kSystemConfig.m_nMaxTextureMemSize; }

// Sets the texture memory limit in the configuration and in the resource manager together, so that
// the two agree. Without a renderer, or once resources are counted, neither changes.
void JSBrennConfig::setMaxTextureMemSize(int bytes) {
    JCBrennRender* render = JCBrenn::s_pBrennRender.get();
    if (render == nullptr) return;
    JCResManager* manager = render->getResManager();
    // Only before the first GPU resource is counted: the manager would otherwise judge
    // resources loaded under one limit by another.
    if (manager->getUsedSize() != 0) {
        LOGE("JSBrennConfig::setMaxTextureMemSize Failed，必须在程序开始前设置");
        return;
    }
    g_kSystemConfig.m_nMaxTextureMemSize = bytes;
    manager->setFreeSize(static_cast<unsigned>(bytes));
}

int JSBrennConfig::getPushAtlasLimitSize() { return JCImage::s_nPushAtlasLimitSize.load(); }

void JSBrennConfig::setPushAtlasLimitSize(int size) { JCImage::s_nPushAtlasLimitSize.store(size); }

int JSBrennConfig::getAtlasNum() { return g_kSystemConfig.m_nAtlasNum; }

// The renderer's atlas manager trims its pages to the new count at its next collection.
void JSBrennConfig::setAtlasNum(int count) {
    // Kept in the configuration even without a renderer; a running one is told as well.
    g_kSystemConfig.m_nAtlasNum = count;
    if (JCBrennRender* render = JCBrenn::s_pBrennRender.get()) render->getAtlasManager()->setAtlasNum(count);
}

bool JSBrennConfig::getLocalizable() { return JCSystemConfig::s_bLocalizable; }

void JSBrennConfig::setLocalizable(bool on) { JCSystemConfig::s_bLocalizable = on; }

bool JSBrennConfig::getUseAndroidSystemFont() { return g_kSystemConfig.m_bUseAndroidSystemFont; }

void JSBrennConfig::setUseAndroidSystemFont(bool on) { g_kSystemConfig.m_bUseAndroidSystemFont = on; }

// ---- Queries ----

std::string JSBrennConfig::getStoragePath() { return getLocalStoragePath(); }

// A float holds 24 significant bits, so a large total may arrive rounded: 16777217 becomes
// 16777216.
float JSBrennConfig::getTotalMem() { return static_cast<float>(deviceTotalMem()); }

// A failed query answers the largest 64-bit value; its low 32 bits read as -1.
int JSBrennConfig::getUsedMem() { return static_cast<int32_t>(deviceUsedMem()); }

// Keeps the low 32 bits like getUsedMem(): 3000000000 reads as -1294967296.
int JSBrennConfig::getAvalidMem() { return static_cast<int32_t>(deviceAvailableMem()); }

float JSBrennConfig::getScreenInch() { return static_cast<float>(deviceScreenInch()); }

int JSBrennConfig::getNetworkType() { return deviceNetworkType(); }

const char* JSBrennConfig::getAppVersion() {
    // The text is kept in a member because a bare pointer is returned: it stays valid until the
    // next call of this getter. The four text getters below do the same, each with its own member,
    // so that they do not disturb one another.
    m_sAppVersion = platformBridge().appVersion();
    return m_sAppVersion.c_str();
}

const char* JSBrennConfig::getAppLocalVersion() {
    m_sAppLocalVersion = platformBridge().appLocalVersion();
    return m_sAppLocalVersion.c_str();
}

const char* JSBrennConfig::getGuid() {
    m_sGuid = deviceGuid();
    return m_sGuid.c_str();
}

const char* JSBrennConfig::getDeviceModel() {
    m_sDeviceModel = platformBridge().deviceInfo();
    return m_sDeviceModel.c_str();
}

const char* JSBrennConfig::getDeviceInfo() {
    m_sDeviceInfo = platformBridge().deviceInfo();
    return m_sDeviceInfo.c_str();
}

bool JSBrennConfig::getIsPlug() { return JCSystemConfig::s_bIsPlug; }

// The touch mode lives in JSInput; setTouchMode() writes it there too.
bool JSBrennConfig::getTouchMode() { return JSInput::getInstance()->getTouchMode(); }

// ---- Settings ----

void JSBrennConfig::setScreenOrientation(int code) {
    // Codes above 10 change nothing at all. Negative ones go on, and the fallback below takes them
    // as portrait.
    if (code > 10) return;
    // Starting values; turnedCanvas() may replace both, and they are then stored as they stand.
    int width = g_nInnerWidth.load();
    int height = g_nInnerHeight.load();
    // A screen that does not turn gives the canvas that fits it; else the canvas turns:
    // landscape for 0, 6 and 8, portrait for the other codes.
    if (!platformBridge().turnedCanvas(code, width, height)) {
        // Sorting the sides makes the result independent of the present orientation: 750 by 1334
        // becomes 1334 by 750 for code 0 and stays as it is for code 1.
        const int big = std::max(width, height);
        const int small = std::min(width, height);
        const bool landscape = code == 0 || code == 6 || code == 8;
        width = landscape ? big : small;
        height = landscape ? small : big;
    }
    // The sizes are stored before the flag, so that a thread which sees the flag set also finds
    // the new sizes.
    g_nInnerWidth.store(width);
    g_nInnerHeight.store(height);
    g_bGLCanvasSizeChanged.store(true);
    // The host applies it on the main thread: the allowed orientations, the frame and
    // the device's turn.
    platformBridge().setScreenOrientation(code);
}

void JSBrennConfig::setScreenScale(float w, float h, float tx, float ty) {
    // The members are set even without a runtime; the renderer learns the values through the
    // command below.
    m_fScreenScaleW = w;
    m_fScreenScaleH = h;
    m_fTranslateX = tx;
    m_fTranslateY = ty;
    if (JCScriptRuntime* runtime = JCScriptRuntime::current())
        runtime->appendPublicCmd(JCPublicCmd::setMainCanvasScaleInfo, w, h, tx, ty);
}

void JSBrennConfig::setDownloadTryNum(int first, int second) {
    if (JCDownloadMgr* mgr = downloadMgr()) {
        // The casts keep the low 16 bits: 3 stays 3, while 65537 becomes 1.
        mgr->setDownloadTryNum(static_cast<unsigned short>(first), static_cast<unsigned short>(second));
    }
}

void JSBrennConfig::setDownloadPathReplace(const char* from, const char* to) {
    if (JCDownloadMgr* mgr = downloadMgr()) mgr->setFinalReplacePath(from, to);
}

void JSBrennConfig::setDownloadTail(int mode, const char* text) {
    if (JCDownloadMgr* mgr = downloadMgr()) mgr->setDownloadTail(mode, text);
}

// A static value, so it can be set before a download manager exists.
void JSBrennConfig::setDownloadNoResponseTimeout(int ms) { JCDownloadMgr::s_nNoResponseTimeout.store(ms); }

void JSBrennConfig::setDownloadUnmask(const char* ext, unsigned int key, int length) {
    // The script's number is reduced to its lowest byte: 0x1FF is passed as 0xFF.
    if (JCDownloadMgr* mgr = downloadMgr()) mgr->setDownloadUnmask(ext, static_cast<unsigned char>(key & 0xFF), length);
}

void JSBrennConfig::resetDownloadUnmask() {
    if (JCDownloadMgr* mgr = downloadMgr()) mgr->resetDownloadUnmask();
}

// Stores the name with '=' behind it, so "ver" becomes "ver="; null or empty text clears it.
void JSBrennConfig::setDownloadVersionString(const char* name) {
    if (name == nullptr || *name == '\0') {
        JCFileRes::s_strExtVersion.clear();
    } else {
        JCFileRes::s_strExtVersion = std::string(name) + "=";
    }
}

// Sets the frame limit from a rate. This, setMouseFrame() and setSlowFrame() write the same
// record, so the last call decides the mode. At 60 or more the mode is free and the stored
// interval stays as it was.
void JSBrennConfig::setLimitFPS(int fps) {
    g_kSystemConfig.m_kFrameLimit.update([fps](JCSystemConfig::FrameLimit& limit) {
        if (fps >= 60) {
            limit.m_nFrameMode = kFrameModeFree;
            return;
        }
        // The interval is one less than the whole milliseconds of a frame: 30 gives 1000 / 30 =
        // 33, so 32; 50 gives 20, so 19.
        limit.m_nFrameMode = kFrameModeLimited;
        // A rate of 0 gives the quotient 0, so an interval of -1: the limiter never waits.
        limit.m_nFrameInterval = (fps == 0 ? 0 : 1000 / fps) - 1;
    });
}

void JSBrennConfig::setMouseFrame(double ms) {
    g_kSystemConfig.m_kFrameLimit.update([ms](JCSystemConfig::FrameLimit& limit) {
        // This mode takes two times: the given one, kept in its own field, and the slow interval
        // in the field the limited mode uses.
        limit.m_nFrameMode = kFrameModeTouchFree;
        limit.m_dMouseFrameTime = ms;
        limit.m_nFrameInterval = kSlowFrameInterval;
    });
}

// Passing false does not bring back an earlier setLimitFPS() rate: it selects the free mode, and
// the interval is overwritten in both cases.
void JSBrennConfig::setSlowFrame(bool slow) {
    g_kSystemConfig.m_kFrameLimit.update([slow](JCSystemConfig::FrameLimit& limit) {
        limit.m_nFrameMode = slow ? kFrameModeLimited : kFrameModeFree;
        limit.m_nFrameInterval = kSlowFrameInterval;
    });
}

void JSBrennConfig::setCurlProxy(const char* proxy) {
    // Null is ignored; an empty text is passed on like any other.
    if (proxy == nullptr) return;
    // The address may carry a user name and password: the log shows neither.
    LOGI("setCurlProxy %s", maskCredentials(proxy).c_str());
    // The static copy is written whether or not a manager is running; a running one is told
    // directly as well.
    JCDownloadMgr::s_curlProxyString.set(proxy);
    if (JCDownloadMgr* mgr = downloadMgr()) mgr->setProxyString(proxy);
}

void JSBrennConfig::setWebsocketProxy(const char* proxy) {
    if (proxy == nullptr) return;
    // No manager is called here, unlike in setCurlProxy().
    JCSystemConfig::s_strWebSocketProxy.set(proxy);
    LOGI("setWebsocketProxy:%s", maskCredentials(proxy).c_str());
}

void JSBrennConfig::setTouchMode(bool on) { JSInput::getInstance()->setTouchMode(on); }

void JSBrennConfig::setTransparentMode() {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current())
        runtime->appendPublicCmd(JCPublicCmd::setTransparentMode, 0.5f);
}

void JSBrennConfig::setDebugLevel(int level) { g_nDebugLevel.store(level); }

// Dropped when there is no runtime, as nothing here keeps the value.
void JSBrennConfig::setImageReleaseSpaceTime(int ms) {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current())
        runtime->appendPublicCmd(JCPublicCmd::setImageReleaseSpaceTime, static_cast<int32_t>(ms));
}

void JSBrennConfig::enableMemorySurvey(bool on) { JCMemorySurvey::GetInstance()->setEnable(on); }

// Hands the memory report the figures gathered here. A given directory wins over the engine's
// cache path. The atlas figure is count times width times height times 4: two atlases of 1024 by
// 1024 give 8388608 bytes. The sound and image figures stay 0 when their managers are absent.
void JSBrennConfig::printAllMemorySurvey(const char* dir) {
    std::string where;
    if (dir != nullptr && *dir != '\0') {
        where = dir;
    } else if (JCBrenn* engine = JCBrenn::s_pBrenn) {
        where = engine->m_sAppCachePath;
    }
    // 32-bit arithmetic, wrapping as the report's fields do.
    const uint32_t atlasBytes = static_cast<uint32_t>(g_kSystemConfig.m_nAtlasNum) *
                                static_cast<uint32_t>(g_kSystemConfig.m_nAtlasWidth) *
                                static_cast<uint32_t>(g_kSystemConfig.m_nAtlasHeight) * 4u;
    // The cached sound-effect clips; none before the first sound made the audio manager.
    int32_t soundBytes = 0;
    // Reads the static pointer instead of calling GetInstance(), so that a report does not bring
    // an audio manager into being.
    if (JCAudioManager* audio = JCAudioManager::m_sAudioManager.load()) {
        if (audio->m_pWavPlayer) soundBytes = audio->m_pWavPlayer->soundBytes();
    }
    int heldImages = 0;
    if (JCBrennRender* render = JCBrenn::s_pBrennRender.get()) {
        if (JCImageManager* images = render->getImageManager()) heldImages = images->getPendingCount();
    }
    // With no directory at all the survey writes nothing (rather than into the root).
    JCMemorySurvey::GetInstance()->printAll(where.empty() ? nullptr : where.c_str(),
                                            g_kSystemConfig.m_nMaxTextureMemSize,
                                            static_cast<int32_t>(atlasBytes), soundBytes, heldImages);
}

// The four bar series of the performance display; shown again while shown, the
// registered ones stay.
void JSBrennConfig::showInternalPerfBar(int on, float scale) {
    // A scale of 0 is replaced by 10; other values are used as given, negative ones too.
    if (scale == 0.f) scale = 10.f;
    if (on < 1) {
        g_kSystemConfig.m_bShowInternalPerfBar = false;
        // These must be the ids given to the four series below, or a bar would stay registered
        // after hiding.
        for (int id = 3; id <= 6; ++id) JCPerfHUD::delData(id);
        return;
    }
    g_kSystemConfig.m_bShowInternalPerfBar = true;
    JCPerfHUD::addData(std::make_unique<perfBarData>(3, 0x6600FF00u, "jsbar", scale, 0.f));
    JCPerfHUD::addData(std::make_unique<perfBarData>(4, 0x66FF0000u, "renderbar", scale, 0.f));
    JCPerfHUD::addData(std::make_unique<perfBarData>(5, 0x66003300u, "jswait", scale, 2.f));
    JCPerfHUD::addData(std::make_unique<perfBarData>(6, 0x66330000u, "glwait", scale, 2.f));
}

void JSBrennConfig::useChoreographer(int) {
    // The flag is cleared even when there is no runtime; the extra update needs one.
    g_kSystemConfig.m_bUseChoreographer = false;
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    // One extra frame update, outside the regular timer.
    runtime->scriptThread().post([runtime] { runtime->onUpdate(); });
}

void JSBrennConfig::setGraphicsTextBaseLine(int type) { JCSystemConfig::s_nTextBaseLineType.store(type); }

void JSBrennConfig::test_sleep(int ms) {
    // Holds up the calling thread, so a script stops for that long; zero and negative times return
    // at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void JSBrennConfig::setImageMisoperationWarningTime(int ms) { JCImage::s_nMisoperationWarningTime.store(ms); }

// This and the two download settings that follow replace static values and call no manager, so
// they need no running engine.
void JSBrennConfig::setDownloadConnTimeout(int seconds) { JCDownloadMgr::s_nConnTimeout.store(seconds); }

void JSBrennConfig::setDownloadOptTimeout(int seconds) { JCDownloadMgr::s_nOptTimeout.store(seconds); }

void JSBrennConfig::enableEncodeURI(bool on) { JCDownloadMgr::s_bEncodeURI.store(on); }

void JSBrennConfig::setSoundGarbageCollectionTime(int ms) { JCSystemConfig::s_nGarbageCollectionTime.store(ms); }


}  // namespace omsa
