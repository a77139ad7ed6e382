// The inner loops of CImagePipeline, one row at a time, each in a plain
// version and, where the processor offers it, a vector version that gives the
// same bytes. The pipeline picks the best version once; the tests run every
// version against the plain one.
#pragma once

#include <cstdint>
#include <span>

namespace drivers::pipeline_kernels {

// Demosaics the inner pixels (columns 1 .. width - 2) of a Bayer row that has
// a row above and below. redRow: the row holds red and green samples, red at
// even columns (else green at even and blue at odd columns). Output pixels are
// blue, green, red, or red, green, blue with swapRedBlue; `out` points at the
// row's pixel 0.
using BayerRowFn = void (*)(const std::uint8_t* up, const std::uint8_t* mid,
                            const std::uint8_t* down, int width, bool redRow, bool swapRedBlue,
                            std::uint8_t* out);

// Copies each of `width` samples into the three bytes of a pixel.
using MonoRowFn = void (*)(const std::uint8_t* samples, int width, std::uint8_t* out);

// Splits `width` pixels of 3 bytes into three planes (byte 0, 1, 2 of each
// pixel); reversed: the planes take the pixels in reverse order.
using SplitRowFn = void (*)(const std::uint8_t* pixels, int width, bool reversed,
                            std::uint8_t* plane0, std::uint8_t* plane1, std::uint8_t* plane2);

// A row's greens (a plane) into `out`; with `up` and `down` (the greens of the
// rows above and below) given, the greens at columns first, first + 2, ... up
// to width - 3 become (green above + left + right + below) >> 2.
using GreenRowFn = void (*)(const std::uint8_t* up, const std::uint8_t* cur,
                            const std::uint8_t* down, int width, int first, std::uint8_t* out);

// Saturation and tables on one row given as planes: b' = g + s (b - g) / 65536
// and r' likewise, truncated toward zero and clamped to 0..255; the output
// pixel is (blue[b'], green[g], red[r']).
using ToneRowFn = void (*)(const std::uint8_t* blue, const std::uint8_t* green,
                           const std::uint8_t* red, int width, const std::uint8_t* blueTable,
                           const std::uint8_t* greenTable, const std::uint8_t* redTable,
                           int saturation, std::uint8_t* out);

struct Kernels {
  const char* name;
  BayerRowFn bayer_row;
  MonoRowFn mono_row;
  SplitRowFn split_row;
  GreenRowFn green_row;
  ToneRowFn tone_row;
};

// The plain loops.
const Kernels& PlainKernels();
// Every version this processor can run, the plain one first.
std::span<const Kernels* const> AvailableKernels();
// The fastest of them.
const Kernels& BestKernels();

}  // namespace drivers::pipeline_kernels
