// The host's touch callbacks: which touch records reach the touch filter for a platform
// event. The input dispatcher is put in touch mode, so what passes the filter waits in
// its list as {platform type, id, x, y} and is read back in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "HostFixture.h"
#include "brenn/JCInputEvent.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "oskit/Touch.h"
#include "support/LogCapture.h"

namespace omsa {
bool operator==(const TouchEventInfo& a, const TouchEventInfo& b) {
    return a.code == b.code && a.id == b.id && a.x == b.x && a.y == b.y;
}
void PrintTo(const TouchEventInfo& t, std::ostream* os) {
    *os << "{type " << t.code << ", id " << t.id << ", " << t.x << "," << t.y << "}";
}
}  // namespace omsa

namespace OMSA_UNITY_ID {

using omsa::TouchEventInfo;
using oskit::TouchPhase;
using Touches = std::vector<TouchEventInfo>;

class TouchInputTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        omsa::JSInput::getInstance()->setTouchMode(true);
        omsa::JSInput::getInstance()->swapCurrentTouchEvent();
    }
    void TearDown() override {
        omsa::JSInput::getInstance()->swapCurrentTouchEvent();
        omsa::JSInput::getInstance()->setTouchMode(false);
        HostTest::TearDown();
    }

    Touches passed() {
        omsa::JSInput::getInstance()->swapCurrentTouchEvent();
        return omsa::JSInput::getInstance()->getDeliveryTouchEvents();
    }

    std::shared_ptr<oskit::Touch> finger(double x, double y) {
        auto t = std::make_shared<oskit::Touch>(x, y);
        m_vOnScreen.push_back(t);
        return t;
    }
    // One event: the touches given changed to phase, every other finger on the screen
    // stays where it is.
    oskit::TouchEvent event(TouchPhase phase, const oskit::TouchSet& changed) {
        oskit::TouchEvent e;
        e.allTouches = changed;
        for (const auto& t : changed) t->setPhase(phase);
        for (const auto& t : m_vOnScreen) {
            if (std::find(changed.begin(), changed.end(), t) != changed.end()) continue;
            t->setPhase(TouchPhase::Stationary);
            e.allTouches.push_back(t);
        }
        return e;
    }
    void began(const oskit::TouchSet& t) { m_host->touchesBegan(t, event(TouchPhase::Began, t)); }
    void moved(const oskit::TouchSet& t) { m_host->touchesMoved(t, event(TouchPhase::Moved, t)); }
    void ended(const oskit::TouchSet& t) {
        m_host->touchesEnded(t, event(TouchPhase::Ended, t));
        lift(t);
    }
    void cancelled(const oskit::TouchSet& t) {
        m_host->touchesCancelled(t, event(TouchPhase::Cancelled, t));
        lift(t);
    }
    void lift(const oskit::TouchSet& t) {
        std::erase_if(m_vOnScreen, [&](const auto& s) { return std::find(t.begin(), t.end(), s) != t.end(); });
    }

    std::vector<std::shared_ptr<oskit::Touch>> m_vOnScreen;
};

TEST_F(TouchInputTest, TwoFingersLandingTogetherGiveAFirstAndAFurtherDown) {
    auto a = finger(10, 20), b = finger(300, 400);
    began({a, b});
    EXPECT_EQ(passed(), (Touches{{0, 0, 10, 20}, {5, 1, 300, 400}}));
    EXPECT_EQ(m_host->m_nTouchCount, 2);

    // A further finger takes the lowest free slot.
    ended({a});
    EXPECT_EQ(passed(), (Touches{{6, 0, 10, 20}}));
    auto c = finger(7.9, 8.2);
    began({c});
    EXPECT_EQ(passed(), (Touches{{5, 0, 7, 8}}));
}

TEST_F(TouchInputTest, MovesCarryEveryFingerWithItsSlot) {
    auto a = finger(100, 100), b = finger(500, 500);
    began({a});
    began({b});
    passed();
    // Only b moves, far enough to pass the filter; a stays and is dropped by it.
    b->moveTo(560, 500, TouchPhase::Moved);
    moved({b});
    EXPECT_EQ(passed(), (Touches{{2, 1, 560, 500}}));
    // A touch in no slot moves with id -1.
    auto stray = std::make_shared<oskit::Touch>(1, 1);
    oskit::TouchEvent e;
    e.allTouches = {stray};
    m_host->touchesMoved({stray}, e);
    EXPECT_EQ(passed(), (Touches{{2, -1, 1, 1}}));
}

TEST_F(TouchInputTest, LiftingTheLastFingersGivesTheOthersUpThenTheLastUp) {
    auto a = finger(10, 10), b = finger(20, 20);
    began({a, b});
    passed();
    ended({a, b});
    EXPECT_EQ(passed(), (Touches{{6, 0, 10, 10}, {1, 1, 20, 20}}));
    EXPECT_EQ(m_host->m_nTouchCount, 0);

    auto c = finger(30, 30), d = finger(40, 40);
    began({c, d});
    passed();
    ended({d});
    EXPECT_EQ(passed(), (Touches{{6, 1, 40, 40}}));
    ended({c});
    EXPECT_EQ(passed(), (Touches{{1, 0, 30, 30}}));
}

TEST_F(TouchInputTest, ACancelEndsEveryTouchOfTheEvent) {
    auto a = finger(10, 10), b = finger(20, 20), c = finger(30, 30);
    began({a, b, c});
    passed();
    // Only b is cancelled, but the stationary fingers of the event end with it.
    cancelled({b});
    EXPECT_EQ(passed(), (Touches{{6, 1, 20, 20}, {6, 0, 10, 10}, {1, 2, 30, 30}}));
    EXPECT_EQ(m_host->m_nTouchCount, 0);
}

TEST_F(TouchInputTest, AnEndedTouchInNoSlotResetsTheTableAndSendsTheLastUp) {
    auto a = finger(10, 10);
    began({a});
    passed();
    omsa_test::LogCapture captured;
    auto stranger = std::make_shared<oskit::Touch>(5, 5);
    stranger->setPhase(TouchPhase::Ended);
    oskit::TouchEvent e;
    e.allTouches = {stranger};
    m_host->touchesEnded({stranger}, e);
    EXPECT_TRUE(captured.contains("Can't find this touch pointer！！"));
    EXPECT_EQ(m_host->m_nTouchCount, 0);
    // The empty last-up record: id -1 at -100,-100, which the filter clamps to 0.
    EXPECT_EQ(passed(), (Touches{{1, -1, 0, 0}}));
}

TEST_F(TouchInputTest, ABeganEventOfTrackedTouchesStillSendsAnEmptyRecord) {
    auto a = finger(10, 10);
    began({a});
    passed();
    // Nothing new in the event: the record has no entries and the filter passes nothing.
    oskit::TouchEvent e;
    e.allTouches = {a};
    m_host->touchesBegan({}, e);
    EXPECT_EQ(passed(), Touches{});
    EXPECT_EQ(m_host->m_nTouchCount, 1);
}

// Locations are scaled into pixels. The edit box's move of the GL view adds nothing:
// a location in the moved view is where the finger meets the game already.
TEST_F(TouchInputTest, ScaleAppliesTheViewsMoveAddsNothingAndIgnoredEventsStillKeepTheSlots) {
    m_host->m_fRetinaValue = 2.0f;
    m_host->m_nGLViewOffset = 20;
    auto a = finger(10, 10);
    began({a});
    EXPECT_EQ(passed(), (Touches{{0, 0, 20, 20}}));

    m_host->m_bIgnoreCurEvent = true;
    auto b = finger(50, 50);
    began({b});
    EXPECT_EQ(passed(), Touches{});
    EXPECT_EQ(m_host->m_nTouchCount, 2);
    m_host->m_bIgnoreCurEvent = false;
    ended({b});
    EXPECT_EQ(passed(), (Touches{{6, 1, 100, 100}}));
}

TEST_F(TouchInputTest, AnEleventhFingerGetsNoSlot) {
    oskit::TouchSet ten;
    for (int i = 0; i < 10; ++i) ten.push_back(finger(i * 100, 0));
    began(ten);
    EXPECT_EQ(passed().size(), 10u);
    auto eleventh = finger(5, 5);
    began({eleventh});
    EXPECT_EQ(passed(), Touches{});
    EXPECT_EQ(m_host->AddTouchToArray(eleventh), -1);
    EXPECT_EQ(m_host->m_nTouchCount, 10);
}

}  // namespace OMSA_UNITY_ID
