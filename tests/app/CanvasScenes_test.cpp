// The canvas scenes against a reference renderer: the program plays every scene of
// tests/bundles/canvasscenes/scenes.json on a 256 x 256 screen and snapshots it; each
// snapshot must match the picture headless Chromium drew of the same scene
// (tests/render/canvas_references, made by scripts/canvas-references.py) within 2 per
// channel, leaving out a band of 2 pixels around the edges in the picture, where the
// two renderers antialias differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/SceneCompare.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa_test::Picture;
using omsa_test::readPng;

const std::string kBundle = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/canvasscenes";
const std::string kReferences = std::string(OMSA_SOURCE_DIR) + "/tests/render/canvas_references";
constexpr int kSide = omsa_test::kSceneSide;

// Every scene of scenes.json: colour fills, alpha, transforms, images drawn 1:1, scaled,
// from source rectangles (negative and clipped ones too), repeat patterns, and canvases
// drawn into the screen (render-target and memory canvases).
std::vector<std::string> sceneNames() {
    return {"colour_alpha",      "fills",           "global_alpha",      "image_1to1",     "image_scaled",
            "image_source_rect", "negative_source", "pattern_no_repeat", "pattern_repeat", "pattern_repeat_x",
            "pattern_repeat_y",  "rotate",          "save_restore",      "set_transform",  "source_clipping",
            "translate_scale",   "canvas_target",   "canvas_memory",     "canvas_memory_clip", "canvas_nested"};
}

// Opaque path fills, straight strokes without corners, arcs, and scissor and stencil
// clips, whose insides the comparison sees away from the edges.
std::vector<std::string> pathAndClipSceneNames() {
    return {"arcs", "clip_nested", "clip_scissor", "clip_stencil", "path_fill", "path_stroke"};
}

TEST(CanvasScenes, EverySceneMatchesTheReferenceRenderer) {
    std::vector<std::string> names = sceneNames();
    for (const std::string& name : pathAndClipSceneNames()) names.push_back(name);
    omsa_test::TempDir dir;
    const omsa_test::RunResult run = omsa_test::playScenes(kBundle, names, dir);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        omsa_test::expectMatchesReference(kReferences + "/" + name + ".png", dir / (name + ".png"), run.output);
    }
}

// A turned clip inside a render-target canvas clips as it does on the screen: the scene
// drawn into a target and the target drawn 1:1 looks as the same scene drawn on the
// screen, orange inside the turned square and the blue background around it.
TEST(CanvasScenes, ATurnedClipInARenderTargetClipsAsOnTheScreen) {
    omsa_test::TempDir dir;
    const omsa_test::RunResult run = omsa_test::playScenes(kBundle, {"clip_turned_screen", "clip_turned_target"}, dir);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"clip_turned_screen", "clip_turned_target"}) {
        SCOPED_TRACE(name);
        Picture shot;
        ASSERT_TRUE(readPng(dir / (std::string(name) + ".png"), shot)) << run.output;
        ASSERT_EQ(shot.width, kSide);
        const uint8_t orange[3] = {250, 140, 0}, blue[3] = {0, 0, 160};
        EXPECT_LE(omsa_test::channelDiff(shot.at(88, 88), orange), 2);
        EXPECT_LE(omsa_test::channelDiff(shot.at(88, 44), blue), 2);
    }
    omsa_test::expectMatchesReference(dir / "clip_turned_screen.png", dir / "clip_turned_target.png", run.output);
}

// Read-back reaches the script: the "fills" scene's red rectangle read at GL row 200
// (the script's y counts from the bottom), and the screen as a PNG data URL, each through
// the callbacks of the script's "context".
TEST(CanvasScenes, ReadBackResultsReachTheScriptsContext) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "readback.sim", "eval showScene(\"fills\")\nticks 2\n"
                                               "eval readBack(20, 200, 2, 1, \"image/png\")\nticks 3\nquit\n");
    const omsa_test::RunResult run = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + kBundle +
                                                         " --home " + (dir / "home") + " --size 256x256 --sim " +
                                                         (dir / "readback.sim"));
    const std::string& output = run.output;
    ASSERT_EQ(run.status, 0) << output;
    EXPECT_NE(output.find("pixels 8 2x1 255,0,0,255,255"), std::string::npos) << output;
    EXPECT_NE(output.find("base64 data:image/png;base64, true"), std::string::npos) << output;
}

// Text scenes: only where the ink lies is compared, the box of the pixels brighter than
// kInk, with the same TTF given to both renderers. The runtime lays glyphs out by their
// cells, not by the font's advances and metrics: a glyph advances by its cell's width, a
// space by a quarter of the size, and the cell's top carries the line's ascent. So each
// side of the box may lie kInkSlack pixels plus a part of the reference box's extent
// from Chromium's: kAcross of its width for the left and right sides, kUpDown of its
// height for the top and bottom. A wrong alignment or baseline moves a side by half a
// line's width or a whole glyph height, far more.
constexpr int kInk = 96;
constexpr int kInkSlack = 3;
constexpr double kAcross = 0.15;
constexpr double kUpDown = 0.35;

struct InkBox {
    int left = kSide, top = kSide, right = -1, bottom = -1;
};

InkBox inkBox(const Picture& p) {
    InkBox box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (std::max({c[0], c[1], c[2]}) <= kInk) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST(CanvasScenes, TextInkLiesWhereTheReferenceRendererPutsIt) {
    const std::vector<std::string> names = {"text_center_middle", "text_left_top", "text_right_bottom"};
    omsa_test::TempDir dir;
    const omsa_test::RunResult run = omsa_test::playScenes(kBundle, names, dir);
    const std::string& output = run.output;
    ASSERT_EQ(run.status, 0) << output;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Picture reference, shot;
        ASSERT_TRUE(readPng(kReferences + "/" + name + ".png", reference));
        ASSERT_TRUE(readPng(dir / (name + ".png"), shot)) << output;
        const InkBox want = inkBox(reference), got = inkBox(shot);
        ASSERT_GE(want.right, 0) << "the reference has no ink";
        const double across = kInkSlack + kAcross * (want.right - want.left);
        const double upDown = kInkSlack + kUpDown * (want.bottom - want.top);
        EXPECT_NEAR(got.left, want.left, across);
        EXPECT_NEAR(got.right, want.right, across);
        EXPECT_NEAR(got.top, want.top, upDown);
        EXPECT_NEAR(got.bottom, want.bottom, upDown);
    }
}

// The sample bundle as README tells to look at it: after some frames its first rectangle
// (opaque 0x3070E0 at (40, 60), 160 x 90, moving 2 right and 1 down a frame) covers
// (150, 120), the corner (0, 0) is the black of the cleared screen, and the sprites, drawn
// over the rectangles, show their opaque discs: red 255 and blue 40, at least one whole
// disc of them (a disc of radius 15 has some 700 pixels).
TEST(CanvasScenes, TheSampleBundleDrawsItsRectanglesAndSprites) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "shot.sim", "ticks 10\nsnapshot " + (dir / "hello.png") + "\nquit\n");
    const omsa_test::RunResult run = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR +
                                                         "/examples/hello --home " + (dir / "home") + " --sim " +
                                                         (dir / "shot.sim"));
    const std::string& output = run.output;
    ASSERT_EQ(run.status, 0) << output;
    Picture shot;
    ASSERT_TRUE(readPng(dir / "hello.png", shot)) << output;
    const uint8_t* inside = shot.at(150, 120);
    EXPECT_EQ(inside[0], 0x30);
    EXPECT_EQ(inside[1], 0x70);
    EXPECT_EQ(inside[2], 0xE0);
    const uint8_t* corner = shot.at(0, 0);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    int spritePixels = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) spritePixels += shot.at(x, y)[0] == 255 && shot.at(x, y)[2] == 40;
    EXPECT_GE(spritePixels, 600);
}

}  // namespace OMSA_UNITY_ID
