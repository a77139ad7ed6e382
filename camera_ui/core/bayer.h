// The program's own look at raw Bayer frames, for the area white balance:
// which colour a raw sample is, the samples spread into an RGB24 buffer, and a
// bilinear demosaic of that buffer. RGB24 bytes are blue, green, red.
#pragma once

#include <cstdint>
#include <span>

namespace camera_ui {

enum BayerChannel : int { kNoChannel = 0, kBlue = 1, kGreen = 2, kRed = 3 };

// The channel of the sample at (row, column) for a layout of the camera
// library's DecodeType: 0 RGGB, 1 GBRG, 2 GRBG, 3 BGGR; 4 and above none.
int BayerChannelAt(int row, int column, int layout);

// Puts each 8-bit raw sample into the byte of its channel in the RGB24
// buffer; the other bytes keep their values.
void RawToRgbScatter(int width, int height, std::span<const std::uint8_t> raw,
                     std::span<std::uint8_t> rgb24, int layout);

// Fills in the two missing channels of every pixel off the one-pixel border
// from its neighbours, in place, and blackens the border.
void DemosaicBilinear(int width, int height, std::span<std::uint8_t> rgb24, int layout);

// The mean of the first width x height bytes of a raw frame, at least 1. The
// 2048 x 1536 read-out of type 14 at preview resolutions 2 and 3 is measured
// over that many samples whatever the image size.
int MeasureBrightness(std::span<const std::uint8_t> raw, int width, int height, int type,
                      int preview_resolution);

}  // namespace camera_ui
