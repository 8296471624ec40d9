// What the screen shows: the game's pixels read back with the views in front of the GL
// view drawn over them at the screen's scale, against a stored picture. After a change
// that is meant to alter the picture, OMSA_REMAKE_PICTURES=1 writes it anew; look at it
// before committing it.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/GlView.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "support/ReadPng.h"
#include "support/SolidPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

constexpr int kTolerance = 2;  // per channel

// A picture of w by h pixels: a gradient from red to blue, its top left quarter clear.
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(255 - x * 255 / (w - 1));
            p[1] = 80;
            p[2] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[3] = x < w / 2 && y < h / 2 ? 0 : 255;
        }
    return rgba;
}

TEST(Screen, ViewsAreDrawnOverTheGameAtTheScale) {
    std::string error;
    // 120 by 80 points at 2 pixels a point.
    auto view = oskit::GlView::create({.width = 240, .height = 160}, &error);
    ASSERT_NE(view, nullptr) << error;
    view->setFrame({0, 0, 120, 80});
    view->setDrawHandler([] {
        glClearColor(0.15f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    view->display();

    omsa_test::TempDir dir;
    ASSERT_TRUE(omsa_test::writePng(dir / "icon.png", 16, 16, gradient(16, 16)));
    const std::shared_ptr<const oskit::Image> icon = oskit::Image::withContentsOfFile(dir / "icon.png");
    ASSERT_NE(icon, nullptr);

    // A box with a rounded border holding a label.
    auto box = std::make_shared<oskit::View>(oskit::Rect{8, 8, 50, 30});
    box->setBackgroundColor({1, 0.5, 0, 0.8});
    box->setCornerRadius(6);
    box->setBorderWidth(1.5);
    box->setBorderColor({1, 1, 1, 1});
    view->addSubview(box);
    auto score = std::make_shared<oskit::Label>(oskit::Rect{0, 0, 50, 30});
    score->setText("Score 42");
    score->setFont({10, true});
    score->setTextColor({1, 1, 1, 1});
    score->setTextAlignment(oskit::TextAlignment::Center);
    box->addSubview(score);

    // A button with a background picture and a title.
    auto button = std::make_shared<oskit::Button>(oskit::Rect{64, 8, 48, 24});
    button->setBackgroundImage(icon, oskit::ControlState::Normal);
    button->setTitle("Play", oskit::ControlState::Normal);
    button->setTitleFont({12, true}, oskit::ControlState::Normal);
    view->addSubview(button);

    auto image = std::make_shared<oskit::ImageView>(icon);
    image->setFrame({8, 44, 28, 28});
    view->addSubview(image);

    // A secure field, typed into.
    auto secure = std::make_shared<oskit::TextField>(oskit::Rect{42, 44, 70, 28});
    secure->setBackgroundColor({1, 1, 1, 1});
    secure->setBorderWidth(0.5);
    secure->setBorderColor({0.6, 0.6, 0.6, 1});
    secure->setFont("Helvetica", 12);
    secure->setText("hunter2");
    secure->setSecureTextEntry(true);
    view->addSubview(secure);

    std::vector<uint8_t> screen = view->screenRGBA();
    ASSERT_EQ(screen.size(), 240u * 160u * 4u);
    for (size_t i = 3; i < screen.size(); i += 4) screen[i] = 255;  // the screen is opaque

    const std::string expected = std::string(OMSA_SOURCE_DIR) + "/tests/oskit/gl/expected/small_screen.png";
    if (std::getenv("OMSA_REMAKE_PICTURES") != nullptr) {
        ASSERT_TRUE(omsa_test::writePng(expected, 240, 160, screen));
    }
    int width = 0, height = 0;
    std::vector<uint8_t> want;
    ASSERT_TRUE(omsa_test::readPng(expected, width, height, want)) << expected;
    ASSERT_EQ(width, 240);
    ASSERT_EQ(height, 160);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const int d = std::abs(int(want[i]) - int(screen[i]));
        if (d > worst) worst = d, worstAt = i / 4;
    }
    EXPECT_LE(worst, kTolerance) << "at " << worstAt % 240 << "," << worstAt / 240;

    // The game alone is what a plain read gives: the views are drawn only into the screen.
    const std::vector<uint8_t> game = view->snapshotRGBA();
    EXPECT_EQ(game[0], 38);
    EXPECT_EQ(game[(20 * 240 + 20) * 4], 38);
}

}  // namespace OMSA_UNITY_ID
