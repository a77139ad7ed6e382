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

// Saturation and tables on one row of pixels: with g the green of `green`
// (the re-interpolated greens) and b, r the pixel's own blue and red,
// b' = g + s (b - g) / 65536 and r' likewise, truncated toward zero and
// clamped; out = (blue[b'], green[g], red[r']). `work` and `out` may not
// overlap.
using ToneRowFn = void (*)(const std::uint8_t* work, const std::uint8_t* green, int width,
                           const std::uint8_t* blue, const std::uint8_t* greenTable,
                           const std::uint8_t* red, int saturation, std::uint8_t* out);

// The greens of one row of pixels into `green`; with `up` and `down` given,
// the greens at columns first, first + 2, ... up to width - 3 become the mean of
// their four neighbours' greens (green above + left + right + below, >> 2).
using GreenRowFn = void (*)(const std::uint8_t* up, const std::uint8_t* cur,
                            const std::uint8_t* down, int width, int first, std::uint8_t* green);

struct Kernels {
  const char* name;
  BayerRowFn bayer_row;
  MonoRowFn mono_row;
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
