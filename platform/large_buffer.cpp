#include "platform/large_buffer.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdlib>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From here on a buffer is worth its own huge pages: the rounding up to a
// whole huge page wastes at most a fifth.
constexpr std::size_t kLargeFrom = 4 * kHugePage;
constexpr std::size_t kSmallAlignment = 64;

std::size_t RoundedUp(std::size_t bytes, std::size_t to) {
  return (bytes + to - 1) / to * to;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
  if (bytes > static_cast<std::size_t>(-1) - kHugePage)
    return nullptr;
  if (bytes < kLargeFrom)
    return std::aligned_alloc(kSmallAlignment, RoundedUp(bytes == 0 ? 1 : bytes, kSmallAlignment));
  const std::size_t rounded = RoundedUp(bytes, kHugePage);
  void* p = std::aligned_alloc(kHugePage, rounded);
#ifdef __linux__
  if (p != nullptr)
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: no huge pages is fine too
#endif
  return p;
}

void FreeLarge(void* p, std::size_t) noexcept {
  std::free(p);
}

}  // namespace platform
