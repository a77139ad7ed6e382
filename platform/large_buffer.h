// Memory for big pixel buffers (pictures, their screen copies, Fourier
// grids). Buffers of several megabytes are aligned to 2 MiB and, on Linux,
// asked for with transparent huge pages where the system allows them: the
// first touch of such a buffer then takes one page fault per 2 MiB instead of
// one per 4 KiB, which on a virtual machine costs far more than filling the
// memory. Smaller buffers come from the usual heap.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

// Null when the memory cannot be had. Aligned to 64 bytes at least.
void* AllocateLarge(std::size_t bytes) noexcept;
// Frees what AllocateLarge gave for the same byte count.
void FreeLarge(void* p, std::size_t bytes) noexcept;

// A standard allocator over AllocateLarge, for std::vector and the like.
template <class T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() noexcept = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* p = AllocateLarge(n * sizeof(T));
    if (p == nullptr)
      throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const LargeBufferAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform
