// The engine's channel to the script on a whole engine: notifications that other threads
// post (network, memory warning, lost GL resources, script text, the back button, vsync)
// and input records of every kind, each reaching its handler on the script thread. The
// input bundle records every handler call in window.got.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <latch>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "brenn/JCInputEvent.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"

namespace OMSA_UNITY_ID {

using omsa::JCScriptRuntime;

class NotifyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        startEngine("input");
    }
    void TearDown() override {
        omsa::JSInput::getInstance()->setTouchMode(false);
        EngineTest::TearDown();
        // No script thread is left to take the delivery list.
        omsa::JSInput::getInstance()->swapCurrentTouchEvent();
        omsa::gbAlertException = true;
    }

    // Script exceptions go to the log instead of alerts.
    void exceptionsToLog() {
        onScript<int>([] {
            omsa::gbAlertException = false;
            return 0;
        });
    }

    // What the handlers have seen, once everything posted to the script thread before
    // this call has run.
    std::string got() { return eval("JSON.stringify(window.got)"); }

    static omsa::inputEvent record(int type, const char* name) {
        omsa::inputEvent e;
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, name);
        e.type = type;
        return e;
    }
};

TEST_F(NotifyTest, NetworkChangesReachTheNetworkHandlerInOrder) {
    runtime()->onNetworkChanged(0);
    runtime()->onNetworkChanged(4);
    runtime()->onNetworkChanged(1);
    EXPECT_EQ(got(), R"([["net",0,true],["net",4,true],["net",1,true]])");
}

TEST_F(NotifyTest, AMemoryWarningCollectsTwice) {
    onMain([this] { m_host->didReceiveMemoryWarning(); });
    EXPECT_EQ(eval("window.gcCount"), "2");
    runtime()->jsGC();
    EXPECT_EQ(eval("window.gcCount"), "3");
}

TEST_F(NotifyTest, LostGLResourcesCallTheHandlerWithoutArguments) {
    runtime()->onInvalidGLRes();
    EXPECT_EQ(got(), R"([["invalidGLRes",0,true]])");
    // A handle that holds no function does nothing.
    eval("brenn.setOnInvalidGLRes(42)");
    runtime()->onInvalidGLRes();
    EXPECT_EQ(got(), R"([["invalidGLRes",0,true]])");
}

// The renderer's loss of its GL objects reaches the handler through the script runtime.
TEST_F(NotifyTest, TheRenderersLossOfGLResourcesReachesTheHandler) {
    onMain([this] { render()->invalidGLRes(); });
    EXPECT_EQ(got(), R"([["invalidGLRes",0,true]])");
}

TEST_F(NotifyTest, PlatformTextsArriveAsStringArgumentsWhateverTheyHold) {
    omsa_test::LogCapture captured;
    runtime()->callJC("called", "say \"hi\"", "back\\slash\nnew line");
    runtime()->callJC("called", "\");window.injected=1;(\"", "");
    runtime()->callJSString("window.fromText = 6 * 7");
    EXPECT_EQ(got(), R"([["called","say \"hi\"","back\\slash\nnew line"],["called","\");window.injected=1;(\"",""]])");
    EXPECT_EQ(eval("typeof window.injected + ' ' + window.fromText"), "undefined 42");
    // The texts may be login or payment results: the log names the function and the
    // lengths only.
    const std::string log = captured.text();
    EXPECT_NE(log.find("JCScriptRuntime::callJSFuncton buffer=called([8 bytes],[19 bytes]);"), std::string::npos) << log;
    EXPECT_EQ(log.find("say"), std::string::npos) << log;
}

TEST_F(NotifyTest, AFailingTextIsReportedAndTheScriptThreadGoesOn) {
    exceptionsToLog();
    omsa_test::LogCapture captured;
    runtime()->callJC("noSuchFunction", "a", "b");
    runtime()->callJSString("window.after = true");
    EXPECT_EQ(eval("window.after"), "true");
    EXPECT_TRUE(captured.contains("==JSERROR:")) << captured.text();
}

TEST_F(NotifyTest, TheBackButtonIsTheScriptsOnlyOnceItStoredAHandler) {
    bool handled = true;
    onMain([&] { handled = runtime()->onBackPressed(); });
    EXPECT_FALSE(handled);
    EXPECT_EQ(got(), "[]");

    eval("brenn.setOnBackPressedFunction(function () { note(['back', arguments.length, this === brenn]); })");
    onMain([&] { handled = runtime()->onBackPressed(); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(got(), R"([["back",0,true]])");

    // The flag outlives the generation: after a reload the call is taken and finds no
    // handler to run.
    reload();
    onMain([&] { handled = runtime()->onBackPressed(); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(got(), "[]");
}

TEST_F(NotifyTest, TheAssistantsRefreshReloadsTheScript) {
    eval("window.marker = 1");
    const int before = generations();
    runtime()->jsReloadUrl();
    waitForGeneration(before);
    EXPECT_EQ(eval("typeof window.marker"), "undefined");
}

// The application's vertical syncs reach the runtime through the host.
TEST_F(NotifyTest, VSyncEventsLeaveAtMostOneExtraFrameUpdateWaiting) {
    // Hold the script thread so that nothing posted to it runs meanwhile.
    std::latch held(1), release(1);
    runtime()->scriptThread().post([&] {
        held.count_down();
        release.wait();
    });
    held.wait();
    std::shared_ptr<oskit::RunLoop> loop = m_host->jsRunLoop();
    ASSERT_TRUE(loop);
    const size_t before = loop->pendingCount();
    onMain([this] {
        m_host->onVsync(1000.0);
        m_host->onVsync(1016.5);
    });
    EXPECT_EQ(loop->pendingCount(), before + 1);
    EXPECT_EQ(runtime()->vsyncTime(), 1016.5);
    release.count_down();
    // Its draw step clears the mark, after which the next event posts again.
    ASSERT_TRUE(evalUntil("true"));
    EXPECT_FALSE(runtime()->framePending());
}

TEST_F(NotifyTest, InputRecordsReachTheirHandlerByType) {
    omsa::inputEvent mouse = record(7, "mousemove");
    mouse.code = 3;
    mouse.x = 11;
    mouse.y = 12;
    mouse.mouseWord = 13;
    omsa::inputEvent key = record(10, "keydown");
    key.keyCode[0] = 65;
    key.keyCode[1] = 66;
    omsa::inputEvent touch = record(2, "touchmove");
    touch.code = 2;
    touch.id = 4;
    touch.x = 5;
    touch.y = 6;
    EXPECT_TRUE(runtime()->dispatchInputEvent(mouse));
    EXPECT_TRUE(runtime()->dispatchInputEvent(key));
    EXPECT_TRUE(runtime()->dispatchInputEvent(touch));
    // Types 12 to 15 are taken and reach no handler; above 15 a record is refused.
    EXPECT_TRUE(runtime()->dispatchInputEvent(record(12, "joystick")));
    EXPECT_TRUE(runtime()->dispatchInputEvent(record(15, "other")));
    EXPECT_FALSE(runtime()->dispatchInputEvent(record(16, "refused")));
    EXPECT_EQ(got(), R"([["mouse",3,"mousemove",11,12,13],["key","keydown",66,65,0],)"
                     R"(["touch",2,4,"touchmove",5,6,true]])");
}

TEST_F(NotifyTest, AThrowingHandlerIsReportedAndDeliveryGoesOn) {
    exceptionsToLog();
    eval("brenn.setKeyEvtFunction(function (name) { note(['key', name]); if (name === 'bad') throw 'bad key'; })");
    omsa_test::LogCapture captured;
    runtime()->dispatchInputEvent(record(10, "bad"));
    runtime()->dispatchInputEvent(record(11, "good"));
    EXPECT_EQ(got(), R"([["key","bad"],["key","good"]])");
    EXPECT_TRUE(captured.contains("bad key")) << captured.text();
}

TEST_F(NotifyTest, OrientationPassesItsAnglesAndScreenCapturesTheirBytes) {
    omsa::DeviceOrientationEvent o{};
    std::strcpy(o.name, "deviceorientation");
    o.type = omsa::DeviceOrientationEvent::TYPE;
    o.alpha = 10.5f;
    o.beta = -20.25f;
    o.gamma = 30;
    EXPECT_TRUE(runtime()->dispatchInputEvent(o));

    // The host has no GL view: the request stores the handler and captures nothing.
    eval("brenn.captureScreen(window.onCapture)");
    char* bytes = new char[5]{1, 2, 3, (char)254, (char)255};
    onMain([&] { omsa::JSInput::getInstance()->captureScreenCallBack(bytes, 5, 3, 1); });
    // A failed conversion hands over no block.
    onMain([&] { omsa::JSInput::getInstance()->captureScreenCallBack(nullptr, 0, 0, 0); });
    EXPECT_EQ(got(), R"([["motion","deviceorientation",10.5,-20.25,30],["capture",[1,2,3,254,255],3,1],)"
                     R"(["capture",[],0,0]])");
}

// Touches from the host's touch callbacks through the filter and the dispatcher to the
// script's touch handler, one post per touch.
TEST_F(NotifyTest, TouchesArriveWithTheirEventNames) {
    auto a = std::make_shared<oskit::Touch>(100, 100);
    auto b = std::make_shared<oskit::Touch>(200, 300);
    onMain([&] {
        m_host->touchesBegan({a}, {{a}});
        b->setPhase(oskit::TouchPhase::Began);
        a->setPhase(oskit::TouchPhase::Stationary);
        m_host->touchesBegan({b}, {{b, a}});
        a->moveTo(150, 100, oskit::TouchPhase::Moved);
        b->setPhase(oskit::TouchPhase::Stationary);
        m_host->touchesMoved({a}, {{a, b}});
        a->setPhase(oskit::TouchPhase::Ended);
        m_host->touchesEnded({a}, {{a, b}});
        b->setPhase(oskit::TouchPhase::Ended);
        m_host->touchesEnded({b}, {{b}});
    });
    EXPECT_EQ(got(), R"([["touch",0,0,"touchstart",100,100,true],["touch",5,1,"touchstart",200,300,true],)"
                     R"(["touch",2,0,"touchmove",150,100,true],["touch",6,0,"touchend",150,100,true],)"
                     R"(["touch",1,1,"touchend",200,300,true]])");
}

TEST_F(NotifyTest, InTouchModeTheFrameUpdateDeliversTheCollectedTouches) {
    omsa::JSInput* input = omsa::JSInput::getInstance();
    // Hold the script thread while three touches are collected, so that they wait for
    // the same frame update.
    std::latch held(1), release(1);
    runtime()->scriptThread().post([&] {
        held.count_down();
        release.wait();
    });
    held.wait();
    input->setTouchMode(true);
    std::shared_ptr<oskit::RunLoop> loop = m_host->jsRunLoop();
    ASSERT_TRUE(loop);
    const size_t pending = loop->pendingCount();
    auto a = std::make_shared<oskit::Touch>(10, 10);
    onMain([&] {
        m_host->touchesBegan({a}, {{a}});
        a->moveTo(40, 10, oskit::TouchPhase::Moved);
        m_host->touchesMoved({a}, {{a}});
        a->setPhase(oskit::TouchPhase::Ended);
        m_host->touchesEnded({a}, {{a}});
    });
    // Nothing was posted for them: they wait in the dispatcher's list.
    EXPECT_EQ(loop->pendingCount(), pending);
    release.count_down();
    ASSERT_TRUE(evalUntil("window.got.length >= 3"));
    EXPECT_EQ(got(), R"([["touch",0,0,"type",10,10,true],["touch",2,0,"type",40,10,true],)"
                     R"(["touch",1,0,"type",40,10,true]])");
}

// Device motion writes its ten values into the script's shared buffer and tells the
// handler its name only, with the typed-array interface and with its emulation.
class MotionTest : public NotifyTest, public testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        m_fOSVersion = GetParam();
        NotifyTest::SetUp();
    }
};

TEST_P(MotionTest, DeviceMotionFillsTheSharedBufferThenCallsTheHandler) {
    omsa::DeviceMotionEvent m{};
    std::strcpy(m.name, "devicemotion");
    m.type = omsa::DeviceMotionEvent::TYPE;
    m.rotationRateAlpha = 7;
    m.rotationRateBeta = 8;
    m.rotationRateGamma = 9;
    m.accelerationX = 1;
    m.accelerationY = 2;
    m.accelerationZ = 3;
    m.accelerationIncludingGravityX = 4;
    m.accelerationIncludingGravityY = 5;
    m.accelerationIncludingGravityZ = 6;
    m.interval = 16.5f;
    EXPECT_TRUE(runtime()->dispatchInputEvent(m));
    EXPECT_EQ(got(), R"([["motion","devicemotion"]])");
    EXPECT_EQ(eval("Array.prototype.join.call(window.motionValues)"), "1,2,3,4,5,6,7,8,9,16.5");

    omsa::DeviceMotionEvent refused = m;
    refused.type = 16;
    EXPECT_FALSE(runtime()->dispatchInputEvent(refused));
}

INSTANTIATE_TEST_SUITE_P(TypedArrayPaths, MotionTest, testing::Values(12.0f, 9.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             return info.param >= 10.0f ? std::string("Interface") : std::string("Emulation");
                         });

}  // namespace OMSA_UNITY_ID
