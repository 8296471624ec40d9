// The global functions on a whole engine. The "globals" bundle calls them from its start
// script and writes what it saw into globals-report.json in the current directory, which
// these tests point at a directory of their own; the other tests call them from script
// on the running script thread.
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <httplib.h>

#include "EngineFixture.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "platform/OmsaAlert.h"
#include "servers/LoopbackServer.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;

// The current directory belongs to the whole process, so each test moves it to its own m_work and
// puts it back afterwards. A second test running in the same process at the same time would find
// its relative paths in the wrong place.
class GlobalsTest : public EngineTest {
protected:
    void SetUp() override {
        m_sOldDir = fs::current_path().string();
        // The directory changes before the engine is set up, so relative paths used from the
        // engine's start onwards, the report's among them, resolve inside m_work.
        ASSERT_EQ(chdir(m_work.path().c_str()), 0);
        EngineTest::SetUp();
    }
    // The engine goes down while m_work is still current. Leaving the directory comes last, but
    // before the fixture's members are destroyed, so m_work is not the current directory when its
    // own destructor runs.
    void TearDown() override {
        EngineTest::TearDown();
        ASSERT_EQ(chdir(m_sOldDir.c_str()), 0);
    }

    // Waits for the script's flag before opening the file, so a half-written report is not read.
    // Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
    // object and fails the caller's is_object() check instead of throwing.
    nlohmann::json report() {
        EXPECT_TRUE(evalUntil("window.reportWritten === true"));
        return nlohmann::json::parse(omsa_test::readFile(m_work / "globals-report.json"), nullptr, false);
    }

    // The words from byte offset `from` of the frame's command buffer, on the script thread.
    std::vector<uint32_t> commandWords(size_t from) {
        // The words are copied out while on the script thread, so the result stays valid when the
        // buffer changes later. `from` must not exceed m_nDataSize, as the subtraction is
        // unsigned; a tail shorter than 4 bytes is dropped by the division.
        return onScript<std::vector<uint32_t>>([from, rt = runtime()] {
            const omsa::JCMemClass* buffer = &rt->renderCmdBuffer();
            std::vector<uint32_t> words((buffer->m_nDataSize - from) / 4);
            std::memcpy(words.data(), buffer->m_pBuffer + from, words.size() * 4);
            return words;
        });
    }
    size_t commandBytes() {
        return onScript<size_t>([rt = runtime()] { return size_t{rt->renderCmdBuffer().m_nDataSize}; });
    }

    omsa_test::TempDir m_work;
    std::string m_sOldDir;
};

// Gives a float's bit pattern so it can be compared with raw command words: 1.5f becomes
// 0x3FC00000. memcpy avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(GlobalsTest, EveryStartExportsTheGlobalsInOrderWithTheirBehaviour) {
    // The names are compared as one string, so a global that is added, removed or moved in the
    // export order has to be changed here too.
    const std::string order =
        "brenn,setTouchEvtFunction,setKeyEvtFunction,setJoystickEvtFunction,tmGetCurms,reloadJS,"
        "simAndroidDeviceLosted,getExePath,getInnerHeight,getInnerWidth,enableTouch,alert,print,evalJS,PerfShow,"
        "PerfAddData,PerfUpdateDt,readFileSync,writeStrFileSync,readTextAsset,fs_exists,fs_mkdir,fs_rm,fs_rmDir,"
        "fs_rmDirSync,fs_readdirSync,fs_lstatSync,fs_writeFileSync,decodeTemp,showAlertOnJsException,"
        "fs_readFileSync,downloadBigFile,downloadGetHeader,calcmd5";
    // Pairs of report key and exact text. The calcmd5 entry holds the digest of empty input, then
    // that of "abc" twice, then two quoted empty strings. In writeStrFileSync, 10 matches the
    // UTF-8 length of the text: 1 for h, 2 for é, 3 for llo, 1 for the space and 3 for the last
    // character.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"export order", order},
        {"kinds", "enableTouch:number"},
        {"read-only", "all kept"},
        {"enableTouch", "1"},
        {"getExePath", "true"},
        {"inner size", "800x600"},
        {"clock", "number,true,true"},
        {"event hooks", "false"},
        {"decodeTemp", "a b c\xe4\xb8\xad"},
        {"evalJS", "true,42"},
        {"evalJS exception", "true"},
        {"readFileSync missing", "\"\""},
        {"readFileSync reads past a zero byte", "\"abc\\u0000de\""},
        {"writeStrFileSync", "h\xc3\xa9llo \xe4\xb8\xad,10"},
        {"writeStrFileSync short path", "false"},
        {"readTextAsset", "\"an asset's text\\n\""},
        {"readTextAsset missing", "\"\""},
        {"calcmd5",
         "d41d8cd98f00b204e9800998ecf8427e,900150983cd24fb0d6963f7d28e17f72,900150983cd24fb0d6963f7d28e17f72,\"\","
         "\"\""},
        {"fs round trip", "true,true,b,4,false,true,false,false"},
    };
    // ASSERT inside this lambda leaves only the lambda, so a failed first start does not keep the
    // check after the reload from running.
    auto compare = [&](const nlohmann::json& seen) {
        ASSERT_TRUE(seen.is_object());
        for (const auto& [name, value] : expected) {
            ASSERT_TRUE(seen.contains(name)) << name;
            EXPECT_EQ(seen[name].get<std::string>(), value) << name;
        }
        // Every expected name was found above, so equal sizes mean that the script reported
        // nothing beyond the list. A new key in the bundle needs a new pair in `expected`.
        EXPECT_EQ(seen.size(), expected.size()) << seen.dump();
    };

    startEngine("globals", 800, 600);
    {
        SCOPED_TRACE("first start");
        compare(report());
    }
    EXPECT_EQ(eval("window.eventHookCalled"), "false");

    // The next generation exports everything again into its new context.
    // (The directory itself is the current directory and stays.)
    for (const auto& entry : fs::directory_iterator(m_work.path())) fs::remove_all(entry.path());
    // With the directory emptied first, the report read next cannot be the one left by the first
    // start.
    reload();
    {
        SCOPED_TRACE("after a reload");
        compare(report());
    }
}

TEST_F(GlobalsTest, PerformanceRecordsFollowWhatTheScriptWroteBeforeThem) {
    startEngine("globals");
    ASSERT_TRUE(evalUntil("window.reportWritten === true"));
    // A shared command area holding one pending word: the performance records flush it
    // first, so they follow it in the stream, as the script made them.
    onScript<bool>([rt = runtime()] {
        // The first word counts the bytes in use, itself included: 8 means the counter plus one
        // pending word, 77. The flush sets it back to 4, an area with nothing pending, which is
        // checked below.
        omsa::__JSRun::Run("window.area = new ArrayBuffer(64); new Int32Array(window.area).set([8, 77]);");
        JSValueRef area = nullptr;
        omsa::__JSRun::Run("window.area", &area);
        rt->setCmdBuffer(area);
        return true;
    });
    // Taken after the start script has finished, so that commandWords(before) returns only what
    // the two calls below add.
    const size_t before = commandBytes();
    eval("PerfAddData(300, 0x11223344, 1.5, -2.5); PerfUpdateDt(7, 0.25); 0");
    // Eleven words: the pending 77, then six for PerfAddData and four for PerfUpdateDt. Both
    // records open with 0 and their own number, 25 or 26, followed by the call's arguments in
    // order, with fractional values as float bits.
    const std::vector<uint32_t> want = {77, 0, 25, 300, 0x11223344, bitsOf(1.5f), bitsOf(-2.5f),
                                        0,  26, 7,   bitsOf(0.25f)};
    EXPECT_EQ(commandWords(before), want);
    EXPECT_EQ(eval("new Int32Array(window.area)[0]"), "4");
    // PerfShow switches the renderer's performance display.
    EXPECT_FALSE(render()->m_bShowPerfHUD.load());
    EXPECT_EQ(eval("PerfShow(2)"), "undefined");
    EXPECT_TRUE(render()->m_bShowPerfHUD.load());
    eval("PerfShow(0)");
    EXPECT_FALSE(render()->m_bShowPerfHUD.load());
}

TEST_F(GlobalsTest, AlertShowsTheTextAndPrintLogsIt) {
    startEngine("globals");
    ASSERT_TRUE(evalUntil("window.reportWritten === true"));
    // Closes alerts left from the start, looping because another may show once one is dismissed.
    // Otherwise message() below could return an earlier text.
    onMain([this] {
        while (m_host->m_pOmsaAlert->isShowing()) m_host->m_pOmsaAlert->alertView()->dismissWithClickedButtonIndex(0);
    });
    omsa_test::LogCapture captured;
    eval("alert('to the user'); print('h\\u00e9 \\u4e2d'); 0");
    std::string shown;
    onMain([&] { shown = m_host->m_pOmsaAlert->alertView()->message(); });
    const std::string log = captured.text();
    EXPECT_EQ(shown, "to the user");
    EXPECT_NE(log.find("alert=to the user\n"), std::string::npos) << log;
    // The line break in front of the text shows that print adds no prefix on its line, while
    // alert's text is logged after "alert=". Both script escapes must come out as UTF-8.
    EXPECT_NE(log.find("\nh\xc3\xa9 \xe4\xb8\xad\n"), std::string::npos) << log;
}

TEST_F(GlobalsTest, ReloadJSStartsTheNextGeneration) {
    startEngine("globals");
    ASSERT_TRUE(evalUntil("window.reportWritten === true"));
    // The count is read before the reload is asked for; read afterwards, it might already include
    // the new generation, and the wait would be for one more.
    const int before = generations();
    eval("reloadJS(); 0");
    waitForGeneration(before);
    EXPECT_EQ(eval("typeof window.reportWritten"), "boolean");
}

// A name is the whole script string: one holding U+0000 would be cut at the zero and
// name another file than the one the script checked, so it is refused.
TEST_F(GlobalsTest, AssetNamesHoldingAZeroCharacterAreRefused) {
    startEngine("globals");
    omsa_test::LogCapture log;
    EXPECT_EQ(eval("JSON.stringify(readTextAsset('scripts/asset.txt\\u0000.png'))"), "\"\"");
    EXPECT_EQ(eval("JSON.stringify(readTextAsset('scripts/asset.txt'))"), "\"an asset's text\\n\"");
    // One refusal for two calls: the name with the zero logs it, the plain name does not.
    EXPECT_EQ(log.count("holds a zero character"), 1u) << log.text();
}

TEST_F(GlobalsTest, SimulatedDeviceLossHasNoVisibleEffect) {
    startEngine("globals");
    EXPECT_EQ(eval("simAndroidDeviceLosted(); 'still running'"), "still running");
    EXPECT_EQ(eval("typeof window.reportWritten"), "boolean");
}

TEST_F(GlobalsTest, ShowAlertOnJsExceptionSwitchesExceptionAlerts) {
    startEngine("globals");
    // The flag is read on the script thread, the same thread that runs the calls which set it.
    auto flag = [this] { return onScript<bool>([] { return omsa::gbAlertException; }); };
    eval("showAlertOnJsException(false); 0");
    EXPECT_FALSE(flag());
    // A number works as well as a boolean here: 1 switches the alerts on.
    eval("showAlertOnJsException(1); 0");
    EXPECT_TRUE(flag());
}

// Downloads against a loopback server.
class DownloadGlobalsTest : public GlobalsTest {
protected:
    void SetUp() override {
        GlobalsTest::SetUp();
        // 3 * 1024 * 1024 is 3145728 bytes, the Content-Length that the header test spells out.
        // The /big handler reads this string while serving, so it must not change once the server
        // has started.
        m_body = std::string(3 * 1024 * 1024, 'b');
        m_server.http().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_body, "application/octet-stream");
        });
        // Announces 100000 bytes, sends 1000 and stalls until the server is released.
        omsa_test::addStallingRoute(m_server, "/stall", 100000, 1000);
        ASSERT_TRUE(m_server.start());
    }
    void TearDown() override {
        // Lets go of a stalled response before the engine is torn down, so that no transfer is
        // still held up by the server at that point.
        m_server.release();
        GlobalsTest::TearDown();
    }
    // Quotes text as a script string without escaping, so it must hold no single quote, backslash
    // or line break.
    std::string js(const std::string& text) { return "'" + text + "'"; }

    // Declared before m_server, so it is destroyed after the server whose handler reads it.
    std::string m_body;
    omsa_test::LoopbackServer m_server;
};

TEST_F(DownloadGlobalsTest, ABigFileArrivesWithProgressThenOneCompletion) {
    startEngine("globals");
    // `self` starts as null and is set by the progress callback. sameThis therefore holds only if
    // progress came before completion and both callbacks ran on one object that is neither brenn
    // nor window.
    eval("window.seen = {progress: 0, rising: true, last: 0, total: 0, self: null, complete: []};"
         "downloadBigFile(" + js(m_server.url("/big")) + ", " + js(m_work / "big.bin") + ","
         "  function (total, received, speed) {"
         "    seen.progress++; seen.rising = seen.rising && received >= seen.last && typeof speed === 'number';"
         "    seen.last = received; seen.total = total; seen.self = this; },"
         "  function (result, status) { seen.complete.push([result, status, arguments.length]);"
         "    seen.sameThis = this === seen.self && this !== brenn && this !== window; },"
         "  0, 30); 0");
    ASSERT_TRUE(evalUntil("seen.complete.length > 0"));
    // One entry means one completion so far: result 0, HTTP status 200 and exactly two arguments.
    EXPECT_EQ(eval("JSON.stringify(seen.complete)"), "[[0,200,2]]");
    EXPECT_EQ(eval("seen.progress > 0 && seen.rising && seen.sameThis"), "true");
    EXPECT_EQ(eval("seen.last + ',' + seen.total"), std::to_string(m_body.size()) + "," + std::to_string(m_body.size()));
    EXPECT_EQ(omsa_test::readFile(m_work / "big.bin"), m_body);
}

TEST_F(DownloadGlobalsTest, AProgressCallbackThatReturnsTrueAbortsTheTransfer) {
    startEngine("globals");
    // The route stalls with 1000 of 100000 bytes sent, so the transfer cannot complete by itself.
    // A progress count of 1 shows that the first `true` was enough and that no further progress
    // call followed.
    eval("window.seen = {progress: 0, complete: []};"
         "downloadBigFile(" + js(m_server.url("/stall")) + ", " + js(m_work / "stall.bin") + ","
         "  function () { seen.progress++; return true; },"
         "  function (result, status) { seen.complete.push([result, status]); }, 0, 30); 0");
    ASSERT_TRUE(evalUntil("seen.complete.length > 0"));
    // Aborted by its progress function (libcurl's code 42), without waiting for the server.
    EXPECT_EQ(eval("seen.progress + ':' + seen.complete[0][0]"), "1:42");
    EXPECT_EQ(eval("seen.complete.length"), "1");
}

TEST_F(DownloadGlobalsTest, AHeaderRequestPassesTheHeaderTextOrOnlyTheCodes) {
    omsa_test::RefusedPort refused;
    startEngine("globals");
    // keep() stores the whole argument list, because the number of arguments is part of what is
    // tested: three with header text, two without. The requests may finish in either order, so the
    // wait below is for both.
    eval("window.heads = {};"
         "function keep(name) { return function () { heads[name] = Array.prototype.slice.call(arguments); }; }"
         "downloadGetHeader(" + js(m_server.url("/big")) + ", keep('ok'), 0, 30);"
         "downloadGetHeader(" + js(refused.url("/x")) + ", keep('refused'), 0, 30); 0");
    ASSERT_TRUE(evalUntil("heads.ok && heads.refused"));
    EXPECT_EQ(eval("heads.ok.length + ',' + heads.ok[0] + ',' + heads.ok[1]"), "3,0,200");
    EXPECT_EQ(eval("/^HTTP\\/1\\.1 200/.test(heads.ok[2]) && /Content-Length: 3145728/i.test(heads.ok[2])"), "true");
    // Only a nonzero code is required for the refused connection; its exact value is left open.
    EXPECT_EQ(eval("heads.refused.length + ',' + (heads.refused[0] !== 0)"), "2,true");
}

TEST_F(DownloadGlobalsTest, ADownloadStartedBeforeAReloadNeverCallsBack) {
    startEngine("globals");
    // A file serves as the witness because the reload replaces the script context, and a variable
    // set on the old window could not be read afterwards. Both callbacks write it, so its text
    // tells which one ran.
    const std::string marker = m_work / "called-back";
    eval("downloadBigFile(" + js(m_server.url("/stall")) + ", " + js(m_work / "stall.bin") + ","
         "  function () { fs_writeFileSync(" + js(marker) + ", 'progress'); },"
         "  function () { fs_writeFileSync(" + js(marker) + ", 'complete'); }, 0, 30);"
         "reloadJS(); 0");
    const int before = generations();
    waitForGeneration(before);
    // Anything the old request posted to the script thread has run by now.
    eval("0");
    EXPECT_FALSE(fs::exists(marker)) << omsa_test::readFile(marker);
}

}  // namespace OMSA_UNITY_ID
