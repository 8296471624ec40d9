// The node scenes against a reference renderer: the program plays every scene of
// tests/bundles/nodescenes/scenes.json (a tree of 2D nodes, some showing graphics lists,
// built by the bundle's script and kept on the render side) on a 256 x 256 screen and snapshots it; each snapshot must
// match the picture headless Chromium drew of the same tree with canvas 2D calls
// (tests/render/node_references, made by scripts/canvas-references.py) within 2 per
// channel, leaving out a band of 2 pixels around the edges in the picture, where the two
// renderers antialias differently.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/SceneCompare.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

const std::string kNodeBundle = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/nodescenes";
const std::string kNodeReferences = std::string(OMSA_SOURCE_DIR) + "/tests/render/node_references";

// Scene name and the reference it must match.
std::vector<std::pair<std::string, std::string>> scenes() {
    return {{"red_root_green_child", "red_root_green_child"},
            {"rotate_pivot", "rotate_pivot"},
            {"scroll_rect", "scroll_rect"},
            {"child_and_z_order", "child_and_z_order"},
            {"cached_subtree", "cached_subtree"},
            {"uncached_subtree", "uncached_subtree"},
            // Graphics lists shown by nodes: filled rectangles, polygons and circles, a
            // stroked circle, a line and a circle that draws nothing; a list in a
            // rotated, half-transparent node; one image shared by nodes with and without
            // alpha and scale; a cached node whose size comes from the list's bounds (a
            // scale inside save and restore, a rotated image).
            {"graphics_shapes", "graphics_shapes"},
            {"graphics_in_rotated_node", "graphics_in_rotated_node"},
            {"graphics_single_image", "graphics_single_image"},
            {"graphics_cached_bounds", "graphics_cached_bounds"}};
}

TEST(NodeScenes, EverySceneMatchesTheReferenceRenderer) {
    omsa_test::TempDir dir;
    std::vector<std::string> names;
    for (const auto& [name, reference] : scenes()) names.push_back(name);
    const omsa_test::RunResult run = omsa_test::playScenes(kNodeBundle, names, dir);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& [name, referenceName] : scenes()) {
        SCOPED_TRACE(name);
        omsa_test::expectMatchesReference(kNodeReferences + "/" + referenceName + ".png", dir / (name + ".png"),
                                          run.output);
    }
}

}  // namespace OMSA_UNITY_ID
