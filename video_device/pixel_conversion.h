// Conversions of captured rows into the one layout every video-device frame is
// handed on in: blue-green-red, 3 bytes a pixel, rows bottom-up (the first
// captured row is the last row of the output), rows `out_stride` bytes apart.
// Source rows are `in_stride` bytes apart (the driver's bytesperline), so
// padded lines convert like tight ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video_device {

// YUYV (4:2:2, Y0 U Y1 V for each pair of pixels), BT.601 studio range, as
// webcams send it. An odd width takes its last pixel from an incomplete pair
// (the row still holds the pair's four bytes, as V4L2 pads YUYV rows).
void ConvertYuyvToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                      std::uint8_t* out, std::size_t out_stride);

// The same for one row, without and with the vector unit; equal to the byte.
// width may be any value >= 0.
void YuyvRowToBgrScalar(const std::uint8_t* in, int width, std::uint8_t* out);
void YuyvRowToBgr(const std::uint8_t* in, int width, std::uint8_t* out);
// Whether YuyvRowToBgr uses the vector unit on this processor.
bool YuyvUsesVectorUnit();

// Packed 24-bit rows: already blue-green-red, or red-green-blue.
void ConvertBgr24ToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                       std::uint8_t* out, std::size_t out_stride);
void ConvertRgb24ToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                       std::uint8_t* out, std::size_t out_stride);

}  // namespace video_device
