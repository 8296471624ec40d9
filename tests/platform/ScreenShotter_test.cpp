// Pictures of the screen: an image's bytes as the script receives them (premultiplied,
// rows from the top), and a picture of every shown window handed over on the main
// thread, exactly once, also when the shotter goes before it is done.
#include "platform/OmsaScreenShotter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "oskit/Device.h"
#include "oskit/Window.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/MainThread.h"
#include "support/NothingLeftBehind.h"

namespace OMSA_UNITY_ID {

using Image = std::shared_ptr<const oskit::Image>;

TEST(ScreenShotter, AnImageIsDrawnPremultipliedAndAnImageWithoutPixelsHasNoContext) {
    omsa_test::LogCapture log;
    const oskit::Image image(2, 1, {255, 128, 0, 255, 200, 100, 50, 128});
    int length = -1;
    std::unique_ptr<char[]> bytes = OmsaScreenShotter::convertUIImageToBitmapRGBA8(image, length);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(length, 8);
    const std::vector<uint8_t> got(bytes.get(), bytes.get() + length);
    EXPECT_EQ(got, (std::vector<uint8_t>{255, 128, 0, 255, 100, 50, 25, 128}));

    const oskit::Image empty(0, 3, {});
    length = 7;
    EXPECT_FALSE(OmsaScreenShotter::convertUIImageToBitmapRGBA8(empty, length));
    EXPECT_EQ(length, 7);
    EXPECT_EQ(log.count("Bitmap context not created"), 1u);
}

class ScreenShotterCapture : public testing::Test {
protected:
    void SetUp() override {
        oskit::Screen::main().setSize(20, 10);
        oskit::Screen::main().setScale(2);
        // The game's window blue, a window in front of its right half red, a hidden one
        // over everything that must not show.
        m_kMain.run([this] {
            m_vWindows.push_back(oskit::Window::create({0, 0, 20, 10}));
            m_vWindows.back()->setBackgroundColor({0, 0, 1, 1});
            m_vWindows.back()->makeKeyAndVisible();
            m_vWindows.push_back(oskit::Window::create({10, 0, 10, 10}));
            m_vWindows.back()->setBackgroundColor({1, 0, 0, 1});
            m_vWindows.back()->setHidden(false);
            m_vWindows.push_back(oskit::Window::create({0, 0, 20, 10}));
            m_vWindows.back()->setBackgroundColor({0, 1, 0, 1});
        });
    }
    void TearDown() override {
        m_kMain.run([this] { m_vWindows.clear(); });
        oskit::Screen::main().setSize(1024, 768);
        oskit::Screen::main().setScale(1);
    }
    // Waits (bounded) for what a completion hands over.
    static Image await(std::future<Image>& f) {
        if (f.wait_for(omsa_test::kGiveUp) != std::future_status::ready) {
            ADD_FAILURE() << "the capture never completed";
            return nullptr;
        }
        return f.get();
    }

    omsa_test::NothingLeftBehind m_kNothingLeftBehind;
    omsa_test::MainThread m_kMain;
    std::vector<std::shared_ptr<oskit::Window>> m_vWindows;  // main thread
};

TEST_F(ScreenShotterCapture, ThePictureShowsEveryShownWindowAtTheScreensScaleAndArrivesOnTheMainThread) {
    const std::thread::id mainThread = m_kMain.run([] { return std::this_thread::get_id(); });
    std::promise<Image> arrived;
    std::future<Image> picture = arrived.get_future();
    std::thread::id calledOn;
    // Asked from this thread; made and let go of on the main thread, as its owner must.
    std::unique_ptr<OmsaScreenShotter> shotter = m_kMain.run([] { return std::make_unique<OmsaScreenShotter>(); });
    shotter->getScreenImageWithCompletionBlock([&](Image image) {
        calledOn = std::this_thread::get_id();
        arrived.set_value(image);
    });
    const Image image = await(picture);
    m_kMain.run([&shotter] { shotter.reset(); });
    ASSERT_TRUE(image);
    EXPECT_EQ(calledOn, mainThread);
    ASSERT_EQ(image->pixelWidth(), 40);
    ASSERT_EQ(image->pixelHeight(), 20);
    auto at = [&image](int x, int y) {
        const uint8_t* p = &image->rgba()[(static_cast<size_t>(y) * 40 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 10), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(35, 10), (std::vector<int>{255, 0, 0, 255}));
}

// A shotter that goes while its capture is under way still completes it once, with no
// picture; nothing comes after that.
TEST_F(ScreenShotterCapture, AShotterThatGoesFirstCompletesItsCaptureOnceWithoutAPicture) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    std::promise<Image> arrived;
    std::future<Image> picture = arrived.get_future();
    m_kMain.run([&] {
        OmsaScreenShotter shotter;
        shotter.getScreenImageWithCompletionBlock([&arrived, calls](Image image) {
            if (calls->fetch_add(1) == 0) arrived.set_value(image);
        });
    });
    EXPECT_EQ(await(picture), nullptr);
    m_kMain.run([] {});
    m_kMain.run([] {});
    EXPECT_EQ(calls->load(), 1);
}

}  // namespace OMSA_UNITY_ID
