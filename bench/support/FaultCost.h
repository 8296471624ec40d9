#pragma once
// The cost of one first-touch page fault on this machine: fresh anonymous pages (small
// pages, no huge ones) written one byte each, timed per block; the median block's time
// over its pages, in microseconds. Start-up spends much of its time in such faults, and
// what they cost differs tenfold and more between machines (a virtual machine's faults
// go through its host too), so start-up figures are given with it.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "bench/support/Median.h"

namespace omsa_bench {

inline double pageFaultMicros(size_t pages = 1024, int blocks = 5) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<double> perFault;
    for (int b = 0; b < blocks; ++b) {
        void* block = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return -1;
        madvise(block, pages * page, MADV_NOHUGEPAGE);
        volatile char* bytes = static_cast<char*>(block);
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < pages; ++i) bytes[i * page] = 1;
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        munmap(block, pages * page);
        perFault.push_back(us / static_cast<double>(pages));
    }
    return median(perFault);
}

}  // namespace omsa_bench
