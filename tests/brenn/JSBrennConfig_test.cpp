// The script's configuration object in a script context of its own: its members, the
// facts it reports and the settings it writes. The engine-wide behaviour (frame limiting,
// logging, downloads, render records) is tested on a whole engine in tests/brenn/engine.
#include "brenn/JSWrapper/OmsaWrap/JSBrennConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JCBrenn.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "brenn/audio/JCAudioManager.h"
#include "brenn/audio/JCAudioWavPlayer.h"
#include "common/JCFileRes.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "platform/CToObjectC.h"
#include "render/images/JCImage.h"
#include "render/hud/JCPerfHUD.h"
#include "render/gpu/JCRenderer.h"
#include "render/hud/perfBarData.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// Every setting these tests change, taken before and put back after each test: they are
// process-wide and outlive the script context.
struct SavedSettings {
    int debugLevel = g_nDebugLevel.load();
    JCSystemConfig::FrameLimit frameLimit = g_kSystemConfig.m_kFrameLimit.get();
    int maxTextureMemSize = g_kSystemConfig.m_nMaxTextureMemSize;
    int atlasNum = g_kSystemConfig.m_nAtlasNum;
    bool showPerfBar = g_kSystemConfig.m_bShowInternalPerfBar;
    bool androidFont = g_kSystemConfig.m_bUseAndroidSystemFont;
    bool localizable = JCSystemConfig::s_bLocalizable;
    int pushAtlas = JCImage::s_nPushAtlasLimitSize.load();
    int misoperation = JCImage::s_nMisoperationWarningTime.load();
    int soundGc = JCSystemConfig::s_nGarbageCollectionTime.load();
    int baseLine = JCSystemConfig::s_nTextBaseLineType.load();
    std::string wsProxy = JCSystemConfig::s_strWebSocketProxy.get();
    int connTimeout = JCDownloadMgr::s_nConnTimeout.load();
    int optTimeout = JCDownloadMgr::s_nOptTimeout.load();
    int noResponse = JCDownloadMgr::s_nNoResponseTimeout.load();
    bool encodeURI = JCDownloadMgr::s_bEncodeURI.load();
    std::string curlProxy = JCDownloadMgr::s_curlProxyString.get();
    bool surveyOn = JCMemorySurvey::GetInstance()->isEnabled();
    std::string extVersion = JCFileRes::s_strExtVersion;
    bool touchMode = JSInput::getInstance()->getTouchMode();

    ~SavedSettings() {
        g_nDebugLevel = debugLevel;
        g_kSystemConfig.m_kFrameLimit.set(frameLimit);
        g_kSystemConfig.m_nMaxTextureMemSize = maxTextureMemSize;
        g_kSystemConfig.m_nAtlasNum = atlasNum;
        g_kSystemConfig.m_bShowInternalPerfBar = showPerfBar;
        g_kSystemConfig.m_bUseAndroidSystemFont = androidFont;
        JCSystemConfig::s_bLocalizable = localizable;
        JCImage::s_nPushAtlasLimitSize = pushAtlas;
        JCImage::s_nMisoperationWarningTime = misoperation;
        JCSystemConfig::s_nGarbageCollectionTime = soundGc;
        JCSystemConfig::s_nTextBaseLineType = baseLine;
        JCSystemConfig::s_strWebSocketProxy.set(wsProxy);
        JCDownloadMgr::s_nConnTimeout = connTimeout;
        JCDownloadMgr::s_nOptTimeout = optTimeout;
        JCDownloadMgr::s_nNoResponseTimeout = noResponse;
        JCDownloadMgr::s_bEncodeURI = encodeURI;
        JCDownloadMgr::s_curlProxyString.set(curlProxy);
        JCMemorySurvey::GetInstance()->setEnable(surveyOn);
        JCFileRes::s_strExtVersion = extVersion;
        JSInput::getInstance()->setTouchMode(touchMode);
    }
};

class BrennConfigTest : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        JSBrennConfig::getInstance()->exportJS();
    }

    void TearDown() override {
        JSCContextTest::TearDown();
        // The wrapper owned the object: the end of the context deleted it.
        EXPECT_EQ(JSBrennConfig::ms_pInstance, nullptr);
    }

    // What the script's string conversion cannot turn into text arrives as null.
    static constexpr const char* kNoText = "({toString: function () { throw 1; }})";

    SavedSettings m_saved;
};

TEST_F(BrennConfigTest, ExposesNinePropertiesAndFiftyFiveMethodsOfOneArgumentCountEach) {
    struct {
        const char* name;
        const char* type;
    } properties[] = {
        {"supportTextureCustomData", "boolean"}, {"glCaps", "number"},        {"paramExt", "string"},
        {"urlIgnoreCase", "boolean"},            {"maxTextureMemSize", "number"}, {"pushAtlasLimitSize", "number"},
        {"atlasNum", "number"},                  {"localizable", "boolean"},  {"useAndroidSystemFont", "boolean"},
    };
    for (const auto& p : properties) {
        EXPECT_EQ(evalString(std::string("typeof brennConfig.") + p.name), p.type) << p.name;
    }
    struct {
        const char* name;
        int args;
    } methods[] = {
        {"getStoragePath", 0}, {"getTotalMem", 0}, {"getUsedMem", 0}, {"getAvalidMem", 0},
        {"getScreenInch", 0}, {"setTouchMoveRange", 1}, {"setScreenOrientation", 1}, {"setScreenScale", 4},
        {"getScreenScaleW", 0}, {"getScreenScaleH", 0}, {"setUrlIgnoreCase", 1}, {"getUrlIgnoreCase", 0},
        
        {"getNetworkType", 0}, {"getRuntimeVersion", 0}, {"setDownloadTryNum", 2}, {"setDownloadPathReplace", 2},
        {"setDownloadTail", 2}, {"setDownloadNoResponseTimeout", 1}, {"setDownloadReplaceExt", 2},
        {"setDownloadIgnoreCRLR", 1}, {"addChkIgnoreChksumExt", 1}, {"clearChkIgnoreChksumExt", 0},
        {"setDownloadUnmask", 3}, {"resetDownloadUnmask", 0}, {"setDownloadVersionString", 1}, {"getOS", 0},
        {"getAppVersion", 0}, {"getAppLocalVersion", 0}, {"getBrowserInfo", 0}, {"getGuid", 0},
        {"getDeviceModel", 0}, {"getDeviceInfo", 0}, {"getSystemVersion", 0}, {"getIsPlug", 0},
        {"setLimitFPS", 1}, {"setMouseFrame", 1}, {"setSlowFrame", 1}, {"setCurlProxy", 1},
        {"setWebsocketProxy", 1}, {"setTouchMode", 1}, {"getTouchMode", 0}, {"setTransparentMode", 0},
        {"setDebugLevel", 1}, {"setImageReleaseSpaceTime", 1}, {"enableMemorySurvey", 1},
        {"printAllMemorySurvey", 1}, {"showInternalPerfBar", 2}, {"useChoreographer", 1},
        {"setGraphicsTextBaseLine", 1}, {"test_sleep", 1}, {"setImageMisoperationWarningTime", 1},
        {"setDownloadConnTimeout", 1}, {"setDownloadOptTimeout", 1}, {"enableEncodeURI", 1},
        {"setSoundGarbageCollectionTime", 1},
    };
    EXPECT_EQ(std::size(methods), 55u);
    for (const auto& m : methods) {
        const std::string fn = std::string("brennConfig.") + m.name;
        EXPECT_EQ(evalString("typeof " + fn), "function") << m.name;
        // One argument short finds no overload: every method takes exactly its count.
        if (m.args > 0) {
            std::string args;
            for (int i = 0; i + 1 < m.args; ++i) args += i ? ",0" : "0";
            EXPECT_EQ(thrownBy(fn + "(" + args + ")"),
                      std::string("Error: ") + jscerr::kNoOverload + ": " + fn + " takes " + std::to_string(m.args) +
                          (m.args == 1 ? " argument, not " : " arguments, not ") + std::to_string(m.args - 1))
                << m.name;
        }
    }
}

TEST_F(BrennConfigTest, ReadOnlyPropertiesRefuseWrites) {
    for (const char* name : {"supportTextureCustomData", "glCaps", "paramExt"}) {
        EXPECT_EQ(thrownBy(std::string("brennConfig.") + name + " = 1"), jscerr::kSetReadOnly) << name;
    }
    EXPECT_TRUE(evalBool("brennConfig.supportTextureCustomData"));
    EXPECT_EQ(evalNumber("brennConfig.glCaps"), omsa::JCRenderer::s_nGLCaps.load());
    EXPECT_EQ(evalString("brennConfig.paramExt"), g_kSystemConfig.m_sJsonparamExt);
}

TEST_F(BrennConfigTest, ReportsThePlatformsAnswersAndItsOwnFixedFacts) {
    EXPECT_EQ(evalString("brennConfig.getDeviceInfo()"), CToObjectCGetDeviceInfo());
    EXPECT_EQ(evalString("brennConfig.getDeviceModel()"), CToObjectCGetDeviceModel());
    EXPECT_EQ(evalString("brennConfig.getGuid()"), CToObjectCGetGUID());
    EXPECT_EQ(evalString("brennConfig.getAppVersion()"), CToObjectCGetAppVersion());
    EXPECT_EQ(evalString("brennConfig.getAppLocalVersion()"), CToObjectCGetAppLocalVersion());
    EXPECT_EQ(evalNumber("brennConfig.getNetworkType()"), CToObjectCGetNetworkType());
    EXPECT_EQ(evalNumber("brennConfig.getTotalMem()"), static_cast<float>(CToObjectCGetTotalMem()));
    EXPECT_GT(evalNumber("brennConfig.getUsedMem()"), 0);
    EXPECT_GT(evalNumber("brennConfig.getAvalidMem()"), 0);
    EXPECT_FLOAT_EQ(JSBrennConfig::getInstance()->getCurrentDeviceSystemVersion(), CToObjectCGetDeviceSystemVersion());

    EXPECT_EQ(evalString("brennConfig.getRuntimeVersion()"), "ios-brenn5-1.0.8");
    EXPECT_EQ(evalString("brennConfig.getOS() + ',' + brennConfig.getBrowserInfo()"), "Brenn-ios,Brenn-ios");
    EXPECT_EQ(evalNumber("brennConfig.getSystemVersion()"), 7);
    EXPECT_EQ(evalNumber("brennConfig.getScreenInch()"), 0);
    EXPECT_TRUE(evalBool("brennConfig.getIsPlug()"));
    // No engine object: no storage directory.
    ASSERT_EQ(JCBrenn::s_pBrenn, nullptr);
    EXPECT_EQ(evalString("brennConfig.getStoragePath()"), "");
    EXPECT_STREQ(JSBrennConfig::getLocalStoragePath(), "");
}

TEST_F(BrennConfigTest, FrameLimitingSettersWriteModeTouchWindowAndInterval) {
    g_kSystemConfig.m_kFrameLimit.set({1, 2000, 7});
    struct {
        const char* call;
        int mode;
        int interval;
        double touchWindow;
    } cases[] = {
        {"setLimitFPS(30)", 0, 32, 2000},  {"setLimitFPS(60)", 1, 32, 2000},  // 60 keeps the interval
        {"setLimitFPS(59)", 0, 15, 2000},  {"setLimitFPS(0)", 0, -1, 2000},   // -1: never waits
        {"setLimitFPS(120)", 1, -1, 2000}, {"setSlowFrame(true)", 0, 32, 2000},
        {"setSlowFrame(false)", 1, 32, 2000}, {"setMouseFrame(750.5)", 2, 32, 750.5},
        {"setLimitFPS(20)", 0, 49, 750.5},
    };
    for (const auto& c : cases) {
        eval(std::string("brennConfig.") + c.call);
        const JCSystemConfig::FrameLimit limit = g_kSystemConfig.m_kFrameLimit.get();
        EXPECT_EQ(limit.m_nFrameMode, c.mode) << c.call;
        EXPECT_EQ(limit.m_nFrameInterval, c.interval) << c.call;
        EXPECT_EQ(limit.m_dMouseFrameTime, c.touchWindow) << c.call;
    }
}

TEST_F(BrennConfigTest, SettingsLandInTheirOwnersAndReadBack) {
    struct {
        const char* script;
        std::function<bool()> landed;
    } cases[] = {
        {"brennConfig.setDownloadConnTimeout(3)", [] { return JCDownloadMgr::s_nConnTimeout == 3; }},
        {"brennConfig.setDownloadOptTimeout(40)", [] { return JCDownloadMgr::s_nOptTimeout == 40; }},
        {"brennConfig.setDownloadNoResponseTimeout(2500)", [] { return JCDownloadMgr::s_nNoResponseTimeout == 2500; }},
        {"brennConfig.enableEncodeURI(false)", [] { return !JCDownloadMgr::s_bEncodeURI; }},
        {"brennConfig.setDebugLevel(5)", [] { return g_nDebugLevel == 5; }},
        {"brennConfig.setDebugLevel(0)", [] { return g_nDebugLevel == 0; }},
        {"brennConfig.pushAtlasLimitSize = 256", [] { return JCImage::s_nPushAtlasLimitSize == 256; }},
        {"brennConfig.setImageMisoperationWarningTime(900)",
         [] { return JCImage::s_nMisoperationWarningTime == 900; }},
        {"brennConfig.setSoundGarbageCollectionTime(1000)",
         [] { return JCSystemConfig::s_nGarbageCollectionTime == 1000; }},
        {"brennConfig.setGraphicsTextBaseLine(3)", [] { return JCSystemConfig::s_nTextBaseLineType == 3; }},
        {"brennConfig.atlasNum = 4", [] { return g_kSystemConfig.m_nAtlasNum == 4; }},
        {"brennConfig.localizable = true", [] { return JCSystemConfig::s_bLocalizable; }},
        {"brennConfig.useAndroidSystemFont = true", [] { return g_kSystemConfig.m_bUseAndroidSystemFont; }},
        {"brennConfig.enableMemorySurvey(true)", [] { return JCMemorySurvey::GetInstance()->isEnabled(); }},
        {"brennConfig.enableMemorySurvey(false)", [] { return !JCMemorySurvey::GetInstance()->isEnabled(); }},
        {"brennConfig.setTouchMode(true)", [] { return JSInput::getInstance()->getTouchMode(); }},
        {"brennConfig.showInternalPerfBar(1, 0)", [] { return g_kSystemConfig.m_bShowInternalPerfBar; }},
        {"brennConfig.showInternalPerfBar(0, 5)", [] { return !g_kSystemConfig.m_bShowInternalPerfBar; }},
    };
    for (const auto& c : cases) {
        eval(c.script);
        EXPECT_TRUE(c.landed()) << c.script;
    }
    EXPECT_EQ(evalString("[brennConfig.pushAtlasLimitSize, brennConfig.atlasNum, brennConfig.localizable, "
                         "brennConfig.useAndroidSystemFont, brennConfig.getTouchMode()].join()"),
              "256,4,true,true,true");
    // No script runtime holds a file-resource manager here: no case rule to set.
    eval("brennConfig.urlIgnoreCase = true");
    EXPECT_FALSE(evalBool("brennConfig.urlIgnoreCase || brennConfig.getUrlIgnoreCase()"));

    // Without a renderer the texture limit cannot be checked against GPU memory and stays.
    ASSERT_FALSE(JCBrenn::s_pBrennRender);
    const int limit = g_kSystemConfig.m_nMaxTextureMemSize;
    eval("brennConfig.maxTextureMemSize = 1234");
    EXPECT_EQ(evalNumber("brennConfig.maxTextureMemSize"), limit);

    // The screen scale is kept for reading back.
    eval("brennConfig.setScreenScale(2, 0.5, 10, 20)");
    EXPECT_EQ(evalString("brennConfig.getScreenScaleW() + ',' + brennConfig.getScreenScaleH()"), "2,0.5");
}

// The four bars of the performance display: registered with the scale (10 for 0), kept
// when shown again, removed when hidden.
TEST_F(BrennConfigTest, InternalPerfBarsComeAndGo) {
    omsa::JCPerfHUD::init();
    eval("brennConfig.showInternalPerfBar(1, 0)");
    struct {
        int id;
        const char* name;
        uint32_t colour;
        float width;
    } bars[] = {{3, "jsbar", 0x6600ff00, 0.f}, {4, "renderbar", 0x66ff0000, 0.f}, {5, "jswait", 0x66003300, 2.f},
                {6, "glwait", 0x66330000, 2.f}};
    for (const auto& b : bars) {
        auto* bar = static_cast<omsa::perfBarData*>(omsa::JCPerfHUD::getData(b.id));
        ASSERT_NE(bar, nullptr) << b.id;
        EXPECT_EQ(bar->m_eKind, omsa::PerfDataBase::BAR);
        EXPECT_EQ(bar->m_sName, b.name);
        EXPECT_EQ(bar->m_nColor, b.colour);
        EXPECT_EQ(bar->m_fScale, 10.f);
        EXPECT_EQ(bar->m_fBarWidth, b.width);
    }
    {
        omsa_test::LogCapture log;
        eval("brennConfig.showInternalPerfBar(1, 5)");
        EXPECT_EQ(log.count("已经存在数据了 3 , jsbar"), 1u) << log.text();
        EXPECT_EQ(omsa::JCPerfHUD::getData(3)->m_fScale, 10.f);
    }
    eval("brennConfig.showInternalPerfBar(0, 5)");
    EXPECT_EQ(omsa::JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(BrennConfigTest, TheVersionParameterGetsItsEqualsSignOrIsCleared) {
    struct {
        std::string argument;
        const char* want;
    } cases[] = {{"'v'", "v="}, {"''", ""}, {"'ver'", "ver="}, {kNoText, ""}};
    for (const auto& c : cases) {
        JCFileRes::s_strExtVersion = "old=";
        eval("brennConfig.setDownloadVersionString(" + c.argument + ")");
        EXPECT_EQ(JCFileRes::s_strExtVersion, c.want) << c.argument;
    }
}

TEST_F(BrennConfigTest, ProxiesAreKeptWholeButLoggedWithoutCredentials) {
    g_nDebugLevel = 3;
    omsa_test::LogCapture captured;
    eval("brennConfig.setCurlProxy('http://player:hunter2@127.0.0.1:3128')");
    eval("brennConfig.setWebsocketProxy('ws-user:pa55@127.0.0.1:1080')");
    const std::string log = captured.text();
    EXPECT_NE(log.find("setCurlProxy http://***@127.0.0.1:3128\n"), std::string::npos) << log;
    EXPECT_NE(log.find("setWebsocketProxy:***@127.0.0.1:1080\n"), std::string::npos) << log;
    for (const char* secret : {"player", "hunter2", "ws-user", "pa55"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
    // The transfer layer and the socket client need the proxy as given.
    EXPECT_EQ(JCDownloadMgr::s_curlProxyString.get(), "http://player:hunter2@127.0.0.1:3128");
    EXPECT_EQ(JCSystemConfig::s_strWebSocketProxy.get(), "ws-user:pa55@127.0.0.1:1080");

    // A text the conversion could not produce changes nothing.
    eval(std::string("brennConfig.setCurlProxy(") + kNoText + ")");
    eval(std::string("brennConfig.setWebsocketProxy(") + kNoText + ")");
    EXPECT_EQ(JCDownloadMgr::s_curlProxyString.get(), "http://player:hunter2@127.0.0.1:3128");
    EXPECT_EQ(JCSystemConfig::s_strWebSocketProxy.get(), "ws-user:pa55@127.0.0.1:1080");
}

TEST_F(BrennConfigTest, MemoryReportGoesToTheGivenDirectoryOnlyWhileRecording) {
    omsa_test::TempDir dir;
    g_nDebugLevel = 1;
    eval("brennConfig.enableMemorySurvey(false)");
    omsa_test::LogCapture captured;
    eval("brennConfig.printAllMemorySurvey('" + dir.path() + "')");
    const std::string log = captured.text();
    EXPECT_NE(log.find("JCMemorySurvey::printAll error enable=false.\n"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(dir / "memoryStatis.txt"));

    eval("brennConfig.enableMemorySurvey(true); brennConfig.atlasNum = 2");
    eval("brennConfig.printAllMemorySurvey('" + dir.path() + "')");
    const std::string report = omsa_test::readFile(dir / "memoryStatis.txt");
    // No directory given and no engine object to take the application cache from: no
    // report at all, rather than one in the file-system root.
    if (!std::filesystem::exists("/memoryStatis.txt")) {
        eval("brennConfig.printAllMemorySurvey('')");
        EXPECT_FALSE(std::filesystem::exists("/memoryStatis.txt"));
    }
    // 64 MiB of textures; 2 atlases of 1024 x 1024 x 4 bytes.
    EXPECT_NE(report.find("Reserve texture manager size=64.00MB,Reserve atlas size= 8.00MB,Sound size= 0.00MB"),
              std::string::npos)
        << report;

    // The cached sound effects count: two clips of 1 s and 0.5 s of 16-bit stereo at
    // 44100 Hz and 80 bytes each, 264760 bytes.
    omsa::JCAudioWavPlayer& sounds = *omsa::JCAudioManager::GetInstance()->m_pWavPlayer;
    for (const auto& [url, seconds] : {std::pair{"a.wav", 1.0}, std::pair{"b.wav", 0.5}}) {
        std::string file = omsa_test::waveBytes(44100, 2, 16, seconds);
        ASSERT_NE(sounds.AddWaveInfo(url, reinterpret_cast<unsigned char*>(file.data()), static_cast<int>(file.size()),
                                     nullptr, nullptr, false),
                  nullptr);
    }
    eval("brennConfig.printAllMemorySurvey('" + dir.path() + "')");
    const std::string withSounds = omsa_test::readFile(dir / "memoryStatis.txt");
    sounds.ClearAllWaveInfo();
    EXPECT_NE(withSounds.find("Sound size= 0.25MB"), std::string::npos) << withSounds;
}

TEST_F(BrennConfigTest, OrientationTurnsTheCanvasAndAsksForAResize) {
    const int savedWidth = g_nInnerWidth, savedHeight = g_nInnerHeight;
    struct {
        int code;
        int width, height;  // before
        int wantWidth, wantHeight;
        bool resize;
    } cases[] = {
        {1, 1024, 768, 768, 1024, true},  {6, 768, 1024, 1024, 768, true}, {0, 768, 1024, 1024, 768, true},
        {8, 1024, 768, 1024, 768, true},  {9, 1024, 768, 768, 1024, true}, {10, 1024, 768, 768, 1024, true},
        {-1, 1024, 768, 768, 1024, true}, {11, 1024, 768, 1024, 768, false},
    };
    for (const auto& c : cases) {
        g_nInnerWidth = c.width;
        g_nInnerHeight = c.height;
        g_bGLCanvasSizeChanged = false;
        eval("brennConfig.setScreenOrientation(" + std::to_string(c.code) + ")");
        EXPECT_EQ(g_nInnerWidth.load(), c.wantWidth) << c.code;
        EXPECT_EQ(g_nInnerHeight.load(), c.wantHeight) << c.code;
        EXPECT_EQ(g_bGLCanvasSizeChanged.load(), c.resize) << c.code;
    }
    g_nInnerWidth = savedWidth;
    g_nInnerHeight = savedHeight;
    g_bGLCanvasSizeChanged = false;
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
