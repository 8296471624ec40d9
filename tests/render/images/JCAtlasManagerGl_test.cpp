// Atlas pages on a real GL context: where images are placed, their copied edges, how
// pages are added and collected, and what a lost GL context leaves.
#include "render/images/JCAtlasManager.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/gl/GlResourceFixture.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCTexture.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCAtlas;
using omsa::JCAtlasManager;
using omsa::JCInAtlasRes;
using omsa_test::TestBitmap;

class JCAtlasManagerGl : public omsa_test::GlResourceTest {
protected:
    // Pages' GL textures, checked deleted by the tear-down.
    void watchPages(const JCAtlasManager& atlases) {
        for (int i = 0; i < atlases.getPageCount(); ++i) watch(atlases.getPage(i)->getTexture()->getGpuTexture());
    }
};

TEST_F(JCAtlasManagerGl, ImagesTakeWholeCellsWithRoomForTheirEdges) {
    struct Case {
        int w, h;
        float nextX;  // where a second, small image goes
    } cases[] = {
        {14, 14, 16},  // 16 pixels with the edges: one cell
        {15, 14, 32},  // 17: two cells
        {30, 30, 32},
        {0, 0, 16},    // an empty glyph still takes a cell
    };
    for (const Case& c : cases) {
        JCInAtlasRes a, b;
        JCAtlasManager atlases(256, 256, 16, 1);
        TestBitmap first(c.w, c.h), second(1, 1);
        ASSERT_EQ(atlases.pushData(&a, first.get()), 1);
        ASSERT_EQ(atlases.pushData(&b, second.get()), 1);
        EXPECT_EQ(a.m_kRect.x, 0.f);
        EXPECT_EQ(a.m_kRect.width, static_cast<float>(c.w));
        EXPECT_EQ(b.m_kRect.x, c.nextX) << c.w << "x" << c.h;
        EXPECT_EQ(b.m_kRect.y, 0.f);
        EXPECT_EQ(a.m_pAtlas, atlases.getPage(0));
        EXPECT_EQ(b.getTexture(), atlases.getPage(0)->getTexture());
        watchPages(atlases);
    }
}

TEST_F(JCAtlasManagerGl, ARowFillsBeforeTheNext) {
    std::vector<JCInAtlasRes> entries(33);
    JCAtlasManager atlases(1024, 1024, 16, 1);
    TestBitmap image(30, 30);
    for (int i = 0; i < 33; ++i) ASSERT_EQ(atlases.pushData(&entries[i], image.get()), 1);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(entries[i].m_kRect.x, 32.f * i) << i;
        EXPECT_EQ(entries[i].m_kRect.y, 0.f) << i;
    }
    EXPECT_EQ(entries[32].m_kRect.x, 0.f);
    EXPECT_EQ(entries[32].m_kRect.y, 32.f);
    EXPECT_EQ(atlases.getPageCount(), 1);
    watchPages(atlases);
}

TEST_F(JCAtlasManagerGl, EachImageIsFramedByCopiesOfItsEdges) {
    JCInAtlasRes a, b;
    JCAtlasManager atlases(256, 256, 16, 1);
    TestBitmap first(14, 14), second(14, 14, 100);
    ASSERT_EQ(atlases.pushData(&a, first.get()), 1);
    ASSERT_EQ(atlases.pushData(&b, second.get()), 1);
    const GLuint page = atlases.getPage(0)->getTexture()->getGpuTexture();
    watch(page);
    // The first image at (0, 0), with no copies left of it or above it.
    EXPECT_EQ(texel(page, 0, 0), first.at(0, 0));
    EXPECT_EQ(texel(page, 14, 5), first.at(13, 5));
    EXPECT_EQ(texel(page, 5, 14), first.at(5, 13));
    // The second at (16, 0): its left copy in the first's spare column 15.
    const auto row = readTexture(page, 15, 5, 16, 1);
    EXPECT_EQ(row[0], second.at(0, 5));
    EXPECT_EQ(row[1], second.at(0, 5));
    EXPECT_EQ(row[14], second.at(13, 5));
    EXPECT_EQ(row[15], second.at(13, 5));
    EXPECT_EQ(texel(page, 20, 14), second.at(4, 13));
}

TEST_F(JCAtlasManagerGl, APageIsAddedWhenAllAreFullAndTheOldestIsCollected) {
    // Entries outlive the manager, whose pages take them off as they go.
    std::vector<JCInAtlasRes> entries(41);
    JCAtlasManager atlases(1024, 1024, 16, 10);
    TestBitmap image(510, 510);  // 512 with its edges: four to a page
    for (JCInAtlasRes& e : entries) {
        e.m_fnRestore = [&atlases, &image](omsa::JCDisplayRes* res) {
            return atlases.pushData(static_cast<JCInAtlasRes*>(res), image.get()) == 1;
        };
        ASSERT_EQ(e.enable(), 2);
    }
    ASSERT_EQ(atlases.getPageCount(), 11);
    JCAtlas* newest = atlases.getPage(10);
    EXPECT_EQ(entries[40].m_pAtlas, newest);
    EXPECT_EQ(entries[40].m_kRect.x, 0.f);
    EXPECT_EQ(atlases.getCurrentPage(), 10);
    watchPages(atlases);

    int cleared = 0;
    atlases.getPage(0)->setFunction(3, [&](JCAtlas*) { ++cleared; });
    omsa_test::LogCapture capture;
    EXPECT_EQ(atlases.toGarbageCollection(), 0);
    EXPECT_EQ(capture.count(">>>>>>>>>>>>>JCAtlasManager::toGarbageCollection n=1"), 1u);
    EXPECT_EQ(atlases.getPageCount(), 10);
    EXPECT_EQ(atlases.getPage(9), newest);
    EXPECT_EQ(cleared, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(entries[i].m_bNeedRestore) << i;
        EXPECT_EQ(entries[i].m_pAtlas, nullptr) << i;
    }
    EXPECT_FALSE(entries[4].m_bNeedRestore);
    EXPECT_EQ(entries[4].m_pAtlas, atlases.getPage(0));

    // Nothing beyond the count: nothing to do.
    atlases.toGarbageCollection();
    EXPECT_EQ(capture.count("JCAtlasManager::toGarbageCollection"), 1u);

    // Drawn again, a collected entry finds the room left on the newest page.
    EXPECT_EQ(entries[0].enable(), 2);
    EXPECT_EQ(entries[0].m_pAtlas, newest);
    EXPECT_EQ(entries[0].m_kRect.x, 512.f);
    EXPECT_EQ(entries[0].enable(), 1);

    // The count can change at any time; the next collection trims to it.
    atlases.setAtlasNum(7);
    atlases.toGarbageCollection();
    EXPECT_EQ(atlases.getPageCount(), 7);
    EXPECT_EQ(atlases.getPage(6), newest);
}

TEST_F(JCAtlasManagerGl, AnImageLargerThanAPageIsRefusedWithoutAddingPages) {
    JCInAtlasRes entry, more, last;
    JCAtlasManager atlases(256, 256, 16, 2);
    TestBitmap tooWide(300, 10), justTooWide(255, 10), fits(254, 254);
    EXPECT_EQ(atlases.pushData(&entry, tooWide.get()), 0);
    EXPECT_EQ(atlases.pushData(&entry, justTooWide.get()), 0);
    EXPECT_EQ(atlases.pushData(&entry, nullptr), 0);
    EXPECT_EQ(atlases.getPageCount(), 2);
    EXPECT_EQ(entry.m_pAtlas, nullptr);
    EXPECT_EQ(atlases.pushData(&entry, fits.get()), 1);
    EXPECT_EQ(atlases.getPageCount(), 2);
    watchPages(atlases);
    // With every page full, a fitting image gets a new page.
    EXPECT_EQ(atlases.pushData(&more, fits.get()), 1);
    EXPECT_EQ(atlases.pushData(&last, fits.get()), 1);
    EXPECT_EQ(atlases.getPageCount(), 3);
    EXPECT_EQ(last.m_pAtlas, atlases.getPage(2));
    watchPages(atlases);
}

TEST_F(JCAtlasManagerGl, FreeingTheGLResourcesEmptiesEveryPage) {
    JCInAtlasRes a, b;
    JCAtlasManager atlases(256, 256, 16, 2);
    TestBitmap image(100, 100);
    ASSERT_EQ(atlases.pushData(&a, image.get()), 1);
    ASSERT_EQ(atlases.pushData(&b, image.get()), 1);
    a.m_bNeedRestore = b.m_bNeedRestore = false;
    const GLuint page = watch(atlases.getPage(0)->getTexture()->getGpuTexture());
    atlases.freeGLResource();
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_EQ(atlases.getPage(0)->getTexture()->getGpuTexture(), 0u);
    for (JCInAtlasRes* e : {&a, &b}) {
        EXPECT_TRUE(e->m_bNeedRestore);
        EXPECT_EQ(e->m_pAtlas, nullptr);
    }
    EXPECT_EQ(atlases.pushData(&a, image.get()), 1);
    EXPECT_EQ(a.m_kRect.x, 0.f);
    EXPECT_EQ(a.m_kRect.y, 0.f);
    watchPages(atlases);
}

// On OpenGL ES 3 small images placed one after another along a band of cells wait and go
// up together when the page's GL name is next taken (as a draw does). The page then
// holds exactly what uploads one by one leave, whether or not it was drawn from between.
TEST_F(JCAtlasManagerGl, WaitingFramesLeaveThePageAsUploadsOneByOne) {
    // Bands of one-cell and two-cell images of mixed heights, an empty image, one too
    // large to wait, three-cell and four-cell ones, and a row of 16 reaching the right edge.
    std::vector<std::pair<int, int>> sizes = {{14, 14}, {30, 20}, {30, 30}, {29, 25}, {5, 9},   {0, 0},
                                              {14, 3},  {46, 14}, {200, 40}, {12, 12}, {62, 62}, {62, 50},
                                              {44, 30}, {44, 44}, {3, 1},   {1, 3}};
    for (int i = 0; i < 16; ++i) sizes.emplace_back(14, 14);
    struct Result {
        std::vector<uint32_t> page;
        uint32_t lastBeforeTaken;  // the last image's first pixel before the GL name is taken
    };
    auto place = [&](int caps, int takenAfter) {
        omsa::JCRenderer::s_nGLCaps = caps;
        std::vector<JCInAtlasRes> entries(sizes.size());  // outlives the manager
        JCAtlasManager atlases(256, 256, 16, 1);
        std::vector<std::unique_ptr<TestBitmap>> images;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const auto [w, h] = sizes[i];
            images.push_back(std::make_unique<TestBitmap>(w, h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) images[i]->set(x, y, TestBitmap::patternAt(x + 40 * static_cast<int>(i), y));
            EXPECT_EQ(atlases.pushData(&entries[i], images[i]->get()), 1) << i;
            if (static_cast<int>(i) == takenAfter) atlases.getPage(0)->getTexture()->getGpuTexture();
        }
        EXPECT_EQ(atlases.getPageCount(), 1);
        omsa::JCTexture* texture = atlases.getPage(0)->getTexture();
        const JCInAtlasRes& last = entries.back();
        Result r;
        r.lastBeforeTaken = texel(texture->m_nGpuTexture, static_cast<int>(last.m_kRect.x), static_cast<int>(last.m_kRect.y));
        r.page = readTexture(watch(texture->getGpuTexture()), 0, 0, 256, 256);
        return r;
    };
    const Result oneByOne = place(0, -1);
    EXPECT_EQ(oneByOne.lastBeforeTaken, TestBitmap::patternAt(40 * static_cast<int>(sizes.size() - 1), 0));
    for (int takenAfter : {-1, 2, 9, 20}) {
        const Result waited = place(omsa::JCRenderer::kGLCapsES3, takenAfter);
        EXPECT_EQ(waited.lastBeforeTaken, 0u) << "the last image went up at once";
        EXPECT_TRUE(waited.page == oneByOne.page) << "taken after image " << takenAfter;
    }
}

// Anything else written into the page goes after the frames that wait, and frames that
// wait on a texture that is freed are dropped with it.
TEST_F(JCAtlasManagerGl, WaitingFramesGoUpBeforeLaterWritesAndGoWithTheTexture) {
    omsa::JCRenderer::s_nGLCaps = omsa::JCRenderer::kGLCapsES3;
    JCInAtlasRes a, b;
    JCAtlasManager atlases(256, 256, 16, 1);
    TestBitmap image(14, 14), cover(4, 4, 200);
    ASSERT_EQ(atlases.pushData(&a, image.get()), 1);
    JCAtlas* page = atlases.getPage(0);
    ASSERT_TRUE(page->mergeBitmapData(cover.get(), omsa::BOARDER_TYPE_NO, 2, 2));
    const GLuint name = watch(page->getTexture()->getGpuTexture());
    EXPECT_EQ(texel(name, 2, 2), cover.at(0, 0));
    EXPECT_EQ(texel(name, 6, 6), image.at(6, 6));

    ASSERT_EQ(atlases.pushData(&b, image.get()), 1);
    atlases.freeGLResource();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_FALSE(page->getTexture()->hasGpuTexture());
    EXPECT_EQ(page->getTexture()->getGpuTexture(), 0u);
    ASSERT_EQ(atlases.pushData(&a, cover.get()), 1);
    const GLuint again = watch(page->getTexture()->getGpuTexture());
    EXPECT_EQ(texel(again, 0, 0), cover.at(0, 0));
    EXPECT_EQ(texel(again, 16, 0), 0u) << "a dropped frame went up";
}

}  // namespace OMSA_UNITY_ID
