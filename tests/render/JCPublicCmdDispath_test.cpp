// The public dispatcher in a renderer: what every command's record takes from the
// stream, what bad records cost, and the effects it has on the renderer's managers.
#include "render/JCPublicCmdDispath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDispatch.h"
#include "common/fileSystem/JCFileSource.h"
#include "render/codecs/BitmapData.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/text/JCFontManager.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/images/JCLiveImages.h"
#include "render/nodes/JCNode2D.h"
#include "render/hud/JCPerfHUD.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCShaderDefine.h"
#include "render/gpu/JCShaderManager.h"
#include "render/gpu/JCTexture.h"
#include "render/hud/PerfData.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCBrennRender;
using omsa::JCMemClass;
using omsa::JCPublicCmdDispath;
using omsa::test::putWords;
using omsa::test::RecordingDispatch;

// Appends raw bytes, then pads to 4 as an aligned stream's writer does.
void putBytes(JCMemClass& s, const std::string& bytes, char pad = 'X') {
    s.append(bytes.data(), static_cast<int>(bytes.size()));
    // The stream's own padding holds whatever; make it visible bytes that must not be read.
    const size_t padded = (bytes.size() + 3) & ~size_t{3};
    std::memset(s.m_pBuffer + s.m_nDataSize - (padded - bytes.size()), pad, padded - bytes.size());
}

void putCounted(JCMemClass& s, const std::string& bytes, char pad = 'X') {
    putWords(s, {static_cast<int32_t>(bytes.size())});
    putBytes(s, bytes, pad);
}

void putFloat(JCMemClass& s, float f) { s.append(&f, 4); }

void putInt64(JCMemClass& s, int64_t v) { s.append(&v, 8); }

// A dispatcher that owns a node, as the node dispatchers do.
class NodeDispatch : public RecordingDispatch {
public:
    NodeDispatch(int id, std::vector<std::string>& log) : RecordingDispatch(id, log), m_kNode(id, {}, nullptr) {}
    omsa::JCNode2D* getNode2D() override { return &m_kNode; }
    omsa::JCNode2D m_kNode;
};

// A dispatcher that counts the restarts it is told of.
class RestartCounter : public RecordingDispatch {
public:
    RestartCounter(int id, std::vector<std::string>& log, int* restarts) : RecordingDispatch(id, log), m_pRestarts(restarts) {}
    bool restartJSThread() override {
        ++*m_pRestarts;
        return true;
    }
    int* m_pRestarts;
};

// Named texts, and the order they were asked for.
class MemoryFiles : public omsa::JCFileSource {
public:
    bool isFileExist(const char* name) override { return m_mapFiles.count(name) > 0; }
    int getFileSize(const char* name) override {
        auto it = m_mapFiles.find(name);
        return it == m_mapFiles.end() ? 0 : static_cast<int>(it->second.size());
    }
    bool loadFileContent(const char*, AllocFunc, void*, int&) override { return false; }
    bool loadFileContent(const char* name, char*& data, int& length) override {
        m_vAsked.push_back(name);
        auto it = m_mapFiles.find(name);
        if (it == m_mapFiles.end()) return false;
        length = static_cast<int>(it->second.size());
        data = new char[it->second.size() + 1];
        std::memcpy(data, it->second.c_str(), it->second.size() + 1);
        return true;
    }

    std::map<std::string, std::string> m_mapFiles;
    std::vector<std::string> m_vAsked;
};

class PublicCommands : public ::testing::Test {
protected:
    PublicCommands() : stream(256, 256) { stream.setAlign(true); }
    ~PublicCommands() override { omsa::JCShaderDefine::destory(); }

    omsa::JCCmdDispathManager& table() { return render.getCmdDispathManager(); }

    // Dispatches the stream from its start through the table; the lines logged.
    std::string dispatch() {
        omsa_test::LogCapture captured;
        stream.m_nReadPos = 0;
        table().dispatchRenderCmd(stream, 1);
        return captured.text();
    }

    std::vector<std::string> log;
    JCBrennRender render;
    JCMemClass stream;
};

// ---- What each record takes ----

struct RecordCase {
    const char* name;
    // Writes one public record without its dispatcher id.
    void (*write)(JCMemClass&);
    uint32_t size;
    // A line the command logs, or empty.
    const char* logs;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

void ints(JCMemClass& s, std::initializer_list<int32_t> words) { putWords(s, words); }

const RecordCase kRecords[] = {
    {"startJSThread", [](JCMemClass& s) { ints(s, {0}); }, 4, ""},
    {"createImage",
     [](JCMemClass& s) {
         ints(s, {1, 3});
         putInt64(s, 0x1234);
     },
     16, "JCPublicCmdDispath::dispatchRenderCmd Fail to execute public command : 1 "},
    {"deleteImage", [](JCMemClass& s) { ints(s, {2, 3}); }, 8, ""},
    {"createHtml5Context", [](JCMemClass& s) { ints(s, {3, 4}); }, 8, ""},
    {"deleteHtml5Context", [](JCMemClass& s) { ints(s, {4, 4}); }, 8, ""},
    {"createWebGLContext", [](JCMemClass& s) { ints(s, {5, 4}); }, 8, ""},
    {"deleteWebGLContext", [](JCMemClass& s) { ints(s, {6, 4}); }, 8, ""},
    {"createNode", [](JCMemClass& s) { ints(s, {7, 4}); }, 8, ""},
    {"deleteNode", [](JCMemClass& s) { ints(s, {8, 4}); }, 8, ""},
    {"setContextType", [](JCMemClass& s) { ints(s, {9, 4, 0}); }, 12, ""},
    {"setHtml5CanvasSize", [](JCMemClass& s) { ints(s, {10, 4, 800, 600}); }, 16, ""},
    {"createVetexBuffer",
     [](JCMemClass& s) {
         ints(s, {11, 2});
         putCounted(s, "abcde");
     },
     20, ""},
    {"createShader",  // a 3-byte and a 6-byte text: 4 + 4 + 4 + 4 + 4 + 8
     [](JCMemClass& s) {
         ints(s, {12, 1});
         putCounted(s, "abc");
         putCounted(s, "defghi");
     },
     28, ""},
    {"createGraphics", [](JCMemClass& s) { ints(s, {13, 4, 1}); }, 12, ""},
    {"deleteGraphics", [](JCMemClass& s) { ints(s, {14, 4}); }, 8, ""},
    {"setRootNode", [](JCMemClass& s) { ints(s, {15, 4}); }, 8, ""},
    {"setMainCanvasScaleInfo",
     [](JCMemClass& s) {
         ints(s, {16});
         for (float f : {1.f, 2.f, 3.f, 4.f}) putFloat(s, f);
     },
     20, ""},
    {"setMemoryCanvasClip", [](JCMemClass& s) { ints(s, {17, 4, 1}); }, 12, ""},
    {"setFPSNode", [](JCMemClass& s) { ints(s, {18, 4}); }, 8, ""},
    {"setLoadingViewNode", [](JCMemClass& s) { ints(s, {19, 4}); }, 8, ""},
    {"createParticalTemplate2D", [](JCMemClass& s) { ints(s, {20, 4}); }, 8, ""},
    {"deleteParticalTemplate2D", [](JCMemClass& s) { ints(s, {21, 4}); }, 8, ""},
    {"registShaderDefine",  // 4 + 4 + 3 padded to 4 + 8
     [](JCMemClass& s) {
         ints(s, {22});
         putCounted(s, "ABC");
         putInt64(s, 8);
     },
     20, ""},
    {"setTransparentMode",
     [](JCMemClass& s) {
         ints(s, {23});
         putFloat(s, 1.f);
     },
     8, ""},
    {"setImageReleaseSpaceTime", [](JCMemClass& s) { ints(s, {24, 1000}); }, 8,
     "JCImageManager::setReleaseSpaceTime=1000"},
    {"PerfAddData",
     [](JCMemClass& s) {
         ints(s, {25, 40, static_cast<int32_t>(0xff00ff00)});
         putFloat(s, 1.f);
         putFloat(s, 0.f);
     },
     20, ""},
    {"PerfUpdateDt",
     [](JCMemClass& s) {
         ints(s, {26, 40});
         putFloat(s, 5.f);
     },
     12, ""},
    {"ImageEnableMerageInAtlas", [](JCMemClass& s) { ints(s, {27, 3, 1}); }, 12, ""},
    {"ImageReleaseTexture", [](JCMemClass& s) { ints(s, {28, 3}); }, 8, ""},
    {"deleteVetexBuffer", [](JCMemClass& s) { ints(s, {29, 3}); }, 8, ""},
};

class PublicRecords : public PublicCommands, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(PublicRecords, ConsumeExactlyTheirRecord) {
    const RecordCase& c = GetParam();
    c.write(stream);
    // Whatever lies behind the record must be left unread.
    putWords(stream, {0x7fffffff, 0x7fffffff});
    omsa::JCICmdDispatch* pub = table().getDispath(0);
    ASSERT_NE(pub, nullptr);
    omsa_test::LogCapture captured;
    pub->dispatchRenderCmd(stream, 1);  // command 0 deletes pub: it is not touched after
    EXPECT_EQ(stream.m_nReadPos, c.size);
    const std::string text = captured.text();
    if (*c.logs == 0) {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_NE(text.find(std::string(c.logs) + "\n"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(AllThirty, PublicRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(PublicRecordTable, HasOneEntryPerCommand) {
    EXPECT_EQ(sizeof kRecords / sizeof kRecords[0], static_cast<size_t>(omsa::kPublicCmdCount));
    for (const RecordCase& c : kRecords) {
        JCMemClass s(64, 64);
        s.setAlign(true);
        c.write(s);
        const int32_t cmd = omsa::cmdRead<int32_t>(s, 0);
        EXPECT_EQ(&c - kRecords, cmd) << c.name;
        EXPECT_LE(omsa::kPublicCmds[cmd].m_kShape.m_nFixedSize, c.size) << c.name;
    }
}

TEST_F(PublicCommands, AnUnknownCommandIsLoggedAndConsumesNothing) {
    for (int32_t cmd : {30, -1, 57}) {
        stream.m_nDataSize = 0;
        putWords(stream, {cmd, 0});
        stream.m_nReadPos = 0;
        omsa_test::LogCapture captured;
        EXPECT_TRUE(table().getDispath(0)->dispatchRenderCmd(stream, 1));
        EXPECT_EQ(stream.m_nReadPos, 0u) << cmd;
        ASSERT_EQ(captured.lines().size(), 1u) << captured.text();
        EXPECT_EQ(captured.lines()[0].text,
                  "JCPublicCmdDispath::dispatchRenderCmd Wrong public command number!,cmd=" + std::to_string(cmd));
    }
}

// ---- Records that cannot be read ----

struct MalformedCase {
    const char* name;
    void (*write)(JCMemClass&);
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedRecords : public PublicCommands, public ::testing::WithParamInterface<MalformedCase> {};

// A bad count or a record cut short ends the buffer with a line; nothing after it runs
// and nothing beyond the write position is read.
TEST_P(MalformedRecords, EndTheBufferWithALine) {
    table().pushCmdDispaths(1, std::make_unique<RecordingDispatch>(1, log));
    putWords(stream, {1, 0, 1});
    putWords(stream, {0});
    GetParam().write(stream);
    putWords(stream, {1, 0, 2});
    const std::string err = dispatch();
    EXPECT_NE(err.find("JCPublicCmdDispath::dispatchRenderCmd malformed public command"), std::string::npos) << err;
    EXPECT_EQ(stream.m_nReadPos, stream.m_nDataSize);
    EXPECT_EQ(log, std::vector<std::string>{"1:note 1 @1"});
    EXPECT_EQ(render.getShaderManager()->size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MalformedRecords,
    ::testing::Values(MalformedCase{"NegativeBufferLength", [](JCMemClass& s) { ints(s, {11, 1, -8}); }},
                      MalformedCase{"BufferLongerThanTheStream", [](JCMemClass& s) { ints(s, {11, 1, 4096, 0}); }},
                      MalformedCase{"NegativeVertexText", [](JCMemClass& s) { ints(s, {12, 1, -1, 0, 0}); }},
                      MalformedCase{"FragmentTextPastTheEnd",
                                    [](JCMemClass& s) {
                                        ints(s, {12, 1});
                                        putCounted(s, "abc");
                                        ints(s, {1000});
                                    }},
                      MalformedCase{"FragmentLengthMissing",
                                    [](JCMemClass& s) {
                                        ints(s, {12, 1, 64});
                                    }},
                      MalformedCase{"NegativeDefineName", [](JCMemClass& s) { ints(s, {22, -4, 0, 0}); }},
                      MalformedCase{"DefineNamePastTheEnd",
                                    [](JCMemClass& s) {
                                        ints(s, {22, 16});
                                        putBytes(s, "NAME");
                                    }}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST_F(PublicCommands, AFixedRecordCutShortByTheEndOfTheStreamReadsNothingBeyondIt) {
    // A stream whose storage ends where its data ends: PerfUpdateDt without its value.
    JCMemClass tight(12, 0);
    putWords(tight, {0, 26, 40});
    ASSERT_EQ(tight.m_nBufSize, tight.m_nDataSize);
    omsa_test::LogCapture captured;
    table().dispatchRenderCmd(tight, 1);
    EXPECT_EQ(tight.m_nReadPos, tight.m_nDataSize);
    EXPECT_EQ(captured.count("malformed public command 26"), 1u) << captured.text();
}

// ---- Effects ----

TEST_F(PublicCommands, CreateShaderKeepsEachTextToItsCountedBytes) {
    // The vertex text comes first; a text ends at its first zero byte, and one without a
    // zero byte at its counted bytes, never in the padding behind them.
    putWords(stream, {0, 12, 7});
    putCounted(stream, "vs1");
    putCounted(stream, std::string("fs\0zz", 5));
    putWords(stream, {0, 12, 8});
    putCounted(stream, "v");
    putCounted(stream, "frag");
    EXPECT_EQ(dispatch(), "");
    omsa::JCShaderManager* shaders = render.getShaderManager();
    ASSERT_NE(shaders->getShaderById(7), nullptr);
    EXPECT_EQ(shaders->getShaderById(7)->m_sVertex, "vs1");
    EXPECT_EQ(shaders->getShaderById(7)->m_sFragment, "fs");
    EXPECT_EQ(shaders->getShaderById(8)->m_sVertex, "v");
    EXPECT_EQ(shaders->getShaderById(8)->m_sFragment, "frag");
}

TEST_F(PublicCommands, RegistShaderDefineTakesExactlyItsCountedBytesAsTheName) {
    putWords(stream, {0, 22});
    putCounted(stream, "ABC", 'Z');
    putInt64(stream, 8);
    putWords(stream, {0, 22});
    putCounted(stream, "LONGER");
    putInt64(stream, int64_t{1} << 40);
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(omsa::JCShaderDefine::s_vDefineValues[8], "ABC");
    EXPECT_EQ(omsa::JCShaderDefine::s_vDefineValues[int64_t{1} << 40], "LONGER");
}

TEST_F(PublicCommands, HudRecordsFeedTheRegistry) {
    putWords(stream, {0, 25, 40, static_cast<int32_t>(0xff00ff00)});
    putFloat(stream, 2.f);
    putFloat(stream, 0.f);
    for (float v : {1.f, 2.f, 3.f}) {
        putWords(stream, {0, 26, 40});
        putFloat(stream, v);
    }
    EXPECT_EQ(dispatch(), "");
    auto* series = static_cast<omsa::PerfData*>(omsa::JCPerfHUD::getData(40));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->m_eKind, omsa::PerfDataBase::LINE);
    EXPECT_EQ(series->m_nColor, 0xff00ff00u);
    EXPECT_EQ(series->m_fScale, 2.f);
    EXPECT_EQ(series->getSamples(), (std::vector<float>{1.f, 2.f, 3.f}));
}

// An image with a 2 x 2 bitmap of its own, as the script image fills it.
std::unique_ptr<omsa::JCImage> imageWithPixels() {
    auto image = std::make_unique<omsa::JCImage>();
    omsa::BitmapData bitmap;
    bitmap.m_nWidth = bitmap.m_nHeight = 2;
    bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = 2.f;
    bitmap.m_pImageData = new char[16]();
    image->setBitmapData(bitmap);
    return image;
}

bool holdsPixels(omsa::JCImage* image) {
    int size = 0;
    std::string url;
    return image->getHeldPixels(size, url);
}

TEST_F(PublicCommands, ImagesComeByHandOverAndLeaveByDeletion) {
    omsa::JCImageManager* images = render.getImageManager();
    omsa::JCLiveImages& live = render.getLiveImages();
    omsa::JCImage* image = imageWithPixels().release();
    live.add(image, 5);
    const auto handle = static_cast<int64_t>(reinterpret_cast<uintptr_t>(image));
    putWords(stream, {0, 1, 5});
    putInt64(stream, handle);
    // A second load sends the same image again: the manager keeps it and takes its new
    // pixels.
    putWords(stream, {0, 1, 5});
    putInt64(stream, handle);
    putWords(stream, {0, 27, 5, 0, 0, 24, 1234});
    const std::string err = dispatch();
    EXPECT_EQ(images->getImage(5), image);
    EXPECT_EQ(err, "JCImageManager::setReleaseSpaceTime=1234\n");
    EXPECT_FALSE(image->m_bMergeInAtlas);
    EXPECT_EQ(images->getReleaseSpaceTime(), 1234);

    stream.m_nDataSize = 0;
    putWords(stream, {0, 27, 5, 2, 0, 27, 77, 1, 0, 28, 5, 0, 28, 77});
    EXPECT_EQ(dispatch(), "");
    EXPECT_TRUE(image->m_bMergeInAtlas);
    EXPECT_FALSE(holdsPixels(image));

    // Deleted, the image leaves the table: a record with its old address is refused.
    stream.m_nDataSize = 0;
    putWords(stream, {0, 2, 5});
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(images->getImage(5), nullptr);
    EXPECT_EQ(live.find(static_cast<uint64_t>(handle), 5), nullptr);
}

TEST_F(PublicCommands, CreateImageRefusesHandlesThatNameNoImageHandedOver) {
    // An address the script side never handed over, one handed over under another id,
    // one no longer handed over: each fails with its line and registers nothing.
    std::unique_ptr<omsa::JCImage> image = imageWithPixels();
    render.getLiveImages().add(image.get(), 5);
    const uint64_t handle = reinterpret_cast<uintptr_t>(image.get());
    struct Case {
        int32_t id;
        uint64_t handle;
    } cases[] = {{5, handle + 8}, {6, handle}, {-1, handle}};
    for (const Case& c : cases) {
        stream.m_nDataSize = 0;
        putWords(stream, {0, 1, c.id});
        putInt64(stream, static_cast<int64_t>(c.handle));
        omsa_test::LogCapture captured;
        stream.m_nReadPos = 0;
        table().dispatchRenderCmd(stream, 1);
        EXPECT_EQ(stream.m_nReadPos, 20u);
        const auto lines = captured.lines();
        ASSERT_EQ(lines.size(), 2u) << captured.text();
        EXPECT_EQ(lines[0].text, "JCPublicCmdDispath::_rendercmd_createImage the record for image " + std::to_string(c.id) +
                                     " names no image handed over");
        EXPECT_EQ(lines[1].text, "JCPublicCmdDispath::dispatchRenderCmd Fail to execute public command : 1 ");
    }
    EXPECT_EQ(render.getImageManager()->getImage(5), nullptr);

    // A huge id handed over is refused by the image manager, which does not grow to it.
    render.getLiveImages().add(image.get(), 1 << 30);
    stream.m_nDataSize = 0;
    putWords(stream, {0, 1, 1 << 30});
    putInt64(stream, static_cast<int64_t>(handle));
    EXPECT_EQ(dispatch(), "JCImageManager::setImage error id=1073741824\n");
    EXPECT_EQ(render.getImageManager()->getImage(1 << 30), nullptr);
    render.getLiveImages().remove(image.get());
}

// The renderer's frames: images registered by records lose the pixels they still wait
// with every fifth frame, once the release time has passed, and a new script run deletes
// them.
TEST_F(PublicCommands, WaitingPixelsAreReleasedEveryFifthFrame) {
    omsa::JCImage* image = imageWithPixels().release();
    render.getLiveImages().add(image, 0);
    // One frame handed over and drawn; with the image's handle after the words.
    auto frame = [&](std::initializer_list<int32_t> words, bool withHandle = false) {
        auto buffer = std::make_unique<JCMemClass>(64, 64);
        buffer->setAlign(true);
        putWords(*buffer, words);
        if (withHandle) putInt64(*buffer, static_cast<int64_t>(reinterpret_cast<uintptr_t>(image)));
        int groups = 0, vertices = 0, nodes = 0;
        render.setRenderData(buffer, groups, vertices, nodes);
        ASSERT_TRUE(render.renderFrame(0, false));
    };
    frame({0, 24, -1});  // no waiting time at all
    frame({0, 1, 0}, true);  // registered in frame 2
    for (int f = 3; f <= 4; ++f) {
        frame({});
        EXPECT_TRUE(holdsPixels(image)) << f;
    }
    frame({});
    EXPECT_EQ(render.getFrameCount(), 5u);
    EXPECT_FALSE(holdsPixels(image));

    frame({0, 0});
    EXPECT_EQ(render.getImageManager()->getImage(0), nullptr);
    EXPECT_EQ(render.getLiveImages().size(), 0u);
}

TEST_F(PublicCommands, RootAndFPSNodesAreSetOnceAndTheLoadingViewToggles) {
    auto* five = new NodeDispatch(5, log);
    auto* nine = new NodeDispatch(9, log);
    table().pushCmdDispaths(5, std::unique_ptr<NodeDispatch>(five));
    table().pushCmdDispaths(9, std::unique_ptr<NodeDispatch>(nine));
    table().pushCmdDispaths(3, std::make_unique<RecordingDispatch>(3, log));

    // An id that names no node (an empty slot, another kind, outside the table) does
    // nothing: the first node set afterwards still takes the place.
    putWords(stream, {0, 15, 4, 0, 15, 3, 0, 15, 99, 0, 15, 5, 0, 15, 9});
    putWords(stream, {0, 18, 9, 0, 18, 5});
    std::string err = dispatch();
    EXPECT_EQ(render.m_pRootNode, &five->m_kNode);
    EXPECT_EQ(render.m_pFPSNode, &nine->m_kNode);
    EXPECT_NE(err.find("JCPublicCmdDispath::_rendercmd_setRootNode you already set root node\n"), std::string::npos) << err;
    EXPECT_NE(err.find("JCPublicCmdDispath::_rendercmd_setFPSNode you already set fps node\n"), std::string::npos) << err;

    stream.m_nDataSize = 0;
    putWords(stream, {0, 19, 5});
    dispatch();
    EXPECT_EQ(render.m_pLoadingViewNode, &five->m_kNode);
    stream.m_nDataSize = 0;
    putWords(stream, {0, 19, 9});  // clears, whatever the id
    dispatch();
    EXPECT_EQ(render.m_pLoadingViewNode, nullptr);
    dispatch();  // the same record again sets node 9
    EXPECT_EQ(render.m_pLoadingViewNode, &nine->m_kNode);

    // Deleting the root node forgets it; a later setRootNode succeeds.
    stream.m_nDataSize = 0;
    putWords(stream, {0, 8, 5});
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(render.m_pRootNode, nullptr);
    EXPECT_EQ(table().getDispath(5), nullptr);
    EXPECT_EQ(render.m_pFPSNode, &nine->m_kNode);
    stream.m_nDataSize = 0;
    putWords(stream, {0, 15, 9});
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(render.m_pRootNode, &nine->m_kNode);
}

// Off-screen canvases hold at most kMaxOffscreenPixels together: a size or a turn from the
// main canvas that would pass it is refused, and the canvas stays as it was. The main
// canvas and memory canvases (a side past 2048) hold no counted pixels, and a canvas
// deleted makes room.
TEST_F(PublicCommands, OffScreenCanvasesHoldABoundedNumberOfPixels) {
    using omsa::JCHtml5RenderManager;
    static_assert(JCHtml5RenderManager::kMaxOffscreenPixels == 16 * 2048 * 2048);
    auto width = [this](int id) { return render.getHtml5RenderManager()->getHtml5Render(id)->getContext()->getWidth(); };
    for (int id = 1; id <= 17; ++id) putWords(stream, {0, 3, id, 0, 10, id, 2048, 2048});
    std::string err = dispatch();
    EXPECT_NE(err.find("JCPublicCmdDispath::_rendercmd_setHtml5CanvasSize refused 2048 x 2048 for canvas 17: the "
                       "off-screen canvases would hold 71303168 pixels, past their 67108864"),
              std::string::npos)
        << err;
    EXPECT_EQ(width(16), 2048);
    EXPECT_EQ(width(17), 0);

    // Canvas 17 as the main canvas, of its full size; canvas 18 a memory canvas.
    stream.m_nDataSize = 0;
    putWords(stream, {0, 9, 17, 0, 0, 10, 17, 2048, 2048, 0, 3, 18, 0, 10, 18, 4096, 100});
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(width(17), 2048);
    EXPECT_EQ(width(18), 4096);
    // Off the main canvas it would pass the bound (its line is held back: the one above
    // was written less than a second ago); once canvas 1 is deleted, it fits.
    stream.m_nDataSize = 0;
    putWords(stream, {0, 9, 17, 1});
    dispatch();
    EXPECT_EQ(render.getHtml5RenderManager()->getHtml5Render(17)->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MAIN);
    stream.m_nDataSize = 0;
    putWords(stream, {0, 4, 1, 0, 9, 17, 1});
    EXPECT_EQ(dispatch(), "");
    EXPECT_NE(render.getHtml5RenderManager()->getHtml5Render(17)->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MAIN);
}

TEST_F(PublicCommands, DeleteCommandsEmptyTheirSlotAndNeverSlotZero) {
    int deleted = 0;
    for (int id = 1; id <= 5; ++id)
        table().pushCmdDispaths(id, std::make_unique<RecordingDispatch>(id, log, &table(), &deleted));
    omsa::JCHtml5Render canvas(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    render.getHtml5RenderManager()->pushHtml5Render(1, &canvas);
    putWords(stream, {0, 4, 1, 0, 6, 2, 0, 8, 3, 0, 14, 4, 0, 21, 5});
    putWords(stream, {0, 4, 0, 0, 6, 0, 0, 14, 77});
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(deleted, 5);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(table().getDispath(id), nullptr) << id;
    EXPECT_EQ(render.getHtml5RenderManager()->getHtml5Render(1), nullptr);
    EXPECT_NE(dynamic_cast<JCPublicCmdDispath*>(table().getDispath(0)), nullptr);
}

TEST_F(PublicCommands, StartOfAScriptThreadLeavesOnlyThePublicDispatcher) {
    // Everything a script run leaves on the render side.
    int restarts = 0;
    for (int id = 1; id <= 4; ++id) table().pushCmdDispaths(id, std::make_unique<RestartCounter>(id, log, &restarts));
    auto* node = new NodeDispatch(6, log);
    table().pushCmdDispaths(6, std::unique_ptr<NodeDispatch>(node));
    render.m_pRootNode = render.m_pFPSNode = render.m_pLoadingViewNode = &node->m_kNode;
    omsa::JCHtml5Render canvas(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    render.getHtml5RenderManager()->pushHtml5Render(2, &canvas);
    render.getShaderManager()->createOrUpdateShader(1, "fs", "vs");
    omsa::JCShaderDefine::registShaderDefine("A", 2);
    omsa::JCNode2D::m_nCreateCacheCanvasID = omsa::JCNode2D::kFirstCacheCanvasID + 7;
    render.getFontManager()->getFontInfoFromText("12px Arial");
    // A resource only the manager holds: the clearing deletes it.
    auto* texture = new omsa::JCTexture(render.getResManager(), omsa::TEXTURE_TYPE_IMAGE, 4, 4, 0x1908, nullptr);
    const std::string textureName = texture->getResName();
    ASSERT_EQ(render.getResManager()->getRes(textureName), texture);
    int told = 0;
    render.setOnInvalidGLRes([&] { ++told; });
    // The records after the start still run, against the new table.
    putWords(stream, {0, 0, 0, 26, 0});
    putFloat(stream, 1.f);

    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(restarts, 4);
    // The new run has lost nothing it made: its script is not told.
    EXPECT_EQ(told, 0);
    EXPECT_EQ(table().getDispathCount(), 1);
    EXPECT_NE(dynamic_cast<JCPublicCmdDispath*>(table().getDispath(0)), nullptr);
    EXPECT_EQ(render.getHtml5RenderManager()->size(), 0u);
    EXPECT_EQ(render.m_pRootNode, nullptr);
    EXPECT_EQ(render.m_pFPSNode, nullptr);
    EXPECT_EQ(render.m_pLoadingViewNode, nullptr);
    EXPECT_EQ(render.getShaderManager()->size(), 0u);
    EXPECT_TRUE(omsa::JCShaderDefine::s_vDefineValues.empty());
    EXPECT_EQ(omsa::JCNode2D::m_nCreateCacheCanvasID.load(), 16777215);
    EXPECT_EQ(render.getFontManager()->size(), 0u);
    EXPECT_EQ(render.getResManager()->getRes(textureName), nullptr);
    EXPECT_EQ(stream.m_nReadPos, stream.m_nDataSize);
    // A loss of GL objects on its own is told.
    render.invalidGLRes();
    EXPECT_EQ(told, 1);
}

// ---- The built-in programs ----

class BuiltInPrograms : public ::testing::Test {
protected:
    BuiltInPrograms() {
        files.m_mapFiles[omsa::JC2DShaderManager::kVertexFile] = "vertex";
        for (const char* name : omsa::JC2DShaderManager::kFragmentFiles) files.m_mapFiles[name] = std::string("fragment ") + name;
    }

    omsa::JCGpuProgram* program(int slot) { return render.get2DShaderManager()->getProgram(slot); }

    // Sets the mode through the public record, as the configuration object does.
    void setMode(float mode) {
        JCMemClass s(64, 64);
        s.setAlign(true);
        putWords(s, {0, 23});
        putFloat(s, mode);
        render.getCmdDispathManager().dispatchRenderCmd(s, 1);
    }

    MemoryFiles files;
    JCBrennRender render;
};

TEST_F(BuiltInPrograms, LoadInTheirOrderFromTheSharedVertexFile) {
    render.setAssetRes(&files);
    const std::vector<std::string> order = {
        "shaders/todevVS.glsl",        "shaders/fillColorPS.glsl",     "shaders/drawImagePS.glsl",
        "shaders/fillImagePS.glsl",    "shaders/fillImageMatFilterPS.glsl", "shaders/drawFilterImagePS.glsl",
        "shaders/blurImg.glsl",        "shaders/glowImg.glsl",         "shaders/drawMatFilterImagePS.glsl"};
    EXPECT_EQ(files.m_vAsked, order);
    for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) {
        ASSERT_NE(program(slot), nullptr) << slot;
        EXPECT_EQ(program(slot)->getTemplate()->getVertexSource(), "vertex");
        EXPECT_EQ(program(slot)->getTemplate()->getFragmentSource(),
                  std::string("fragment ") + omsa::JC2DShaderManager::kFragmentFiles[slot]);
        EXPECT_EQ(program(slot)->getDefineText(), "");
    }
    // Loading again while they are built reads nothing.
    files.m_vAsked.clear();
    render.setAssetRes(&files);
    EXPECT_TRUE(files.m_vAsked.empty());
}

TEST_F(BuiltInPrograms, TransparentModeRebuildsThemOncePerChange) {
    render.setAssetRes(&files);
    setMode(0.5f);
    omsa::JCGpuProgram* transparent = program(4);
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->getDefineText(), "#define TRANSPARENT_MODE\n");
    EXPECT_EQ(program(7)->getDefineText(), "#define TRANSPARENT_MODE\n");
    EXPECT_EQ(files.m_vAsked.size(), 18u);

    // The same mode again changes nothing.
    setMode(0.5f);
    EXPECT_EQ(program(4), transparent);
    EXPECT_EQ(files.m_vAsked.size(), 18u);

    setMode(1.0f);
    EXPECT_EQ(program(4)->getDefineText(), "");
    EXPECT_EQ(files.m_vAsked.size(), 27u);
}

// Files the bundle lacks give programs without that source, and are named in one line
// with where a bundle gets them, also when a mode change builds the programs again.
TEST_F(BuiltInPrograms, MissingFilesGiveEmptyProgramsAndAreNamedOnce) {
    MemoryFiles none;
    omsa_test::LogCapture captured;
    render.setAssetRes(&none);
    setMode(0.5f);
    ASSERT_EQ(captured.lines().size(), 1u) << captured.text();
    EXPECT_EQ(captured.lines()[0].level, omsa::LogLevel::Error);
    EXPECT_EQ(captured.count("JCBrennRender: the bundle lacks shaders/todevVS.glsl, shaders/fillColorPS.glsl, "
                             "shaders/drawImagePS.glsl, shaders/fillImagePS.glsl, shaders/fillImageMatFilterPS.glsl, "
                             "shaders/drawFilterImagePS.glsl, shaders/blurImg.glsl, shaders/glowImg.glsl, "
                             "shaders/drawMatFilterImagePS.glsl (missing or empty)"),
              1u)
        << captured.text();
    EXPECT_EQ(captured.count("by copying the folder shaders/ of examples/hello into it"), 1u) << captured.text();
    for (int slot = 0; slot < omsa::JC2DShaderManager::kSlotCount; ++slot) {
        ASSERT_NE(program(slot), nullptr) << slot;
        EXPECT_EQ(program(slot)->getTemplate()->getVertexSource(), "");
    }

    // One file missing, one empty: only they are named.
    captured.clear();
    files.m_mapFiles.erase("shaders/glowImg.glsl");
    files.m_mapFiles["shaders/blurImg.glsl"] = "";
    JCBrennRender some;
    some.setAssetRes(&files);
    EXPECT_EQ(captured.count("the bundle lacks shaders/blurImg.glsl, shaders/glowImg.glsl (missing or empty)"), 1u)
        << captured.text();

    // A renderer without an asset source builds them empty as well, and has no bundle
    // to name.
    captured.clear();
    JCBrennRender bare;
    bare.setAssetRes(nullptr);
    EXPECT_NE(bare.get2DShaderManager()->getProgram(0), nullptr);
    EXPECT_EQ(captured.text(), "");
}

}  // namespace OMSA_UNITY_ID
