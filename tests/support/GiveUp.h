#pragma once
// How long a test waits for what it needs (a callback, a line, a reply, a thread's end)
// before it fails. A wait ends as soon as its event comes: the bound only turns a hang
// into a failure with a message. It lies far beyond what one step takes on a loaded
// machine (a sanitized program beside 16 busy loops and seven other test processes on 8
// cores takes a minute to start and end), and well inside ctest's limit of 600 s for a
// whole test.
#include <chrono>

namespace omsa_test {

inline constexpr std::chrono::seconds kGiveUp{300};

}  // namespace omsa_test
