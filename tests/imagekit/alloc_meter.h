// Counts the bytes the process holds from malloc and their peak, so a test
// can tell what a call cost in memory, whatever library allocated it. The
// counting replaces malloc and its relatives in the test program; under the
// address sanitizer, which has its own, nothing is counted.
#pragma once

#include <cstdint>

namespace alloc_meter {

// False where the sanitizer's allocator is in place.
bool Counting();
// Bytes held now.
std::uint64_t Current();
// The peak since the last Reset (which sets it to what is held now).
std::uint64_t Peak();
void ResetPeak();

}  // namespace alloc_meter
