// "image" on a whole engine playing the "image" bundle, with a recorder in the public
// dispatcher's slot that registers and deletes images as the render side does: pictures
// loaded from files and over HTTP and read back, the errors a script hears, pixels put
// by the script with their restore file, and the records the object writes, word for
// word.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>
#include <httplib.h>

#include "EngineFixture.h"
#include "ImageRecorder.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/OmsaWrap/JSImage.h"
#include "common/JCWorkerThread.h"
#include "common/util/JCCrc32.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// Exported by the engine library for tests: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using Bytes = std::vector<uint8_t>;

std::string listOf(const Bytes& bytes) {
    std::string out = "[";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(bytes[i]);
    }
    return out + "]";
}

// A 4 x 3 picture whose every pixel differs; with alpha, its alpha runs through 255, 128,
// 1 and 0 (the colour of a clear pixel is kept too).
Bytes picture(bool alpha) {
    Bytes p;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            p.push_back(static_cast<uint8_t>(20 + 50 * x));
            p.push_back(static_cast<uint8_t>(200 - 60 * y));
            p.push_back(static_cast<uint8_t>(7 * (x + 4 * y)));
            p.push_back(alpha ? static_cast<uint8_t>(x == 0 ? 255 : x == 1 ? 128 : x == 2 ? 1 : 0) : 255);
        }
    }
    return p;
}

std::string pngOf(const Bytes& rgba, int w, int h) {
    const std::vector<char> png = omsa::convertBitmapToPng(reinterpret_cast<const char*>(rgba.data()), w, h, 8);
    return std::string(png.begin(), png.end());
}

std::string jpegOf(const Bytes& rgba, int w, int h) {
    const std::vector<char> jpeg = omsa::convertBitmapToJpeg(reinterpret_cast<const char*>(rgba.data()), w, h, 32);
    return std::string(jpeg.begin(), jpeg.end());
}

// The pixels the engine's JPEG reader makes of the bytes: what the image must give back.
Bytes decodedJpeg(const std::string& jpeg) {
    omsa::BitmapData b;
    EXPECT_TRUE(omsa::LoadJpegFromMem(&b, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                      static_cast<int>(jpeg.size())));
    Bytes out(reinterpret_cast<uint8_t*>(b.m_pImageData),
              reinterpret_cast<uint8_t*>(b.m_pImageData) + static_cast<size_t>(b.m_nWidth) * b.m_nHeight * 4);
    b.releaseData();
    return out;
}

void putU32BE(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The PNG with an uncompressed iTXt chunk (keyword, no language) right after its header.
std::string withITXt(const std::string& png, const std::string& keyword, const std::string& text) {
    std::string chunk = "iTXt" + keyword;
    chunk.append(5, '\0');  // keyword end, not compressed, method, empty language and translation
    chunk += text;
    std::string out = png.substr(0, 33);
    putU32BE(out, static_cast<uint32_t>(chunk.size() - 4));
    out += chunk;
    putU32BE(out, omsa::crc32(reinterpret_cast<const unsigned char*>(chunk.data()),
                              static_cast<unsigned int>(chunk.size())));
    return out + png.substr(33);
}

class ImageEngineTest : public EngineTest {
protected:
    void start() {
        startEngine("image");
        onMain([this] {
            render()->getCmdDispathManager().pushCmdDispaths(
                0, std::make_unique<omsa::test::ImageRecorder>(m_kRecords, render()->getImageManager()));
        });
    }

    std::string fileUrl(const std::string& name) { return "file://" + m_kFiles / name; }
    void writeFile(const std::string& name, const std::string& bytes) { omsa_test::writeFile(m_kFiles / name, bytes); }

    // The native object behind the script value `expr`.
    omsa::JSImage* nativeOf(const std::string& expr) {
        return onScript<omsa::JSImage*>([expr] {
            JSValueRef value = nullptr;
            omsa::__JSRun::Run(expr.c_str(), &value);
            return omsa::__TransferToCpp<omsa::JSImage*>::ToCpp(value);
        });
    }
    uint64_t addressOf(const std::string& expr) {
        omsa::JSImage* image = nativeOf(expr);
        return onScript<uint64_t>([image] { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(image->getImage())); });
    }
    std::string restoreFile(int id) { return engine()->m_sAppCachePath + "/" + std::to_string(id) + ".KelvradImg"; }

    omsa::test::ImageRecords m_kRecords;
    omsa_test::TempDir m_kFiles;
};

TEST_F(ImageEngineTest, EveryStartExportsTheClassAfterTheConsoleWithIdsFromZero) {
    startEngine("image");
    for (int generation = 0; generation < 2; ++generation) {
        SCOPED_TRACE(generation == 0 ? "first start" : "after a reload");
        EXPECT_EQ(eval("namesAtStart.filter(function (n) {"
                       "  return ['_console', 'image', '_XMLHttpRequest'].indexOf(n) >= 0; }).join()"),
                  "_console,image,_XMLHttpRequest");
        EXPECT_EQ(eval("var a = new image(), b = new image(), c = new image();"
                       "[a instanceof image, a.brennImgId, b.brennImgId, c.brennImgId, a.complete, a.width, a.src,"
                       " a.syncRestoreResource()].join()"),
                  "true,0,1,2,false,0,,false");
        if (generation == 0) reload();
    }
}

TEST_F(ImageEngineTest, DestroyWritesOneDeleteAndTheIdComesBackAfterTheFrame) {
    start();
    EXPECT_EQ(eval("watch('a', new image()); watch('b', new image()); watch('c', new image());"
                   "[images.a.brennImgId, images.b.brennImgId, images.c.brennImgId].join()"),
              "0,1,2");
    EXPECT_EQ(eval("images.b.destroy(); images.b.destroy(); [images.b.width, images.b.getImageData(0, 0, 1, 1)].join()"),
              "0,");
    ASSERT_TRUE(m_kRecords.waitFor("delete 1"));
    EXPECT_EQ(eval("new image().brennImgId"), "1");
    const int seen = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames > " + std::to_string(seen + 2)));
    EXPECT_EQ(m_kRecords.count("delete 1"), 1);
}

// What a user sees of a picture: its size, complete, onload with no argument or with the
// profile text the PNG carries, and its pixels back exactly. The JPEG comes over HTTP from
// a server without an app cache: its pixels can be had only from the image itself.
struct LoadCase {
    const char* name;
    bool http;
    std::string bytes;
    Bytes expected;
    const char* onloadArgs;
};

TEST_F(ImageEngineTest, PicturesLoadAndGiveTheirPixelsBack) {
    const Bytes alpha = picture(true);
    const Bytes opaque = picture(false);
    const std::string jpeg = jpegOf(opaque, 4, 3);
    const std::vector<LoadCase> cases = {
        {"png-file", false, pngOf(alpha, 4, 3), alpha, "[]"},
        {"png-http", true, pngOf(alpha, 4, 3), alpha, "[]"},
        {"jpeg-http", true, jpeg, decodedJpeg(jpeg), "[]"},
        {"jpeg-file", false, jpeg, decodedJpeg(jpeg), "[]"},
        {"profile", false, withITXt(pngOf(opaque, 4, 3), "OMSA", "level=3;名前"), opaque, "[\"level=3;名前\"]"},
        {"other-itxt", false, withITXt(pngOf(opaque, 4, 3), "Title", "not a profile"), opaque, "[]"},
    };
    omsa_test::LoopbackServer server;
    for (const LoadCase& c : cases) {
        if (!c.http) continue;
        const std::string body = c.bytes;
        server.http().Get(std::string("/") + c.name, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/octet-stream");
        });
    }
    ASSERT_TRUE(server.start());
    start();
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url;
        if (c.http) {
            url = server.url(std::string("/") + c.name);
        } else {
            writeFile(c.name, c.bytes);
            url = fileUrl(c.name);
        }
        eval("load(" + js(c.name) + ", " + js(url) + "); 0");
        ASSERT_TRUE(evalUntil("reported(" + js(c.name) + ")"));
        const std::string img = std::string("images['") + c.name + "']";
        EXPECT_EQ(eval("JSON.stringify(events['" + std::string(c.name) + "'])"),
                  std::string("[{\"load\":") + c.onloadArgs + ",\"self\":true}]");
        EXPECT_EQ(eval("[" + img + ".complete, " + img + ".width, " + img + ".height, " + img + ".src].join()"),
                  "true,4,3," + url);
        EXPECT_EQ(eval("JSON.stringify(bytesOf(" + img + ".getImageData(0, 0, 4, 3)))"), listOf(c.expected));
        const int id = std::stoi(eval(img + ".brennImgId"));
        ASSERT_TRUE(m_kRecords.waitFor("create " + std::to_string(id)));
        EXPECT_EQ(m_kRecords.address(id), addressOf(img));
    }
}

struct ErrorCase {
    const char* name;
    int code;
};

TEST_F(ImageEngineTest, AFailedLoadGivesOnerrorWithItsCode) {
    omsa_test::LoopbackServer server;
    server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    ASSERT_TRUE(server.start());
    omsa_test::RefusedPort refused;
    writeFile("empty.png", "");
    writeFile("junk.png", "\x89PNG\r\n\x1a\n this is no picture");
    const std::vector<std::pair<ErrorCase, std::string>> cases = {
        {{"no-file", 1}, fileUrl("none.png")},
        {{"empty-file", 1}, fileUrl("empty.png")},
        {{"not-a-picture", 500}, fileUrl("junk.png")},
        {{"http-404", 0}, server.url("/missing")},
        {{"refused", 7}, refused.url("/a.png")},
    };
    start();
    for (const auto& [c, url] : cases) {
        SCOPED_TRACE(c.name);
        eval("load(" + js(c.name) + ", " + js(url) + "); 0");
        ASSERT_TRUE(evalUntil("reported(" + js(c.name) + ")"));
        EXPECT_EQ(eval("JSON.stringify(events['" + std::string(c.name) + "'])"),
                  "[{\"error\":[" + std::to_string(c.code) + "],\"self\":true}]");
        EXPECT_EQ(eval("images['" + std::string(c.name) + "'].complete"), "false");
        EXPECT_TRUE(engineLog().contains("download image file error! " + url));
        EXPECT_EQ(engineLog().contains("JSImage: the image " + url + " was read and does not decode"), c.code == 500);
    }
    // Nothing reached the render side.
    const int seen = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames > " + std::to_string(seen + 2)));
    EXPECT_TRUE(m_kRecords.all().empty());
}

// A second src while the first load waits for its bytes fetches nothing: the first
// picture is decoded and created, src and the image's URL are the second value. A src
// set after the image was created loads anew and writes another create record for the
// same id and image.
TEST_F(ImageEngineTest, ASecondSrcWhileLoadingFetchesNothingMore) {
    const std::string first = pngOf(picture(false), 4, 3);
    const std::string later = pngOf(Bytes(2 * 2 * 4, 90), 2, 2);
    omsa_test::LoopbackServer server;
    std::atomic<int> requests{0};
    server.http().Get(R"(/(\w+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        if (req.matches[1] == "slow") server.waitForRelease(omsa_test::kGiveUp);
        res.set_content(req.matches[1] == "slow" ? first : later, "image/png");
    });
    ASSERT_TRUE(server.start());
    start();
    eval("load('a', " + js(server.url("/slow.png")) + "); images.a.src = " + js(server.url("/second.png")) + "; 0");
    EXPECT_EQ(eval("images.a.src"), server.url("/second.png"));
    server.release();
    ASSERT_TRUE(evalUntil("reported('a')"));
    EXPECT_EQ(eval("JSON.stringify(events.a) + images.a.width"), "[{\"load\":[],\"self\":true}]4");
    EXPECT_EQ(requests.load(), 1);
    omsa::JSImage* a = nativeOf("images.a");
    EXPECT_EQ(onScript<std::string>([a] { return a->getImage()->getUrl(); }), server.url("/second.png"));
    ASSERT_TRUE(m_kRecords.waitFor("create 0"));

    writeFile("later.png", later);
    eval("images.a.src = " + js(fileUrl("later.png")) + "; 0");
    ASSERT_TRUE(evalUntil("events.a.length == 2"));
    EXPECT_EQ(eval("[images.a.width, images.a.height, images.a.brennImgId].join()"), "2,2,0");
    ASSERT_TRUE(m_kRecords.waitFor("create 0", 2));
    EXPECT_EQ(m_kRecords.address(0), addressOf("images.a"));
}

TEST_F(ImageEngineTest, AnImageCollectedWhileDecodingIsNeverHeard) {
    writeFile("a.png", pngOf(picture(true), 4, 3));
    start();
    // The decode thread waits behind this task until the image is gone.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    omsa::g_DecThread->post([open] { open.wait(); });
    eval("(function () { var gone = new image();"
         "  gone.onload = function () { window.heard = 'load'; };"
         "  gone.onerror = function () { window.heard = 'error'; };"
         "  gone.src = " + js(fileUrl("a.png")) + "; })(); 0");
    // Its end writes its delete record into the delete buffer: collected.
    const bool collected = onScript<bool>([rt = runtime()] {
        const omsa::JCMemClass& deferred = rt->deferredCmdBuffer();
        const auto before = deferred.m_nDataSize;
        // Conservative stack scanning may keep it for a collection or two.
        for (int i = 0; i < 10 && deferred.m_nDataSize == before; ++i) {
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        }
        return deferred.m_nDataSize != before;
    });
    gate->set_value();
    ASSERT_TRUE(collected) << "the image was not collected";
    EXPECT_TRUE(engineLog().waitFor("jsimg GCed"));
    // Later posts have run: the notice would have come by now.
    eval("0");
    EXPECT_EQ(eval("typeof window.heard"), "undefined");
}

TEST_F(ImageEngineTest, PutBitmapDataMakesTheImageAndItsRestoreFile) {
    start();
    const Bytes pixels = picture(true);
    // A longer buffer is taken too: only its first 4 * 3 * 4 bytes count.
    eval("var px = new Uint8Array(" + std::to_string(pixels.size() + 8) + "); px.set(" + listOf(pixels) + ");"
         "var p = watch('p', new image()); p.putBitmapData(px.buffer, 4, 3); 0");
    const std::string file = restoreFile(0);
    EXPECT_EQ(eval("[p.complete, p.width, p.height, p.src].join()"), "true,4,3," + file);
    EXPECT_EQ(omsa_test::readFile(file), std::string(pixels.begin(), pixels.end()));
    EXPECT_EQ(eval("JSON.stringify(bytesOf(p.getImageData(0, 0, 4, 3)))"), listOf(pixels));
    // A typed array serves as well as its buffer; every call writes a create record.
    eval("p.putBitmapData(new Uint8Array(16).fill(9), 2, 2); 0");
    EXPECT_EQ(eval("[p.width, p.height, JSON.stringify(bytesOf(p.getImageData(1, 1, 1, 1)))].join()"), "2,2,[9,9,9,9]");
    EXPECT_EQ(omsa_test::readFile(file), std::string(16, '\x09'));
    ASSERT_TRUE(m_kRecords.waitFor("create 0", 2));
    EXPECT_EQ(eval("JSON.stringify(events.p)"), "[]");
}

// Bad sizes and values: a clear error line, nothing created, no file.
TEST_F(ImageEngineTest, PutBitmapDataRefusesBadBuffersAndSizes) {
    struct Case {
        const char* args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"'text', 2, 2", "JSImage::pushBitmapData param is not an ArrayBuffer!"},
        {"{}, 1, 1", "JSImage::pushBitmapData param is not an ArrayBuffer!"},
        {"new ArrayBuffer(15), 2, 2", "JSImage::pushBitmapData array buffer size < width * height * 4"},
        {"new ArrayBuffer(16), 0, 4", "JSImage::pushBitmapData width and height must be from 1 to 16384, not 0 x 4"},
        {"new ArrayBuffer(16), -2, -2", "JSImage::pushBitmapData width and height must be from 1 to 16384, not -2 x -2"},
        {"new ArrayBuffer(16), 65536, 65536",
         "JSImage::pushBitmapData width and height must be from 1 to 16384, not 65536 x 65536"},
        {"new ArrayBuffer(16), 1073741824, 4",
         "JSImage::pushBitmapData width and height must be from 1 to 16384, not 1073741824 x 4"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        omsa_test::LogCapture log;
        EXPECT_EQ(eval("var q = new image(); q.putBitmapData(" + std::string(c.args) + ");"
                       "var r = [q.complete, q.width, q.src].join(); q.destroy(); r"),
                  "false,0,");
        EXPECT_TRUE(log.contains(c.error)) << log.text();
    }
    const int seen = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames > " + std::to_string(seen + 2)));
    for (const std::string& line : m_kRecords.all()) EXPECT_EQ(line.rfind("create", 0), std::string::npos) << line;
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(engine()->m_sAppCachePath, error) || error) << "a restore file was written";
}

TEST_F(ImageEngineTest, GetImageDataCopiesInsideTheBitmapOnly) {
    struct Case {
        const char* args;
        const char* result;  // "null", or the JSON of the bytes
    };
    // The 4 x 3 picture's pixel (x, y) starts at byte 4 * (x + 4 * y).
    const Bytes p = picture(true);
    auto at = [&](int x, int y) { return Bytes(p.begin() + 4 * (x + 4 * y), p.begin() + 4 * (x + 4 * y) + 4); };
    Bytes middle = at(1, 1);
    for (const Bytes& more : {at(2, 1), at(1, 2), at(2, 2)}) middle.insert(middle.end(), more.begin(), more.end());
    const std::string whole = listOf(p);
    const std::string rect = listOf(middle);
    const std::string corner = listOf(at(3, 2));
    const std::vector<Case> cases = {
        {"0, 0, 4, 3", whole.c_str()},
        {"1, 1, 2, 2", rect.c_str()},
        {"3, 2, 1, 1", corner.c_str()},
        {"0, 0, 0, 0", "[]"},
        {"3, 0, 2, 1", "null"},
        {"0, 2, 1, 2", "null"},
        {"4, 0, 0, 1", "null"},
        {"0, 3, 1, 0", "null"},
        {"-1, 0, 1, 1", "null"},
        {"0, -1, 1, 1", "null"},
        {"0, 0, -1, 1", "null"},
        {"0, 2, 4, -2", "null"},
        {"1, 0, 2147483647, 1", "null"},
        {"0, 1, 1, 2147483647", "null"},
    };
    start();
    EXPECT_EQ(eval("var early = new image(); early.getImageData(0, 0, 1, 1)"), "null");
    eval("var g = new image(); g.putBitmapData(new Uint8Array(" + whole + ").buffer, 4, 3); 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(eval("JSON.stringify(bytesOf(g.getImageData(" + std::string(c.args) + ")))"), c.result);
    }
    EXPECT_TRUE(m_kRecords.waitFor("create 1"));
}

// The records as bytes in the two buffers: createImage behind what the script's shared
// area held, deleteImage and ImageReleaseTexture in the delete buffer, the atlas flag in
// the render buffer; after destroy nothing more.
TEST_F(ImageEngineTest, RecordsAreWrittenWordForWord) {
    start();
    // The script's own record in its shared area: the atlas flag of an image id that
    // names no image.
    eval("window.area = new ArrayBuffer(64); (function (v) { v[0] = 20; v[1] = 0; v[2] = 27; v[3] = 99; v[4] = 1; })"
         "(new Int32Array(area)); 0");
    struct Seen {
        std::vector<int32_t> afterPut, afterMerge, deferred, deferredAfterDestroy, renderAfterDestroy;
        uint64_t address = 0;
        std::string after;
    };
    const Seen seen = onScript<Seen>([rt = runtime()] {
        JSValueRef area = nullptr;
        omsa::__JSRun::Run("window.area", &area);
        rt->setCmdBuffer(area);
        auto tail = [](const omsa::JCMemClass& m, uint32_t words) {
            std::vector<int32_t> out(words);
            std::memcpy(out.data(), m.m_pBuffer + m.m_nDataSize - 4 * words, 4 * words);
            return out;
        };
        Seen s;
        JSValueRef img = nullptr;
        omsa::__JSRun::Run("var w = new image(); w.putBitmapData(new ArrayBuffer(8), 2, 1); w", &img);
        s.address = reinterpret_cast<uintptr_t>(omsa::__TransferToCpp<omsa::JSImage*>::ToCpp(img)->getImage());
        s.afterPut = tail(rt->renderCmdBuffer(), 9);
        omsa::__JSRun::Run("w.enableMerageInAtlas(false); w.enableMerageInAtlas(true);");
        s.afterMerge = tail(rt->renderCmdBuffer(), 8);
        const auto deferredStart = rt->deferredCmdBuffer().m_nDataSize;
        omsa::__JSRun::Run("w.releaseTexture(); w.destroy(); w.destroy();");
        s.deferred.resize((rt->deferredCmdBuffer().m_nDataSize - deferredStart) / 4);
        std::memcpy(s.deferred.data(), rt->deferredCmdBuffer().m_pBuffer + deferredStart, 4 * s.deferred.size());
        const auto renderSize = rt->renderCmdBuffer().m_nDataSize;
        const auto deferredSize = rt->deferredCmdBuffer().m_nDataSize;
        JSValueRef after = nullptr;
        omsa::__JSRun::Run("w.releaseTexture(); w.enableMerageInAtlas(true); w.putBitmapData(new ArrayBuffer(8), 2, 1);"
                           "[w.width, w.height, w.getImageData(0, 0, 1, 1), w.complete].join()",
                           &after);
        s.after = omsa::__JSRun::__ToCppString(after, omsa::__TlsData::GetCurContext()).get();
        s.renderAfterDestroy.push_back(static_cast<int32_t>(rt->renderCmdBuffer().m_nDataSize - renderSize));
        s.deferredAfterDestroy.push_back(static_cast<int32_t>(rt->deferredCmdBuffer().m_nDataSize - deferredSize));
        return s;
    });
    ASSERT_NE(seen.address, 0u);
    const auto lo = static_cast<int32_t>(seen.address & 0xFFFFFFFFu);
    const auto hi = static_cast<int32_t>(seen.address >> 32);
    // The script's record first, then [0][1][id][address], 20 bytes.
    EXPECT_EQ(seen.afterPut, (std::vector<int32_t>{0, 27, 99, 1, 0, 1, 0, lo, hi}));
    EXPECT_EQ(seen.afterMerge, (std::vector<int32_t>{0, 27, 0, 0, 0, 27, 0, 1}));
    EXPECT_EQ(seen.deferred, (std::vector<int32_t>{0, 28, 0, 0, 2, 0}));
    EXPECT_EQ(seen.renderAfterDestroy, std::vector<int32_t>{0});
    EXPECT_EQ(seen.deferredAfterDestroy, std::vector<int32_t>{0});
    EXPECT_EQ(seen.after, "0,0,,true");
    // The render side took the image and deleted it.
    EXPECT_TRUE(m_kRecords.waitFor("delete 0"));
    EXPECT_EQ(m_kRecords.all(), (std::vector<std::string>{"merge 99 1", "create 0", "merge 0 0", "merge 0 1",
                                                           "release 0", "delete 0"}));
}

// With the renderer's own public dispatcher: the image the script image hands over is
// registered under its id, while create records a script writes itself, naming an
// address never handed over or a real image under another id, are refused.
TEST_F(ImageEngineTest, TheRendererTakesOnlyImagesTheScriptImageHandedOver) {
    startEngine("image");
    eval("var real = new image(); real.putBitmapData(new ArrayBuffer(16), 2, 2); 0");
    const uint64_t address = addressOf("real");
    ASSERT_NE(address, 0u);
    const int32_t lo = static_cast<int32_t>(address & 0xFFFFFFFFu);
    const int32_t hi = static_cast<int32_t>(address >> 32);
    omsa_test::LogCapture log;
    // Through the script's shared area: [0][1][id][address] for id 7 with the real
    // image's address, and for id 8 with an address nothing was handed over at.
    eval("window.area = new ArrayBuffer(64); (function (v) { v[0] = 44;"
         "  v[1] = 0; v[2] = 1; v[3] = 7; v[4] = " + std::to_string(lo) + "; v[5] = " + std::to_string(hi) + ";"
         "  v[6] = 0; v[7] = 1; v[8] = 8; v[9] = 4096; v[10] = 0; })(new Int32Array(area)); 0");
    onScript<bool>([rt = runtime()] {
        JSValueRef area = nullptr;
        omsa::__JSRun::Run("window.area", &area);
        rt->setCmdBuffer(area);
        rt->flushSharedCmdBuffer();
        return true;
    });
    ASSERT_TRUE(log.waitFor("JCPublicCmdDispath::_rendercmd_createImage the record for image 8 names no image handed over"))
        << log.text();
    EXPECT_TRUE(log.contains("JCPublicCmdDispath::_rendercmd_createImage the record for image 7 names no image handed over"))
        << log.text();
    uint64_t registered = 0;
    omsa::JCImage* seven = nullptr;
    onMain([&] {
        registered = reinterpret_cast<uintptr_t>(render()->getImageManager()->getImage(0));
        seven = render()->getImageManager()->getImage(7);
    });
    EXPECT_EQ(registered, address);
    EXPECT_EQ(seven, nullptr);
}

// An image handed over whose record the render side never reads, because the script
// thread ends with the record still in its buffer, is freed with the renderer: leak
// detection at the end of the test process finds it otherwise.
TEST_F(ImageEngineTest, AnImageHandedOverButNeverTakenIsFreedWhenTheEngineEnds) {
    startEngine("image");
    // Without a draw callback no frame update hands the buffer to the render side.
    ASSERT_TRUE(onScript<bool>([rt = runtime()] {
        rt->setHandle(omsa::JCScriptRuntime::Handle::OnDraw, nullptr, nullptr);
        return rt->handle(omsa::JCScriptRuntime::Handle::OnDraw).Empty();
    }));
    const int id =
        std::stoi(eval("var kept = new image(); kept.putBitmapData(new ArrayBuffer(16), 2, 2); kept.brennImgId"));
    omsa::JSImage* kept = nativeOf("kept");
    ASSERT_TRUE(onScript<bool>([kept] { return kept->handedOver(); }));
    size_t live = 0;
    omsa::JCImage* registered = nullptr;
    onMain([&] {
        live = render()->getLiveImages().size();
        registered = render()->getImageManager()->getImage(id);
    });
    EXPECT_EQ(live, 1u);
    EXPECT_EQ(registered, nullptr);
}

}  // namespace OMSA_UNITY_ID
