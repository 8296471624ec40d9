// The touch filter's rules: which platform touches reach the input dispatcher, with which
// code, id and pixel position. The dispatcher is put in touch mode, so what passes the
// filter waits in its list and is read back in order.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "brenn/JCTouchFilter.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"

namespace omsa {

// Vectors of touches are compared through this, element by element, so an EXPECT_EQ on two lists
// checks their number and order as well as each code, id and position.
bool operator==(const TouchEventInfo& a, const TouchEventInfo& b) {
    return a.code == b.code && a.id == b.id && a.x == b.x && a.y == b.y;
}
// gtest calls this when an expectation fails, so the message shows readable touches instead of raw
// bytes.
void PrintTo(const TouchEventInfo& t, std::ostream* os) {
    *os << "{code " << t.code << ", id " << t.id << ", " << t.x << "," << t.y << "}";
}

namespace OMSA_UNITY_ID {

struct Pt {
    int id, x, y;
};

// Builds one platform record from a list of points. It counts up from the count the constructor
// leaves, and does not check it against the size of the id, x and y arrays, so keep the lists
// short.
IOSTouch record(int type, std::initializer_list<Pt> pts) {
    IOSTouch r(type);
    for (const Pt& p : pts) {
        r.id[r.count] = p.id;
        r.x[r.count] = p.x;
        r.y[r.count] = p.y;
        ++r.count;
    }
    return r;
}

// Collects what passes the filter through the dispatcher's touch-mode list.
class TouchFilterTest : public ::testing::Test {
protected:
    // The dispatcher is a singleton that outlives each test. The swap after switching to touch
    // mode takes away touches still waiting from earlier, which would otherwise turn up in the
    // first passed().
    void SetUp() override {
        JSInput::getInstance()->setTouchMode(true);
        JSInput::getInstance()->swapCurrentTouchEvent();
    }
    void TearDown() override {
        JSInput::getInstance()->swapCurrentTouchEvent();
        JSInput::getInstance()->setTouchMode(false);
    }
    // The swap has to come before the read: it makes the waiting touches the delivered ones. Each
    // call therefore gives just the touches since the call before, and a call whose result is
    // ignored empties the list.
    std::vector<TouchEventInfo> passed() {
        JSInput::getInstance()->swapCurrentTouchEvent();
        return JSInput::getInstance()->getDeliveryTouchEvents();
    }

    JCTouchFilter m_kFilter;
};

// Platform touch types, which are also the codes expected on the script's side. The OTHER_ ones
// are for a finger that comes or goes while another is down.
enum { DOWN = 0, LAST_UP = 1, MOVE = 2, OTHER_DOWN = 5, OTHER_UP = 6 };

// One record fed to the filter and exactly what must come out of it; an empty list means that
// everything in the record was dropped.
struct Step {
    IOSTouch touch;
    std::vector<TouchEventInfo> expected;  // {code, id, x, y}
};

// The steps of a case run through one filter, so each depends on the slots and positions the
// earlier ones left. The ratio scales both axes; the offset is added to y afterwards: (10, 10)
// with ratio 2 and offset 20 gives (20, 40).
struct Case {
    std::string name;
    float ratio;
    int offset;
    std::vector<Step> steps;
};

TEST_F(TouchFilterTest, PassesOrDropsEachTouchByTheRules) {
    // Distance is measured from the last position passed, not the last one seen. In the first case
    // the move to (90, 90) is 20 pixels from the dropped (110, 100) but 10 from the touch down at
    // (100, 100), so it is dropped too. At x = 111 the distance is 11 and the move passes; from
    // then on a single pixel is enough. Negatives are cut to 0 before the offset is added, so y =
    // -3 with offset 20 arrives as 20.
    const std::vector<Case> cases = {
        {"a finger not yet moved stays put within 10 pixels in both axes",
         1.0f, 0,
         {{record(DOWN, {{0, 100, 100}}), {{DOWN, 0, 100, 100}}},
          {record(MOVE, {{0, 105, 108}}), {}},
          {record(MOVE, {{0, 110, 100}}), {}},
          {record(MOVE, {{0, 90, 90}}), {}},
          {record(MOVE, {{0, 111, 100}}), {{MOVE, 0, 111, 100}}},
          {record(MOVE, {{0, 112, 100}}), {{MOVE, 0, 112, 100}}},
          {record(MOVE, {{0, 112, 101}}), {{MOVE, 0, 112, 101}}}}},
        {"the threshold counts on either axis alone",
         1.0f, 0,
         {{record(DOWN, {{0, 100, 100}}), {{DOWN, 0, 100, 100}}},
          {record(MOVE, {{0, 100, 89}}), {{MOVE, 0, 100, 89}}}}},
        {"a move to the last position passed is dropped, before and after moving",
         1.0f, 0,
         {{record(DOWN, {{3, 50, 50}}), {{DOWN, 3, 50, 50}}},
          {record(MOVE, {{3, 50, 50}}), {}},
          {record(MOVE, {{3, 80, 50}}), {{MOVE, 3, 80, 50}}},
          {record(MOVE, {{3, 80, 50}}), {}},
          {record(MOVE, {{3, 81, 50}}), {{MOVE, 3, 81, 50}}}}},
        {"one record of several touches is filtered touch by touch, in order",
         1.0f, 0,
         {{record(DOWN, {{0, 10, 10}}), {{DOWN, 0, 10, 10}}},
          {record(OTHER_DOWN, {{1, 200, 200}, {2, 300, 300}}), {{OTHER_DOWN, 1, 200, 200}, {OTHER_DOWN, 2, 300, 300}}},
          {record(MOVE, {{0, 12, 12}, {1, 250, 200}, {2, 300, 300}}), {{MOVE, 1, 250, 200}}}}},
        {"a lifted finger's slot is free: its id moves unfiltered",
         1.0f, 0,
         {{record(DOWN, {{0, 10, 10}}), {{DOWN, 0, 10, 10}}},
          {record(OTHER_DOWN, {{1, 40, 40}}), {{OTHER_DOWN, 1, 40, 40}}},
          {record(OTHER_UP, {{1, 41, 41}}), {{OTHER_UP, 1, 41, 41}}},
          {record(MOVE, {{1, 42, 42}, {0, 11, 11}}), {{MOVE, 1, 42, 42}}}}},
        {"the last finger up frees every slot",
         1.0f, 0,
         {{record(DOWN, {{0, 10, 10}}), {{DOWN, 0, 10, 10}}},
          {record(OTHER_DOWN, {{1, 40, 40}}), {{OTHER_DOWN, 1, 40, 40}}},
          {record(LAST_UP, {{0, 10, 10}}), {{LAST_UP, 0, 10, 10}}},
          {record(MOVE, {{0, 11, 10}, {1, 41, 40}}), {{MOVE, 0, 11, 10}, {MOVE, 1, 41, 40}}}}},
        {"a touch with no slot passes unchanged, id -1 included",
         1.0f, 0,
         {{record(MOVE, {{4, 7, 7}}), {{MOVE, 4, 7, 7}}},
          {record(MOVE, {{-1, 7, 7}}), {{MOVE, -1, 7, 7}}},
          {record(LAST_UP, {{-1, -100, -100}}), {{LAST_UP, -1, 0, 0}}}}},
        {"ids above 10 reach the script as 0",
         1.0f, 0,
         {{record(DOWN, {{10, 1, 1}}), {{DOWN, 10, 1, 1}}},
          {record(OTHER_DOWN, {{11, 2, 2}}), {{OTHER_DOWN, 0, 2, 2}}},
          {record(OTHER_UP, {{12, 3, 3}}), {{OTHER_UP, 0, 3, 3}}}}},
        {"coordinates are scaled and truncated, negatives become 0, y gets the offset",
         2.0f, 20,
         {{record(DOWN, {{0, 10, 10}}), {{DOWN, 0, 20, 40}}},
          {record(OTHER_DOWN, {{1, -3, -3}}), {{OTHER_DOWN, 1, 0, 20}}}}},
        {"a fractional ratio truncates toward zero",
         1.5f, 0,
         {{record(DOWN, {{0, 3, 5}}), {{DOWN, 0, 4, 7}}}}},
        {"the threshold is measured without the offset",
         1.0f, 50,
         {{record(DOWN, {{0, 100, 100}}), {{DOWN, 0, 100, 150}}},
          {record(MOVE, {{0, 100, 110}}), {}},
          {record(MOVE, {{0, 100, 111}}), {{MOVE, 0, 100, 161}}}}},
        {"platform types without meaning produce nothing",
         1.0f, 0,
         {{record(3, {{0, 1, 1}}), {}}, {record(4, {{0, 1, 1}}), {}}, {record(7, {{0, 1, 1}}), {}}}},
        {"a record without touches produces nothing",
         1.0f, 0,
         {{record(DOWN, {}), {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so that no slot or position carries over into the next.
        JCTouchFilter filter;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The table is const, so the filter is handed a copy of the record.
            IOSTouch touch = c.steps[i].touch;
            filter.onTouchEvent(touch, c.ratio, c.offset);
            EXPECT_EQ(passed(), c.steps[i].expected) << "step " << i;
        }
    }
}

// The filter has ten slots. Ids 0 to 9 fill them, and the finger with id 10 is still delivered,
// but without a slot there is no earlier position to measure its moves against.
TEST_F(TouchFilterTest, AnEleventhFingerFindsNoSlotAndPassesUnfiltered) {
    for (int id = 0; id < 10; ++id) {
        IOSTouch down = record(id == 0 ? DOWN : OTHER_DOWN, {{id, 100, 100}});
        m_kFilter.onTouchEvent(down, 1.0f, 0);
    }
    EXPECT_EQ(m_kFilter.GetPointerNum(), 10);
    // Throws away the ten touches down, so that the next expectation sees the eleventh finger
    // alone.
    passed();

    IOSTouch eleventh = record(OTHER_DOWN, {{10, 500, 500}});
    m_kFilter.onTouchEvent(eleventh, 1.0f, 0);
    EXPECT_EQ(passed(), (std::vector<TouchEventInfo>{{OTHER_DOWN, 10, 500, 500}}));
    EXPECT_EQ(m_kFilter.GetTouchPt(10), nullptr);

    // Its small moves pass; a tracked finger's do not.
    IOSTouch moves = record(MOVE, {{10, 501, 500}, {9, 101, 100}});
    // Both fingers move by one pixel in the same record, so having a slot is what separates them.
    m_kFilter.onTouchEvent(moves, 1.0f, 0);
    EXPECT_EQ(passed(), (std::vector<TouchEventInfo>{{MOVE, 10, 501, 500}}));
}

// The range is 10 * n with a floor of 10: n = 3 gives 30, while 0 and -5 both give 10.
TEST(TouchFilter, TheMoveThresholdIsTenTimesTheRangeButNeverBelowTen) {
    const struct {
        int n, range;
    } cases[] = {{-5, 10}, {0, 10}, {1, 10}, {2, 20}, {3, 30}};
    for (const auto& c : cases) {
        JCTouchFilter filter;
        EXPECT_EQ(filter.getMoveRange(), 10);
        filter.AdjustMoveRange(c.n);
        EXPECT_EQ(filter.getMoveRange(), c.range) << "n " << c.n;
    }
}

TEST(TouchFilter, SlotOperationsFollowTheFilterRules) {
    JCTouchFilter filter;
    EXPECT_EQ(filter.GetPointerNum(), 0);
    filter.AddTouchPt(7, 1, 2);
    filter.AddTouchPt(8, 3, 4);
    EXPECT_EQ(filter.GetPointerNum(), 2);
    ASSERT_NE(filter.GetTouchPt(8), nullptr);
    // A new slot starts in the down state, in which moves within the range are held back.
    EXPECT_EQ(filter.GetTouchPt(8)->state, JCTouchFilter::TouchPt::STATE_DOWN);
    EXPECT_EQ(filter.GetTouchPt(8)->x, 3);
    EXPECT_EQ(filter.GetTouchPt(9), nullptr);

    filter.DelTouchPt(7);
    EXPECT_EQ(filter.GetTouchPt(7), nullptr);
    EXPECT_EQ(filter.GetPointerNum(), 1);
    // The freed slot, ahead of 8's, is the first free one again.
    filter.AddTouchPt(9, 5, 6);
    ASSERT_NE(filter.GetTouchPt(9), nullptr);
    // Compares the addresses of the slots: the lower one comes first in the filter's storage,
    // which shows that 9 took the slot 7 had left.
    EXPECT_LT(filter.GetTouchPt(9), filter.GetTouchPt(8));

    filter.ClearTouchPt();
    EXPECT_EQ(filter.GetPointerNum(), 0);
    EXPECT_EQ(filter.GetTouchPt(8), nullptr);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa
