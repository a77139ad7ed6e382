// The discrete Fourier transform of any length, fast: a mixed-radix Stockham
// transform (radices 4, 2, 3 and the odd primes) that works on a batch of lines
// at once, the batch being the innermost index so the butterflies run over
// contiguous lanes. Small odd primes are summed directly; a large prime p is
// turned into a cyclic convolution of length p - 1 (Rader), computed by a plan
// of that length, so every length costs O(n log n). The direction and scaling follow CxImage::FFT
// and CxImage::DFT: forward (1) is exp(-2 pi i jk / n) scaled by 1 / n; any other direction is
// exp(+2 pi i jk / n) unscaled.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/large_buffer.h"

namespace imaging {

class LinePlan {
 public:
  static constexpr size_t kLanes = 4;

  // The largest prime summed directly; above it a radix goes through Rader's
  // convolution.
  static constexpr size_t kLargestDirectRadix = 31;

  // Throws std::bad_alloc when its tables cannot be had.
  LinePlan(size_t n, int dir);
  ~LinePlan();
  LinePlan(const LinePlan&) = delete;
  LinePlan& operator=(const LinePlan&) = delete;

  size_t Length() const { return n_; }

  // Transforms `lanes` lines (1..kLanes) in place: point k of line l is at
  // k * point_stride + l * lane_stride in both arrays.
  void Transform(double* re, double* im, std::ptrdiff_t point_stride, std::ptrdiff_t lane_stride,
                 size_t lanes);

 private:
  struct RaderStage;
  struct Stage {
    size_t radix = 0;
    size_t before = 0;               // product of the radices of the stages done before
    size_t after = 0;                // n / (before * radix)
    std::vector<double> twiddle_re;  // per k < before, per t = 1 .. radix - 1
    std::vector<double> twiddle_im;
    std::vector<double> root_re;  // the radix's own roots, for odd primes above 3
    std::vector<double> root_im;
    std::unique_ptr<RaderStage> rader;  // for primes above kLargestDirectRadix
  };

  // Unscaled, with the exponent's sign given: the plans inside Rader stages.
  LinePlan(size_t n, double sign, double scale);

  void Gather(const double* re, const double* im, std::ptrdiff_t point_stride,
              std::ptrdiff_t lane_stride, size_t lanes);
  void Scatter(const double* result, double* re, double* im, std::ptrdiff_t point_stride,
               std::ptrdiff_t lane_stride, size_t lanes) const;
  // Runs every stage from `first` (which it may overwrite), ping-ponging with
  // `second`; returns the one that holds the result.
  double* RunStages(double* first, double* second);
  void RunStage(const Stage& stage, const double* in, double* out);
  void RunRader(const Stage& stage, const double* in, double* out);

  size_t n_;
  double sign_;  // -1 forward, +1 inverse: the sign of the exponent
  double scale_;
  std::vector<Stage> stages_;
  // Ping-pong buffers of n entries; an entry is kLanes real parts followed by
  // kLanes imaginary parts, so that one entry is one cache line.
  std::vector<double> a_, b_;
  std::vector<double> odd_;  // an odd radix's inputs, sums and differences
};

// Memory for a grid: zero-filled doubles, aligned for the lane vectors and
// backed by huge pages where the system allows, since the column pass touches
// a new page with every point. Throws std::bad_alloc.
class GridBuffer {
 public:
  explicit GridBuffer(size_t count) : data_(count, 0.0) {}
  double* data() { return data_.data(); }
  const double* data() const { return data_.data(); }
  size_t size() const { return data_.size(); }
  double& operator[](size_t i) { return data_[i]; }
  double operator[](size_t i) const { return data_[i]; }

 private:
  std::vector<double, platform::LargeBufferAllocator<double>> data_;
};

enum class GridPass { kRows, kColumns };
// Called after each batch of lines with the lines done of the pass and its
// total; returning false stops the transform.
using GridProgress = std::function<bool(GridPass pass, size_t done, size_t total)>;

// The row stride to store a grid of width w with: a little longer than w
// where w would make the column pass fight over cache sets.
size_t PaddedStride(size_t w);

// Both passes of the two-dimensional transform on a w x h grid of complex
// numbers stored row by row, `stride` values apart (real and imaginary parts
// in arrays of their own): every row, then every column, each line by
// LinePlan. False when progress stopped it. Throws std::bad_alloc.
bool TransformRowsAndColumns(double* re, double* im, size_t w, size_t h, size_t stride, int dir,
                             const GridProgress& progress);

}  // namespace imaging
