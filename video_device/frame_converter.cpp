/*
 * Picks a converter for a negotiated format and checks sizes in two stages. MakeFrameConverter
 * checks once what stays fixed for the format: frame size, layout and row length. Convert then
 * checks what can differ from frame to frame, the lengths of the two buffers. Packed formats share
 * one class and differ only in the row function it calls, while MJPEG goes through a decoder that
 * its converter owns.
 */
#include "video_device/frame_converter.h"

#include <linux/videodev2.h>

#include "video_device/mjpeg_decoder.h"
#include "video_device/pixel_conversion.h"

namespace video_device {
namespace {

// The header spells these codes as plain numbers and doesn't include the kernel header; a mismatch
// with the V4L2 macros stops the build here.
static_assert(kPreferredPixelFormats[0] == V4L2_PIX_FMT_BGR24);
static_assert(kPreferredPixelFormats[1] == V4L2_PIX_FMT_RGB24);
static_assert(kPreferredPixelFormats[2] == V4L2_PIX_FMT_YUYV);
static_assert(kPreferredPixelFormats[3] == V4L2_PIX_FMT_MJPEG);

using RowsConversion = void (*)(const std::uint8_t*, std::size_t, int, int, std::uint8_t*,
                                std::size_t);

// Formats whose rows lie side by side in the buffer, bytes_per_line apart.
class PackedConverter final : public FrameConverter {
 public:
  PackedConverter(RowsConversion convert, std::size_t in_stride, std::size_t row_bytes,
                  const OutputLayout& layout)
      : convert_(convert), in_stride_(in_stride), row_bytes_(row_bytes), layout_(layout) {}

  bool Convert(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out) override {
    // The last row needs only its own bytes, not the padding after it.
    const std::size_t needed =
        in_stride_ * static_cast<std::size_t>(layout_.height - 1) + row_bytes_;
    if (frame.size() < needed || out.size() < layout_.Bytes())
      return false;
    convert_(frame.data(), in_stride_, layout_.width, layout_.height, out.data(), layout_.stride);
    return true;
  }

 private:
  RowsConversion convert_;
  std::size_t in_stride_;
  std::size_t row_bytes_;
  OutputLayout layout_;
};

class MjpegConverter final : public FrameConverter {
 public:
  explicit MjpegConverter(const OutputLayout& layout) : layout_(layout) {}

  bool Convert(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out) override {
    if (out.size() < layout_.Bytes())
      return false;
    return decoder_.Decode(frame, layout_.width, layout_.height, out.data(), layout_.stride);
  }

 private:
  OutputLayout layout_;
  MjpegDecoder decoder_;
};

// Bytes of one tight row of a packed format.
std::size_t PackedRowBytes(std::uint32_t pixel_format, int width) {
  const auto w = static_cast<std::size_t>(width);
  // Two pixels share four bytes, so an odd width is rounded up to a whole pair: 5 pixels take 12
  // bytes.
  if (pixel_format == V4L2_PIX_FMT_YUYV)
    return (w + 1) / 2 * 4;
  return w * 3;
}

bool SizeUsable(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
    return false;
  // The side limits are tested first, which keeps this product small: 16384 x 16384 x 3 is
  // 805306368, below the limit of 1073741824.
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 <= kMaxFrameBytes;
}

}  // namespace

std::size_t OutputLayout::Bytes() const {
  if (width <= 0 || height <= 0)
    return 0;
  return stride * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 3;
}

OutputLayout MakeOutputLayout(int width, int height, std::size_t row_alignment) {
  const std::size_t row = static_cast<std::size_t>(width > 0 ? width : 0) * 3;
  const std::size_t align = row_alignment == 0 ? 1 : row_alignment;
  // Rounds the row up to a multiple of the alignment: 5 pixels are 15 bytes, and with an alignment
  // of 4 the stride is (15 + 3) / 4 * 4 = 16. An alignment of 0 counts as 1, which avoids a
  // division by zero.
  return {width, height, (row + align - 1) / align * align};
}

std::unique_ptr<FrameConverter> MakeFrameConverter(const CaptureFormat& format,
                                                   const OutputLayout& layout,
                                                   ConverterStatus& status) {
  RowsConversion packed = nullptr;
  switch (format.pixel_format) {
    case V4L2_PIX_FMT_BGR24:
      packed = &ConvertBgr24ToBgr;
      break;
    case V4L2_PIX_FMT_RGB24:
      packed = &ConvertRgb24ToBgr;
      break;
    case V4L2_PIX_FMT_YUYV:
      packed = &ConvertYuyvToBgr;
      break;
    case V4L2_PIX_FMT_MJPEG:
      break;
    default:
      status = ConverterStatus::kUnsupportedFormat;
      return nullptr;
  }
  // Set ahead of the checks so that each early return below already carries the reason.
  status = ConverterStatus::kUnusableGeometry;
  if (!SizeUsable(format.width, format.height) || layout.width != format.width ||
      layout.height != format.height || layout.stride < static_cast<std::size_t>(layout.width) * 3)
    return nullptr;
  // Only MJPEG leaves packed null. It branches off before the row checks because compressed data
  // has no fixed row length.
  if (packed == nullptr) {
    status = ConverterStatus::kReady;
    return std::make_unique<MjpegConverter>(layout);
  }
  const std::size_t row_bytes = PackedRowBytes(format.pixel_format, format.width);
  const std::size_t in_stride = format.bytes_per_line == 0 ? row_bytes : format.bytes_per_line;
  // Dividing the limit by the height, already known to be positive, keeps the size computed in
  // Convert from overflowing. At a height of 1024 the longest accepted row is 1048576 bytes.
  if (in_stride < row_bytes || in_stride > kMaxFrameBytes / static_cast<std::size_t>(format.height))
    return nullptr;
  status = ConverterStatus::kReady;
  return std::make_unique<PackedConverter>(packed, in_stride, row_bytes, layout);
}

const char* FourccName(std::uint32_t fourcc, char (&text)[5]) {
  // The first letter is in the lowest byte; a byte outside printable ASCII becomes '?'.
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    text[i] = (c >= 32 && c < 127) ? c : '?';
  }
  text[4] = '\0';
  return text;
}

}  // namespace video_device
