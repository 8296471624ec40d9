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
#include <mutex>
#include <thread>
#include <vector>

namespace oskit {

namespace {
// A device is never opened while the last one is still open: an output written to a
// file would be opened twice. The last holder may let a device go while another thread
// asks for one; that thread waits until the device is closed.
std::mutex g_kDeviceLock;
std::condition_variable g_kDeviceClosed;
std::weak_ptr<ALCdevice> g_kDevice;  // guarded by g_kDeviceLock
bool g_bDeviceOpen = false;          // guarded by g_kDeviceLock
ALCdevice* g_pSilent = nullptr;      // guarded by g_kDeviceLock: the open silent output
bool g_bSilentSaid = false;          // guarded by g_kDeviceLock

// The silent output's format.
constexpr ALCint kSilentRate = 44100;
const ALCint kSilentAttributes[] = {
    ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, kSilentRate, 0};

void deviceClosed() {
    {
        std::lock_guard<std::mutex> lock(g_kDeviceLock);
        g_bDeviceOpen = false;
        g_pSilent = nullptr;
    }
    g_kDeviceClosed.notify_all();
}

// The thread that mixes the silent output in real time: every 10 ms it mixes the frames
// due since it started (at most a second's worth at once, should the process have been
// stopped), until it is told to stop.
class SilentClock {
public:
    explicit SilentClock(ALCdevice* device) : m_pDevice(device), m_kThread([this] { run(); }) {}
    ~SilentClock() {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_bStop = true;
        }
        m_kChanged.notify_all();
        m_kThread.join();
    }
    SilentClock(const SilentClock&) = delete;
    SilentClock& operator=(const SilentClock&) = delete;

private:
    void run() {
        constexpr int64_t kChunk = kSilentRate / 100;
        std::vector<int16_t> mix(static_cast<size_t>(kChunk) * 2);
        const auto start = std::chrono::steady_clock::now();
        int64_t mixed = 0;
        std::unique_lock<std::mutex> lock(m_kLock);
        while (!m_bStop) {
            lock.unlock();
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            const int64_t due = elapsed.count() * kSilentRate / 1000000;
            mixed = std::max(mixed, due - kSilentRate);
            while (mixed < due) {
                const int64_t frames = std::min(kChunk, due - mixed);
                alcRenderSamplesSOFT(m_pDevice, mix.data(), static_cast<ALCsizei>(frames));
                mixed += frames;
            }
            lock.lock();
            m_kChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bStop; });
        }
    }

    ALCdevice* m_pDevice;
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    bool m_bStop = false;  // guarded by m_kLock
    std::thread m_kThread;
};

// The silent output, mixed by its clock until the last holder lets it go.
std::shared_ptr<ALCdevice> openSilentOutput() {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr) return nullptr;
    if (alcIsRenderFormatSupportedSOFT(device, kSilentRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device);
        return nullptr;
    }
    auto clock = std::make_shared<SilentClock>(device);
    return std::shared_ptr<ALCdevice>(device, [clock](ALCdevice* closing) mutable {
        clock.reset();  // no mixing while the device closes
        alcCloseDevice(closing);
        deviceClosed();
    });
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
        device = openSilentOutput();
        if (device == nullptr) return nullptr;
        g_pSilent = device.get();
        if (!g_bSilentSaid) {
            g_bSilentSaid = true;
            std::fprintf(stderr, "oskit: no sound device: sounds and music play silently, in real time\n");
        }
    }
    g_kDevice = device;
    g_bDeviceOpen = true;
    return device;
}

ALCcontext* AudioDevice::createContext(ALCdevice* device) {
    if (device == nullptr) return nullptr;
    bool silent = false;
    {
        std::lock_guard<std::mutex> lock(g_kDeviceLock);
        silent = device == g_pSilent;
    }
    return alcCreateContext(device, silent ? kSilentAttributes : nullptr);
}

}  // namespace oskit
