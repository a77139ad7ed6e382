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

// Memory from AllocateLarge owned by one object (not cleared: what is read
// must be written first).
class LargeBuffer {
 public:
  LargeBuffer() noexcept = default;
  // Empty (data() null) when the memory cannot be had.
  explicit LargeBuffer(std::size_t bytes) noexcept
      : data_(static_cast<unsigned char*>(AllocateLarge(bytes))), size_(data_ ? bytes : 0) {}
  ~LargeBuffer() { FreeLarge(data_, size_); }
  LargeBuffer(LargeBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  LargeBuffer& operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
      FreeLarge(data_, size_);
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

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
