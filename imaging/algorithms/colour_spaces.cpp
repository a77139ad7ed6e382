// CxImage: conversions between RGB and the HSL, YUV, YIQ and XYZ spaces, byte
// scaled. The constants are single-precision values, the sums are evaluated in
// double and truncated toward zero, as the stored channel pictures and the
// colour dialog's values were always computed.
#include <algorithm>

#include "imaging/algorithms/algorithm_support.h"

namespace {

using imaging::TruncToByte;

// Stored for greys, which have no hue. The saturation of 0 beside it makes HSLtoRGB ignore it, so
// test the saturation before reading 170 as a blue.
constexpr int kUndefinedHue = 170;
// Hue byte 85 becomes 120 degrees, and 255 comes full circle to the red of 0.
constexpr float kDegreesPerLevel = 1.4117647f;  // 360 / 255
constexpr float kUnitPerLevel = 0.003921569f;   // 1 / 255
constexpr float kPerSixtyDegrees = 0.016666668f;
constexpr double kZScale = 1.088751;  // the white point's Z

// A float constant evaluated in double.
constexpr double F(float v) {
  return static_cast<double>(v);
}

// RGBQUAD lists blue first, hence the reversed order. The first channel of each space travels in
// rgbRed, the second in rgbGreen and the third in rgbBlue; the inverse conversions and the channel
// splits rely on this.
RGBQUAD Triple(BYTE first, BYTE second, BYTE third) {
  return RGBQUAD{third, second, first, 0};
}

}  // namespace

// Integer arithmetic, with half the divisor added to round. Red 200, green 100, blue 50 gives
// lightness 125, saturation 153 and hue 14, about 20 degrees.
RGBQUAD CxImage::RGBtoHSL(RGBQUAD lRGBColor) {
  const int r = lRGBColor.rgbRed;
  const int g = lRGBColor.rgbGreen;
  const int b = lRGBColor.rgbBlue;
  const int cmax = std::max({r, g, b});
  const int cmin = std::min({r, g, b});
  const int l = ((cmax + cmin) * 255 + 255) / 510;
  // Greys must leave here: the spread d would be 0 and is a divisor below.
  if (cmax == cmin) {
    return Triple(kUndefinedHue, 0, static_cast<BYTE>(l));
  }
  const int d = cmax - cmin;
  // The largest spread possible at this lightness: it shrinks towards black and towards white. It
  // is at least 1 here and never less than d, so the saturation stays within 255.
  const int sum = l <= 127 ? cmax + cmin : 510 - cmax - cmin;
  const int s = (d * 255 + sum / 2) / sum;
  // Each channel's distance below the maximum, scaled to 0..42, about a sixth of the hue circle.
  // The maximum itself gets 0.
  const int rd = ((cmax - r) * 42 + d / 2) / d;
  const int gd = ((cmax - g) * 42 + d / 2) / d;
  const int bd = ((cmax - b) * 42 + d / 2) / d;
  int h;
  // The sectors are centred on 0, 85 and 170, and a tie goes to red, then green. Only the red
  // sector can go negative: magenta (255, 0, 255) gives -42, which the mask below turns into 214.
  if (r == cmax) {
    h = bd - gd;
  } else if (g == cmax) {
    h = 85 + rd - bd;
  } else {
    h = 170 + gd - rd;
  }
  return Triple(static_cast<BYTE>(h & 0xFF), static_cast<BYTE>(s), static_cast<BYTE>(l));
}

// One channel's level at a hue in degrees: it climbs from n1 to n2 over 0..60, holds n2 up to 180,
// falls back by 240 and stays at n1. A single turn of correction is enough because HSLtoRGB passes
// values from about -120 to 480.
float CxImage::HueToRGB(float n1, float n2, float hue) {
  if (hue > 360.0f) {
    hue = static_cast<float>(F(hue) - 360.0);
  } else if (hue < 0.0f) {
    hue = static_cast<float>(F(hue) + 360.0);
  }
  const double m1 = n1;
  const double m2 = n2;
  if (hue < 60.0f) {
    return static_cast<float>(m1 + (m2 - m1) * F(hue) * F(kPerSixtyDegrees));
  }
  if (hue < 180.0f) {
    return n2;
  }
  if (hue < 240.0f) {
    return static_cast<float>(m1 + (m2 - m1) * (240.0 - F(hue)) * F(kPerSixtyDegrees));
  }
  return n1;
}

RGBQUAD CxImage::HSLtoRGB(RGBQUAD lHSLColor) {
  const float h = static_cast<float>(lHSLColor.rgbRed * F(kDegreesPerLevel));
  const float s = static_cast<float>(lHSLColor.rgbGreen * F(kUnitPerLevel));
  const float l = static_cast<float>(lHSLColor.rgbBlue * F(kUnitPerLevel));
  if (s == 0.0f) {
    const BYTE grey = TruncToByte(F(l) * 255.0);
    return RGBQUAD{grey, grey, grey, 0};
  }
  // m2 is the highest channel level and m1 the lowest, placed so that their mean is the lightness.
  // The three channels then read the same curve 120 degrees apart.
  const float m2 = static_cast<float>(l <= 0.5f ? F(l) * (1.0 + F(s)) : F(l) + F(s) - F(l) * F(s));
  const float m1 = static_cast<float>(2.0 * F(l) - F(m2));
  const float up = static_cast<float>(F(h) + 120.0);
  const float down = static_cast<float>(F(h) - 120.0);
  const BYTE red = TruncToByte(F(HueToRGB(m1, m2, up)) * 255.0);
  const BYTE green = TruncToByte(F(HueToRGB(m1, m2, h)) * 255.0);
  const BYTE blue = TruncToByte(F(HueToRGB(m1, m2, down)) * 255.0);
  return RGBQUAD{blue, green, red, 0};
}

RGBQUAD CxImage::HSLtoRGB(COLORREF cHSLColor) {
  return HSLtoRGB(RGBtoRGBQUAD(cHSLColor));
}

RGBQUAD CxImage::RGBtoYUV(RGBQUAD lRGBColor) {
  const double r = lRGBColor.rgbRed;
  const double g = lRGBColor.rgbGreen;
  const double b = lRGBColor.rgbBlue;
  // The luma is cut to a whole number before the differences are taken, so u and v refer to the
  // stored y. Pure red gives y 76, u 85 and v 255.
  const long y = static_cast<long>(F(0.114f) * b + F(0.587f) * g + F(0.299f) * r);
  const double u = (b - static_cast<double>(y)) * F(0.565f) + 128.0;
  const double v = (r - static_cast<double>(y)) * F(0.713f) + 128.0;
  return Triple(imaging::ClampToByte(y), TruncToByte(u), TruncToByte(v));
}

// Removes the 128 offset of u and v first. Truncation makes the round trip inexact: 76, 85, 255
// comes back as red 254, green 0, blue 0.
RGBQUAD CxImage::YUVtoRGB(RGBQUAD lYUVColor) {
  const double y = lYUVColor.rgbRed;
  const double u = lYUVColor.rgbGreen - 128.0;
  const double v = lYUVColor.rgbBlue - 128.0;
  const double r = y + F(1.403f) * v;
  const double g = y - F(0.344f) * u - F(0.714f) * v;
  const double b = y + F(1.770f) * u;
  return RGBQUAD{TruncToByte(b), TruncToByte(g), TruncToByte(r), 0};
}

// Unlike RGBtoYUV, the sums are independent and truncated only at the end. Strong colours can
// leave the byte range: pure red has an i of about 280, stored as 255.
RGBQUAD CxImage::RGBtoYIQ(RGBQUAD lRGBColor) {
  const double r = lRGBColor.rgbRed;
  const double g = lRGBColor.rgbGreen;
  const double b = lRGBColor.rgbBlue;
  const double y = F(0.2992f) * r + F(0.5868f) * g + F(0.114f) * b;
  const double i = F(0.596f) * r - F(0.2742f) * g - F(0.3219f) * b + 128.0;
  const double q = F(0.2109f) * r - F(0.5229f) * g + F(0.312f) * b + 128.0;
  return Triple(TruncToByte(y), TruncToByte(i), TruncToByte(q));
}

RGBQUAD CxImage::YIQtoRGB(RGBQUAD lYIQColor) {
  const double y = lYIQColor.rgbRed;
  const double i = lYIQColor.rgbGreen - 128.0;
  const double q = lYIQColor.rgbBlue - 128.0;
  const double r = y + (F(0.956f) * i + F(0.621f) * q);
  const double g = y - F(0.273f) * i - F(0.647f) * q;
  const double b = y - F(1.104f) * i + F(1.701f) * q;
  return RGBQUAD{TruncToByte(b), TruncToByte(g), TruncToByte(r), 0};
}

RGBQUAD CxImage::RGBtoXYZ(RGBQUAD lRGBColor) {
  const double r = lRGBColor.rgbRed;
  const double g = lRGBColor.rgbGreen;
  const double b = lRGBColor.rgbBlue;
  const double x = F(0.412453f) * r + F(0.35758f) * g + F(0.180423f) * b;
  const double y = F(0.212671f) * r + F(0.71516f) * g + F(0.072169f) * b;
  // The three weights add up to about 1.0888, so white would reach 277; the last factor, 1 /
  // kZScale, brings it back to 255.
  const double z = (F(0.019334f) * r + F(0.119193f) * g + F(0.950227f) * b) * F(0.9184837f);
  return Triple(TruncToByte(x), TruncToByte(y), TruncToByte(z));
}

// Multiplies z by kZScale to undo the scaling of RGBtoXYZ before applying the inverse matrix.
// Channel triples that match no RGB colour are clamped.
RGBQUAD CxImage::XYZtoRGB(RGBQUAD lXYZColor) {
  const double x = lXYZColor.rgbRed;
  const double y = lXYZColor.rgbGreen;
  const double z = lXYZColor.rgbBlue;
  const double r = F(3.240479f) * x - F(1.53715f) * y - F(0.498535f) * z * kZScale;
  const double g = F(1.875992f) * y - F(0.969256f) * x + F(0.041556f) * z * kZScale;
  const double b = F(0.055648f) * x - F(0.204043f) * y + F(1.057311f) * z * kZScale;
  return RGBQUAD{TruncToByte(b), TruncToByte(g), TruncToByte(r), 0};
}
