#include "oskit/GlView.h"
#include "support/GiveUp.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace OMSA_UNITY_ID {

using oskit::GlView;

// Top half green, bottom half red, drawn with a scissor in GL's bottom-up coordinates.
void drawHalves(int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width, height - height / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

std::string pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

class GlViewVersions : public testing::TestWithParam<int> {};

TEST_P(GlViewVersions, DrawsIntoADrawableOfTheAskedSizeAndSnapshotsTopRowFirst) {
    std::string error;
    auto view = GlView::create({.width = 64, .height = 30, .glesVersion = GetParam()}, &error);
    ASSERT_NE(view, nullptr) << error;
    EXPECT_EQ(view->apiVersion(), GetParam());
    EXPECT_EQ(GlView::currentApiVersion(), GetParam());
    EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "OpenGL ES", 9), 0);

    int draws = 0;
    view->setDrawHandler([&] {
        ++draws;
        GLint depth = 0, stencil = 0, viewport[4] = {};
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(depth, 24);
        EXPECT_EQ(stencil, 8);
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 30);
        drawHalves(64, 30);
    });
    view->display();
    EXPECT_EQ(draws, 1);

    auto rgba = view->snapshotRGBA();
    ASSERT_EQ(rgba.size(), 64u * 30u * 4u);
    EXPECT_EQ(pixel(rgba, 64, 0, 0), "0,255,0,255");     // top row: green
    EXPECT_EQ(pixel(rgba, 64, 63, 14), "0,255,0,255");
    EXPECT_EQ(pixel(rgba, 64, 0, 15), "255,0,0,255");    // bottom half: red
    EXPECT_EQ(pixel(rgba, 64, 63, 29), "255,0,0,255");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The drawable may keep its pixels in another channel order: the snapshot and a read of
// GL_RGBA bytes still give red, green, blue and alpha in that order, for a colour whose
// four channels all differ.
TEST_P(GlViewVersions, ReadBackGivesRgbaBytes) {
    std::string error;
    auto view = GlView::create({.width = 8, .height = 4, .glesVersion = GetParam()}, &error);
    ASSERT_NE(view, nullptr) << error;
    view->setDrawHandler([] {
        glClearColor(10 / 255.f, 100 / 255.f, 200 / 255.f, 250 / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    view->display();
    const auto rgba = view->snapshotRGBA();
    EXPECT_EQ(pixel(rgba, 8, 0, 0), "10,100,200,250");
    EXPECT_EQ(pixel(rgba, 8, 7, 3), "10,100,200,250");
    uint8_t p[4] = {};
    glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(pixel(std::vector<uint8_t>(p, p + 4), 1, 0, 0), "10,100,200,250");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Gles, GlViewVersions, testing::Values(3, 2),
                         [](const auto& info) { return "ES" + std::to_string(info.param); });

TEST(GlView, RefusesAnEmptyDrawable) {
    std::string error;
    EXPECT_EQ(GlView::create({.width = 0, .height = 10}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// In builds with a sanitizer the driver's threads end with the last view, so that none is
// left running when the process ends (LeakSanitizer stops every thread left to scan it). A joined thread leaves
// the task list a moment after its join returns: the count is awaited, within a bound.
TEST(GlView, LeavesNoDriverThreadBehindWhenTheLastViewGoes) {
    if (!GlView::endsDriverThreadsWithLastView()) GTEST_SKIP() << "the driver's threads end with the process here";
    // ThreadSanitizer starts a thread of its own, for good, with the process's first one:
    // one is made first, so that it is counted before.
    std::thread([] {}).join();
    const size_t before = threadCount();
    for (int round = 0; round < 2; ++round) {
        auto first = GlView::create({.width = 32, .height = 32});
        auto second = GlView::create({.width = 16, .height = 16});
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first.reset();
        // The other view still draws on the display the first one shared.
        second->makeCurrent();
        second->bindDrawable();
        drawHalves(16, 16);
        EXPECT_EQ(pixel(second->snapshotRGBA(), 16, 0, 0), "0,255,0,255");
        second.reset();
        const auto bound = std::chrono::steady_clock::now() + omsa_test::kGiveUp;
        while (threadCount() != before && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
        EXPECT_EQ(threadCount(), before) << "round " << round;
    }
}

}  // namespace OMSA_UNITY_ID
