/*
 * Rounds the block's start up and its end down to 2 MiB boundaries, so that the advice stays
 * inside the block; madvise's result is ignored.
 */
#include "common/util/JCHugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace omsa {

void adviseHugePages(void* block, size_t size) {
    constexpr size_t kHugePage = size_t{2} << 20;
    if (block == nullptr || size < 2 * kHugePage) return;
    const auto start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace omsa
