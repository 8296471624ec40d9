#pragma once
#include <cstddef>

namespace omsa {

// Advises huge pages for the 2 MiB-aligned interior of a large block that is about to be
// filled page by page. With 4 KiB pages every first touch is a fault, which costs more
// than the copy itself; huge pages cut the faults by a factor of 512. Only a hint: the
// block stays an ordinary heap block, and blocks under 4 MiB are left alone.
void adviseHugePages(void* block, size_t size);

}  // namespace omsa
