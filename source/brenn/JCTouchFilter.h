#pragma once
// The touch filter: the platform host hands it every touch record on the main thread. It
// tracks up to ten fingers, drops moves that do not change the position and, for a
// finger that has not moved yet, moves that stay within the threshold in both axes, and
// passes every other touch to the input dispatcher as an input record. Main thread only.
#include <array>

#include "brenn/JCInputEvent.h"

namespace omsa {

class JCTouchFilter {
public:
    struct TouchPt {
        enum { STATE_INIT = 0, STATE_DOWN = 1, STATE_MOVING = 2 };
        int id = -1;  // -1: the slot is free
        int state = STATE_INIT;
        int x = 0;    // the last coordinates passed on, pixels, without the offset
        int y = 0;
    };
    static constexpr int MAX_TOUCH_PTS = 10;
    static constexpr int DEFAULT_MOVE_RANGE = 10;

    JCTouchFilter();
    ~JCTouchFilter() = default;
    JCTouchFilter(const JCTouchFilter&) = delete;
    JCTouchFilter& operator=(const JCTouchFilter&) = delete;

    // Scales each touch of the record by ratio into pixels, filters it and passes what
    // remains on with offset added to y.
    void onTouchEvent(IOSTouch& touch, float ratio, int offset);
    // Builds the input record of one touch (platform types 0, 1, 2, 5, 6; others do
    // nothing) and hands it to the input dispatcher.
    void handleTouch(int type, int id, int x, int y);

    // The threshold becomes 10 * n, never less than 10.
    void AdjustMoveRange(int n);
    int getMoveRange() const { return m_nMoveRange; }

    // Fills the first free slot with id, state down and the position; nothing without one.
    void AddTouchPt(int id, int x, int y);
    // The slot holding id, or null.
    TouchPt* GetTouchPt(int id);
    // Frees the slot holding id.
    void DelTouchPt(int id);
    // Frees every slot (ids -1, positions 0; states stay).
    void ClearTouchPt();
    // The number of slots holding a touch.
    int GetPointerNum() const;

private:
    int m_nMoveRange = DEFAULT_MOVE_RANGE;
    std::array<TouchPt, MAX_TOUCH_PTS> m_vTouchPts;
};

}  // namespace omsa
