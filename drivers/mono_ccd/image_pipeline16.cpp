#include "drivers/mono_ccd/image_pipeline16.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

static_assert(std::endian::native == std::endian::little,
              "16-bit output samples are handed on as little-endian bytes");

namespace drivers {
namespace {

constexpr float kMaxContrast = 3.55f;
constexpr float kMaxGammaExponent = 2.0f;
constexpr int kMaxSample = 65535;
constexpr int kNeutralSaturation = 65536;

// Colour of each position of the 2 x 2 cell at row 0, column 0 of the sample
// data, as output sample index (0 blue, 1 green, 2 red): {row0 col0, row0 col1,
// row1 col0, row1 col1}. Codes 1 and 3, which no driver selects, are the two
// layouts the others leave out (as in the 8-bit pipeline).
struct BayerLayout {
  std::array<int, 4> cell;
  bool swap_red_blue;
};

constexpr BayerLayout kGrbg{{1, 2, 0, 1}, false};  // G R / B G
constexpr BayerLayout kGbrg{{1, 0, 2, 1}, false};  // G B / R G
constexpr BayerLayout kBggr{{0, 1, 1, 2}, false};  // B G / G R
constexpr BayerLayout kRggb{{2, 1, 1, 0}, false};  // R G / G B

BayerLayout LayoutFor(int code) {
  switch (code) {
    case 1:
      return kGrbg;
    case 2:
      return kGbrg;
    case 3:
      return kBggr;
    case 5:
      return {kRggb.cell, true};
    case 6:
      return {kGbrg.cell, true};
    default:
      return kRggb;
  }
}

std::uint16_t ClampSample(std::int64_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, kMaxSample));
}

}  // namespace

CImagePipeline16::CImagePipeline16() {
  RebuildTables();
}

CImagePipeline16::~CImagePipeline16() = default;

void CImagePipeline16::SetPattern(int code) {
  if (code >= 1 && code <= 7) {
    pattern_ = code;
  }
}

void CImagePipeline16::SetSize(int width, int height) {
  std::lock_guard lock(frame_mutex_);
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (pixels * 3 != work_.size()) {
    std::vector<std::uint16_t>().swap(work_);
  }
  if (work_.empty() && pixels > 0) {
    try {
      work_.resize(pixels * 3);
    } catch (const std::bad_alloc&) {
      // Demosaic reports the missing buffer by returning 0 for every frame.
    }
  }
  demosaic_width_ = width;
  demosaic_height_ = height;
}

void CImagePipeline16::SetOutputSize(int width, int height) {
  std::lock_guard lock(frame_mutex_);
  output_width_ = width;
  output_height_ = height;
}

void CImagePipeline16::SetContrast(float factor) {
  {
    std::lock_guard lock(settings_mutex_);
    contrast_ = std::clamp(factor, 0.0f, kMaxContrast);
  }
  RebuildTables();
}

void CImagePipeline16::SetGamma(float exponent) {
  {
    std::lock_guard lock(settings_mutex_);
    gamma_ = std::clamp(exponent, 0.0f, kMaxGammaExponent);
  }
  RebuildTables();
}

float CImagePipeline16::GetContrast() const {
  std::lock_guard lock(settings_mutex_);
  return contrast_;
}

float CImagePipeline16::GetGamma() const {
  std::lock_guard lock(settings_mutex_);
  return gamma_;
}

void CImagePipeline16::RebuildTables() {
  // The new set is built aside and published whole, so a frame in the output
  // stage keeps the set it started with. settings_mutex_ stays held while
  // building, so two setters publish in the order they stored their values.
  std::lock_guard settings(settings_mutex_);
  auto tables = std::make_shared<Tables>();
  const double gamma = gamma_;
  const double contrast = contrast_;
  std::array<std::uint16_t, kTableSize> base;
  for (int i = 0; i < kTableSize; ++i) {
    const double v = ((std::pow(i / 65535.0, gamma) - 0.5) * contrast + 0.5) * 65535.0;
    base[i] = static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0));
  }
  const double k = saturation_ / 65536.0;
  for (int c = 0; c < 3; ++c) {
    const double scale = 1.0 - k + k * static_cast<double>(gains_[c]);
    for (int j = 0; j < kTableSize; ++j) {
      const double x = std::clamp(j * scale, 0.0, 65535.0);
      tables->channel[c][j] = base[static_cast<int>(x)];
    }
  }
  tables->saturation = saturation_;
  tables->active = !(gamma_ == 1.0f && contrast_ == 1.0f && saturation_ == kNeutralSaturation &&
                     gains_[0] == 1.0f && gains_[1] == 1.0f && gains_[2] == 1.0f);
  std::lock_guard publish(tables_mutex_);
  tables_ = std::move(tables);
}

std::shared_ptr<const CImagePipeline16::Tables> CImagePipeline16::CurrentTables() const {
  std::lock_guard lock(tables_mutex_);
  return tables_;
}

std::vector<std::uint16_t> CImagePipeline16::CopyTable(int channel) const {
  const auto tables = CurrentTables();
  const auto& t = tables->channel[std::clamp(channel, 0, 2)];
  return {t.begin(), t.end()};
}

int CImagePipeline16::Demosaic(std::span<const std::uint16_t> samples,
                               std::span<std::uint16_t> output, int row_stride,
                               int output_row_samples) {
  std::lock_guard lock(frame_mutex_);
  const int w = demosaic_width_;
  const int h = demosaic_height_;
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (work_.empty() || work_.size() < pixels * 3 || w <= 0 || h <= 0) {
    return 0;
  }
  if (row_stride < w ||
      samples.size() <
          static_cast<std::size_t>(row_stride) * (h - 1) + static_cast<std::size_t>(w) ||
      output_row_samples < 0 ||
      static_cast<std::size_t>(output_row_samples) * h > std::min(output.size(), work_.size())) {
    return 0;
  }
  if (pattern_.load() == kMonochromePattern) {
    for (int y = 0; y < h; ++y) {
      const std::uint16_t* src = samples.data() + static_cast<std::size_t>(y) * row_stride;
      std::uint16_t* dst = work_.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x) {
        dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
      }
    }
  } else {
    DemosaicBayer(samples, row_stride);
  }
  std::copy_n(work_.begin(), static_cast<std::size_t>(output_row_samples) * h, output.begin());
  return 1;
}

void CImagePipeline16::DemosaicBayer(std::span<const std::uint16_t> samples, int row_stride) {
  // Bilinear within each colour plane: a pixel keeps its own sample; each
  // missing colour is the mean of the neighbours of that colour in its 3 x 3
  // window (two beside or above/below at a green site, four direct for green
  // and four diagonal for the opposite colour at a red or blue site). At the
  // border only the neighbours that exist count; every division truncates.
  const int w = demosaic_width_;
  const int h = demosaic_height_;
  const BayerLayout layout = LayoutFor(pattern_.load());
  auto colour_at = [&](int y, int x) { return layout.cell[(y & 1) * 2 + (x & 1)]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::array<std::uint32_t, 3> sum{};
      std::array<std::uint32_t, 3> count{};
      for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= h) {
          continue;
        }
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          if ((dx == 0 && dy == 0) || nx < 0 || nx >= w) {
            continue;
          }
          const int c = colour_at(ny, nx);
          sum[c] += samples[static_cast<std::size_t>(ny) * row_stride + nx];
          ++count[c];
        }
      }
      const int own = colour_at(y, x);
      std::uint16_t* out = work_.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      for (int c = 0; c < 3; ++c) {
        if (c == own) {
          out[c] = samples[static_cast<std::size_t>(y) * row_stride + x];
        } else {
          out[c] = count[c] == 0 ? 0 : static_cast<std::uint16_t>(sum[c] / count[c]);
        }
      }
      if (layout.swap_red_blue) {
        std::swap(out[0], out[2]);
      }
    }
  }
}

void CImagePipeline16::ReinterpolateGreen(std::span<std::uint16_t> frame, bool row_mirror) {
  const int w = output_width_;
  const int h = output_height_;
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  const int parity = row_mirror ? 1 : 0;
  std::copy_n(work_.begin(), stride * h, frame.begin());
  for (int y = 1; y <= h - 2; ++y) {
    for (int x = 1; x <= w - 3; ++x) {
      if (((x + y) & 1) != parity) {
        continue;
      }
      const std::size_t at = y * stride + static_cast<std::size_t>(x) * 3 + 1;
      const std::uint32_t sum =
          work_[at - stride] + work_[at - 3] + work_[at + 3] + work_[at + stride];
      frame[at] = static_cast<std::uint16_t>(sum >> 2);
    }
  }
  std::copy_n(frame.begin(), stride * h, work_.begin());
}

int CImagePipeline16::OutputStage(std::span<std::uint16_t> frame, int row_samples,
                                  int samples_per_pixel, bool row_mirror, bool full_turn) {
  std::lock_guard lock(frame_mutex_);
  const int w = output_width_;
  const int h = output_height_;
  if (w <= 0 || h <= 0 || samples_per_pixel != 3 || row_samples != w * 3) {
    return 0;
  }
  const std::size_t total = static_cast<std::size_t>(row_samples) * h;
  if (frame.size() < total || work_.size() < total) {
    return 0;
  }
  std::copy_n(frame.begin(), total, work_.begin());

  auto pixel = [&](std::size_t index) { return work_.data() + index * 3; };
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  if (full_turn) {
    for (std::size_t i = 0, j = pixels - 1; i < j; ++i, --j) {
      std::swap_ranges(pixel(i), pixel(i) + 3, pixel(j));
    }
  }
  if (row_mirror) {
    for (int y = 0; y < h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * w;
      for (std::size_t i = row, j = row + w - 1; i < j; ++i, --j) {
        std::swap_ranges(pixel(i), pixel(i) + 3, pixel(j));
      }
    }
  }

  // Green re-interpolation smooths the green plane of Bayer data after the
  // mirror. Monochrome samples carry no colour lattice: averaging only their
  // green sample would tint every detail, so the monochrome pattern skips it.
  if (pattern_.load() != kMonochromePattern) {
    ReinterpolateGreen(frame, row_mirror);
  }

  const auto tables = CurrentTables();
  if (!tables->active) {
    std::copy_n(work_.begin(), total, frame.begin());
    return 1;
  }
  const std::int64_t saturation = tables->saturation;
  const auto& blue = tables->channel[0];
  const auto& green = tables->channel[1];
  const auto& red = tables->channel[2];
  if (saturation == kNeutralSaturation) {
    // B' = B and R' = R: the tables alone.
    for (std::size_t i = 0; i < total; i += 3) {
      frame[i] = blue[work_[i]];
      frame[i + 1] = green[work_[i + 1]];
      frame[i + 2] = red[work_[i + 2]];
    }
    return 1;
  }
  for (std::size_t i = 0; i < total; i += 3) {
    const std::int64_t b = work_[i];
    const std::int64_t g = work_[i + 1];
    const std::int64_t r = work_[i + 2];
    const std::uint16_t b2 = ClampSample(g + (b - g) * saturation / 65536);
    const std::uint16_t r2 = ClampSample(g + (r - g) * saturation / 65536);
    frame[i] = blue[b2];
    frame[i + 1] = green[g];
    frame[i + 2] = red[r2];
  }
  return 1;
}

}  // namespace drivers
