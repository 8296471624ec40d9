#pragma once
// The device's own queries, on the calling thread; none needs the host.
#include <cstdint>
#include <string>

namespace omsa {

std::string deviceGuid();
// Physical memory in KB.
int64_t deviceTotalMem();
// The process's resident size in KB; INT64_MAX when it cannot be read.
int64_t deviceUsedMem();
// Free memory in KB; INT64_MAX when it cannot be read.
int64_t deviceAvailableMem();
int64_t appUsedMem();
int deviceScreenInch();
int deviceScreenOrientation();
// 1 Wi-Fi, 4 another connection, 0 none (with a log line of which).
int deviceNetworkType();
float deviceSystemVersion();
// The device information as a JSON text, with the screen's resolution ("W*H") and scale
// ("%f") as given; the defaults are those of no screen.
std::string deviceInfoJson(const char* resolution = "0*0", const char* retina = "1.000000");

}  // namespace omsa
