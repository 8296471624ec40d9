// The host's orientation: the script's requests (codes 0 to 10 and beyond) against the
// mask, the frame, the device's turn and the resolution; the device's turns against the
// mask, the last orientation taken and the canvas. The test thread is the main thread.
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "brenn/JCBrenn.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "platform/CToObjectC.h"
#include "platform/brennConfig.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

class OrientationTest : public HostTest {
protected:
    void SetUp() override {
        m_nSavedMask = brennConfig::GetInstance()->m_nOrientationType.load();
        oskit::Device::current().setOrientation(0);
        oskit::Application::shared().setStatusBarOrientation(0);
        omsa::g_nInnerWidth = 1024;
        omsa::g_nInnerHeight = 768;
        omsa::g_bGLCanvasSizeChanged = false;
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        brennConfig::GetInstance()->m_nOrientationType = m_nSavedMask;
        oskit::Device::current().setOrientation(0);
        oskit::Application::shared().setStatusBarOrientation(0);
        omsa::g_bGLCanvasSizeChanged = false;
    }
    // A host made afresh on the 1024 by 768 frame, with the mask and the device's
    // orientation given; nothing taken from the device yet.
    void restart(int mask, int device) {
        m_host.reset();
        brennConfig::GetInstance()->m_nOrientationType = mask;
        oskit::Device::current().setOrientation(device);
        m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
    }
    int mask() const { return brennConfig::GetInstance()->m_nOrientationType.load(); }

    int m_nSavedMask = 30;
};

struct CodeCase {
    int code;
    int statusBar;
    int deviceBefore;
    int mask;         // after
    double width;     // the frame after
    double height;
    int device;       // the device's orientation after
    double resX;      // the resolution after
    double resY;
};

TEST_F(OrientationTest, EachCodeSetsTheMaskTheFrameAndTheDeviceThenTheResolution) {
    const CodeCase cases[] = {
        {0, 0, 0, 8, 1024, 768, 3, 1024, 768},
        {1, 0, 0, 2, 768, 1024, 1, 768, 1024},
        {2, 0, 0, 30, 1024, 768, 0, 1024, 768},
        {3, 0, 0, 30, 1024, 768, 0, 1024, 768},
        {4, 0, 0, 30, 1024, 768, 0, 1024, 768},
        {5, 0, 0, 30, 1024, 768, 0, 1024, 768},
        {6, 0, 0, 24, 1024, 768, 3, 1024, 768},
        {6, 3, 1, 24, 1024, 768, 1, 768, 1024},   // the status bar is landscape already
        {7, 0, 0, 6, 768, 1024, 1, 768, 1024},
        {7, 2, 3, 6, 1024, 768, 3, 1024, 768},    // the status bar is portrait already
        {8, 0, 0, 16, 1024, 768, 4, 1024, 768},
        {9, 0, 0, 4, 768, 1024, 2, 768, 1024},
        {10, 0, 0, 30, 1024, 768, 0, 1024, 768},
        // Codes that set nothing still recompute the resolution from the device.
        {3, 0, 1, 30, 1024, 768, 1, 768, 1024},
        {11, 0, 2, 30, 1024, 768, 2, 768, 1024},
        {-1, 0, 4, 30, 1024, 768, 4, 1024, 768},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", status bar " + std::to_string(c.statusBar) +
                     ", device " + std::to_string(c.deviceBefore));
        restart(30, c.deviceBefore);
        oskit::Application::shared().setStatusBarOrientation(c.statusBar);
        m_host->setScreenOrientation(c.code);
        EXPECT_EQ(mask(), c.mask);
        EXPECT_EQ(m_host->m_currentFrame.width, c.width);
        EXPECT_EQ(m_host->m_currentFrame.height, c.height);
        EXPECT_EQ(oskit::Device::current().orientation(), c.device);
        EXPECT_EQ(m_host->resolution(), (brennRuntime::Point{c.resX, c.resY}));
    }
}

TEST_F(OrientationTest, TheScriptsRequestReachesTheHostOnTheMainThreadWithoutWaiting) {
    CToObjectCSetScreenOrientation(1);
    EXPECT_EQ(mask(), 30) << "nothing happens before the main thread runs it";
    drainMain();
    EXPECT_EQ(mask(), 2);
    EXPECT_EQ(m_host->resolution(), (brennRuntime::Point{768, 1024}));
    // The device information reports the resolution in points.
    EXPECT_NE(CToObjectCGetDeviceInfo().find("\"resolution\" : \"768*1024\""), std::string::npos);
}

struct TurnStep {
    int mask;          // the allowed orientations for this step
    int device;        // the device turns to
    int taken;         // m_nCurrentOrientation after
    int width;         // the canvas after
    int height;
    bool changed;      // the canvas was flagged as changed
    double resX;       // the resolution after
    double resY;
};

TEST_F(OrientationTest, TurnsAreTakenWithinTheMaskAndSwapTheCanvasOnlyAcrossPortraitAndLandscape) {
    const TurnStep steps[] = {
        {30, 3, 3, 1024, 768, false, 1024, 768},   // the first turn is taken without a resize
        {30, 1, 1, 768, 1024, true, 768, 1024},    // to portrait: the canvas turns
        {30, 2, 2, 768, 1024, false, 768, 1024},   // portrait to portrait: nothing to swap
        {30, 5, 2, 768, 1024, false, 768, 1024},   // face up is no orientation to take
        {30, 4, 4, 1024, 768, true, 1024, 768},    // back to landscape
        {8, 1, 4, 1024, 768, false, 1024, 768},    // outside the mask: not taken, not recorded
        {8, 3, 3, 1024, 768, false, 1024, 768},    // landscape to landscape
    };
    for (const TurnStep& s : steps) {
        SCOPED_TRACE("to " + std::to_string(s.device) + " within " + std::to_string(s.mask));
        brennConfig::GetInstance()->m_nOrientationType = s.mask;
        omsa::g_bGLCanvasSizeChanged = false;
        oskit::Device::current().setOrientation(s.device);
        EXPECT_EQ(m_host->m_nCurrentOrientation, s.taken);
        EXPECT_EQ(omsa::g_nInnerWidth.load(), s.width);
        EXPECT_EQ(omsa::g_nInnerHeight.load(), s.height);
        EXPECT_EQ(omsa::g_bGLCanvasSizeChanged.load(), s.changed);
        EXPECT_EQ(m_host->resolution(), (brennRuntime::Point{s.resX, s.resY}));
    }
}

// The resolution a game starts with: the screen's own when the mask allows its shape,
// else the largest of the allowed shape, in the screen's proportions, that fits it.
TEST(StartResolution, IsTheScreensOrTheLargestOfTheAllowedShapeThatFits) {
    const struct Case {
        double w, h;
        int mask;
        double x, y;
        bool said;
    } cases[] = {
        {1024, 768, 30, 1024, 768, false}, {768, 1024, 30, 768, 1024, false}, {1024, 768, 8, 1024, 768, false},
        {768, 1024, 4, 768, 1024, false},  {1024, 768, 2, 576, 768, true},    {1024, 768, 6, 576, 768, true},
        {390, 844, 24, 390, 180, true},    {844, 390, 24, 844, 390, false},   {500, 500, 2, 500, 500, false},
        {500, 500, 16, 500, 500, false},   {1024, 768, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " allowing " + std::to_string(c.mask));
        omsa_test::LogCapture log;
        EXPECT_EQ(brennRuntime::startResolution(c.w, c.h, c.mask, "config.ini orientation=" + std::to_string(c.mask)),
                  (brennRuntime::Point{c.x, c.y}));
        EXPECT_EQ(log.contains("a portrait screen shows it whole") || log.contains("a landscape screen shows it whole"),
                  c.said)
            << log.text();
    }
}

TEST_F(OrientationTest, WithoutLandscapeOrPortraitBitsTheResolutionIsNothing) {
    restart(1, 0);
    EXPECT_EQ(m_host->resolution(), (brennRuntime::Point{0, 0}));
}

}  // namespace OMSA_UNITY_ID
