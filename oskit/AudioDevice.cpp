// The process's sound output; see AudioDevice.h.
#include "oskit/AudioDevice.h"

#include <condition_variable>
#include <mutex>

namespace oskit {

namespace {
// A device is never opened while the last one is still open: an output written to a
// file would be opened twice. The last holder may let a device go while another thread
// asks for one; that thread waits until the device is closed.
std::mutex g_kDeviceLock;
std::condition_variable g_kDeviceClosed;
std::weak_ptr<ALCdevice> g_kDevice;  // guarded by g_kDeviceLock
bool g_bDeviceOpen = false;          // guarded by g_kDeviceLock

void closeDevice(ALCdevice* device) {
    alcCloseDevice(device);
    {
        std::lock_guard<std::mutex> lock(g_kDeviceLock);
        g_bDeviceOpen = false;
    }
    g_kDeviceClosed.notify_all();
}
}  // namespace

std::shared_ptr<ALCdevice> AudioDevice::shared() {
    std::unique_lock<std::mutex> lock(g_kDeviceLock);
    if (std::shared_ptr<ALCdevice> device = g_kDevice.lock()) return device;
    g_kDeviceClosed.wait(lock, [] { return !g_bDeviceOpen; });
    ALCdevice* opened = alcOpenDevice(nullptr);
    if (opened == nullptr) return nullptr;
    std::shared_ptr<ALCdevice> device(opened, closeDevice);
    g_kDevice = device;
    g_bDeviceOpen = true;
    return device;
}

}  // namespace oskit
