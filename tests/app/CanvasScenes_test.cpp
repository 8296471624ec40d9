// The canvas scenes against a reference renderer: the program plays every scene of
// tests/bundles/canvasscenes/scenes.json on a 256 x 256 screen and snapshots it; each
// snapshot must match the picture headless Chromium drew of the same scene
// (tests/render/canvas_references, made by scripts/canvas-references.py) within 2 per
// channel, leaving out a band of 2 pixels around the edges in the picture, where the
// two renderers antialias differently.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

const std::string kBundle = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/canvasscenes";
const std::string kReferences = std::string(OMSA_SOURCE_DIR) + "/tests/render/canvas_references";
constexpr int kSide = 256;
constexpr int kTolerance = 2;
constexpr int kBand = 2;
// Neighbours that differ by more than this in a channel make an edge.
constexpr int kEdge = 8;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool readPng(const std::string& path, Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return false;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return true;
}

int channelDiff(const uint8_t* a, const uint8_t* b) {
    int most = 0;
    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k])));
    return most;
}

// Pixels of the picture within kBand of an edge: those with a neighbour that differs by
// more than kEdge, grown by kBand - 1.
std::vector<bool> edgeBand(const Picture& p) {
    std::vector<bool> edge(static_cast<size_t>(p.width) * p.height, false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    if (channelDiff(p.at(x, y), p.at(nx, ny)) > kEdge) edge[static_cast<size_t>(y) * p.width + x] = true;
                }
    std::vector<bool> band(edge.size(), false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!edge[static_cast<size_t>(y) * p.width + x]) continue;
            for (int dy = -(kBand - 1); dy <= kBand - 1; ++dy)
                for (int dx = -(kBand - 1); dx <= kBand - 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height) band[static_cast<size_t>(ny) * p.width + nx] = true;
                }
        }
    return band;
}

// The scenes of colour fills, alpha and transforms. The scenes that draw images
// (image_*, negative_source, source_clipping, pattern_*) join once scripts can make
// images from pixels.
std::vector<std::string> sceneNames() {
    return {"colour_alpha", "fills", "global_alpha", "rotate", "save_restore", "set_transform", "translate_scale"};
}

TEST(CanvasScenes, EverySceneMatchesTheReferenceRenderer) {
    const std::vector<std::string> names = sceneNames();
    omsa_test::TempDir dir;
    std::string sim;
    for (const std::string& name : names) {
        // Three ticks: the frame drawn after the scene was picked is on the screen.
        sim += "eval showScene(\"" + name + "\")\nticks 3\nsnapshot " + (dir / (name + ".png")) + "\n";
    }
    sim += "quit\n";
    omsa_test::writeFile(dir / "scenes.sim", sim);
    const std::string cmd = std::string(TARKOBT_BIN) + " --bundle " + kBundle + " --home " + (dir / "home") +
                            " --size 256x256 --sim " + (dir / "scenes.sim") + " 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Picture reference, shot;
        ASSERT_TRUE(readPng(kReferences + "/" + name + ".png", reference));
        ASSERT_TRUE(readPng(dir / (name + ".png"), shot)) << output;
        ASSERT_EQ(shot.width, kSide);
        ASSERT_EQ(shot.height, kSide);
        ASSERT_EQ(reference.width, kSide);
        const std::vector<bool> band = edgeBand(reference);
        int bad = 0, worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (band[static_cast<size_t>(y) * kSide + x]) continue;
                const int d = channelDiff(reference.at(x, y), shot.at(x, y));
                if (d <= kTolerance) continue;
                if (bad++ == 0) firstX = x, firstY = y;
                worst = std::max(worst, d);
            }
        EXPECT_EQ(bad, 0) << bad << " pixels differ by up to " << worst << ", the first at (" << firstX << ", "
                          << firstY << ")";
    }
}

// The sample bundle as README tells to look at it: after some frames its first rectangle
// (opaque 0x3070E0 at (40, 60), 160 x 90, moving 2 right and 1 down a frame) covers
// (150, 120), and the corner (0, 0) is the black of the cleared screen.
TEST(CanvasScenes, TheSampleBundleDrawsItsRectangles) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "shot.sim", "ticks 10\nsnapshot " + (dir / "hello.png") + "\nquit\n");
    const std::string cmd = std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " +
                            (dir / "home") + " --sim " + (dir / "shot.sim") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    Picture shot;
    ASSERT_TRUE(readPng(dir / "hello.png", shot)) << output;
    const uint8_t* inside = shot.at(150, 120);
    EXPECT_EQ(inside[0], 0x30);
    EXPECT_EQ(inside[1], 0x70);
    EXPECT_EQ(inside[2], 0xE0);
    const uint8_t* corner = shot.at(0, 0);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

}  // namespace
