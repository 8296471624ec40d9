// The global object "brenn" on a whole engine: its members, the callbacks it stores, the
// page URL and what hangs on it, raw bytes and shader defines in the render command
// stream, assets, buffers, images and reflective calls.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/JCStorageQuota.h"
#include "brenn/JSWrapper/OmsaWrap/JSRuntime.h"
#include "common/JCSystemConfig.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/JCEncrypt.h"
#include "oskit/ClassRegistry.h"
#include "platform/Reflection.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCScriptRuntime;

class BrennTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        omsa::g_kSystemConfig.m_sPresetUrl.clear();
        startEngine("brenn");
    }

    // The 32-bit words the render command buffer gained while text ran.
    std::vector<int32_t> appendedBy(const std::string& text) {
        return onScript<std::vector<int32_t>>([text, rt = runtime()] {
            const omsa::JCMemClass& cmd = rt->renderCmdBuffer();
            const uint32_t from = cmd.m_nDataSize;
            omsa::__JSRun::Run(text.c_str());
            std::vector<int32_t> words((cmd.m_nDataSize - from) / 4);
            if (!words.empty()) std::memcpy(words.data(), cmd.m_pBuffer + from, words.size() * 4);
            return words;
        });
    }

    // Waits until download thread 0 has run everything posted to it before.
    void drainDownloadThread() {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        omsa::JCDownloadMgr::getInstance()->postToDownloadThread(
            [done](void*, unsigned char**, unsigned long*) {
                done->set_value();
                return 0;
            },
            1);
        ASSERT_EQ(ran.wait_for(kBound), std::future_status::ready);
    }
};

// The byte-transfer members, once through the typed-array C interface (OS version 12)
// and once through the script-view emulation (below 10), whose extracted bytes are
// copies that the engine must free.
class BrennBufferTest : public BrennTest, public testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        m_fOSVersion = GetParam();
        BrennTest::SetUp();
        // The emulation's state object exists exactly when the emulation is in use.
        ASSERT_EQ(eval("typeof __ejTypedArrayState") == "object", GetParam() < 10.0f);
    }
};

std::string osName(const testing::TestParamInfo<float>& info) { return info.param >= 10 ? "CInterface" : "Emulation"; }

// Enciphers text for host's key: the marker, then each byte XORed with the key.
std::string encipher(const std::string& host, const std::string& text) {
    const std::string key = omsa::JCEncrypt::getpassCode(host);
    std::string out(omsa::JCEncrypt::s_sPreCode, omsa::JCEncrypt::s_nPreLen);
    for (size_t i = 0; i < text.size(); ++i) out += static_cast<char>(text[i] ^ key[i % 32]);
    return out;
}

// Deciphers with the current key.
std::string decipher(std::string data) {
    if (!omsa::JCEncrypt::decrypt(data.data(), static_cast<int>(data.size()))) return "<not deciphered>";
    return data.substr(0, data.size() - omsa::JCEncrypt::s_nPreLen);
}

TEST_F(BrennTest, HasItsMembersAndAReadOnlyPresetUrlAndCannotBeNewed) {
    const char* methods[] = {
        "setOnFrame", "setOnDraw", "setOnResize", "setHref", "disableBrennResManager",
        "disableBrennAutoRestoreLostedDevice", "setOnInvalidGLRes", "setMouseEvtFunction", "setKeyEvtFunction",
        "setTouchEvtFunction", "setDeviceMotionEvtFunction", "setNetworkEvtFunction", "setOnBackPressedFunction",
        "setCmdBuffer", "setBuffer", "showLoadingView", "flushRenderCommands", "appendBuffer", "showAssistantTouch",
        "setScreenWakeLock", "setSensorAble", "initFreeTypeDefaultFontFromFile", "initFreeTypeDefaultFontFromBuffer",
        "setFontFaceFromUrl", "setFontFaceFromBuffer", "removeFont", "readFileFromAsset", "getCachePath",
        "strTobufer", "callMethod", "printCorpseImages", "getCountVertext", "getCountGroup", "getCountNode",
        "setExternalLink", "setExternalLinkEx", "closeExternalLink", "hideWebview", "showWebview", "captureScreen",
        "saveAsPng", "saveAsJpeg", "convertBitmapToPng", "convertBitmapToJpeg", "callWebviewJS", "regShaderDefine",
        "exit"};
    ASSERT_EQ(std::size(methods), 47u);
    for (const char* name : methods) {
        EXPECT_EQ(eval(std::string("typeof brenn.") + name), "function") << name;
    }
    omsa::g_kSystemConfig.m_sPresetUrl = "http://game.example/start.html";
    EXPECT_EQ(eval("brenn.presetUrl"), "http://game.example/start.html");
    EXPECT_EQ(eval("try { brenn.presetUrl = 'x'; 'no' } catch (e) { String(e) }"), "SetProperty property is read only");
    EXPECT_EQ(eval("try { new brenn(); 'no' } catch (e) { String(e) }"), "can't new a global object");
    // The inert members take their arguments and change nothing.
    EXPECT_EQ(eval("brenn.exit(); brenn.showLoadingView(true); brenn.disableBrennResManager(); "
                   "brenn.disableBrennAutoRestoreLostedDevice(); brenn.presetUrl"),
              "http://game.example/start.html");
    EXPECT_EQ(eval("brenn.getCachePath()"), engine()->m_sAppCachePath);
}

TEST_F(BrennTest, EachSetterStoresACallbackCalledWithBrennAsThis) {
    struct Setter {
        const char* name;
        JCScriptRuntime::Handle handle;
    };
    const Setter setters[] = {
        {"setOnFrame", JCScriptRuntime::Handle::OnFrame},
        {"setOnDraw", JCScriptRuntime::Handle::OnDraw},
        {"setOnResize", JCScriptRuntime::Handle::OnResize},
        {"setTouchEvtFunction", JCScriptRuntime::Handle::TouchEvt},
        {"setDeviceMotionEvtFunction", JCScriptRuntime::Handle::DeviceMotion},
        {"setKeyEvtFunction", JCScriptRuntime::Handle::KeyEvt},
        {"setMouseEvtFunction", JCScriptRuntime::Handle::MouseEvt},
        {"setOnInvalidGLRes", JCScriptRuntime::Handle::InvalidGLRes},
        {"setNetworkEvtFunction", JCScriptRuntime::Handle::NetworkEvt},
        {"setOnBackPressedFunction", JCScriptRuntime::Handle::BackPressed},
        {"captureScreen", JCScriptRuntime::Handle::CaptureScreen},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        const std::string set = std::string("brenn.") + s.name +
                                "(function () { window.called = '" + s.name + "'; window.thisIsBrenn = this === brenn; })";
        const auto handle = s.handle;
        const std::string result = onScript<std::string>([set, handle, rt = runtime()] {
            omsa::__JSRun::Run("window.called = ''");
            omsa::__JSRun::Run(set.c_str());
            // Called here, on the script thread, so no frame update gets in between.
            rt->handle(handle).Call();
            JSValueRef value = nullptr;
            omsa::__JSRun::Run("window.called + ',' + window.thisIsBrenn", &value);
            return std::string(omsa::__JSRun::__ToCppString(value, omsa::__TlsData::GetCurContext()).get());
        });
        EXPECT_EQ(result, std::string(s.name) + ",true");
    }
    EXPECT_TRUE(onScript<bool>([rt = runtime()] { return rt->backPressedSet(); }));
}

TEST_F(BrennTest, ASecondFrameCallbackReplacesTheFirstAndNullStopsIt) {
    eval("window.a = 0; window.b = 0; brenn.setOnFrame(function () { a++; }); "
         "brenn.setOnFrame(function () { b++; })");
    ASSERT_TRUE(evalUntil("window.b >= 3"));
    EXPECT_EQ(eval("window.a"), "0");
    // After null no frame counts any more: b stays where it was once the next tick ran.
    eval("brenn.setOnFrame(null); brenn.setOnDraw(function () { window.draws = (window.draws || 0) + 1; })");
    const std::string b = eval("window.b");
    ASSERT_TRUE(evalUntil("window.draws >= 3"));
    EXPECT_EQ(eval("window.b"), b);
}

TEST_F(BrennTest, SetHrefMovesThePageUrlCookieFileAndCipherKeyAndDropsUrlRewriting) {
    omsa::JCDownloadMgr* downloads = omsa::JCDownloadMgr::getInstance();
    const std::string secret = "enciphered for h:8080";
    const std::string forPage = encipher("h:8080", secret);
    const std::string forOther = encipher("other.example", secret);  // the current key now
    downloads->setDownloadTail(2, "v=9");
    downloads->setFinalReplacePath("/res/", "/cdn/");
    const std::string url = "http://h:8080/res/a.png";
    ASSERT_NE(downloads->getFinalUrl(url.c_str()), url);

    // Not a string, or an empty one: nothing happens.
    eval("brenn.setHref(5); brenn.setHref(''); brenn.setHref(null)");
    EXPECT_EQ(eval("brenn.presetUrl"), "");
    EXPECT_EQ(decipher(forOther), secret);
    EXPECT_NE(downloads->getFinalUrl(url.c_str()), url);

    eval("brenn.setHref('http://h:8080/game/index.html')");
    EXPECT_EQ(eval("brenn.presetUrl"), "http://h:8080/game/index.html");
    EXPECT_EQ(downloads->getFinalUrl(url.c_str()), url);
    EXPECT_EQ(decipher(forPage), secret);
    drainDownloadThread();
    EXPECT_TRUE(std::filesystem::exists(engine()->m_sLocalStoragePath + "h.8080_curlcookie.txt"));

    // A relative URL is taken against the page set before.
    eval("brenn.setHref('other/page.html?x=1')");
    EXPECT_EQ(eval("brenn.presetUrl"), "http://h:8080/game/other/page.html?x=1");

    // A network URL without a host name is refused: the page, the cookie file and the
    // key stay those of h:8080.
    omsa_test::LogCapture log;
    for (const char* href : {"http:///x/index.html", "https:///x", "http://:80/x", "http://user@/x?token=t"}) {
        SCOPED_TRACE(href);
        eval(std::string("brenn.setHref('") + href + "')");
        EXPECT_EQ(eval("brenn.presetUrl"), "http://h:8080/game/other/page.html?x=1");
        EXPECT_EQ(decipher(forPage), secret);
    }
    EXPECT_EQ(log.count("the URL has no host"), 4u) << log.text();
    EXPECT_FALSE(log.contains("token=t")) << log.text();
    EXPECT_FALSE(std::filesystem::exists(engine()->m_sLocalStoragePath + "_curlcookie.txt"));
}

TEST_P(BrennBufferTest, AppendBufferCopiesAWindowOfABufferOrRefusesWithAnError) {
    eval("window.buf = new Uint8Array([1,0,0,0, 2,0,0,0, 3,0,0,0]).buffer");
    EXPECT_EQ(appendedBy("brenn.appendBuffer(buf, 8, 4)"), (std::vector<int32_t>{2, 3}));
    // A view gives its own window: offset 2 of a view starting at byte 2 is byte 4.
    EXPECT_EQ(appendedBy("brenn.appendBuffer(new Uint8Array(buf, 2, 10), 4, 2)"), (std::vector<int32_t>{2}));
    // An odd length is padded to a whole word with zeros.
    EXPECT_EQ(appendedBy("brenn.appendBuffer(new Uint8Array([5,6,7]), 3, 0)"), (std::vector<int32_t>{0x070605}));

    struct Refusal {
        const char* call;
        const char* line;
    };
    const Refusal refusals[] = {
        {"brenn.appendBuffer(buf, 8, 5)", "JSRuntime::appendBuffer error dataSize > ArrayBuffer size"},
        {"brenn.appendBuffer(buf, 4, -4)", "JSRuntime::appendBuffer error dataSize > ArrayBuffer size"},
        {"brenn.appendBuffer(buf, -4, 8)", "JSRuntime::appendBuffer error dataSize > ArrayBuffer size"},
        {"brenn.appendBuffer(buf, 2147483647, 8)", "JSRuntime::appendBuffer error dataSize > ArrayBuffer size"},
        {"brenn.appendBuffer('abcdabcd', 4, 0)", "JSRuntime::appendBuffer buffer type error"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.call);
        omsa_test::LogCapture captured;
        EXPECT_TRUE(appendedBy(r.call).empty());
        EXPECT_TRUE(captured.contains(r.line)) << captured.text();
    }
}

TEST_F(BrennTest, NativeRecordsFollowTheSharedAreasCommands) {
    // The shared area holds one pending record (7, 8): its fill position is 12.
    eval("window.area = new ArrayBuffer(64); var v = new Int32Array(area); v[0] = 12; v[1] = 7; v[2] = 8; "
         "brenn.setCmdBuffer(area)");
    const std::vector<int32_t> words = appendedBy("brenn.regShaderDefine('BLUR', 0x100000003)");
    EXPECT_EQ(words, (std::vector<int32_t>{7, 8, 0, static_cast<int32_t>(omsa::JCPublicCmd::registShaderDefine), 4,
                                           0x52554C42 /* "BLUR" */, 3, 1}));
    EXPECT_EQ(eval("new Int32Array(area)[0]"), "4");
    // A name of five bytes is padded to eight.
    EXPECT_EQ(appendedBy("brenn.regShaderDefine('ALPHA', 2)"),
              (std::vector<int32_t>{0, 22, 5, 0x48504C41 /* "ALPH" */, 'A', 2, 0}));
    // Raw bytes from the script follow the area's pending record as well.
    EXPECT_EQ(appendedBy("var u = new Int32Array(area); u[0] = 8; u[1] = 6; "
                         "brenn.appendBuffer(new Int32Array([5]).buffer, 4, 0)"),
              (std::vector<int32_t>{6, 5}));
    // flushRenderCommands moves the shared area on its own.
    EXPECT_EQ(appendedBy("var w = new Int32Array(area); w[0] = 8; w[1] = 9; brenn.flushRenderCommands()"),
              (std::vector<int32_t>{9}));
}

TEST_P(BrennBufferTest, StrTobuferEndsTheTextWithAZeroAndPadsToFourBytes) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "97,98,99,0"},
        {"abcd", "97,98,99,100,0,0,0,0"},
        {"", "0,0,0,0"},
        {"\\u00e9", "195,169,0,0"},  // UTF-8 bytes
    };
    for (auto [text, bytes] : cases) {
        EXPECT_EQ(eval(std::string("Array.from(new Uint8Array(brenn.strTobufer('") + text + "'))).join()"), bytes)
            << text;
    }
}

TEST_P(BrennBufferTest, ReadFileFromAssetGivesTextForUtf8AndBytesOtherwise) {
    // data/zero.bin holds "hi", a zero byte and "there".
    EXPECT_EQ(eval("JSON.stringify(brenn.readFileFromAsset('data/zero.bin', 'utf8'))"), "\"hi\"");
    for (const char* encoding : {"UTF8", "", "binary", "utf-8"}) {
        EXPECT_EQ(eval(std::string("var b = brenn.readFileFromAsset('data/zero.bin', '") + encoding +
                       "'); (b instanceof ArrayBuffer) + ':' + Array.from(new Uint8Array(b)).join()"),
                  "true:104,105,0,116,104,101,114,101")
            << encoding;
    }
    EXPECT_EQ(eval("brenn.readFileFromAsset('data/missing.bin', 'utf8') === null && "
                   "brenn.readFileFromAsset('data/missing.bin', 'bin') === null"),
              "true");
    // A missing file is said once a run, with the path it was looked for at; so is a name
    // that would lead out of the bundle.
    EXPECT_EQ(eval("brenn.readFileFromAsset('../brenn/data/zero.bin', 'bin') === null"), "true");
    const std::pair<std::string, size_t> said[] = {
        {"readFileFromAsset: data/missing.bin is not in the bundle: there is no file " + bundle("brenn") +
             "/data/missing.bin\n",
         1},
        {"readFileFromAsset: ../brenn/data/zero.bin is refused", 1},
        {"readFileFromAsset: data/zero.bin", 0},
    };
    const std::string log = engineLog().text();
    for (const auto& [line, times] : said) {
        size_t found = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
        EXPECT_EQ(found, times) << line << "\n" << log;
    }
    // A name holding U+0000 is refused, not cut at the zero into another file's name.
    EXPECT_EQ(eval("brenn.readFileFromAsset('data/zero.bin\\u0000.png', 'utf8') === null && "
                   "brenn.readFileFromAsset('data/zero.bin\\u0000', 'bin') === null"),
              "true");
}

TEST_P(BrennBufferTest, ImagesFromScriptMatchTheEncodersAndShortBuffersAreRefused) {
    // 2 x 2 RGBA pixels.
    const std::vector<char> px = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 127, 1, 2, 3};
    eval("window.px = new Uint8Array([10,20,30,40, 50,60,70,80, 90,100,110,120, 127,1,2,3])");
    const std::vector<char> png = omsa::convertBitmapToPng(px.data(), 2, 2, 8);
    const std::vector<char> jpeg = omsa::convertBitmapToJpeg(px.data(), 2, 2, 32);
    auto join = [](const std::vector<char>& bytes) {
        std::string s;
        for (char c : bytes) s.append(s.empty() ? "" : ",").append(std::to_string(static_cast<unsigned char>(c)));
        return s;
    };
    EXPECT_EQ(eval("Array.from(new Uint8Array(brenn.convertBitmapToPng(px, 2, 2))).join()"), join(png));
    EXPECT_EQ(eval("Array.from(new Uint8Array(brenn.convertBitmapToJpeg(px.buffer, 2, 2))).join()"), join(jpeg));

    const std::string dir = m_home.path();
    EXPECT_EQ(eval("brenn.saveAsPng(px, 2, 2, '" + dir + "/a.png') + ',' + brenn.saveAsJpeg(px, 2, 2, '" + dir +
                   "/a.jpg')"),
              "true,true");
    EXPECT_EQ(omsa_test::readFile(dir + "/a.png"), std::string(png.begin(), png.end()));
    EXPECT_EQ(omsa_test::readFile(dir + "/a.jpg"), std::string(jpeg.begin(), jpeg.end()));

    // Fewer bytes than the pixels need, no pixels, or no buffer: nothing is read or written.
    // Sizes beyond 16384 a side, whose byte counts overflow or would be allocated before
    // the buffer is looked at, are refused too.
    eval("window.wide = new Uint8Array(16385 * 4)");
    for (const char* args : {"px.subarray(0, 15), 2, 2", "px, 3, 2", "px, 0, 2", "px, -2, -2", "px, 65536, 65536",
                             "'pixels', 1, 1", "new Uint8Array(4), 2147483647, 2147483647",
                             "new Uint8Array(4), 2147483647, -2147483648", "wide, 16385, 1", "wide, 1, 16385"}) {
        SCOPED_TRACE(args);
        const std::string a = args;
        EXPECT_EQ(eval("[brenn.saveAsPng(" + a + ", '" + dir + "/b.png'), brenn.saveAsJpeg(" + a + ", '" + dir +
                       "/b.jpg'), brenn.convertBitmapToPng(" + a + "), brenn.convertBitmapToJpeg(" + a + ")].join()"),
                  "false,false,,");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.jpg"));

    // A path whose C text would end early ("c\0.png" writing "c") is refused.
    EXPECT_EQ(eval("[brenn.saveAsPng(px, 2, 2, '" + dir + "/c\\u0000.png'), brenn.saveAsJpeg(px, 2, 2, '" + dir +
                   "/c\\u0000.jpg')].join()"),
              "false,false");
    EXPECT_FALSE(std::filesystem::exists(dir + "/c"));
}

// The width of "W" at size 16 in a face: the engine's font renderer with the family
// name, or a fresh renderer over a font file.
int engineWidthOf(omsa::JCFreeTypeFontRender& fonts, const char* family, const char* text) {
    omsa::JCFontInfo font;
    font.m_nFontSize = 16;
    std::strncpy(font.m_sFamily, family, omsa::JCFontInfo::kFamilyCapacity - 1);
    int width = 0, height = 0;
    fonts.measureText(text, &font, width, height);
    return width;
}

int engineWidthOfW(omsa::JCFreeTypeFontRender& fonts, const char* family) { return engineWidthOf(fonts, family, "W"); }

int fileWidthOfW(const std::string& file) {
    omsa::JCFreeTypeFontRender fonts;
    return fonts.initDefaultFont(file.c_str()) ? engineWidthOfW(fonts, "") : -1;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

TEST_F(BrennTest, AnEmptyDefaultFontListWritesTheSystemFontCopyAndOpensIt) {
    // The script runtime reaches the renderer's font renderer.
    omsa::JCFreeTypeFontRender* fonts = runtime()->freeTypeRender();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts, render()->getFreeTypeRender());

    const std::string copy = m_home.path() + "/Library/Caches/ios.ttf";
    ASSERT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(eval("brenn.initFreeTypeDefaultFontFromFile('')"), "true");
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(engineWidthOfW(*fonts, ""), fileWidthOfW(kDejaVu + "DejaVuSans.ttf"));
    // The system's CJK font follows it: Chinese has its glyphs, about a font size each.
    EXPECT_NEAR(engineWidthOf(*fonts, "", "\xE4\xB8\xAD\xE6\x96\x87"), 2 * 16, 4);  // 中文
    // The default faces are loaded once.
    EXPECT_EQ(eval("brenn.initFreeTypeDefaultFontFromFile('/no/such/font.ttf')"), "true");
}

// A picture saved into the writable root counts towards its quota, by its pixels' bytes
// before it is encoded: one that might take the files past it is refused with a line.
TEST_P(BrennBufferTest, PicturesSavedIntoTheWritableRootStayWithinTheQuota) {
    const std::string root = onScript<std::string>([] { return gRedistPath; });
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root);
    omsa_test::writeFile(root + "/filled", "");
    std::filesystem::resize_file(root + "/filled", omsa::JCStorageQuota::kLimitBytes - 4096);  // sparse
    omsa::JCStorageQuota::shared().reset();
    eval("window.px = new Uint8Array(16)");
    EXPECT_EQ(eval("[brenn.saveAsPng(px, 2, 2, '" + root + "/a.png'), brenn.saveAsJpeg(px, 2, 2, '" + root +
                   "/a.jpg')].join()"),
              "false,false");
    EXPECT_FALSE(std::filesystem::exists(root + "/a.png"));
    EXPECT_FALSE(std::filesystem::exists(root + "/a.jpg"));
    EXPECT_TRUE(engineLog().contains("saveAsPng refused to write 4112 bytes to " + root + "/a.png"))
        << engineLog().text();
    EXPECT_TRUE(engineLog().contains("saveAsJpeg refused to write 4112 bytes")) << engineLog().text();
    // With room, the file is counted as it is written, not by the bound.
    std::filesystem::resize_file(root + "/filled", omsa::JCStorageQuota::kLimitBytes - 8192);
    omsa::JCStorageQuota::shared().reset();
    EXPECT_EQ(eval("brenn.saveAsPng(px, 2, 2, '" + root + "/a.png')"), "true");
    EXPECT_EQ(omsa::JCStorageQuota::shared().used(),
              omsa::JCStorageQuota::kLimitBytes - 8192 + std::filesystem::file_size(root + "/a.png"));
    std::filesystem::remove(root + "/filled");
    omsa::JCStorageQuota::shared().reset();
}

TEST_P(BrennBufferTest, FontMethodsLoadReplaceAndRemoveFacesAndRefuseWhatIsNoFont) {
    omsa::JCFreeTypeFontRender& fonts = *render()->getFreeTypeRender();
    const int mono = fileWidthOfW(kDejaVu + "DejaVuSansMono.ttf");
    const int sans = fileWidthOfW(kDejaVu + "DejaVuSans.ttf");
    const int serif = fileWidthOfW(kDejaVu + "DejaVuSerif.ttf");
    // Two font files as script ArrayBuffers.
    ASSERT_TRUE(onScript<bool>([] {
        JSContextRef ctx = omsa::__TlsData::GetCurContext();
        for (const char* name : {"DejaVuSansMono", "DejaVuSerif"}) {
            const std::string bytes = omsa_test::readFile(kDejaVu + name + ".ttf");
            JSObjectRef buffer = omsa::createJSAB(bytes.data(), static_cast<int>(bytes.size()));
            JSStringRef key = JSStringCreateWithUTF8CString(name);
            JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), key, buffer, kJSPropertyAttributeNone, nullptr);
            JSStringRelease(key);
        }
        return true;
    }));

    // What is no font, or no buffer, loads nothing.
    EXPECT_EQ(eval("[brenn.initFreeTypeDefaultFontFromBuffer('DejaVuSerif'), "
                   "brenn.initFreeTypeDefaultFontFromBuffer(new ArrayBuffer(8)), "
                   "brenn.setFontFaceFromBuffer('f', 7), brenn.setFontFaceFromBuffer('f', new ArrayBuffer(8)), "
                   "brenn.setFontFaceFromUrl('f', '/no/such/font.ttf'), brenn.removeFont('f')].join()"),
              "false,false,false,false,false,false");
    EXPECT_EQ(engineWidthOfW(fonts, ""), 0);

    EXPECT_EQ(eval("brenn.initFreeTypeDefaultFontFromBuffer(DejaVuSansMono)"), "true");
    EXPECT_EQ(engineWidthOfW(fonts, ""), mono);
    EXPECT_EQ(eval("brenn.setFontFaceFromUrl('f', '" + kDejaVu + "DejaVuSans.ttf')"), "true");
    EXPECT_EQ(engineWidthOfW(fonts, "f"), sans);
    // A typed array's bytes replace the face; a failure afterwards keeps it.
    EXPECT_EQ(eval("brenn.setFontFaceFromBuffer('f', new Uint8Array(DejaVuSerif))"), "true");
    EXPECT_EQ(eval("brenn.setFontFaceFromBuffer('f', new ArrayBuffer(8))"), "false");
    EXPECT_EQ(engineWidthOfW(fonts, "f"), serif);
    EXPECT_EQ(eval("[brenn.removeFont('f'), brenn.removeFont('f')].join()"), "true,false");
    EXPECT_EQ(engineWidthOfW(fonts, "f"), mono);
}

TEST_F(BrennTest, CallMethodAnswersAtOnceAndTheResultComesBackThroughPlatCallBack) {
    oskit::ClassRegistry::shared().registerClass("BrennProbe");
    oskit::ClassRegistry::shared().addClassMethod("BrennProbe", "echo:", [](const oskit::ClassRegistry::Args& a) {
        brennRuntime::GetIOSBrennRuntime()->callbackToJSWithClassName("BrennProbe", "echo:", a[0]);
    });
    // The application may hand the class itself: it stands for its name.
    oskit::ClassRegistry::shared().addClassMethod("BrennProbe", "count", [](const oskit::ClassRegistry::Args&) {
        brennRuntime::GetIOSBrennRuntime()->callbackToJSWithClass(
            *oskit::ClassRegistry::shared().classNamed("BrennProbe"), "count", 3);
    });
    eval("window.got = []; brenn.platCallBack = function (r) { window.got.push(r); }");
    // An unknown class: "" at once, and nothing comes back.
    EXPECT_EQ(eval("JSON.stringify(brenn.callMethod(-1, false, 'NoSuchClass', 'x', '[]'))"), "\"\"");
    // Text that would end the call expression if it were pasted stays a string.
    EXPECT_EQ(eval("brenn.callMethod(-1, true, 'BrennProbe', 'echo:', JSON.stringify(['a\")+(window.hacked=1)+(\"b']))"),
              "");
    EXPECT_EQ(eval("brenn.callMethod(-1, false, 'BrennProbe', 'count', '[]')"), "");
    ASSERT_TRUE(evalUntil("window.got.length >= 2"));
    EXPECT_EQ(eval("JSON.stringify(window.got)"),
              R"([{"objId":-1,"cName":"BrennProbe","mName":"echo:","v":"a\")+(window.hacked=1)+(\"b"},)"
              R"({"objId":-1,"cName":"BrennProbe","mName":"count","v":3}])");
    EXPECT_EQ(eval("typeof window.hacked"), "undefined");
    oskit::ClassRegistry::shared().unregisterClass("BrennProbe");
}

TEST_F(BrennTest, ObjectsMadeByReflectionDoNotOutliveTheScript) {
    oskit::ClassRegistry::shared().registerClass("BrennProbeObject", "",
                                                 [] { return std::make_unique<oskit::Object>(); });
    eval("brenn.callMethod(3, false, 'BrennProbeObject', '<init>', '[]')");
    bool made = false;
    onMain([&] { made = brennRuntime::GetIOSBrennRuntime()->m_pReflection->objectForId(3) != nullptr; });
    EXPECT_TRUE(made);
    reload();
    onMain([&] { made = brennRuntime::GetIOSBrennRuntime()->m_pReflection->objectForId(3) != nullptr; });
    EXPECT_FALSE(made);
    oskit::ClassRegistry::shared().unregisterClass("BrennProbeObject");
}

INSTANTIATE_TEST_SUITE_P(Paths, BrennBufferTest, testing::Values(12.0f, 9.0f), osName);

TEST_F(BrennTest, PrintCorpseImagesReportsTheRenderersImagesThatStillHoldPixels) {
    eval("brenn.printCorpseImages()");
    EXPECT_TRUE(engineLog().waitFor("memory size count=0"));
    EXPECT_FALSE(engineLog().contains("image id="));

    onMain([this] {
        auto* image = new omsa::JCImage;
        image->setBitmapData(omsa::BitmapData(2, 3, false, 0));
        image->setUrl("http://game.test/a.png");
        ASSERT_TRUE(render()->getImageManager()->setImage(7, image));
    });
    eval("brenn.printCorpseImages()");
    EXPECT_TRUE(engineLog().waitFor("memory size count=24"));
    EXPECT_TRUE(engineLog().contains("image id=7,memorySize=24,url=http://game.test/a.png"));
    onMain([this] { render()->getImageManager()->deleteImage(7); });
}

}  // namespace OMSA_UNITY_ID
