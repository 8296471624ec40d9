// A decoder streamed into an OpenAL source through a ring of buffers; see AudioStream.h.
#include "oskit/AudioStream.h"

namespace oskit {

// m_vPcm holds one buffer of interleaved samples: 8192 frames of stereo make 16384 entries.
AudioStream::AudioStream(AudioDecoder& decoder, int loops)
    : m_kDecoder(decoder), m_nLoops(loops), m_vPcm(static_cast<size_t>(kBufferFrames) * decoder.channels()) {
    // Clears an error left by earlier calls, so that the check below reports only on alGenSources.
    alGetError();
    alGenSources(1, &m_nSource);
    if (alGetError() != AL_NO_ERROR) {
        m_nSource = 0;
        m_sError = "OpenAL has no source to spare";
        return;
    }
    alGenBuffers(kBuffers, m_vBuffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_nSource);
        // Zero is what isValid(), the destructor and pump() test, so a half-built stream counts as
        // having no source.
        m_nSource = 0;
        m_sError = "OpenAL has no buffers to spare";
        return;
    }
    m_vFree.assign(m_vBuffers, m_vBuffers + kBuffers);
}

AudioStream::~AudioStream() {
    if (m_nSource == 0) return;
    alSourceStop(m_nSource);
    // Must come before alDeleteBuffers, as OpenAL refuses to delete buffers still attached to a
    // source.
    alSourcei(m_nSource, AL_BUFFER, 0);  // unqueues every buffer
    alDeleteSources(1, &m_nSource);
    alDeleteBuffers(kBuffers, m_vBuffers);
}

void AudioStream::play() {
    m_bWantPlaying = true;
    pump();
}

void AudioStream::pause() {
    // Without clearing this, the next pump() would see a source that is not playing and start it
    // again.
    m_bWantPlaying = false;
    if (m_nSource != 0) alSourcePause(m_nSource);
}

void AudioStream::setGain(float gain) {
    if (m_nSource != 0) alSourcef(m_nSource, AL_GAIN, gain < 0 ? 0.0f : gain);
}

// A short sound may wrap several times in one buffer. With 3000 frames and 2 loops, the first call
// returns 3000 + 3000 + 2192 = 8192 and the second the remaining 808.
long AudioStream::fill() {
    const int channels = m_kDecoder.channels();
    long done = 0;
    bool restarted = false;  // a sound that gives nothing right after a restart is empty
    while (done < kBufferFrames) {
        const long got = m_kDecoder.read(m_vPcm.data() + done * channels, kBufferFrames - done);
        if (got < 0) return -1;
        if (got > 0) {
            done += got;
            restarted = false;
            continue;
        }
        // A negative count is not decremented below, so it never reaches the 0 that ends the
        // sound.
        if (m_nLoops == 0 || restarted || !m_kDecoder.seek(0)) break;
        if (m_nLoops > 0) --m_nLoops;
        restarted = true;
    }
    return done;
}

AudioStream::State AudioStream::pump() {
    if (m_eState != State::Playing || m_nSource == 0) return m_eState;
    ALint processed = 0;
    alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_nSource, 1, &buffer);
        m_vFree.push_back(buffer);
    }
    const ALenum format = m_kDecoder.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    while (!m_bDrained && !m_vFree.empty()) {
        const long frames = fill();
        if (frames < 0) {
            alSourceStop(m_nSource);
            m_eState = State::Failed;
            return m_eState;
        }
        if (frames == 0) {
            // Nothing is left to decode, but buffers queued earlier may still be sounding; Ended
            // waits until the queue is empty too.
            m_bDrained = true;
            break;
        }
        const ALuint buffer = m_vFree.back();
        m_vFree.pop_back();
        // The size is in bytes, two per sample: a full stereo buffer is 8192 * 2 * 2 = 32768.
        alBufferData(buffer, format, m_vPcm.data(), static_cast<ALsizei>(frames * m_kDecoder.channels() * 2),
                     m_kDecoder.sampleRate());
        alSourceQueueBuffers(m_nSource, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(m_nSource, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0 && m_bDrained) {
        m_eState = State::Ended;
        return m_eState;
    }
    if (m_bWantPlaying && queued > 0) {
        ALint state = AL_STOPPED;
        alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
        // Not yet started, resumed after a pause, or run dry before the next buffer came.
        if (state != AL_PLAYING) alSourcePlay(m_nSource);
    }
    return m_eState;
}

}  // namespace oskit
