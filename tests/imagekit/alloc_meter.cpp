/*
 * Puts its own malloc family in front of glibc's: the wrappers pass the work to the __libc_
 * functions and book the usable size of the blocks in two atomic counters, so threads can allocate
 * at the same time. A caller resets the peak, runs the code to be measured and compares the peak
 * with the earlier count. In sanitizer builds the wrappers are left out and both counters stay at
 * zero.
 */
#include "alloc_meter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(ORVEX_SANITIZE_ADDRESS) || defined(ORVEX_SANITIZE_THREAD)
#define ORVEX_ALLOC_METER 0
#else
#define ORVEX_ALLOC_METER 1
#endif

namespace {

std::atomic<std::uint64_t> g_current{0};
std::atomic<std::uint64_t> g_peak{0};

#if ORVEX_ALLOC_METER
void Added(void* p) {
  if (p == nullptr) {
    return;
  }
  const std::uint64_t now = g_current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::uint64_t peak = g_peak.load();
  // Raises the peak unless another thread has stored a higher one; a failed exchange reloads peak,
  // so the comparison is made afresh.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void Removed(void* p) {
  if (p != nullptr) {
    g_current.fetch_sub(malloc_usable_size(p));
  }
}
#endif

}  // namespace

#if ORVEX_ALLOC_METER
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Added(p);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  Added(p);
  return p;
}
void* realloc(void* old, size_t n) {
  // The old size must be taken off before the call, since the block may be gone afterwards. If the
  // call fails, it is added back.
  Removed(old);
  void* p = __libc_realloc(old, n);
  if (p == nullptr && n != 0) {
    Added(old);  // the old block stays
  }
  Added(p);
  return p;
}
void free(void* p) {
  Removed(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
  void* p = __libc_memalign(alignment, n);
  Added(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
  return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = memalign(alignment, n);
  if (p == nullptr) {
    return ENOMEM;
  }
  *out = p;
  return 0;
}
}
#endif

namespace alloc_meter {

bool Counting() {
  return ORVEX_ALLOC_METER != 0;
}
std::uint64_t Current() {
  return g_current.load();
}
std::uint64_t Peak() {
  return g_peak.load();
}
void ResetPeak() {
  g_peak.store(g_current.load());
}

}  // namespace alloc_meter
