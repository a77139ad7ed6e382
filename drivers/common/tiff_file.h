// TIFF files through libtiff. Writing to a path that already holds a TIFF
// appends one more page; writing to a new path creates the file under a
// temporary name and renames it when complete. A failed append leaves the
// earlier pages exactly as they were.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/wintypes.h"

namespace drivers {

// Photometric kinds of WriteTiffImage and WriteTiffImage16.
enum TiffPhotometricKind : int {
  kTiffGray = 1,
  kTiffRgb = 2,      // pixels arrive blue-green-red
  kTiffPalette = 3,  // WriteTiffImage only
};

// Compression kinds: 0 none, 1 JPEG, 2 LZW; any other kind is recorded as
// compression 255, which no reader decodes (the drivers always pass 0).
enum TiffCompressionKind : int {
  kTiffNoCompression = 0,
  kTiffJpeg = 1,
  kTiffLzw = 2,
};

// Word-swap kind 1 writes the samples as given; the 16-bit writer swaps the
// two bytes of every sample for any other kind.
constexpr int kTiffNoWordSwap = 1;

// Results of WriteTiffImage and WriteTiffImage16.
constexpr int kTiffWritten = 0;
constexpr int kTiffNotWritten = 2;    // not opened, or a write failed
constexpr int kTiffUnsupported = -1;  // kind, depth or input size not usable

// Writes one image of 8-bit samples (rows bottom-up, each row
// ceil(width x bits_per_pixel / 8) bytes). Kind RGB takes 24 bits per pixel;
// gray and palette take 1, 2, 4 or 8. The palette (blue-green-red quads) is
// used only by kind palette; missing entries are black. Failures to open or
// to write print a line to standard error.
int WriteTiffImage(const std::string& path, int width, int height, int photometric_kind,
                   int bits_per_pixel, int compression_kind, int word_swap_kind,
                   std::span<const RGBQUAD> palette, std::span<const std::uint8_t> pixels);

// Writes one image of 16-bit little-endian samples, rows top-down and already
// in red-green-blue order: kind gray with 16 bits per pixel, kind RGB with 48.
int WriteTiffImage16(const std::string& path, std::span<const std::uint8_t> samples, int width,
                     int height, int photometric_kind, int bits_per_pixel, int compression_kind,
                     int word_swap_kind);

// Reverses the order of the rows in place. 0, or -1 for a bit depth other
// than 1, 2, 4, 8, 16, 24 or 48 or a buffer shorter than the image.
int TiffFlipRows(int width, int height, int bits_per_pixel, std::span<std::uint8_t> pixels);

// A driver output frame (blue-green-red, bottom-up) as a 24-bit RGB page.
bool WriteTiff24File(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                     int height);
// A 48-bit output frame (three 16-bit little-endian samples per pixel, blue
// first, bottom-up) as a 48-bit RGB page.
bool WriteTiff48File(const std::string& path, std::span<const std::uint8_t> bgr48, int width,
                     int height);

}  // namespace drivers
