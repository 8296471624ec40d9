#pragma once
// Ages from birth years, counted in the publisher's time zone (Asia/Shanghai). Any
// thread.
#include <chrono>
#include <string>

class Calculate {
public:
    // This year in Asia/Shanghai minus the integer the text begins with, as decimal
    // text: the age of someone born in that year. A text that does not begin with a
    // number counts as 0.
    static std::string calculateUserCardIdByAge(const std::string& text);
    // The same on the given moment.
    static std::string calculateUserCardIdByAge(const std::string& text, std::chrono::system_clock::time_point now);
    // The year of the moment in Asia/Shanghai.
    static int yearInShanghai(std::chrono::system_clock::time_point now);
};
