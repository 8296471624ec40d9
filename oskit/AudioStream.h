#pragma once
// Streams a decoder's sound into one OpenAL source through a small ring of buffers: the
// music player's thread calls pump() a few times a buffer, which takes back the buffers
// the source has played, fills them with the next stretch of sound and queues them
// again, and restarts the source when it ran dry. When the sound ends it starts over
// from the beginning as long as loops remain (a negative count: until stopped).
//
// The stream uses the OpenAL context current on its thread (the player makes its own
// context current on its thread only); create, use and destroy it on that thread while
// the context stays current.
#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

#include "oskit/AudioDecoder.h"

namespace oskit {

class AudioStream {
public:
    static constexpr int kBuffers = 4;
    static constexpr long kBufferFrames = 8192;

    enum class State { Playing, Ended, Failed };

    // The decoder is borrowed and outlives the stream. loops: how many more times the
    // sound plays from its start after the first time; negative: until stopped.
    AudioStream(AudioDecoder& decoder, int loops);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // False when OpenAL gave no source and buffers (error() says why).
    bool isValid() const { return m_nSource != 0; }
    const std::string& error() const { return m_sError; }
    State state() const { return m_eState; }

    // The source starts (or resumes) once buffers are queued; the first call fills them.
    void play();
    void pause();
    // The source's gain, 0 silent, 1 full.
    void setGain(float gain);
    // One step of streaming (see above). Ended once the sound and its loops have played
    // out; Failed on a decode error (the decoder's error() gives it). Both are final.
    State pump();
    // How long one buffer plays.
    double bufferSeconds() const { return static_cast<double>(kBufferFrames) / m_kDecoder.sampleRate(); }

private:
    // Decodes the next buffer's worth, starting over at the end while loops remain;
    // frames read, 0 at the end, -1 on a decode error.
    long fill();

    AudioDecoder& m_kDecoder;
    int m_nLoops;
    ALuint m_nSource = 0;
    ALuint m_vBuffers[kBuffers] = {};
    std::vector<ALuint> m_vFree;
    std::vector<int16_t> m_vPcm;
    bool m_bDrained = false;
    bool m_bWantPlaying = false;
    State m_eState = State::Playing;
    std::string m_sError;
};

}  // namespace oskit
