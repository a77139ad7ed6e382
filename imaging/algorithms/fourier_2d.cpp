// CxImage::FFT2: prepares the two grey pictures, transforms them as one grid
// of complex numbers and writes the result back as grey pictures. The pictures
// are prepared as copies and handed over only at the end, so a failure or an
// escape leaves every picture as it was.
#include "imaging/algorithms/fourier_2d.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "imaging/algorithms/algorithm_support.h"

namespace imaging {
namespace {

constexpr BYTE kZeroLevel = 128;  // a pixel v stands for v - 128
constexpr double kVerticalPhaseSlope = 1e10;

// The smallest m with 2^m >= n: 8 gives 3, 9 gives 4, and 0 or 1 gives 0.
int Log2Ceiling(size_t n) {
  int m = 0;
  while ((static_cast<size_t>(1) << m) < n) {
    ++m;
  }
  return m;
}

// A power of two comes back unchanged, 600 becomes 1024. n must not exceed the largest power of
// two a long holds, or the shift overflows.
long NextPowerOf2(long n) {
  long p = 1;
  while (p < n) {
    p <<= 1;
  }
  return p;
}

bool Fail(CxImage& owner, const char* text) {
  owner.SetLastError(text);
  return false;
}

// The working picture of one part: a copy of its source (or of its
// destination when only that is given), grey and of the transform's size; a
// blank of value 128 (the number 0) when there is neither.
bool PrepareChannel(const CxImage* src, const CxImage* dst, long w, long h, CxImage& out) {
  const CxImage* input = src != nullptr ? src : dst;
  if (input == nullptr) {
    if (out.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 8) == nullptr) {
      return false;
    }
    out.SetGrayPalette();
    out.Clear(kZeroLevel);
    return true;
  }
  // A picture that was passed but is empty is an error; the blank stands in only for a null
  // pointer.
  if (!input->IsValid()) {
    return false;
  }
  out.Copy(*input, true, false, false);
  if (!out.IsValid() || !out.GrayScale()) {
    return false;
  }
  // Sizes differ when forceFFT has enlarged the grid or when the second part is not as large as
  // the first.
  if (static_cast<long>(out.GetWidth()) != w || static_cast<long>(out.GetHeight()) != h) {
    // The bilinear resampling gives 24 bits; its grey is exact on grey input.
    if (!out.Resample(w, h, 0) || !out.GrayScale()) {
      return false;
    }
  }
  return true;
}

// The complex grid: column by column for the reference transforms, row by
// row (with padded rows) for the fast one.
struct Grid {
  // The order of the members matters: they are initialised as declared, re takes its size from
  // stride, and im takes its size from re.
  size_t w;
  size_t h;
  bool by_columns;
  size_t stride;
  GridBuffer re;
  GridBuffer im;

  Grid(size_t width, size_t height, bool columns)
      : w(width),
        h(height),
        by_columns(columns),
        stride(columns ? width : PaddedStride(width)),
        re(columns ? w * h : stride * h),
        im(re.size()) {}

  // In a grid 3 wide and 2 high, point (1, 0) is entry 2 by columns and entry 3 * 0 + 1 = 1 by
  // rows.
  size_t At(size_t x, size_t y) const { return by_columns ? x * h + y : y * stride + x; }
};

void Fill(Grid& grid, const CxImage& real, const CxImage& imag) {
  for (size_t y = 0; y < grid.h; ++y) {
    const BYTE* r = real.GetBits(static_cast<DWORD>(y));
    const BYTE* i = imag.GetBits(static_cast<DWORD>(y));
    for (size_t x = 0; x < grid.w; ++x) {
      grid.re[grid.At(x, y)] = static_cast<double>(r[x]) - kZeroLevel;
      grid.im[grid.At(x, y)] = static_cast<double>(i[x]) - kZeroLevel;
    }
  }
}

void WriteBack(const Grid& grid, double nn, bool magnitude, CxImage& real, CxImage& imag) {
  for (size_t y = 0; y < grid.h; ++y) {
    BYTE* r = real.GetBits(static_cast<DWORD>(y));
    BYTE* i = imag.GetBits(static_cast<DWORD>(y));
    for (size_t x = 0; x < grid.w; ++x) {
      const double zr = grid.re[grid.At(x, y)];
      const double zi = grid.im[grid.At(x, y)];
      if (magnitude) {
        const double modulus = std::sqrt(zr * zr + zi * zi);
        // The logarithm has no value at 0, so a zero modulus is written as black. With nn at 64, a
        // modulus of 1 gives 64 * 3 = 192.
        r[x] = modulus == 0.0 ? 0 : TruncToByte(nn * (3.0 + std::log(modulus)));
        // With zr at 0 the quotient is undefined; the steep slope brings the angle close to plus
        // or minus pi/2 instead, and to 0 when zi is 0 too. Elsewhere the quotient makes z and -z
        // share one phase.
        const double phase = zr == 0.0 ? std::atan(zi * kVerticalPhaseSlope) : std::atan(zi / zr);
        i[x] = TruncToByte(kZeroLevel + nn * phase);
      } else {
        r[x] = TruncToByte(kZeroLevel + nn * zr);
        i[x] = TruncToByte(kZeroLevel + nn * zi);
      }
    }
  }
}

// Rows are the first half of the progress, columns the second.
GridProgress ProgressOf(CxImage& owner) {
  // The callback holds owner by reference and must not outlive it. Returning false, once the
  // escape flag is set, makes the transform stop.
  return [&owner](GridPass pass, size_t done, size_t total) {
    const long half = static_cast<long>(50 * done / total);
    owner.SetProgress(pass == GridPass::kRows ? half : 50 + half);
    return owner.GetEscape() == 0;
  };
}

}  // namespace

bool ReferenceRowsAndColumns(double* re, double* im, size_t w, size_t h, int dir, bool rowsPow2,
                             bool columnsPow2, const GridProgress& progress) {
  std::vector<double> line_re(w);
  std::vector<double> line_im(w);
  // Sized for the longer side, so that one pair serves the DFT calls of both passes.
  std::vector<double> scratch_re(std::max(w, h));
  std::vector<double> scratch_im(std::max(w, h));
  const int mw = Log2Ceiling(w);
  const int mh = Log2Ceiling(h);
  for (size_t y = 0; y < h; ++y) {
    // A row's points lie h entries apart in this layout, so each row is copied out, transformed
    // and copied back. Columns are contiguous and are transformed in place below.
    for (size_t x = 0; x < w; ++x) {
      line_re[x] = re[x * h + y];
      line_im[x] = im[x * h + y];
    }
    // The flag must be true only for an exact power of two: mw is rounded up, and for other
    // lengths 2^mw would exceed the line.
    if (rowsPow2) {
      CxImage::FFT(dir, mw, line_re.data(), line_im.data());
    } else {
      CxImage::DFT(dir, static_cast<long>(w), line_re.data(), line_im.data(), scratch_re.data(),
                   scratch_im.data());
    }
    for (size_t x = 0; x < w; ++x) {
      re[x * h + y] = line_re[x];
      im[x * h + y] = line_im[x];
    }
    // Stopping here leaves the grid partly transformed, so the caller has to discard it.
    if (progress && !progress(GridPass::kRows, y + 1, h)) {
      return false;
    }
  }
  for (size_t x = 0; x < w; ++x) {
    if (columnsPow2) {
      CxImage::FFT(dir, mh, re + x * h, im + x * h);
    } else {
      CxImage::DFT(dir, static_cast<long>(h), re + x * h, im + x * h, scratch_re.data(),
                   scratch_im.data());
    }
    if (progress && !progress(GridPass::kColumns, x + 1, w)) {
      return false;
    }
  }
  return true;
}

bool FourierTransform2D(CxImage& owner, CxImage* srcReal, CxImage* srcImag, CxImage* dstReal,
                        CxImage* dstImag, long direction, bool forceFFT, bool magnitude,
                        LineTransform how, const GridInspector& inspect) {
  // The real source, or the imaginary one without it, sets the size for both parts; the other is
  // resampled to fit.
  const CxImage* first = srcReal != nullptr ? srcReal : srcImag;
  if (first == nullptr) {
    return Fail(owner, "FFT2: no source picture");
  }
  if (!first->IsValid()) {
    return Fail(owner, "FFT2: the source picture is empty");
  }
  long w = static_cast<long>(first->GetWidth());
  long h = static_cast<long>(first->GetHeight());
  bool rows_pow2 = CxImage::IsPowerof2(w);
  bool columns_pow2 = CxImage::IsPowerof2(h);
  // Both sides are rounded up together, and one that is already a power of two keeps its length:
  // 600 x 512 becomes 1024 x 512.
  if (forceFFT && !(rows_pow2 && columns_pow2)) {
    w = NextPowerOf2(w);
    h = NextPowerOf2(h);
    rows_pow2 = columns_pow2 = true;
  }
  // Computed in 64 bits so that the product cannot wrap where long has 32. Two doubles per point
  // make 16 MiB for 1024 x 1024; row padding and the transforms' own buffers are not counted.
  const std::uint64_t grid_bytes =
      static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 2 * sizeof(double);
  if (grid_bytes > owner.GetMaxMemory()) {
    return Fail(owner, "FFT2: the picture is too large to transform");
  }
  CxImage real;
  CxImage imag;
  if (!PrepareChannel(srcReal, dstReal, w, h, real) ||
      !PrepareChannel(srcImag, dstImag, w, h, imag)) {
    return Fail(owner, "FFT2: the pictures cannot be prepared");
  }
  owner.SetProgress(0);
  try {
    Grid grid(static_cast<size_t>(w), static_cast<size_t>(h), how == LineTransform::kReference);
    Fill(grid, real, imag);
    const GridProgress progress = ProgressOf(owner);
    const bool done =
        how == LineTransform::kReference
            ? ReferenceRowsAndColumns(grid.re.data(), grid.im.data(), grid.w, grid.h,
                                      static_cast<int>(direction), rows_pow2, columns_pow2,
                                      progress)
            : TransformRowsAndColumns(grid.re.data(), grid.im.data(), grid.w, grid.h, grid.stride,
                                      static_cast<int>(direction), progress);
    // An escape returns false without setting an error text; the prepared copies are simply
    // dropped.
    if (!done) {
      return false;
    }
    if (inspect) {
      // The inspector gets the numbers before nn scales them and they become bytes. The accessor
      // refers to the local grid, so it must not be kept after the call.
      inspect(grid.w, grid.h, [&grid](size_t x, size_t y) {
        return std::complex<double>(grid.re[grid.At(x, y)], grid.im[grid.At(x, y)]);
      });
    }
    // This is the longer side divided by 16, so 256 gives about 16. It lifts the forward result,
    // which the fast transform has divided by w and h; the inverse uses the reciprocal, so the two
    // factors cancel over a round trip.
    double nn = std::pow(2.0, std::log(static_cast<double>(std::max(w, h))) / std::log(2.0) - 4.0);
    if (direction == -1) {
      nn = 1.0 / nn;
    }
    if (magnitude) {
      nn *= 4.0;
    }
    WriteBack(grid, nn, magnitude, real, imag);
  } catch (const std::bad_alloc&) {
    return Fail(owner, "FFT2: out of memory");
  }
  // Without a destination the result replaces the source. A part with neither has no target, and
  // its result is dropped.
  CxImage* real_target = dstReal != nullptr ? dstReal : srcReal;
  CxImage* imag_target = dstImag != nullptr ? dstImag : srcImag;
  if (real_target != nullptr) {
    real_target->Transfer(real);
  }
  if (imag_target != nullptr) {
    imag_target->Transfer(imag);
  }
  return true;
}

}  // namespace imaging

bool CxImage::FFT2(CxImage* srcReal, CxImage* srcImag, CxImage* dstReal, CxImage* dstImag,
                   long direction, bool bForceFFT, bool bMagnitude) {
  // The object called on lends its progress, escape flag, memory limit and error text; its own
  // pixels take part only if it is also passed as one of the pictures.
  return imaging::FourierTransform2D(*this, srcReal, srcImag, dstReal, dstImag, direction,
                                     bForceFFT, bMagnitude, imaging::LineTransform::kFast);
}
