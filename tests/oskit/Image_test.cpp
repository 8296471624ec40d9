// Pictures by name in the screen's scale (NAME@2x.png on a screen of 2 pixels a point,
// then NAME.png, then the other scales), their size in points, and a file's own scale.
#include "oskit/Image.h"

#include <gtest/gtest.h>

#include <string>

#include "oskit/Device.h"
#include "oskit/Home.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

TEST(Image, NamedPicturesComeInTheScreensScaleAndMeasurePoints) {
    omsa_test::TempDir dir;
    const std::string root = dir.path();
    ASSERT_TRUE(omsa_test::writeSolidPng(root + "/a.png", 10, 10));
    ASSERT_TRUE(omsa_test::writeSolidPng(root + "/a@2x.png", 20, 20));
    ASSERT_TRUE(omsa_test::writeSolidPng(root + "/b@3x.png", 30, 15));
    const std::string resources = oskit::Bundle::main().resourcePath();
    const double scale = oskit::Screen::main().scale();
    oskit::Bundle::main().setResourcePath(root);
    struct Case {
        double screen;
        const char* name;
        int pixels;
        oskit::Size points;
    };
    const Case cases[] = {
        {2, "a", 20, {10, 10}},      // the screen's scale first
        {1, "a.png", 10, {10, 10}},  // the plain file at scale 1
        {3, "a", 10, {10, 10}},      // no @3x: the plain file
        {2, "b.png", 30, {10, 5}},   // only @3x: that one, in points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oskit::Screen::main().setScale(c.screen);
        const auto image = oskit::Image::named(c.name);
        EXPECT_EQ(image->pixelWidth(), c.pixels);
        EXPECT_EQ(image->size(), c.points);
        // Dumps show the name asked for, without the scale.
        EXPECT_EQ(image->name(), std::string(c.name).find('.') == std::string::npos ? std::string(c.name) + ".png" : c.name);
    }
    const auto missing = oskit::Image::named("none");
    EXPECT_EQ(missing->pixelWidth(), 0);
    EXPECT_EQ(missing->name(), "none.png");
    // A file read by its path takes the scale its name gives.
    EXPECT_EQ(oskit::Image::withContentsOfFile(root + "/a@2x.png")->size(), (oskit::Size{10, 10}));
    EXPECT_EQ(oskit::Image::withContentsOfFile(root + "/a.png")->size(), (oskit::Size{10, 10}));
    oskit::Screen::main().setScale(scale);
    oskit::Bundle::main().setResourcePath(resources);
}

}  // namespace OMSA_UNITY_ID
