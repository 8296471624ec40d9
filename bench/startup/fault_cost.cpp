// Prints the cost of one first-touch page fault on this machine ("page fault 1.6 us"):
// the median of 9 blocks of 4,096 fresh pages, each written once. Start-up figures
// depend on it; the start-up benchmark gives it beside its ratios.
#include <cstdio>

#include "bench/support/FaultCost.h"

int main() {
    const double us = omsa_bench::pageFaultMicros(4096, 9);
    if (us < 0) {
        std::fputs("fault_cost: cannot map a block\n", stderr);
        return 1;
    }
    std::printf("page fault %.2f us\n", us);
    return 0;
}
