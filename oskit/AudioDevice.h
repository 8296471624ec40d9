#pragma once
// The sound output of the process. A device's speakers are one output for every sound
// an application makes, so the sound effects' context and each music player's context
// are made on this one OpenAL device, and OpenAL Soft mixes them all into it: what one
// output (a capture through OpenAL Soft's wave back end, say) receives holds both.
//
// Opened with alcOpenDevice(NULL) by the first holder, closed when the last holder lets
// it go. Any thread.
#include <AL/alc.h>

#include <memory>

namespace oskit {

class AudioDevice {
public:
    // The device, opened when nobody holds it; null when there is no sound device.
    static std::shared_ptr<ALCdevice> shared();
};

}  // namespace oskit
