#include "drivers/common/image_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "drivers/common/image_pipeline_kernels.h"

namespace drivers {

namespace {

constexpr float kMaxContrast = 3.55f;
constexpr float kMaxGamma = 2.0f;
constexpr float kMaxSaturation = 2.0f;
constexpr float kMinWhiteBalanceGain = 1.0f;
constexpr float kMaxWhiteBalanceGain = 3.5f;
// One in five pixels feeds the white-balance statistics.
constexpr int kWhiteBalanceStep = 5;
constexpr float kWhiteBalanceFraction = 0.2f;
// 1/255 as the tables have always been computed with: a single-precision
// constant, used at its single-precision value in double arithmetic.
constexpr double kByteToUnit = static_cast<double>(0.003921569f);
// Two windows of three work rows each, a row held as three planes; and the
// plane of re-interpolated greens.
constexpr int kWorkRowCount = 6;
constexpr int kWorkPlaneCount = kWorkRowCount * 3 + 1;

// Truncates toward zero, then clamps to a byte (NaN counts as 0).
std::uint8_t TruncateToByte(double v) {
  if (!(v > 0.0)) {
    return 0;
  }
  if (v >= 255.0) {
    return 255;
  }
  return static_cast<std::uint8_t>(v);
}

// Mean of n neighbours (n = 0..4) as the demosaic divides: shifts for two and
// four, a truncating division for three, nothing to average gives 0.
int Average(int sum, int n) {
  switch (n) {
    case 1:
      return sum;
    case 2:
      return sum >> 1;
    case 3:
      return sum / 3;
    case 4:
      return sum >> 2;
    default:
      return 0;
  }
}

// The Bayer layouts reduce to RGGB seen from row 0 or row 1 (GBRG), with red
// and blue exchanged at the end for the other two.
struct BayerLayout {
  int row_phase;  // 1 when row 0 of the samples is a blue row (G B)
  bool swap;      // exchange bytes 0 and 2 of every output pixel
};

BayerLayout LayoutOf(int pattern) {
  switch (pattern) {
    case CImagePipeline::kPatternGBRG:
      return {1, false};
    case CImagePipeline::kPatternRGGB:
      return {0, false};
    case CImagePipeline::kPatternBGGRSwapped:
    case CImagePipeline::kPatternBGGR:
      return {0, true};
    case CImagePipeline::kPatternGRBGSwapped:
    case CImagePipeline::kPatternGRBG:
    default:
      return {1, true};
  }
}

// Reads samples with a row stride and tells which neighbours exist.
struct SampleGrid {
  const std::uint8_t* data;
  std::ptrdiff_t stride;
  int width;
  int height;

  int At(int r, int c) const { return data[r * stride + c]; }
  // Sum and count of the listed neighbours that lie inside the frame.
  template <std::size_t N>
  int Mean(int r, int c, const std::array<std::array<int, 2>, N>& offsets) const {
    int sum = 0;
    int n = 0;
    for (const auto& [dr, dc] : offsets) {
      const int rr = r + dr;
      const int cc = c + dc;
      if (rr >= 0 && rr < height && cc >= 0 && cc < width) {
        sum += At(rr, cc);
        ++n;
      }
    }
    return Average(sum, n);
  }
};

constexpr std::array<std::array<int, 2>, 4> kCross{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
constexpr std::array<std::array<int, 2>, 4> kDiagonal{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
constexpr std::array<std::array<int, 2>, 2> kHorizontal{{{0, -1}, {0, 1}}};
constexpr std::array<std::array<int, 2>, 2> kVertical{{{-1, 0}, {1, 0}}};

// One pixel with the border rules: only neighbours inside the frame count.
void DemosaicPixelAtBorder(const SampleGrid& g, int r, int c, int row_phase, std::uint8_t* out,
                           int bi, int ri) {
  const bool red_row = ((r + row_phase) & 1) == 0;
  const bool even_col = (c & 1) == 0;
  const int s = g.At(r, c);
  int red, green, blue;
  if (red_row && even_col) {
    red = s;
    green = g.Mean(r, c, kCross);
    blue = g.Mean(r, c, kDiagonal);
  } else if (!red_row && !even_col) {
    blue = s;
    green = g.Mean(r, c, kCross);
    red = g.Mean(r, c, kDiagonal);
  } else if (red_row) {
    green = s;
    red = g.Mean(r, c, kHorizontal);
    blue = g.Mean(r, c, kVertical);
  } else {
    green = s;
    blue = g.Mean(r, c, kHorizontal);
    red = g.Mean(r, c, kVertical);
  }
  out[bi] = static_cast<std::uint8_t>(blue);
  out[1] = static_cast<std::uint8_t>(green);
  out[ri] = static_cast<std::uint8_t>(red);
}

void DemosaicBayer(const SampleGrid& g, std::uint8_t* output, std::ptrdiff_t out_stride,
                   BayerLayout layout, pipeline_kernels::BayerRowFn bayer_row) {
  const int w = g.width;
  const int h = g.height;
  const int bi = layout.swap ? 2 : 0;
  const int ri = layout.swap ? 0 : 2;
  for (int r = 0; r < h; ++r) {
    std::uint8_t* out = output + r * out_stride;
    if (r == 0 || r == h - 1 || w < 3) {
      for (int c = 0; c < w; ++c) {
        DemosaicPixelAtBorder(g, r, c, layout.row_phase, out + 3 * c, bi, ri);
      }
      continue;
    }
    DemosaicPixelAtBorder(g, r, 0, layout.row_phase, out, bi, ri);
    const bool red_row = ((r + layout.row_phase) & 1) == 0;
    bayer_row(g.data + (r - 1) * g.stride, g.data + r * g.stride, g.data + (r + 1) * g.stride, w,
              red_row, layout.swap, out);
    DemosaicPixelAtBorder(g, r, w - 1, layout.row_phase, out + 3 * (w - 1), bi, ri);
  }
}

// Bytes a buffer of `rows` rows `stride` apart, the last one `last` bytes long,
// needs; false when it cannot be represented.
bool FitsIn(std::size_t size, std::ptrdiff_t stride, int rows, std::ptrdiff_t last) {
  if (rows <= 0) {
    return true;
  }
  const auto need = static_cast<unsigned long long>(stride) * static_cast<unsigned>(rows - 1) +
                    static_cast<unsigned long long>(last);
  return need <= size;
}

}  // namespace

CImagePipeline::CImagePipeline(GreenStep green)
    : green_(green), kernels_(pipeline_kernels::BestKernels()) {
  std::lock_guard lock(settings_mutex_);
  RebuildLocked();
}

CImagePipeline::~CImagePipeline() = default;

void CImagePipeline::SetPattern(int code) {
  if (code >= 1 && code <= kPatternMonochrome) {
    pattern_.store(code);
  }
}

void CImagePipeline::SetSize(int width, int height) {
  std::lock_guard lock(frame_mutex_);
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const auto plane = static_cast<std::size_t>(std::max(width_, output_width_));
  const std::size_t want = width_ > 0 && height_ > 0 ? plane * kWorkPlaneCount : 0;
  if (want != work_rows_.size()) {
    std::vector<std::uint8_t>().swap(work_rows_);
    try {
      work_rows_.resize(want);
    } catch (const std::bad_alloc&) {
      // Without working rows Demosaic refuses frames; the driver skips them.
      std::vector<std::uint8_t>().swap(work_rows_);
    }
  }
}

void CImagePipeline::SetOutputSize(int width, int height) {
  {
    std::lock_guard lock(frame_mutex_);
    output_width_ = std::max(width, 0);
    output_height_ = std::max(height, 0);
  }
  // The working rows must hold an output row too.
  SetSize(GetWidth(), GetHeight());
}

int CImagePipeline::GetWidth() const {
  std::lock_guard lock(frame_mutex_);
  return width_;
}
int CImagePipeline::GetHeight() const {
  std::lock_guard lock(frame_mutex_);
  return height_;
}
int CImagePipeline::GetOutputWidth() const {
  std::lock_guard lock(frame_mutex_);
  return output_width_;
}
int CImagePipeline::GetOutputHeight() const {
  std::lock_guard lock(frame_mutex_);
  return output_height_;
}

void CImagePipeline::SetContrast(float factor) {
  std::lock_guard lock(settings_mutex_);
  settings_.contrast = std::clamp(factor, 0.0f, kMaxContrast);
  RebuildLocked();
}

float CImagePipeline::GetContrast() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.contrast;
}

void CImagePipeline::SetGamma(float exponent) {
  std::lock_guard lock(settings_mutex_);
  settings_.gamma = std::clamp(exponent, 0.0f, kMaxGamma);
  RebuildLocked();
}

float CImagePipeline::GetGamma() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.gamma;
}

void CImagePipeline::SetSaturation(float factor) {
  std::lock_guard lock(settings_mutex_);
  // A factor that is not a number counts as 0 rather than reaching the
  // conversion to int.
  const float clamped = factor > 0.0f ? std::min(factor, kMaxSaturation) : 0.0f;
  settings_.saturation = static_cast<int>(clamped * 65536.0f);
  RebuildLocked();
}

int CImagePipeline::GetSaturation() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.saturation;
}

void CImagePipeline::SetGains(float gain0, float gain1, float gain2) {
  std::lock_guard lock(settings_mutex_);
  settings_.gains = {gain0, gain1, gain2};
  RebuildLocked();
}

float CImagePipeline::GetGain0() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.gains[0];
}
float CImagePipeline::GetGain1() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.gains[1];
}
float CImagePipeline::GetGain2() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.gains[2];
}

std::array<float, 3> CImagePipeline::GetChannelMeans() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.means;
}

bool CImagePipeline::TablesActive() const {
  std::lock_guard lock(settings_mutex_);
  return tone_.active;
}

CImagePipeline::Tables CImagePipeline::GetTables() const {
  std::lock_guard lock(settings_mutex_);
  return tone_.tables;
}

CImagePipeline::ToneState CImagePipeline::BuildToneState(const Settings& s) {
  ToneState tone;
  const double k = s.saturation / 65536.0;
  Table base{};
  for (int i = 0; i < 256; ++i) {
    const double v =
        ((std::pow(i * kByteToUnit, static_cast<double>(s.gamma)) - 0.5) * s.contrast + 0.5) *
        255.0;
    base[i] = TruncateToByte(v);
  }
  for (int channel = 0; channel < 3; ++channel) {
    const double scale = 1.0 - k + k * s.gains[channel];
    for (int j = 0; j < 256; ++j) {
      tone.tables[channel][j] = base[TruncateToByte(j * scale)];
    }
  }
  tone.saturation = s.saturation;
  tone.active = !(s.gamma == 1.0f && s.contrast == 1.0f && s.saturation == kNeutralSaturation &&
                  s.gains[0] == 1.0f && s.gains[1] == 1.0f && s.gains[2] == 1.0f);
  return tone;
}

void CImagePipeline::RebuildLocked() {
  tone_ = BuildToneState(settings_);
}

int CImagePipeline::Demosaic(std::span<const std::uint8_t> samples, std::span<std::uint8_t> output,
                             int rowStride, int outputRowBytes) {
  std::lock_guard lock(frame_mutex_);
  const int w = width_;
  const int h = height_;
  if (work_rows_.empty() || w <= 0 || h <= 0) {
    return 0;
  }
  if (rowStride < w || outputRowBytes < kBytesPerPixel * w ||
      !FitsIn(samples.size(), rowStride, h, w) ||
      !FitsIn(output.size(), outputRowBytes, h, std::ptrdiff_t{kBytesPerPixel} * w)) {
    return 0;
  }
  const SampleGrid grid{samples.data(), rowStride, w, h};
  const int pattern = pattern_.load();
  if (pattern == kPatternMonochrome) {
    for (int r = 0; r < h; ++r) {
      kernels_.mono_row(grid.data + r * grid.stride, w,
                        output.data() + static_cast<std::ptrdiff_t>(r) * outputRowBytes);
    }
  } else {
    DemosaicBayer(grid, output.data(), outputRowBytes, LayoutOf(pattern), kernels_.bayer_row);
  }
  return 1;
}

void CImagePipeline::RunWhiteBalance(std::span<const std::uint8_t> frame, int rowBytes,
                                     bool rowMirror, bool fullTurn) {
  const int w = output_width_;
  const int h = output_height_;
  const bool reversed = rowMirror != fullTurn;
  std::array<std::uint64_t, 3> sum{0, 0, 0};
  // Every fifth pixel of the turned and mirrored picture, counted row by row.
  for (int r = 0; r < h; ++r) {
    const int src_row = fullTurn ? h - 1 - r : r;
    const std::uint8_t* row = frame.data() + static_cast<std::ptrdiff_t>(src_row) * rowBytes;
    const auto first = static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(w);
    int c = static_cast<int>((kWhiteBalanceStep - first % kWhiteBalanceStep) % kWhiteBalanceStep);
    for (; c < w; c += kWhiteBalanceStep) {
      const std::uint8_t* px = row + kBytesPerPixel * (reversed ? w - 1 - c : c);
      sum[0] += px[0];
      sum[1] += px[1];
      sum[2] += px[2];
    }
  }
  const float n = static_cast<float>(static_cast<long long>(w) * h) * kWhiteBalanceFraction;
  std::array<float, 3> mean{};
  for (int ch = 0; ch < 3; ++ch) {
    mean[ch] = std::max(static_cast<float>(static_cast<double>(sum[ch]) / n), 1.0f);
  }
  std::lock_guard lock(settings_mutex_);
  settings_.means = mean;
  settings_.gains[0] = std::clamp(mean[1] / mean[0], kMinWhiteBalanceGain, kMaxWhiteBalanceGain);
  settings_.gains[1] = 1.0f;
  settings_.gains[2] = std::clamp(mean[1] / mean[2], kMinWhiteBalanceGain, kMaxWhiteBalanceGain);
  RebuildLocked();
}

namespace {

// The output stage keeps copies of the work rows it still needs while it
// overwrites the frame in place: a work row is the frame row it comes from,
// turned and mirrored as asked, held as three planes (blue, green, red).
class WorkRowCache {
 public:
  WorkRowCache(std::uint8_t* storage, std::size_t plane_size, const std::uint8_t* frame,
               std::ptrdiff_t frame_stride, int width, int height, bool turn, bool reversed,
               pipeline_kernels::SplitRowFn split)
      : storage_(storage),
        plane_size_(plane_size),
        frame_(frame),
        frame_stride_(frame_stride),
        width_(width),
        height_(height),
        turn_(turn),
        reversed_(reversed),
        split_(split) {
    tags_.fill(-1);
  }

  // Makes sure the listed rows (those inside the frame) are held. Call before
  // the frame rows they come from are overwritten.
  void Hold(std::initializer_list<int> rows) {
    for (int row : rows) {
      if (row < 0 || row >= height_ || Find(row) >= 0) {
        continue;
      }
      int slot = 0;
      while (slot < kWorkRowCount - 1 && tags_[slot] >= 0 && Needed(tags_[slot], rows)) {
        ++slot;
      }
      Load(row, slot);
    }
  }

  // Plane 0, 1 or 2 of a held row.
  const std::uint8_t* Plane(int row, int plane) const {
    return storage_ + (Find(row) * 3 + plane) * plane_size_;
  }

 private:
  static bool Needed(int row, std::initializer_list<int> rows) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  int Find(int row) const {
    for (int slot = 0; slot < kWorkRowCount; ++slot) {
      if (tags_[slot] == row) {
        return slot;
      }
    }
    return -1;
  }
  void Load(int row, int slot) {
    const int src_row = turn_ ? height_ - 1 - row : row;
    std::uint8_t* planes = storage_ + slot * 3 * plane_size_;
    split_(frame_ + src_row * frame_stride_, width_, reversed_, planes, planes + plane_size_,
           planes + 2 * plane_size_);
    tags_[slot] = row;
  }

  std::uint8_t* storage_;
  std::size_t plane_size_;
  const std::uint8_t* frame_;
  std::ptrdiff_t frame_stride_;
  int width_;
  int height_;
  bool turn_;
  bool reversed_;
  pipeline_kernels::SplitRowFn split_;
  std::array<int, kWorkRowCount> tags_{};
};

}  // namespace

int CImagePipeline::OutputStage(std::span<std::uint8_t> frame, int rowBytes, int bytesPerPixel,
                                bool rowMirror, bool fullTurn, RowOrder order) {
  std::lock_guard lock(frame_mutex_);
  const int w = output_width_;
  const int h = output_height_;
  if (bytesPerPixel != kBytesPerPixel || w <= 0 || h <= 0 || work_rows_.empty() ||
      static_cast<long long>(w) * h > static_cast<long long>(width_) * height_ ||
      rowBytes < kBytesPerPixel * w ||
      !FitsIn(frame.size(), rowBytes, h, std::ptrdiff_t{kBytesPerPixel} * w)) {
    return 0;
  }
  if (white_balance_request_.load()) {
    RunWhiteBalance(frame, rowBytes, rowMirror, fullTurn);
    white_balance_request_.store(false);
  }
  ToneState tone;
  {
    std::lock_guard settings_lock(settings_mutex_);
    tone = tone_;
  }

  const std::size_t plane_size = work_rows_.size() / kWorkPlaneCount;
  WorkRowCache cache(work_rows_.data(), plane_size, frame.data(), rowBytes, w, h, fullTurn,
                     rowMirror != fullTurn, kernels_.split_row);
  const bool bottom_up = order == RowOrder::kBottomUp;
  const bool reinterpolate = green_ == GreenStep::kReinterpolate;
  // The lattice of green sites: row + column odd, even after a row mirror.
  const int lattice = rowMirror ? 0 : 1;
  std::uint8_t* green = work_rows_.data() + kWorkRowCount * 3 * plane_size;

  auto process = [&](int r) {
    const bool inner = reinterpolate && r >= 1 && r <= h - 2;
    // The first column of the green lattice, from column 1.
    const int first = ((r + 1) & 1) == lattice ? 1 : 2;
    kernels_.green_row(inner ? cache.Plane(r - 1, 1) : nullptr, cache.Plane(r, 1),
                       inner ? cache.Plane(r + 1, 1) : nullptr, w, first, green);
    const int dst_row = bottom_up ? h - 1 - r : r;
    kernels_.tone_row(cache.Plane(r, 0), green, cache.Plane(r, 2), w, tone.tables[0].data(),
                      tone.tables[1].data(), tone.tables[2].data(), tone.saturation,
                      frame.data() + static_cast<std::ptrdiff_t>(dst_row) * rowBytes);
  };

  if (fullTurn == bottom_up) {
    // Every work row is written back over the frame row it came from.
    for (int r = 0; r < h; ++r) {
      cache.Hold({r - 1, r, r + 1});
      process(r);
    }
  } else {
    // Work row r lands where work row h - 1 - r came from: go from both ends.
    for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
      cache.Hold({top - 1, top, top + 1, bottom - 1, bottom, bottom + 1});
      process(top);
      if (bottom != top) {
        process(bottom);
      }
    }
  }
  return 1;
}

float PipelineGamma(int gamma) {
  return static_cast<float>((gamma + 48) * 0.0078125);
}

float PipelineContrast(int contrast) {
  // 0.01 at its single-precision value, as the factor has always been formed.
  return static_cast<float>((contrast + 100) * static_cast<double>(0.01f));
}

}  // namespace drivers
