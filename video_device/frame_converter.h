// Turns one captured buffer into a bottom-up blue-green-red frame. The
// converter is chosen once per negotiated format and checks every frame
// against it, so a frame that is short, of another size or corrupt is
// refused instead of read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace video_device {

// A format as the device settled on it (VIDIOC_S_FMT's answer).
struct CaptureFormat {
  std::uint32_t pixel_format = 0;  // V4L2 fourcc
  int width = 0;
  int height = 0;
  std::uint32_t bytes_per_line = 0;  // 0: tight rows (always for compressed formats)
  std::uint32_t size_image = 0;
};

// Where converted frames go: width x height pixels, rows `stride` bytes apart.
struct OutputLayout {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  // Bytes a frame takes: every row but the last padded to the stride.
  std::size_t Bytes() const;
  std::size_t PaddedBytes() const { return stride * static_cast<std::size_t>(height); }
};

// The layout of converted frames whose rows are padded to `row_alignment`
// bytes (1: tight).
OutputLayout MakeOutputLayout(int width, int height, std::size_t row_alignment);

class FrameConverter {
 public:
  virtual ~FrameConverter() = default;
  // Converts the bytes the device filled (its bytesused) into `out`, which
  // holds at least the layout's Bytes(). False for a frame that is not usable;
  // `out` then holds anything.
  virtual bool Convert(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out) = 0;
};

// The pixel formats there is a converter for, in the order a session prefers
// them.
inline constexpr std::uint32_t kPreferredPixelFormats[] = {
    0x33524742,  // V4L2_PIX_FMT_BGR24 "BGR3"
    0x33424752,  // V4L2_PIX_FMT_RGB24 "RGB3"
    0x56595559,  // V4L2_PIX_FMT_YUYV  "YUYV"
    0x47504A4D,  // V4L2_PIX_FMT_MJPEG "MJPG"
};

// Largest frame side and frame a session accepts from a device; a format
// beyond them is refused before anything is allocated for it.
inline constexpr int kMaxFrameSide = 16384;
inline constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 30;

enum class ConverterStatus {
  kReady,
  kUnsupportedFormat,  // no converter for this pixel format
  kUnusableGeometry,   // a size or row length no frame can be converted from
};

// A converter from `format` into `layout` (whose size must be the format's),
// or null with the reason in `status`.
std::unique_ptr<FrameConverter> MakeFrameConverter(const CaptureFormat& format,
                                                   const OutputLayout& layout,
                                                   ConverterStatus& status);

// The four letters of a fourcc, for messages and tests.
const char* FourccName(std::uint32_t fourcc, char (&text)[5]);

}  // namespace video_device
