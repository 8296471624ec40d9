// The node scenes against a reference renderer: the program plays every scene of
// tests/bundles/nodescenes/scenes.json (a tree of 2D nodes built by the bundle's script
// and kept on the render side) on a 256 x 256 screen and snapshots it; each snapshot must
// match the picture headless Chromium drew of the same tree with canvas 2D calls
// (tests/render/node_references, made by scripts/canvas-references.py) within 2 per
// channel, leaving out a band of 2 pixels around the edges in the picture, where the two
// renderers antialias differently.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

const std::string kBundle = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/nodescenes";
const std::string kReferences = std::string(OMSA_SOURCE_DIR) + "/tests/render/node_references";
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

// Pixels of the picture within kBand of an edge.
std::vector<bool> edgeBand(const Picture& p) {
    const int w = p.width, h = p.height;
    std::vector<bool> edge(static_cast<size_t>(w) * h, false), band(edge.size(), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && channelDiff(p.at(x, y), p.at(nx, ny)) > kEdge)
                        edge[static_cast<size_t>(y) * w + x] = true;
                }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!edge[static_cast<size_t>(y) * w + x]) continue;
            for (int dy = -(kBand - 1); dy <= kBand - 1; ++dy)
                for (int dx = -(kBand - 1); dx <= kBand - 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) band[static_cast<size_t>(ny) * w + nx] = true;
                }
        }
    return band;
}

// Scene name and the reference it must match.
std::vector<std::pair<std::string, std::string>> scenes() {
    return {{"red_root_green_child", "red_root_green_child"},
            {"rotate_pivot", "rotate_pivot"},
            {"scroll_rect", "scroll_rect"},
            {"child_and_z_order", "child_and_z_order"},
            {"cached_subtree", "cached_subtree"},
            {"uncached_subtree", "uncached_subtree"}};
}

TEST(NodeScenes, EverySceneMatchesTheReferenceRenderer) {
    omsa_test::TempDir dir;
    std::string sim;
    for (const auto& [name, reference] : scenes()) {
        // Three ticks: the frame drawn after the tree was built is on the screen.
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

    for (const auto& [name, referenceName] : scenes()) {
        SCOPED_TRACE(name);
        Picture reference, shot;
        ASSERT_TRUE(readPng(kReferences + "/" + referenceName + ".png", reference));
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

}  // namespace
