// The script's configuration object on a whole engine: settings made by the script
// reach the renderer's frame limiter, the engine's logging and alerts, the download
// threads and the render command stream, and outlive a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>
#include <httplib.h>

#include "EngineFixture.h"
#include "brenn/JSWrapper/OmsaWrap/JSBrennConfig.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "common/util/JCBase64.h"
#include "download/DownloadTestSupport.h"
#include "oskit/AlertView.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"
#include "render/RecordingDispatch.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCResource.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImage.h"
#include "servers/LoopbackServer.h"
#include "support/LogCapture.h"
#include "support/RecordLog.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

using omsa_test::RecordLog;

struct DownloadResult {
    int curlResult = -1;
    int status = -1;
    std::string body;
};

class BrennConfigEngineTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        // Process-wide settings: the next test starts from the defaults.
        omsa::g_nDebugLevel = 3;
        omsa::g_kSystemConfig.m_kFrameLimit.set({});
        omsa::g_kSystemConfig.m_nAtlasNum = 10;
        omsa::g_kSystemConfig.m_nMaxTextureMemSize = 64 * 1024 * 1024;
        omsa::JCMemorySurvey::GetInstance()->setEnable(false);
        omsa::JCSystemConfig::s_strWebSocketProxy.set("");
        omsa_test::resetDownloadSettings();
    }

    int frames() { return std::stoi(eval("window.frames")); }

    // The frame rate the script sees over `count` frame updates from now on.
    double measureRate(int count) {
        const int from = frames() + 2;  // past any update that began before the change
        EXPECT_TRUE(evalUntil("window.frames >= " + std::to_string(from + count)));
        return std::stod(eval("window.rateSince(" + std::to_string(from) + ")"));
    }

    // One GET through the engine's download threads, waited for.
    DownloadResult download(const std::string& url) {
        auto done = std::make_shared<std::promise<DownloadResult>>();
        std::future<DownloadResult> result = done->get_future();
        omsa::gDownloadMgr.load()->download(
            url.c_str(), 0, nullptr,
            [done](omsa::JCBuffer& data, const std::string&, const std::string&, int curlResult, int status,
                   const std::string&) {
                done->set_value({curlResult, status, data.m_pPtr ? std::string(data.m_pPtr, data.length()) : ""});
            },
            10);
        if (result.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << "the download did not complete: " << url;
            return {};
        }
        return result.get();
    }

    // Presses "OK" on every alert the engine has queued so far; their texts in order.
    std::vector<std::string> tapThroughAlerts() {
        std::vector<std::string> shown;
        onMain([&] {
            while (auto* view = m_host->m_pOmsaAlert->alertView()) {
                if (!view->isVisible()) break;
                shown.push_back(view->message());
                view->dismissWithClickedButtonIndex(0);
            }
        });
        return shown;
    }
};

TEST_F(BrennConfigEngineTest, TheLimiterPacesFramesToTheRateTheScriptAsksFor) {
    startEngine("config");
    ASSERT_TRUE(evalUntil("window.frames >= 5"));
    const double free = measureRate(30);

    eval("brennConfig.setLimitFPS(10)");
    EXPECT_EQ(omsa::g_kSystemConfig.m_kFrameLimit.get().m_nFrameInterval, 99);
    // About two seconds; the limiter's 99 ms plus the wait for the next render tick.
    const double limited = measureRate(20);
    EXPECT_GT(limited, 5.0);
    EXPECT_LT(limited, 11.0);
    EXPECT_GT(free, 2 * limited) << "free " << free << " fps, limited " << limited << " fps";

    // 60 and above switch the limiter off again.
    eval("brennConfig.setLimitFPS(60)");
    EXPECT_GT(measureRate(30), 2 * limited);
}

TEST_F(BrennConfigEngineTest, TheDebugLevelDecidesWhatIsLoggedAndWhatAlsoAlerts) {
    startEngine("config");
    omsa_test::RefusedPort refused;
    const std::string error = "JCMemorySurvey::printAll error enable=false.";
    const std::string error2 = "You can set it by method. 'brenn.config.enableMemorySurvey(true);'";
    const std::string warning = "download error: can't connect the server:";
    const std::string info = "setWebsocketProxy:127.0.0.1:1";
    struct {
        int level;
        bool errors, warnings, infos;
        std::vector<std::string> alerts;
    } cases[] = {
        {0, false, false, false, {}},
        {1, true, false, false, {}},
        {2, true, true, false, {}},
        {3, true, true, true, {}},
        {4, true, true, true, {error, error2}},
        {5, true, true, true, {error, error2, warning}},
    };
    for (const auto& c : cases) {
        omsa_test::LogCapture captured;
        // An error from the script thread, a warning from a download thread and an
        // information line, all under the level the script set.
        eval("brennConfig.setDebugLevel(" + std::to_string(c.level) +
             "); brennConfig.printAllMemorySurvey('/unused'); brennConfig.setWebsocketProxy('127.0.0.1:1')");
        EXPECT_EQ(download(refused.url("/x")).curlResult, 7);
        std::vector<std::string> alerts = tapThroughAlerts();
        const std::string log = captured.text();
        const std::string at = "level " + std::to_string(c.level) + "\n" + log;
        EXPECT_EQ(log.find(error + "\n") != std::string::npos, c.errors) << at;
        EXPECT_EQ(log.find(error2 + "\n") != std::string::npos, c.errors) << at;
        EXPECT_EQ(log.find(warning) != std::string::npos, c.warnings) << at;
        EXPECT_EQ(log.find(info + "\n") != std::string::npos, c.infos) << at;
        // The warning alert carries the URL after its fixed text.
        for (auto& a : alerts) {
            if (a.rfind(warning, 0) == 0) a = warning;
        }
        EXPECT_EQ(alerts, c.alerts) << at;
        // Each alert's line reached the sink marked as an alert.
        const std::vector<omsa_test::LogCapture::Line> lines = captured.lines();
        for (const auto& a : c.alerts) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const omsa_test::LogCapture::Line& line) {
                return line.alert && line.text.rfind(a, 0) == 0;
            })) << a << "\n" << at;
        }
    }
}

TEST_F(BrennConfigEngineTest, DownloadsGoThroughTheScriptsProxyWhoseCredentialsNeverReachTheLog) {
    omsa_test::RequestLog seen;
    omsa_test::LoopbackServer proxy;
    // A plain HTTP proxy: requests arrive with the whole URL as their target.
    proxy.http().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        seen.add(req.target + " " + req.get_header_value("Proxy-Authorization"));
        res.set_header("Connection", "close");  // the server stops without waiting for the client
        res.set_content("through the proxy", "text/plain");
    });
    ASSERT_TRUE(proxy.start());
    omsa_test::RefusedPort origin;  // the address the game asks for refuses connections
    const std::string url = origin.url("/game/res.txt");

    startEngine("config");
    EXPECT_EQ(download(url).curlResult, 7);  // no proxy yet: refused

    const std::string proxyUrl = "http://player:hunter2@127.0.0.1:" + std::to_string(proxy.port());
    eval("brennConfig.setCurlProxy('" + proxyUrl + "')");
    const DownloadResult got = download(url);
    const std::string log = engineLog().text();

    EXPECT_EQ(got.curlResult, 0);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "through the proxy");
    char encoded[64];
    omsa::base64Encode(encoded, "player:hunter2", 14);
    EXPECT_EQ(seen.lines(), (std::vector<std::string>{url + " Basic " + encoded}));
    EXPECT_EQ(omsa::JCDownloadMgr::s_curlProxyString.get(), proxyUrl);
    EXPECT_NE(log.find("setCurlProxy http://***@127.0.0.1:" + std::to_string(proxy.port()) + "\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
}

TEST_F(BrennConfigEngineTest, RenderRecordsKeepTheirPlaceAmongTheScriptsCommands) {
    startEngine("config");
    Log seen;
    onMain([&] {
        auto& table = render()->getCmdDispathManager();
        table.pushCmdDispaths(0, std::make_unique<RecordLog>(seen));
        table.pushCmdDispaths(1, std::make_unique<omsa::test::RecordingDispatch>(1, seen));
    });
    // The script's own record [1][0][77] waits in its shared area when the configuration
    // object writes: the area is flushed first.
    eval("window.bf = new ArrayBuffer(64); (function (v) { v[0] = 16; v[1] = 1; v[2] = 0; v[3] = 77; })(new Int32Array(bf));");
    onScript<bool>([rt = runtime()] {
        JSValueRef area = nullptr;
        omsa::__JSRun::Run("window.bf", &area);
        rt->setCmdBuffer(area);
        return true;
    });
    eval("brennConfig.setScreenScale(2, 0.5, 10, -20); brennConfig.setTransparentMode();"
         "brennConfig.setImageReleaseSpaceTime(1500);");
    EXPECT_EQ(eval("brennConfig.getScreenScaleW() + ',' + brennConfig.getScreenScaleH()"), "2,0.5");
    ASSERT_TRUE(evalUntil("window.frames >= 3"));
    const int after = frames();
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(after + 2)));
    Log got;
    onMain([&] {
        for (const auto& entry : seen) {
            if (entry != "0:0") got.push_back(entry.substr(0, entry.find(" @")));
        }
    });
    EXPECT_EQ(got, (Log{"1:note 77", "0:16 2,0.5,10,-20", "0:23 0.5", "0:24 1500"}));
}

TEST_F(BrennConfigEngineTest, AfterAReloadANewObjectReportsTheSettingsMadeBefore) {
    startEngine("config");
    omsa_test::TempDir dir;
    eval("brennConfig.enableMemorySurvey(true); brennConfig.atlasNum = 3; brennConfig.setLimitFPS(40);"
         "brennConfig.pushAtlasLimitSize = 128; brennConfig.setScreenScale(3, 3, 0, 0);"
         "brennConfig.urlIgnoreCase = true; brennConfig.setTouchMode(true)");
    // The case rule lives in the file-resource manager that the script runtime holds.
    EXPECT_TRUE(runtime()->fileResManager()->m_bIgnoreCase.load());
    // The renderer's atlas pages are trimmed to the count at their next collection.
    EXPECT_EQ(render()->getAtlasManager()->getAtlasNum(), 3);
    reload();
    // The scale belonged to the old object; the settings did not.
    EXPECT_EQ(eval("[brennConfig.atlasNum, brennConfig.pushAtlasLimitSize, brennConfig.getScreenScaleW(),"
                   " brennConfig.urlIgnoreCase, brennConfig.getTouchMode()].join()"),
              "3,128,1,true,true");
    EXPECT_EQ(omsa::g_kSystemConfig.m_kFrameLimit.get().m_nFrameInterval, 24);
    // The new object registered itself while the survey was recording: one of its class.
    eval("brennConfig.printAllMemorySurvey('" + dir.path() + "')");
    const std::string report = omsa_test::readFile(dir / "memoryStatis.txt");
    EXPECT_NE(report.find("count=1\t,class=brennConfig\t,size=128,countSize=128\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Reserve atlas size=12.00MB"), std::string::npos) << report;
    omsa::JCImage::s_nPushAtlasLimitSize = 512;
    eval("brennConfig.setTouchMode(false)");
}

// A resource that counts bytes in the renderer's manager without any GPU work.
class CountedBytes : public omsa::JCResource {
public:
    explicit CountedBytes(omsa::JCResManager* manager) { m_pResManager = manager; }
};

TEST_F(BrennConfigEngineTest, TheTextureLimitCanOnlyBeSetBeforeAnythingIsCounted) {
    startEngine("config");
    omsa::JCResManager* manager = render()->getResManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getMemLimit(), omsa::g_kSystemConfig.m_nMaxTextureMemSize);
    const int defaultLimit = omsa::g_kSystemConfig.m_nMaxTextureMemSize;

    eval("brennConfig.maxTextureMemSize = 4000000");
    EXPECT_EQ(manager->getMemLimit(), 4000000);
    EXPECT_EQ(eval("brennConfig.maxTextureMemSize"), "4000000");

    std::unique_ptr<CountedBytes> counted;
    onMain([&] {
        counted = std::make_unique<CountedBytes>(manager);
        counted->setResSize(4096);
    });
    omsa_test::LogCapture capture;
    eval("brennConfig.maxTextureMemSize = 8000000");
    EXPECT_EQ(capture.count("JSBrennConfig::setMaxTextureMemSize Failed，必须在程序开始前设置"), 1u) << capture.text();
    EXPECT_EQ(manager->getMemLimit(), 4000000);
    EXPECT_EQ(eval("brennConfig.maxTextureMemSize"), "4000000");

    onMain([&] { counted.reset(); });
    EXPECT_EQ(manager->getUsedSize(), 0u);
    eval("brennConfig.maxTextureMemSize = " + std::to_string(defaultLimit));
    EXPECT_EQ(manager->getMemLimit(), defaultLimit);
}

TEST_F(BrennConfigEngineTest, StorageAndReportsUseTheEnginesDirectories) {
    startEngine("config");
    EXPECT_EQ(eval("brennConfig.getStoragePath()"), engine()->m_sLocalStoragePath);
    EXPECT_TRUE(std::filesystem::is_directory(engine()->m_sLocalStoragePath));
    // Without a directory the report goes to the application cache.
    std::filesystem::create_directories(engine()->m_sAppCachePath);
    eval("brennConfig.enableMemorySurvey(true); brennConfig.printAllMemorySurvey('')");
    EXPECT_TRUE(std::filesystem::is_regular_file(engine()->m_sAppCachePath + "/memoryStatis.txt"));
}

}  // namespace OMSA_UNITY_ID
