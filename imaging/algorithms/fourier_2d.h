// The two-dimensional Fourier transform of 8-bit grey pictures behind
// CxImage::FFT2, with a choice of one-dimensional transform: the program runs
// the fast mixed-radix one; the radix-2 and direct transforms it was first
// written with (CxImage::FFT, CxImage::DFT) stay available as the reference
// that tests and benchmarks compare it with.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>

#include "imagekit/ximage.h"
#include "imaging/algorithms/fourier_fast.h"

namespace imaging {

enum class LineTransform { kReference, kFast };

// The transformed grid, before it becomes pictures: at(x, y) is the complex
// number of pixel (x, y) (kit rows).
using GridInspector = std::function<void(
    size_t w, size_t h, const std::function<std::complex<double>(size_t x, size_t y)>& at)>;

// CxImage::FFT2 on owner (whose progress and escape flag it uses) with the
// given line transform; inspect, when given, sees the grid.
bool FourierTransform2D(CxImage& owner, CxImage* srcReal, CxImage* srcImag, CxImage* dstReal,
                        CxImage* dstImag, long direction, bool forceFFT, bool magnitude,
                        LineTransform how, const GridInspector& inspect = {});

// The reference passes on a w x h grid stored column by column (column x at
// x * h): every row by CxImage::FFT when rowsPow2 else CxImage::DFT, then every
// column likewise. False when progress stopped it. Throws std::bad_alloc.
bool ReferenceRowsAndColumns(double* re, double* im, size_t w, size_t h, int dir, bool rowsPow2,
                             bool columnsPow2, const GridProgress& progress);

}  // namespace imaging
