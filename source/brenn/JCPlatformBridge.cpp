/*
 * Holds one process-wide bridge pointer, swapped and read atomically, with a base-class instance
 * answering while it is null.
 */
#include "brenn/JCPlatformBridge.h"

#include <atomic>

#include "brenn/JCDeviceQueries.h"

namespace omsa {

namespace {
std::atomic<JCPlatformBridge*> g_pInstalled{nullptr};
}  // namespace

std::string JCPlatformBridge::deviceInfo() { return deviceInfoJson(); }

JCPlatformBridge* setPlatformBridge(JCPlatformBridge* bridge) { return g_pInstalled.exchange(bridge); }

JCPlatformBridge& platformBridge() {
    // Built on the first call, even when a host is installed.
    static JCPlatformBridge s_kWithoutHost;
    JCPlatformBridge* installed = g_pInstalled.load();
    return installed != nullptr ? *installed : s_kWithoutHost;
}

}  // namespace omsa
