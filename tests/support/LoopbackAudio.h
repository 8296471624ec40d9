#pragma once
// An OpenAL Soft loopback device: a device with no output whose mix the caller pulls,
// as many frames at a time as it asks for. Sound then plays exactly as fast as the test
// or benchmark renders it, never in real time, and what was mixed can be read. Its
// context is made current for the process while it lives.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <vector>

namespace omsa_test {

class LoopbackAudio {
public:
    // Stereo, 16-bit, at the rate.
    explicit LoopbackAudio(int rate) : m_nRate(rate) {
        m_pDevice = alcLoopbackOpenDeviceSOFT(nullptr);
        if (m_pDevice == nullptr) return;
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, rate, 0};
        m_pContext = alcCreateContext(m_pDevice, attrs);
        if (m_pContext != nullptr) alcMakeContextCurrent(m_pContext);
    }
    ~LoopbackAudio() {
        alcMakeContextCurrent(nullptr);
        if (m_pContext != nullptr) alcDestroyContext(m_pContext);
        if (m_pDevice != nullptr) alcCloseDevice(m_pDevice);
    }
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    bool isValid() const { return m_pContext != nullptr; }
    int rate() const { return m_nRate; }

    // Mixes the next frames; the mixed stereo samples are kept in last().
    void render(int frames) {
        m_vLast.resize(static_cast<size_t>(frames) * 2);
        alcRenderSamplesSOFT(m_pDevice, m_vLast.data(), frames);
    }
    const std::vector<int16_t>& last() const { return m_vLast; }

private:
    int m_nRate;
    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    std::vector<int16_t> m_vLast;
};

}  // namespace omsa_test
