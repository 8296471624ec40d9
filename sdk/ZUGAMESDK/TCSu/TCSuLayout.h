#pragma once
// The geometry the user centre's screens share: where the navigation bar ends and how
// high the tab bar is, both taller on a screen with a home indicator (a bottom safe-area
// inset on iOS 11 and later). Main thread.
#include <cstdlib>
#include <string>

#include "oskit/Device.h"

namespace TCSuLayout {

// iOS 11 or later with a bottom safe-area inset.
inline bool hasHomeIndicator() {
    const std::string version = oskit::Device::current().systemVersion();
    return std::atoi(version.c_str()) >= 11 && oskit::Screen::main().safeAreaInsetBottom() > 0;
}
// The bottom safe-area inset as iOS 11 and later report it (0 before).
inline double bottomSafeInset() {
    const std::string version = oskit::Device::current().systemVersion();
    return std::atoi(version.c_str()) >= 11 ? oskit::Screen::main().safeAreaInsetBottom() : 0;
}
inline double navigationBarBottom() { return hasHomeIndicator() ? 88 : 64; }
inline double tabBarHeight() { return hasHomeIndicator() ? 83 : 49; }

}  // namespace TCSuLayout
