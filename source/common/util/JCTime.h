#pragma once

namespace omsa {

// Monotonic time in milliseconds (whole nanoseconds of CLOCK_MONOTONIC scaled to
// milliseconds); 0 when the clock cannot be read. Safe on any thread.
double tmGetCurms();

}  // namespace omsa
