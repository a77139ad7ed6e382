/*
 * Writes a packed 24-bit frame as a BMP: it checks the sizes, builds the 54 header bytes by hand,
 * then streams the rows with their padding to an atomic writer. A failed row returns before
 * Commit, the one step that completes the file.
 */
#include "drivers/common/bmp_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "drivers/common/frame_layout.h"
#include "platform/atomic_file.h"

namespace drivers {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes;

// Stores the low bytes of value in little-endian order, whatever the host's order: 54 in four
// bytes becomes 36 00 00 00 in hex.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

bool WriteBmpFile(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                  int height) {
  const std::size_t frame_bytes = FrameBytes(width, height, 3);
  if (frame_bytes == 0 || bgr24.size() < frame_bytes)
    return false;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  // Rounds up to a multiple of 4: a width of 5 has 15 bytes per row and a stride of 16.
  const std::size_t stride = (row_bytes + 3) & ~std::size_t{3};
  const std::size_t rows = static_cast<std::size_t>(height);
  // Dividing the limit avoids an overflow in stride * rows, and keeps file_size within its 32-bit
  // field.
  if (stride > (std::numeric_limits<std::uint32_t>::max() - kPixelOffset) / rows)
    return false;
  const auto file_size = static_cast<std::uint32_t>(stride * rows + kPixelOffset);

  std::array<std::uint8_t, kPixelOffset> header{};
  header[0] = 'B';
  header[1] = 'M';
  Put(header, 2, file_size, 4);
  Put(header, 10, kPixelOffset, 4);
  Put(header, 14, kInfoHeaderBytes, 4);
  Put(header, 18, static_cast<std::uint32_t>(width), 4);
  Put(header, 22, static_cast<std::uint32_t>(height), 4);
  Put(header, 26, 1, 2);   // planes
  Put(header, 28, 24, 2);  // bits per pixel
  // Compression, image size, resolutions and colour counts stay 0.

  platform::AtomicFileWriter file(path);
  if (!file.IsOpen())
    return false;
  file.Write({reinterpret_cast<const char*>(header.data()), header.size()});
  const std::array<char, 3> padding{};
  for (std::size_t y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const char*>(bgr24.data() + y * row_bytes);
    if (!file.Write({row, row_bytes}))
      return false;
    if (stride > row_bytes && !file.Write({padding.data(), stride - row_bytes}))
      return false;
  }
  return file.Commit();
}

}  // namespace drivers
