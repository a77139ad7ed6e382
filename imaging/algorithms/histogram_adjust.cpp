// Histogram adjustments: stretch (by brightness, by one range for all
// channels, by a range per channel), equalize, normalize, log and root.
//
// All but the channel stretches measure grey levels and then replace only the
// Y of each colour's YUV form, leaving U and V: true-colour pictures pixel by
// pixel, palette pictures by rewriting their palette (their indexes stay).
// 8-bit pictures on the grey ramp are stretched by rewriting their indexes.
//
// Each operation makes at most a measuring pass and a changing pass over the
// rows, writing progress and testing the escape flag at the start of every
// row. A stopped operation keeps the rows it changed and returns true, as if
// it had finished: the worker then reports no failure.
#include "imaging/algorithms/histogram_adjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "imagekit/ops/ops_common.h"
#include "imaging/algorithms/algorithm_support.h"

namespace imaging {
namespace {

using LevelMap = std::array<BYTE, 256>;
using LevelCounts = std::array<std::uint64_t, 256>;

constexpr int kMeasure = 0;
constexpr int kChange = 1;

// The row loop of one pass: at each row the probe, the escape test, then the
// progress base + span * row / height (no progress when span is negative).
class Pass {
 public:
  Pass(CxImage& image, const HistogramRowProbe& probe, int pass, long base, long span)
      : image_(image),
        probe_(probe),
        pass_(pass),
        base_(base),
        span_(span),
        height_(static_cast<long>(image.GetHeight())) {}

  // False when the escape flag stops the pass before row y.
  bool Row(long y) {
    if (probe_)
      probe_(pass_, y);
    if (image_.GetEscape() != 0)
      return false;
    if (span_ >= 0)
      image_.SetProgress(base_ + span_ * y / height_);
    return true;
  }

 private:
  CxImage& image_;
  const HistogramRowProbe& probe_;
  int pass_;
  long base_;
  long span_;
  long height_;
};

bool IsPalettePicture(const CxImage& image) {
  return image.GetNumColors() > 0;
}

// The colour of every pixel (palette pictures through their palette), row by
// row; false when the pass was stopped.
template <class Visit>
bool ForEachPixelColour(const CxImage& image, Pass& pass, Visit visit) {
  const long w = static_cast<long>(image.GetWidth());
  const long h = static_cast<long>(image.GetHeight());
  for (long y = 0; y < h; ++y) {
    if (!pass.Row(y))
      return false;
    if (image.GetBpp() == 24) {
      const BYTE* p = image.GetBits(static_cast<DWORD>(y));
      for (long x = 0; x < w; ++x, p += 3)
        visit(RGBQUAD{p[0], p[1], p[2], 0});
    } else {
      for (long x = 0; x < w; ++x)
        visit(image.GetPaletteColor(image.BlindGetPixelIndex(x, y)));
    }
  }
  return true;
}

// Counts of the pixels' grey levels; progress 50 y / h.
bool GreyCounts(CxImage& image, const HistogramRowProbe& probe, LevelCounts& counts) {
  counts.fill(0);
  Pass pass(image, probe, kMeasure, 0, 50);
  return ForEachPixelColour(image, pass, [&](RGBQUAD c) { ++counts[HistogramGrey(c)]; });
}

RGBQUAD ReplaceY(RGBQUAD c, const LevelMap& map) {
  RGBQUAD yuv = CxImage::RGBtoYUV(c);
  yuv.rgbRed = map[yuv.rgbRed];
  RGBQUAD out = CxImage::YUVtoRGB(yuv);
  out.rgbReserved = c.rgbReserved;
  return out;
}

// Y of every palette entry through the map (the fourth byte stays).
void MapPaletteY(CxImage& image, const LevelMap& map) {
  for (DWORD i = 0; i < image.GetNumColors(); ++i) {
    const BYTE index = static_cast<BYTE>(i);
    image.SetPaletteColor(index, ReplaceY(image.GetPaletteColor(index), map));
  }
}

// Y of every pixel (true colour) or palette entry through the map; pixels
// with progress 50 + 50 y / h. The palette is one step, skipped when the
// operation was stopped while measuring.
void MapY(CxImage& image, const HistogramRowProbe& probe, const LevelMap& map) {
  if (IsPalettePicture(image)) {
    if (image.GetEscape() == 0)
      MapPaletteY(image, map);
    return;
  }
  Pass pass(image, probe, kChange, 50, 50);
  const long w = static_cast<long>(image.GetWidth());
  for (long y = 0; y < static_cast<long>(image.GetHeight()); ++y) {
    if (!pass.Row(y))
      return;
    BYTE* p = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x, p += 3) {
      const RGBQUAD c = ReplaceY(RGBQUAD{p[0], p[1], p[2], 0}, map);
      p[0] = c.rgbBlue;
      p[1] = c.rgbGreen;
      p[2] = c.rgbRed;
    }
  }
}

// 255 (x - low) / (high - low) for x = low .. high; the entries outside are
// never met, because low and high come from the same pixels.
LevelMap StretchTable(int low, int high) {
  LevelMap lut{};
  const int range = high - low;
  if (range == 0) {
    lut[low] = static_cast<BYTE>(low);
    return lut;
  }
  for (int x = low; x <= high; ++x)
    lut[x] = static_cast<BYTE>(255 * (x - low) / range);
  return lut;
}

// ----- stretch -----

// An 8-bit picture on the grey ramp: its indexes are its levels.
bool StretchIndexes(CxImage& image, const HistogramRowProbe& probe) {
  const long w = static_cast<long>(image.GetWidth());
  const long h = static_cast<long>(image.GetHeight());
  int low = 255, high = 0;
  Pass scan(image, probe, kMeasure, 0, 50);
  for (long y = 0; y < h; ++y) {
    if (!scan.Row(y))
      return true;
    const BYTE* p = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x) {
      low = std::min<int>(low, p[x]);
      high = std::max<int>(high, p[x]);
    }
  }
  if (low == 0 && high == 255)
    return true;
  const LevelMap lut = StretchTable(low, high);
  Pass apply(image, probe, kChange, 50, 50);
  for (long y = 0; y < h; ++y) {
    if (!apply.Row(y))
      return true;
    BYTE* p = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x)
      p[x] = lut[p[x]];
  }
  return true;
}

// Lowest and highest byte of each channel (blue, green, red).
struct ChannelRanges {
  std::array<int, 3> low{255, 255, 255};
  std::array<int, 3> high{0, 0, 0};
  void Add(const BYTE* bgr) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min<int>(low[k], bgr[k]);
      high[k] = std::max<int>(high[k], bgr[k]);
    }
  }
  // One range over all three channels.
  void Join() {
    const int l = std::min({low[0], low[1], low[2]});
    const int u = std::max({high[0], high[1], high[2]});
    low.fill(l);
    high.fill(u);
  }
  bool Full() const {
    return low == std::array<int, 3>{0, 0, 0} && high == std::array<int, 3>{255, 255, 255};
  }
};

// Methods 1 (one range) and 2 (a range per channel). Palette pictures take
// their ranges from the palette entries and map the entries: colours written
// into the pixels would only snap back to the same palette.
bool StretchChannels(CxImage& image, bool per_channel, const HistogramRowProbe& probe) {
  ChannelRanges ranges;
  const bool palette = IsPalettePicture(image);
  const long w = static_cast<long>(image.GetWidth());
  const long h = static_cast<long>(image.GetHeight());
  if (palette) {
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      ranges.Add(&c.rgbBlue);
    }
  } else {
    Pass scan(image, probe, kMeasure, 0, -1);
    for (long y = 0; y < h; ++y) {
      if (!scan.Row(y))
        return true;
      const BYTE* p = image.GetBits(static_cast<DWORD>(y));
      for (long x = 0; x < w; ++x, p += 3)
        ranges.Add(p);
    }
  }
  if (!per_channel)
    ranges.Join();
  if (ranges.Full())
    return true;
  LevelMap lut[3];
  for (int k = 0; k < 3; ++k)
    lut[k] = StretchTable(ranges.low[k], ranges.high[k]);
  if (palette) {
    if (image.GetEscape() != 0)
      return true;
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
      RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      c = RGBQUAD{lut[0][c.rgbBlue], lut[1][c.rgbGreen], lut[2][c.rgbRed], c.rgbReserved};
      image.SetPaletteColor(static_cast<BYTE>(i), c);
    }
    return true;
  }
  Pass apply(image, probe, kChange, 0, 100);
  for (long y = 0; y < h; ++y) {
    if (!apply.Row(y))
      return true;
    BYTE* p = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x, p += 3) {
      for (int k = 0; k < 3; ++k)
        p[k] = lut[k][p[k]];
    }
  }
  return true;
}

// Method 0 (and any other): the grey levels' range stretched over 0..255.
bool StretchBrightness(CxImage& image, const HistogramRowProbe& probe) {
  int low = 255, high = 0;
  auto add = [&](RGBQUAD c) {
    const int g = HistogramGrey(c);
    low = std::min(low, g);
    high = std::max(high, g);
  };
  if (IsPalettePicture(image)) {
    for (DWORD i = 0; i < image.GetNumColors(); ++i)
      add(image.GetPaletteColor(static_cast<BYTE>(i)));
  } else {
    Pass scan(image, probe, kMeasure, 0, 50);
    if (!ForEachPixelColour(image, scan, add))
      return true;
  }
  if (high == low)
    return false;
  LevelMap map;
  const double scale = 255.0 / (high - low);
  for (int y = 0; y < 256; ++y)
    map[y] = TruncToByte((y - low) * scale);
  MapY(image, probe, map);
  return true;
}

// ----- log and root -----

// The brightest grey level, at least 1: of the pixels, or of a palette
// picture's entries. Nothing when stopped.
std::optional<int> BrightestGrey(CxImage& image, const HistogramRowProbe& probe) {
  int brightest = 1;
  auto add = [&](RGBQUAD c) { brightest = std::max(brightest, HistogramGrey(c)); };
  if (IsPalettePicture(image)) {
    for (DWORD i = 0; i < image.GetNumColors(); ++i)
      add(image.GetPaletteColor(static_cast<BYTE>(i)));
    return brightest;
  }
  Pass scan(image, probe, kMeasure, 0, 50);
  if (!ForEachPixelColour(image, scan, add))
    return std::nullopt;
  return brightest;
}

}  // namespace

bool HistogramStretch(CxImage& image, long method, const HistogramRowProbe& probe) {
  if (!image.IsValid())
    return false;
  // Only the ramp itself: a reordered grey palette would be stretched into
  // the wrong levels, so it takes the palette path.
  if (image.GetBpp() == 8 && cximage_ops::IsGrayRamp(image))
    return StretchIndexes(image, probe);
  if (method == 1 || method == 2)
    return StretchChannels(image, method == 2, probe);
  return StretchBrightness(image, probe);
}

bool HistogramEqualize(CxImage& image, const HistogramRowProbe& probe) {
  if (!image.IsValid())
    return false;
  LevelCounts counts;
  if (!GreyCounts(image, probe, counts))
    return true;
  LevelCounts cumulative;
  std::uint64_t sum = 0;
  int levels_used = 0;
  for (int i = 0; i < 256; ++i) {
    sum += counts[i];
    cumulative[i] = sum;
    levels_used += counts[i] != 0 ? 1 : 0;
  }
  const std::uint64_t low = cumulative[0];
  const std::uint64_t high = cumulative[255];
  // One grey level gives nothing to spread. low == high alone says so only
  // for black: a flat picture of any other level would turn white.
  if (levels_used < 2)
    return false;
  LevelMap map;
  for (int i = 0; i < 256; ++i)
    map[i] = TruncToByte(static_cast<double>(cumulative[i] - low) * 255.0 /
                         static_cast<double>(high - low));
  MapY(image, probe, map);
  return true;
}

bool HistogramNormalize(CxImage& image, const HistogramRowProbe& probe) {
  if (!image.IsValid())
    return false;
  LevelCounts counts;
  if (!GreyCounts(image, probe, counts))
    return true;
  // The first level from below and from above where the pixels counted so far
  // exceed the threshold.
  auto span = [&counts](std::uint64_t threshold) {
    std::pair<int, int> found{0, 255};
    std::uint64_t sum = 0;
    for (found.first = 0; found.first < 255; ++found.first) {
      sum += counts[found.first];
      if (sum > threshold)
        break;
    }
    sum = 0;
    for (found.second = 255; found.second > 0; --found.second) {
      sum += counts[found.second];
      if (sum > threshold)
        break;
    }
    return found;
  };
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(image.GetWidth()) * static_cast<std::uint64_t>(image.GetHeight());
  auto [low, high] = span(pixels / 100);
  if (low == high)
    std::tie(low, high) = span(0);
  if (low >= high)
    return false;
  LevelMap map;
  for (int i = 0; i < 256; ++i) {
    if (i < low)
      map[i] = 0;
    else if (i > high)
      map[i] = 255;
    else
      map[i] = static_cast<BYTE>(254 * (i - low) / (high - low));
  }
  MapY(image, probe, map);
  return true;
}

bool HistogramLog(CxImage& image, const HistogramRowProbe& probe) {
  if (!image.IsValid())
    return false;
  const std::optional<int> brightest = BrightestGrey(image, probe);
  if (!brightest)
    return true;
  const double k = 255.0 / std::log(1.0 + *brightest);
  LevelMap map;
  // Clamped: Y and the grey level are measured apart and may differ by one.
  for (int y = 0; y < 256; ++y)
    map[y] = TruncToByte(k * std::log(1.0 + y));
  MapY(image, probe, map);
  return true;
}

bool HistogramRoot(CxImage& image, const HistogramRowProbe& probe) {
  if (!image.IsValid())
    return false;
  const std::optional<int> brightest = BrightestGrey(image, probe);
  if (!brightest)
    return true;
  const double k = 128.0 / std::log(1.0 + *brightest);
  LevelMap map;
  for (int y = 0; y < 256; ++y)
    map[y] = TruncToByte(k * std::sqrt(static_cast<double>(y)));
  MapY(image, probe, map);
  return true;
}

}  // namespace imaging

bool CxImage::HistogramStretch(long method) {
  return imaging::HistogramStretch(*this, method);
}

bool CxImage::HistogramEqualize() {
  return imaging::HistogramEqualize(*this);
}

bool CxImage::HistogramNormalize() {
  return imaging::HistogramNormalize(*this);
}

bool CxImage::HistogramLog() {
  return imaging::HistogramLog(*this);
}

bool CxImage::HistogramRoot() {
  return imaging::HistogramRoot(*this);
}
