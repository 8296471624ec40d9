#pragma once
// The sound output of the process. A device's speakers are one output for every sound
// an application makes, so the sound effects' context and each music player's context
// are made on this one OpenAL device, and OpenAL Soft mixes them all into it: what one
// output (a capture through OpenAL Soft's wave back end, say) receives holds both.
//
// Opened with alcOpenDevice(NULL) by the first holder, closed when the last holder lets
// it go. Where that finds no sound device (a machine without a sound card or sound
// server, such as a window on Xvfb), a silent output stands in: an OpenAL Soft loopback
// device that a thread of its own mixes in real time and throws away, as OpenAL Soft's
// null back end does headless. Sounds and music then play to their ends on the same
// clock as headless, and nobody hears them. Any thread.
#include <AL/alc.h>

#include <memory>

namespace oskit {

class Clock;

class AudioDevice {
public:
    // The device, opened when nobody holds it; the silent output when there is no sound
    // device (said once on standard error); null only when OpenAL cannot be loaded.
    static std::shared_ptr<ALCdevice> shared();
    // A new context on a device of shared(): the silent output takes only contexts that
    // name its format. Null when the device gives none.
    static ALCcontext* createContext(ALCdevice* device);
    // The clock a silent output opened from now on mixes by: its frames are due as its
    // time passes, and its thread waits on it between passes. Null (as at start) is the
    // steady clock; tests give one they move themselves.
    static void setSilentClock(std::shared_ptr<Clock> clock);
};

}  // namespace oskit
