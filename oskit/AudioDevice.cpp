// The process's sound output; see AudioDevice.h.
#include "oskit/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "oskit/Clock.h"

namespace oskit {

namespace {

// The silent output's format.
constexpr ALCint kSilentRate = 44100;
const ALCint kSilentAttributes[] = {
    ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, kSilentRate, 0};

// The silent output: an OpenAL Soft loopback device, given its format by a context of its
// own that lives as long as it (a loopback device has no format, and cannot be mixed,
// before its first context), and mixed by a thread of its own: every 10 ms of its clock
// it mixes the frames due since the output opened (at most a second's worth at once,
// should the process have been stopped), and throws them away. A pass mixes in chunks of
// a hundredth of a second, the last one as short as what is left. A context is made on
// it under the mixing lock, since making one sets the device's format again, and starts
// at the output's present: the frames that came due until it was made (the thread
// waiting for the lock meanwhile) are mixed before the caller has it, so that none of
// that time is played by the first sound of the new context.
class SilentOutput {
public:
    static constexpr int64_t kChunk = kSilentRate / 100;

    // Null when OpenAL offers no loopback device of the format.
    static std::unique_ptr<SilentOutput> open(std::shared_ptr<Clock> clock) {
        ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (device == nullptr) return nullptr;
        ALCcontext* own =
            alcIsRenderFormatSupportedSOFT(device, kSilentRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) == ALC_TRUE
                ? alcCreateContext(device, kSilentAttributes)
                : nullptr;
        if (own == nullptr) {
            alcCloseDevice(device);
            return nullptr;
        }
        return std::unique_ptr<SilentOutput>(new SilentOutput(device, own, std::move(clock)));
    }
    ~SilentOutput() {
        stopMixing();
        alcDestroyContext(m_pOwnContext);
        alcCloseDevice(m_pDevice);
    }
    // Ends the mixing thread (once; any thread). At the process's end it must have ended
    // before OpenAL's own end, which takes the device lists the thread's mixing locks.
    void stopMixing() {
        std::call_once(m_kStopOnce, [this] {
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                m_bStop = true;
            }
            m_kChanged.notify_all();
            m_kThread.join();
        });
    }
    SilentOutput(const SilentOutput&) = delete;
    SilentOutput& operator=(const SilentOutput&) = delete;

    ALCdevice* device() const { return m_pDevice; }
    ALCcontext* createContext() {
        std::lock_guard<std::mutex> lock(m_kMixing);
        ALCcontext* context = alcCreateContext(m_pDevice, kSilentAttributes);
        mixDue();
        return context;
    }

private:
    SilentOutput(ALCdevice* device, ALCcontext* own, std::shared_ptr<Clock> clock)
        : m_pDevice(device),
          m_pOwnContext(own),
          m_pClock(std::move(clock)),
          m_tmStart(m_pClock->now()),
          m_vMix(static_cast<size_t>(kChunk) * 2),
          m_kThread([this] { run(); }) {}

    // Mixes the frames due by the clock's time; m_kMixing held.
    void mixDue() {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(m_pClock->now() - m_tmStart);
        const int64_t due = elapsed.count() * kSilentRate / 1000000;
        m_nMixed = std::max(m_nMixed, due - kSilentRate);
        while (m_nMixed < due) {
            const int64_t frames = std::min(kChunk, due - m_nMixed);
            alcRenderSamplesSOFT(m_pDevice, m_vMix.data(), static_cast<ALCsizei>(frames));
            m_nMixed += frames;
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(m_kLock);
        while (!m_bStop) {
            lock.unlock();
            {
                std::lock_guard<std::mutex> mixing(m_kMixing);
                mixDue();
            }
            lock.lock();
            if (m_bStop) break;
            m_pClock->waitUntil(m_kChanged, lock, m_pClock->now() + std::chrono::milliseconds(10));
        }
    }

    ALCdevice* const m_pDevice;
    ALCcontext* const m_pOwnContext;
    const std::shared_ptr<Clock> m_pClock;
    const Clock::time_point m_tmStart;  // when the output opened
    std::mutex m_kMixing;
    std::vector<int16_t> m_vMix;  // guarded by m_kMixing
    int64_t m_nMixed = 0;         // guarded by m_kMixing: frames mixed since the output opened
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    bool m_bStop = false;  // guarded by m_kLock
    std::once_flag m_kStopOnce;
    std::thread m_kThread;
};

// A device is never opened while the last one is still open: an output written to a
// file would be opened twice. The last holder may let a device go while another thread
// asks for one; that thread waits until the device is closed.
std::mutex g_kDeviceLock;
std::condition_variable g_kDeviceClosed;
std::weak_ptr<ALCdevice> g_kDevice;  // guarded by g_kDeviceLock
bool g_bDeviceOpen = false;          // guarded by g_kDeviceLock
SilentOutput* g_pSilent = nullptr;   // guarded by g_kDeviceLock: the silent output, while it is open
bool g_bSilentSaid = false;          // guarded by g_kDeviceLock
std::shared_ptr<Clock> g_pSilentClock;  // guarded by g_kDeviceLock: null for the steady clock

// At exit, before the libraries' ends (OpenAL's among them, which a device still held
// would otherwise meet mixing): the silent output stops mixing.
void stopSilentAtExit() {
    std::lock_guard<std::mutex> lock(g_kDeviceLock);
    if (g_pSilent != nullptr) g_pSilent->stopMixing();
}

void deviceClosed() {
    {
        std::lock_guard<std::mutex> lock(g_kDeviceLock);
        g_bDeviceOpen = false;
        g_pSilent = nullptr;
    }
    g_kDeviceClosed.notify_all();
}

}  // namespace

std::shared_ptr<ALCdevice> AudioDevice::shared() {
    std::unique_lock<std::mutex> lock(g_kDeviceLock);
    if (std::shared_ptr<ALCdevice> device = g_kDevice.lock()) return device;
    g_kDeviceClosed.wait(lock, [] { return !g_bDeviceOpen; });
    std::shared_ptr<ALCdevice> device;
    if (ALCdevice* opened = alcOpenDevice(nullptr)) {
        device = std::shared_ptr<ALCdevice>(opened, [](ALCdevice* closing) {
            alcCloseDevice(closing);
            deviceClosed();
        });
    } else {
        std::unique_ptr<SilentOutput> silent = SilentOutput::open(g_pSilentClock ? g_pSilentClock : Clock::steady());
        if (!silent) return nullptr;
        g_pSilent = silent.get();
        ALCdevice* loopback = silent->device();
        device = std::shared_ptr<ALCdevice>(loopback, [output = silent.release()](ALCdevice*) {
            {
                std::lock_guard<std::mutex> closing(g_kDeviceLock);
                g_pSilent = nullptr;
            }
            delete output;
            deviceClosed();
        });
        if (!g_bSilentSaid) {
            g_bSilentSaid = true;
            std::atexit(stopSilentAtExit);
            std::fprintf(stderr, "oskit: no sound device: sounds and music play silently, in real time\n");
        }
    }
    g_kDevice = device;
    g_bDeviceOpen = true;
    return device;
}

ALCcontext* AudioDevice::createContext(ALCdevice* device) {
    if (device == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_kDeviceLock);
        if (g_pSilent != nullptr && g_pSilent->device() == device) return g_pSilent->createContext();
    }
    return alcCreateContext(device, nullptr);
}

void AudioDevice::setSilentClock(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(g_kDeviceLock);
    g_pSilentClock = std::move(clock);
}

}  // namespace oskit
