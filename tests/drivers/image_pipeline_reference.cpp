/*
 * Computes expected 8-bit frames from raw samples or BGR pixels, favouring direct formulas over
 * speed. Demosaic asks ColourAt which samples to average; OutputStage takes a packed BGR frame
 * through the geometric, colour and table steps in a fixed order. Settings carries state between
 * them: a white balance stores new gains there before BuildTables reads them, and they remain for
 * the caller's next frame. Buffer sizes are not checked, so the caller must supply enough data.
 */
#include "image_pipeline_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reference {

namespace {

// These values index value[] in Demosaic; they are not the byte order of a BGR pixel.
enum Colour { kRed, kGreen, kBlue };

// The colour of sample (r, c) for each layout, written out cell by cell.
Colour ColourAt(int pattern, int r, int c) {
  static constexpr Colour kRGGB[2][2] = {{kRed, kGreen}, {kGreen, kBlue}};
  static constexpr Colour kGBRG[2][2] = {{kGreen, kBlue}, {kRed, kGreen}};
  static constexpr Colour kGRBG[2][2] = {{kGreen, kRed}, {kBlue, kGreen}};
  static constexpr Colour kBGGR[2][2] = {{kBlue, kGreen}, {kGreen, kRed}};
  // Demosaic also asks about positions just outside the frame, and -1 % 2 is -1 in C++; adding 2
  // turns it into the valid index 1.
  const int rr = ((r % 2) + 2) % 2;
  const int cc = ((c % 2) + 2) % 2;
  switch (pattern) {
    case 2:
    case 6:  // demosaiced as GBRG, exchanged afterwards
      return kGBRG[rr][cc];
    case 4:
    case 5:  // demosaiced as RGGB, exchanged afterwards
      return kRGGB[rr][cc];
    case 1:
      return kGRBG[rr][cc];
    default:  // 3
      return kBGGR[rr][cc];
  }
}

// Clamping first keeps the result a valid index into 256 entries; the fraction is then dropped, so
// 127.5 gives 127.
int Truncate(double v) {
  v = std::clamp(v, 0.0, 255.0);
  return static_cast<int>(v);
}

}  // namespace

Tables BuildTables(const Settings& s) {
  const double k = s.saturation / 65536.0;
  int base[256];
  for (int i = 0; i < 256; ++i) {
    // The float constant keeps its float rounding when widened; an exact 1.0 / 255 could tip a
    // value across a whole number and change the truncated byte.
    double v = std::pow(i * double{0.003921569f}, s.gamma);
    v = ((v - 0.5) * s.contrast + 0.5) * 255;
    base[i] = Truncate(v);
  }
  Tables t{};
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < 256; ++j) {
      // The gain acts on the index, before the curve, and fades out as saturation falls. At
      // neutral saturation a gain of 1.5 sends j = 100 to base[150]; at saturation 0 it has no
      // effect.
      const int x = Truncate(j * (1 - k + k * s.gains[c]));
      t[c][j] = static_cast<std::uint8_t>(base[x]);
    }
  }
  return t;
}

std::vector<std::uint8_t> Demosaic(const std::vector<std::uint8_t>& samples, int w, int h,
                                   int stride, int pattern) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
  auto at = [&](int r, int c) { return int{samples[static_cast<std::size_t>(r) * stride + c]}; };
  auto inside = [&](int r, int c) { return r >= 0 && r < h && c >= 0 && c < w; };
  const int cross[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  const int diagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      int value[3];
      for (int want : {kRed, kGreen, kBlue}) {
        if (pattern == 7 || ColourAt(pattern, r, c) == want) {
          value[want] = at(r, c);
          continue;
        }
        // The nearest samples of the wanted colour: among the four direct
        // neighbours when any of them has it, else the four diagonal ones.
        bool use_cross = false;
        // This looks at the layout alone, even beyond the frame, so a border pixel picks the same
        // kind of neighbours as an inner one.
        for (auto& d : cross) {
          use_cross = use_cross || ColourAt(pattern, r + d[0], c + d[1]) == want;
        }
        int sum = 0;
        int n = 0;
        for (auto& d : use_cross ? cross : diagonal) {
          if (inside(r + d[0], c + d[1]) && ColourAt(pattern, r + d[0], c + d[1]) == want) {
            sum += at(r + d[0], c + d[1]);
            ++n;
          }
        }
        // Only neighbours inside the frame count: greens 20, 30 and 60 give 110 / 3 = 36. In a
        // one-row frame a green site has no blue or no red neighbour, and that channel becomes 0.
        value[want] = n == 0 ? 0 : sum / n;
      }
      std::uint8_t* px = &out[(static_cast<std::size_t>(r) * w + c) * 3];
      px[0] = static_cast<std::uint8_t>(value[kBlue]);
      px[1] = static_cast<std::uint8_t>(value[kGreen]);
      px[2] = static_cast<std::uint8_t>(value[kRed]);
      if (pattern == 5 || pattern == 6) {
        std::swap(px[0], px[2]);
      }
    }
  }
  return out;
}

void OutputStage(std::vector<std::uint8_t>& frame, int w, int h, const OutputOptions& o,
                 Settings& s) {
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  // 1. The work buffer.
  std::vector<std::uint8_t> work = frame;
  auto pixel = [&](std::vector<std::uint8_t>& buf, std::size_t i) { return &buf[i * 3]; };
  // 2. Full turn: reverse the pixel order.
  if (o.full_turn) {
    // With an odd pixel count the middle pixel stays put. Swapping three bytes at a time keeps the
    // channel order.
    for (std::size_t i = 0; i < pixels / 2; ++i) {
      std::swap_ranges(pixel(work, i), pixel(work, i) + 3, pixel(work, pixels - 1 - i));
    }
  }
  // 3. Row mirror: reverse every row.
  if (o.row_mirror) {
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w / 2; ++c) {
        std::swap_ranges(pixel(work, std::size_t(r) * w + c),
                         pixel(work, std::size_t(r) * w + c) + 3,
                         pixel(work, std::size_t(r) * w + (w - 1 - c)));
      }
    }
  }
  // 4. White balance.
  if (o.white_balance) {
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < pixels; i += 5) {
      for (int c = 0; c < 3; ++c) {
        sum[c] += pixel(work, i)[c];
      }
    }
    // The divisor is a fifth of the area, not the number of pixels added; this common factor
    // cancels in the gain ratios unless a mean is raised to 1.
    const float n = float(w * h) * 0.2f;
    for (int c = 0; c < 3; ++c) {
      s.means[c] = static_cast<float>(sum[c] / n);
      // The floor keeps a black channel from causing a division by zero below.
      if (s.means[c] < 1.0f) {
        s.means[c] = 1.0f;
      }
    }
    // Gains only raise blue and red towards green: means of 120 green and 60 blue give 2.0, while
    // 200 blue gives 0.6, clamped to 1.
    s.gains[0] = std::clamp(s.means[1] / s.means[0], 1.0f, 3.5f);
    s.gains[1] = 1.0f;
    s.gains[2] = std::clamp(s.means[1] / s.means[2], 1.0f, 3.5f);
  }
  // Built after the white balance so that this frame already uses its own gains.
  const Tables t = BuildTables(s);
  // 5. Green re-interpolation, through the frame and back.
  if (o.green_step) {
    frame = work;
    for (int r = 1; r <= h - 2; ++r) {
      for (int c = 1; c <= w - 3; ++c) {
        const bool odd = (r + c) % 2 == 1;
        // Without the mirror the odd positions are averaged, with it the even ones. Reads come
        // from work and writes go to frame, so no average sees a new value.
        if (odd == !o.row_mirror) {
          auto g = [&](int rr, int cc) { return int{work[(std::size_t(rr) * w + cc) * 3 + 1]}; };
          frame[(std::size_t(r) * w + c) * 3 + 1] = static_cast<std::uint8_t>(
              (g(r - 1, c) + g(r, c - 1) + g(r, c + 1) + g(r + 1, c)) >> 2);
        }
      }
    }
    work = frame;
  }
  // 6. Saturation and tables.
  for (std::size_t i = 0; i < pixels; ++i) {
    const int b = pixel(work, i)[0];
    const int g = pixel(work, i)[1];
    const int r = pixel(work, i)[2];
    // Green is the pivot and stays unchanged. The division truncates towards zero, unlike a right
    // shift: saturation 32768 with b - g = -3 gives -1, not -2.
    const int b2 = std::clamp(g + s.saturation * (b - g) / 65536, 0, 255);
    const int r2 = std::clamp(g + s.saturation * (r - g) / 65536, 0, 255);
    pixel(frame, i)[0] = t[0][b2];
    pixel(frame, i)[1] = t[1][g];
    pixel(frame, i)[2] = t[2][r2];
  }
}

void FlipRows(std::vector<std::uint8_t>& frame, int w, int h) {
  const std::size_t row = std::size_t(w) * 3;
  // An odd height leaves the middle row where it is.
  for (int i = 0; i < h / 2; ++i) {
    std::swap_ranges(frame.begin() + i * row, frame.begin() + (i + 1) * row,
                     frame.begin() + (h - 1 - i) * row);
  }
}

}  // namespace reference
