/*
 * Turns platform touch records into input records for the script side. Each touch is scaled,
 * checked against a table of slots keyed by finger id, and sent through handleTouch to JSInput at
 * once unless it is a dropped move. Downs fill slots, moves update them and ups free them, so the
 * table carries state from one record to the next and depends on their order.
 */
#include "brenn/JCTouchFilter.h"

#include <cstdlib>
#include <cstring>

#include "brenn/JSWrapper/OmsaWrap/JSInput.h"

namespace omsa {

namespace {

// Platform value times ratio, truncated toward zero; below zero becomes 0.
int scaled(int32_t v, float ratio) {
    const int n = static_cast<int>(static_cast<float>(v) * ratio);
    return n < 0 ? 0 : n;
}

}  // namespace

JCTouchFilter::JCTouchFilter() = default;

void JCTouchFilter::onTouchEvent(IOSTouch& touch, float ratio, int offset) {
    const int count = touch.count > IOSTouch::MAX_TOUCHES ? IOSTouch::MAX_TOUCHES : touch.count;
    for (int i = 0; i < count; ++i) {
        const int t = touch.type;
        const int d = touch.id[i];
        const int x = scaled(touch.x[i], ratio);
        const int y = scaled(touch.y[i], ratio);
        switch (t) {
            case IOSTouch::FIRST_DOWN:
            case IOSTouch::OTHER_DOWN:
                AddTouchPt(d, x, y);
                break;
            case IOSTouch::LAST_UP:
                ClearTouchPt();
                break;
            case IOSTouch::MOVE: {
                // Free slots also hold id -1, so looking up -1 would return an empty slot as if it
                // were a finger.
                TouchPt* pt = d == -1 ? nullptr : GetTouchPt(d);
                // This break leaves only the switch: a move of an untracked finger, such as an
                // eleventh one, is still passed on unfiltered, while continue below drops the
                // touch.
                if (pt == nullptr) break;
                if (x == pt->x && y == pt->y) continue;
                if (pt->state == TouchPt::STATE_DOWN) {
                    // A dropped move leaves the slot's position alone, so distance is measured
                    // from the touch-down point: with range 10 and a down at (100, 100), a move to
                    // (110, 95) is dropped, while (111, 100) passes and ends this check for the
                    // finger.
                    if (std::abs(x - pt->x) <= m_nMoveRange && std::abs(y - pt->y) <= m_nMoveRange) continue;
                    pt->state = TouchPt::STATE_MOVING;
                }
                pt->x = x;
                pt->y = y;
                break;
            }
            case IOSTouch::OTHER_UP:
                // AddTouchPt does not look for an id already held, so several slots may share one;
                // the loop frees them all.
                for (TouchPt& pt : m_vTouchPts) {
                    if (pt.id == d) pt = TouchPt{};
                }
                break;
            default:
                break;
        }
        handleTouch(t, d > 10 ? 0 : d, x, y + offset);
    }
}

void JCTouchFilter::handleTouch(int type, int id, int x, int y) {
    int recordType;
    const char* name;
    switch (type) {
        case IOSTouch::FIRST_DOWN:
            recordType = inputEvent::TOUCH_START;
            name = "touchstart";
            break;
        case IOSTouch::MOVE:
            recordType = inputEvent::TOUCH_MOVE;
            name = "touchmove";
            break;
        case IOSTouch::LAST_UP:
            recordType = inputEvent::TOUCH_END;
            name = "touchend";
            break;
        case IOSTouch::OTHER_DOWN:
            recordType = inputEvent::TOUCH_OTHER_START;
            name = "touchstart";
            break;
        case IOSTouch::OTHER_UP:
            recordType = inputEvent::TOUCH_OTHER_END;
            name = "touchend";
            break;
        default:
            return;
    }
    inputEvent e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.name, name);
    e.type = recordType;
    e.code = type;
    e.x = x;
    e.y = y;
    e.id = id;
    JSInput::getInstance()->activeCall(e);
}

void JCTouchFilter::AdjustMoveRange(int n) {
    m_nMoveRange = n <= 1 ? DEFAULT_MOVE_RANGE : DEFAULT_MOVE_RANGE * n;
}

void JCTouchFilter::AddTouchPt(int id, int x, int y) {
    for (TouchPt& pt : m_vTouchPts) {
        if (pt.id == -1) {
            pt = TouchPt{id, TouchPt::STATE_DOWN, x, y};
            return;
        }
    }
}

JCTouchFilter::TouchPt* JCTouchFilter::GetTouchPt(int id) {
    for (TouchPt& pt : m_vTouchPts) {
        if (pt.id == id) return &pt;
    }
    return nullptr;
}

void JCTouchFilter::DelTouchPt(int id) {
    if (TouchPt* pt = GetTouchPt(id)) *pt = TouchPt{};
}

void JCTouchFilter::ClearTouchPt() {
    for (TouchPt& pt : m_vTouchPts) {
        // The old state may stay because AddTouchPt overwrites the whole slot on reuse.
        pt.id = -1;
        pt.x = 0;
        pt.y = 0;
    }
}

int JCTouchFilter::GetPointerNum() const {
    int n = 0;
    for (const TouchPt& pt : m_vTouchPts) {
        if (pt.id >= 0) ++n;
    }
    return n;
}

}  // namespace omsa
