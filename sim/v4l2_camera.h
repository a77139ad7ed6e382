// What a simulated video-class camera is: its V4L2 node (card name,
// capabilities), the pixel formats and sizes it offers, its controls, and the
// frames it sends. Every frame shows the same test picture with the frame's
// number coded into a row of blocks along its top, so a test can tell frames
// apart after any conversion, lossy ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct V4l2Size {
  int width = 0;
  int height = 0;
  bool operator==(const V4l2Size&) const = default;
};

struct V4l2FormatOffer {
  std::uint32_t pixel_format = 0;  // V4L2 fourcc
  std::vector<V4l2Size> sizes;     // the first is the default
};

struct V4l2ControlSpec {
  std::uint32_t id = 0;
  std::string name;
  std::uint32_t type = 0;  // V4L2_CTRL_TYPE_INTEGER, _BOOLEAN, _MENU ...
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 1;
  std::int32_t default_value = 0;
  std::vector<std::string> menu;  // names of items minimum.. (menus only)
};

struct V4l2CameraSpec {
  int node = 0;  // N of /dev/videoN
  std::string card;
  std::uint32_t device_caps = 0;
  std::vector<V4l2FormatOffer> formats;
  std::vector<V4l2ControlSpec> controls;
  // Extra bytes after every row of an uncompressed format (bytesperline is
  // larger than the row).
  std::uint32_t line_padding = 0;
  // Motion-JPEG frames come without their Huffman tables, as many webcams
  // send them.
  bool mjpeg_without_tables = false;
  // VIDIOC_QUERYCAP fails on this node.
  bool query_cap_fails = false;
  // The camera's entry on the simulated USB bus (0:0 for none); unplugging the
  // camera takes it off the bus too.
  std::uint16_t usb_vendor = 0;
  std::uint16_t usb_product = 0;
};

// Capabilities of a node that captures video by streaming, and of a
// camera's metadata node.
std::uint32_t VideoCaptureCaps();
std::uint32_t MetadataCaps();

// The cameras ORVEX_SIMULATE_CAMERA=v4l2 attaches: a lab webcam on video0
// (YUYV and Motion-JPEG, with integer, boolean and menu controls; USB
// EB1A:2761), its metadata node on video1, and a Motion-JPEG-only camera
// without Huffman tables on video2.
std::vector<V4l2CameraSpec> DefaultV4l2Cameras();

// USB ids of the lab webcam.
constexpr std::uint16_t kVideoClassVendorId = 0xEB1A;
constexpr std::uint16_t kVideoClassProductId = 0x2761;

// --- frames

// The test picture of frame `number` as red-green-blue bytes, rows top-down.
std::vector<std::uint8_t> RenderTestPicture(std::uint32_t number, V4l2Size size);

// One frame as the device puts it in its buffer. bytes_per_line applies to
// uncompressed formats. Motion-JPEG frames are baseline JPEG, 4:2:2.
std::vector<std::uint8_t> EncodeFrame(std::uint32_t pixel_format, std::uint32_t number,
                                      V4l2Size size, std::uint32_t bytes_per_line,
                                      bool without_huffman_tables);

// The frame number read back from a converted frame (blue-green-red, rows
// bottom-up, `stride` bytes apart).
std::uint32_t FrameNumberOf(const std::uint8_t* bgr_bottom_up, V4l2Size size, std::size_t stride);

// A JPEG stream without its DHT segments.
std::vector<std::uint8_t> StripHuffmanTables(const std::vector<std::uint8_t>& jpeg);

}  // namespace sim
