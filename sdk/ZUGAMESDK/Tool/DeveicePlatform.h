#pragma once
// The device model's name from the machine identifier that uname reports.
#include <string>

class DeveicePlatform {
public:
    static std::string platform();
    // The name for one machine identifier; an unknown identifier is returned unchanged.
    static std::string platformName(const std::string& machine);
};
