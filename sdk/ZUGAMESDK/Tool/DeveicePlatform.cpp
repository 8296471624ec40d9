// Device model names; see DeveicePlatform.h.
#include "sdk/ZUGAMESDK/Tool/DeveicePlatform.h"

#include <sys/utsname.h>

// Asks uname for the machine identifier and looks up its model name, by prefix for some families
// and by exact match for others; a failed uname gives an empty text.
std::string DeveicePlatform::platform() {
    struct utsname name {};
    if (uname(&name) != 0) return std::string();
    return platformName(name.machine);
}

std::string DeveicePlatform::platformName(const std::string& m) {
    // Searching backwards from position 0 can match only at the start.
    auto begins = [&m](const char* prefix) { return m.rfind(prefix, 0) == 0; };
    if (begins("iPhone3")) return "iPhone 4";
    if (m == "iPhone4,1") return "iPhone 4S";
    if (m == "iPhone5,1" || m == "iPhone5,2") return "iPhone 5";
    if (m == "iPhone5,3" || m == "iPhone5,4") return "iPhone 5C";
    if (begins("iPhone6")) return "iPhone 5S";
    if (m == "iPhone7,1") return "iPhone 6 Plus";
    if (m == "iPhone7,2") return "iPhone 6";
    if (m == "i386" || m == "x86_64") return "Simulator";
    return m;
}
