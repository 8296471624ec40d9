#pragma once
// Scene bundles against a reference renderer: the program plays named scenes of a bundle
// on a 256 x 256 screen and snapshots each; a snapshot must match the reference picture
// within 2 per channel, leaving out a band of 2 pixels around the picture's edges, where
// two renderers antialias differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace omsa_test {

constexpr int kSceneSide = 256;
constexpr int kSceneTolerance = 2;
constexpr int kSceneBand = 2;
// Neighbours that differ by more than this in a channel make an edge.
constexpr int kSceneEdge = 8;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline bool readPng(const std::string& path, Picture& p) { return readPng(path, p.width, p.height, p.rgba); }

// The largest difference of the colour channels.
inline int channelDiff(const uint8_t* a, const uint8_t* b) {
    int most = 0;
    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k])));
    return most;
}

// Pixels of the picture within kSceneBand of an edge: those with a neighbour that
// differs by more than kSceneEdge, grown by kSceneBand - 1.
inline std::vector<bool> edgeBand(const Picture& p) {
    std::vector<bool> edge(static_cast<size_t>(p.width) * p.height, false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    if (channelDiff(p.at(x, y), p.at(nx, ny)) > kSceneEdge) edge[static_cast<size_t>(y) * p.width + x] = true;
                }
    std::vector<bool> band(edge.size(), false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!edge[static_cast<size_t>(y) * p.width + x]) continue;
            for (int dy = -(kSceneBand - 1); dy <= kSceneBand - 1; ++dy)
                for (int dx = -(kSceneBand - 1); dx <= kSceneBand - 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height) band[static_cast<size_t>(ny) * p.width + nx] = true;
                }
        }
    return band;
}

// Plays each scene of the bundle (showScene(name), three ticks so that the frame drawn
// after the scene was picked is on the screen) and snapshots it to dir/NAME.png.
inline RunResult playScenes(const std::string& bundle, const std::vector<std::string>& names, const TempDir& dir) {
    std::string sim;
    for (const std::string& name : names)
        sim += "eval showScene(\"" + name + "\")\nticks 3\nsnapshot " + (dir / (name + ".png")) + "\n";
    sim += "quit\n";
    writeFile(dir / "scenes.sim", sim);
    return runToEnd(std::string(TARKOBT_BIN) + " --bundle " + bundle + " --home " + (dir / "home") +
                    " --size 256x256 --sim " + (dir / "scenes.sim"));
}

// The snapshot matches the reference away from the reference's edges.
inline void expectMatchesReference(const std::string& referencePath, const std::string& shotPath,
                                   const std::string& output) {
    Picture reference, shot;
    ASSERT_TRUE(readPng(referencePath, reference));
    ASSERT_TRUE(readPng(shotPath, shot)) << output;
    ASSERT_EQ(shot.width, kSceneSide);
    ASSERT_EQ(shot.height, kSceneSide);
    ASSERT_EQ(reference.width, kSceneSide);
    const std::vector<bool> band = edgeBand(reference);
    int bad = 0, worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kSceneSide; ++y)
        for (int x = 0; x < kSceneSide; ++x) {
            if (band[static_cast<size_t>(y) * kSceneSide + x]) continue;
            const int d = channelDiff(reference.at(x, y), shot.at(x, y));
            if (d <= kSceneTolerance) continue;
            if (bad++ == 0) firstX = x, firstY = y;
            worst = std::max(worst, d);
        }
    EXPECT_EQ(bad, 0) << bad << " pixels differ by up to " << worst << ", the first at (" << firstX << ", " << firstY
                      << ")";
}

}  // namespace omsa_test
