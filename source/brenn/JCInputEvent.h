#pragma once
// The input records: the platform's touch record that feeds the touch filter, the input
// record the filter makes of each touch, the entry a batched touch leaves in the input
// dispatcher's list, and the device-motion and device-orientation records of the sensors.
// Plain values; they are copied whole into every closure that carries them.
#include <cstdint>

namespace omsa {

// One platform touch event as the host builds it from the system's touch callbacks.
// Every record starts with all ids at -1 and all coordinates at -100.
struct IOSTouch {
    enum {
        FIRST_DOWN = 0,  // the first finger went down (nothing was tracked)
        LAST_UP = 1,     // the last tracked finger went up or was cancelled
        MOVE = 2,        // fingers moved
        OTHER_DOWN = 5,  // further fingers went down while others are tracked
        OTHER_UP = 6,    // fingers went up while others stay tracked
    };
    static constexpr int MAX_TOUCHES = 10;

    int32_t type = 0;
    int32_t count = 0;                  // valid entries in the three arrays
    int32_t id[MAX_TOUCHES];            // the host's slot index of each touch
    int32_t x[MAX_TOUCHES];             // points, in the touch's own view
    int32_t y[MAX_TOUCHES];

    IOSTouch() {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            id[i] = -1;
            x[i] = -100;
            y[i] = -100;
        }
    }
    explicit IOSTouch(int32_t t) : IOSTouch() { type = t; }
};

// The input record handed to the input dispatcher. Types 0 to 5 are touches, 6 to 9
// mouse events, 10 and 11 key events; 12 to 15 are accepted and reach no handler; the
// dispatcher refuses anything above 15.
struct inputEvent {
    enum {
        TOUCH_START = 1,        // first finger down, "touchstart", code 0
        TOUCH_MOVE = 2,         // "touchmove", code 2
        TOUCH_END = 3,          // last finger up, "touchend", code 1
        TOUCH_OTHER_START = 4,  // further finger down, "touchstart", code 5
        TOUCH_OTHER_END = 5,    // finger up while others stay, "touchend", code 6
        LAST_TOUCH_TYPE = 5,
        FIRST_MOUSE_TYPE = 6,
        LAST_MOUSE_TYPE = 9,
        FIRST_KEY_TYPE = 10,
        LAST_KEY_TYPE = 11,
        MAX_TYPE = 15,
    };
    static constexpr int NAME_SIZE = 256;

    char name[NAME_SIZE];
    int32_t type;
    int32_t x;          // pixels
    int32_t y;
    int32_t keyCode[2]; // the key handler gets [1], then [0]
    int32_t mouseWord;  // the last argument of the mouse handler
    int32_t id;         // the touch id
    int32_t code;       // the platform touch type that produced the record
    int32_t reserved[8];
};

// One touch collected in touch mode.
struct TouchEventInfo {
    int32_t code;
    int32_t id;
    int32_t x;
    int32_t y;
};

struct DeviceMotionEvent {
    static constexpr int32_t TYPE = 13;

    char name[inputEvent::NAME_SIZE];  // "devicemotion"
    int32_t type;
    // Rotation rate around x, y and z, degrees per second.
    float rotationRateAlpha;
    float rotationRateBeta;
    float rotationRateGamma;
    // Acceleration without gravity, metres per second squared.
    float accelerationX;
    float accelerationY;
    float accelerationZ;
    // Acceleration including gravity.
    float accelerationIncludingGravityX;
    float accelerationIncludingGravityY;
    float accelerationIncludingGravityZ;
    // Milliseconds between samples.
    float interval;
};

struct DeviceOrientationEvent {
    static constexpr int32_t TYPE = 14;

    char name[inputEvent::NAME_SIZE];  // "deviceorientation"
    int32_t type;
    float alpha;  // degrees
    float beta;
    float gamma;
};

}  // namespace omsa
