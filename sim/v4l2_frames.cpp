// The simulated video-class cameras: which cameras ORVEX_SIMULATE_CAMERA=v4l2
// attaches, and the frames they send.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim/v4l2_camera.h"

namespace sim {
namespace {

// Draws a numbered picture in RGB and packs it into the pixel format asked for, so EncodeFrame
// depends on RenderTestPicture for its input and on one encoder for its output. The low 16 bits of
// the number travel as black or white blocks, which FrameNumberOf samples again after conversion.
// Writer and reader share this constant, BlockWidth and BlockHeight, so both must be given the
// same size. Nothing is kept between calls.
constexpr int kNumberBits = 16;
constexpr int kJpegQuality = 85;

// A 640-pixel row gives blocks 40 wide. Below 16 pixels the width stays 1, so callers never divide
// by zero, but only as many bits as there are columns fit.
int BlockWidth(V4l2Size size) {
  return std::max(1, size.width / kNumberBits);
}
int BlockHeight(V4l2Size size) {
  return std::clamp(size.height / 4, 1, 16);
}

// Rounds before clamping, so an out-of-range result saturates instead of wrapping in the cast.
std::uint8_t Clamp8(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// BT.601 studio range, as webcams send YUYV.
void ToYuv(const std::uint8_t* rgb, double& y, double& u, double& v) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  // Black maps to 16 and white to 235; grey input leaves u and v at 128.
  y = 16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
  u = 128.0 + 224.0 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
  v = 128.0 + 224.0 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
}

// Two pixels share four bytes: Y0, U, Y1, V. bytes_per_line must be at least twice the width
// rounded up to even, or the writes run past the row. Bytes beyond the pixels stay 0 as padding.
std::vector<std::uint8_t> EncodeYuyv(const std::vector<std::uint8_t>& rgb, V4l2Size size,
                                     std::uint32_t bytes_per_line) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes_per_line) * size.height, 0);
  for (int row = 0; row < size.height; ++row) {
    std::uint8_t* to = out.data() + static_cast<std::size_t>(row) * bytes_per_line;
    for (int x = 0; x < size.width; x += 2, to += 4) {
      const std::uint8_t* first = rgb.data() + (static_cast<std::size_t>(row) * size.width + x) * 3;
      // With an odd width the last pixel has no partner and is paired with itself.
      const std::uint8_t* second = x + 1 < size.width ? first + 3 : first;
      double y0, u0, v0, y1, u1, v1;
      ToYuv(first, y0, u0, v0);
      ToYuv(second, y1, u1, v1);
      to[0] = Clamp8(y0);
      to[1] = Clamp8((u0 + u1) / 2);
      to[2] = Clamp8(y1);
      to[3] = Clamp8((v0 + v1) / 2);
    }
  }
  return out;
}

// Needs bytes_per_line of at least three times the width; any padding stays 0.
std::vector<std::uint8_t> EncodePacked(const std::vector<std::uint8_t>& rgb, V4l2Size size,
                                       std::uint32_t bytes_per_line, bool bgr) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes_per_line) * size.height, 0);
  for (int row = 0; row < size.height; ++row) {
    for (int x = 0; x < size.width; ++x) {
      const std::uint8_t* from = rgb.data() + (static_cast<std::size_t>(row) * size.width + x) * 3;
      std::uint8_t* to = out.data() + static_cast<std::size_t>(row) * bytes_per_line + x * 3;
      to[0] = bgr ? from[2] : from[0];
      to[1] = from[1];
      to[2] = bgr ? from[0] : from[2];
    }
  }
  return out;
}

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Throwing turns the failure into an exception carrying the library's message.
void JpegError(j_common_ptr common) {
  char text[JMSG_LENGTH_MAX];
  (*common->err->format_message)(common, text);
  throw std::runtime_error(text);
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb, V4l2Size size) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = &JpegError;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  // Starting from a null buffer and zero length makes libjpeg allocate the output and grow it as
  // needed; the caller then owns it.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(size.width);
  info.image_height = static_cast<JDIMENSION>(size.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Must follow in_color_space, which it reads, and precede the quality and sampling settings,
  // which it would overwrite.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  // 4:2:2, as webcams encode.
  info.comp_info[0].h_samp_factor = 2;
  // The library's default is 2x2 luma sampling (4:2:0); a vertical factor of 1 keeps chroma at
  // full height.
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(rgb.data() +
                                     static_cast<std::size_t>(info.next_scanline) * size.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the remaining data and sets the final buffer and length, so neither may be read
  // earlier.
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + length);
  jpeg_destroy_compress(&info);
  // Destroying the compressor does not release the memory destination's buffer.
  std::free(buffer);
  return out;
}

}  // namespace

std::uint32_t VideoCaptureCaps() {
  return V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
}

std::uint32_t MetadataCaps() {
  return V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
}

std::vector<V4l2CameraSpec> DefaultV4l2Cameras() {
  V4l2CameraSpec webcam;
  webcam.node = 0;
  webcam.card = "Orvex Lab Webcam";
  webcam.device_caps = VideoCaptureCaps();
  webcam.formats = {
      {V4L2_PIX_FMT_YUYV, {{640, 480}, {320, 240}, {1280, 720}}},
      {V4L2_PIX_FMT_MJPEG, {{1920, 1080}, {1280, 720}, {640, 480}}},
  };
  webcam.controls = {
      {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 128, {}},
      {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 100, 1, 50, {}},
      {V4L2_CID_AUTO_WHITE_BALANCE,
       "White Balance, Automatic",
       V4L2_CTRL_TYPE_BOOLEAN,
       0,
       1,
       1,
       1,
       {}},
      {V4L2_CID_POWER_LINE_FREQUENCY,
       "Power Line Frequency",
       V4L2_CTRL_TYPE_MENU,
       0,
       2,
       1,
       1,
       {"Disabled", "50 Hz", "60 Hz"}},
  };
  webcam.usb_vendor = kVideoClassVendorId;
  webcam.usb_product = kVideoClassProductId;

  // Carries the webcam's card name but offers no formats or controls, and leaves the USB ids at
  // 0:0, so only node 0 stands for the bus entry.
  V4l2CameraSpec metadata;
  metadata.node = 1;
  metadata.card = webcam.card;
  metadata.device_caps = MetadataCaps();

  V4l2CameraSpec hd;
  hd.node = 2;
  hd.card = "Orvex HD Camera";
  hd.device_caps = VideoCaptureCaps();
  hd.formats = {{V4L2_PIX_FMT_MJPEG, {{1280, 720}, {640, 480}}}};
  hd.mjpeg_without_tables = true;
  return {webcam, metadata, hd};
}

std::vector<std::uint8_t> RenderTestPicture(std::uint32_t number, V4l2Size size) {
  const auto w = static_cast<std::size_t>(size.width);
  std::vector<std::uint8_t> rgb(w * static_cast<std::size_t>(size.height) * 3);
  const int block_w = BlockWidth(size);
  const int block_h = BlockHeight(size);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      // Bit 0 is the leftmost block: number 5 lights blocks 0 and 2, which at width 640 are
      // columns 0-39 and 80-119. Columns left over after block 15 show the gradient.
      const int bit = x / block_w;
      if (y < block_h && bit < kNumberBits) {
        const std::uint8_t level = ((number >> bit) & 1) != 0 ? 255 : 0;
        p[0] = p[1] = p[2] = level;
        continue;
      }
      // Red reaches 255 at the right edge; the lower bound of 1 avoids dividing by zero in a
      // one-pixel-wide picture.
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, size.width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, size.height - 1));
      p[2] =
          static_cast<std::uint8_t>((x + 2 * y) * 255 / std::max(1, size.width + 2 * size.height));
    }
  }
  return rgb;
}

std::vector<std::uint8_t> EncodeFrame(std::uint32_t pixel_format, std::uint32_t number,
                                      V4l2Size size, std::uint32_t bytes_per_line,
                                      bool without_huffman_tables) {
  const std::vector<std::uint8_t> rgb = RenderTestPicture(number, size);
  switch (pixel_format) {
    case V4L2_PIX_FMT_YUYV:
      return EncodeYuyv(rgb, size, bytes_per_line);
    case V4L2_PIX_FMT_BGR24:
      return EncodePacked(rgb, size, bytes_per_line, true);
    case V4L2_PIX_FMT_RGB24:
      return EncodePacked(rgb, size, bytes_per_line, false);
    case V4L2_PIX_FMT_MJPEG: {
      std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb, size);
      return without_huffman_tables ? StripHuffmanTables(jpeg) : jpeg;
    }
    default:
      // An unknown pixel format yields an empty frame, not an error.
      return {};
  }
}

std::uint32_t FrameNumberOf(const std::uint8_t* bgr_bottom_up, V4l2Size size, std::size_t stride) {
  const int block_w = BlockWidth(size);
  // Rows are bottom-up, so the picture's top row is the last in memory. At height 480 blocks are
  // 16 high and row 471 crosses their middle, away from edges blurred by lossy coding.
  const int row = size.height - 1 - BlockHeight(size) / 2;
  std::uint32_t number = 0;
  for (int bit = 0; bit < kNumberBits && bit * block_w < size.width; ++bit) {
    const int x = bit * block_w + block_w / 2;
    // Blocks are grey, so one channel is enough, and the threshold of 128 tolerates conversion
    // losses.
    const std::uint8_t green = bgr_bottom_up[static_cast<std::size_t>(row) * stride + x * 3 + 1];
    if (green >= 128)
      number |= 1u << bit;
  }
  return number;
}

std::vector<std::uint8_t> StripHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
  constexpr std::uint8_t kDht = 0xC4;
  constexpr std::uint8_t kSos = 0xDA;
  if (jpeg.size() < 4)
    return jpeg;
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  std::size_t at = 2;
  // Four bytes must remain for the marker and its length; otherwise, or when no marker starts
  // here, the rest is copied unchanged.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    // Entropy-coded data follows this header and cannot be walked by segment lengths.
    if (marker == kSos)
      break;
    const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    // The big-endian length counts its own two bytes but not the marker: 0x01 0xA2 is 418, so the
    // segment spans 420 bytes. A length past the end is cut to the stream's size.
    const std::size_t end = std::min(jpeg.size(), at + 2 + length);
    if (marker != kDht)
      out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                 jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

}  // namespace sim
